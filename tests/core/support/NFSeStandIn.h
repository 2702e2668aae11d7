#pragma once

// DMNFSe created over a test database as the start-up makes it, with the program's folder
// holding a city table whose cities speak to the municipal stand-in: an ABRASF 2.x city (its
// provider class served by the family's test row) and a national-standard city. The test
// certificate is in the module's own certificate store, named by [Certificado] NumSerie, and
// the set-up runs from Tarvo.ini as in the program. Include it before any Qt header: Qt's
// "emit" macro would eat a member of the NFS-e model.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "support/StandInMunicipal.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"
// After the NFS-e headers: these bring Qt in.
#include "core/startup/Configuracao.h"
#include "core/startup/DMNFSe.h"
#include "core/startup/DmConnect.h"
#include "core/support/AmbienteTeste.h"

namespace tarvo::teste {

inline constexpr int kCidadeAbrasf2 = 4106902;
inline constexpr int kCidadeNacional = 3304557;
inline constexpr const char* kCnpjNFSe = "11222333000181";

// The stand-in municipal server of the NFS-e tests of the process.
inline TStandInServer& ServidorNFSe() {
  static TStandInServer ws;
  return ws;
}

// The city table beside the program: the two test cities and the national addresses.
inline std::string TabelaCidadesNFSe(const std::string& url) {
  return "[" + std::to_string(kCidadeAbrasf2) +
         "]\nNome=Curitiba\nUF=PR\nProvedor=Giss\nVersao=2.04\nHomRecepcionar=" + url +
         "\nHomSoapAction=http://nfse.teste/acao/\nHomNameSpace=http://nfse.teste/ws\n[" +
         std::to_string(kCidadeNacional) + "]\nNome=Rio de Janeiro\nUF=RJ\nProvedor=PadraoNacional\n" +
         "[3106200]\nNome=Belo Horizonte\nUF=MG\nProvedor=\n[PadraoNacional]\nHomRecepcionar=" + url + "\n";
}

// The Tarvo.ini keys of an issuer in homologation with NFS-e enabled in the city.
inline std::string IniNFSe(const std::string& pasta, int cidade, const std::string& extra = "") {
  return "[Emitente]\nCNPJ=" + std::string(kCnpjNFSe) +
         "\nIM=12345\nIE=110042490114\nRazaoSocial=Prestadora de Serviços Ltda\nFantasia=Prestadora\n"
         "Logradouro=Rua das Flores\nNumero=10\nBairro=Centro\nCodCidade=" + std::to_string(cidade) +
         "\nCidade=Curitiba\nUF=PR\nCEP=80010000\nFone=4133334444\n[WebService]\nUF=PR\nAmbiente=1\n"
         "[NFS]\nNFS_Habilitado=1\nNFS_CidadeIBGE=" + std::to_string(cidade) + "\nNFS_Path_SchemaXML=" + pasta +
         "/schemas\nNFS_Path_Entrada=" + pasta + "/entrada\nNFS_PathNFSe=" + pasta + "/nfse\nPathNFSe=" + pasta +
         "/componente/nfse\nPathCan=" + pasta + "/componente/can\n" + extra;
}

// The family's test row serves every ABRASF 2.x class while it lives.
class TAbrasf2DeTeste {
public:
  TAbrasf2DeTeste() : FAnterior(nfse::TZUReNFSeXProviderManager::CriadorFamilia(nfse::TFamiliaProvedorNFSe::Abrasf2)) {
    nfse::TZUReNFSeXProviderManager::Instalar();
    nfse::TZUReNFSeXProviderManager::DefinirCriadorFamilia(
        nfse::TFamiliaProvedorNFSe::Abrasf2, [](nfse::TZUReNFSeX* owner, std::string_view) {
          return nfse::CriarProvedorAbrasf2(owner, nfse::teste::kProvedorAbrasf2Teste);
        });
  }
  ~TAbrasf2DeTeste() {
    nfse::TZUReNFSeXProviderManager::DefinirCriadorFamilia(nfse::TFamiliaProvedorNFSe::Abrasf2, FAnterior);
  }
  TAbrasf2DeTeste(const TAbrasf2DeTeste&) = delete;
  TAbrasf2DeTeste& operator=(const TAbrasf2DeTeste&) = delete;

private:
  nfse::TCriadorFamiliaNFSe FAnterior;
};

// A database with DMNFSe over it: the city table and the schemas (the ABRASF 2.04 one under
// the provider's folder) beside the program, the test certificate in the module's store.
class TBancoNFSe {
public:
  TBancoNFSe(const std::string& nome, int cidade = kCidadeAbrasf2, const std::string& extra = "")
      : Banco(nome, "") {
    const std::string& p = Banco.Pasta;
    namespace fs = std::filesystem;
    fs::create_directories(p + "/entrada");
    const std::string schemas = p + "/schemas/Giss/2.04/";
    fs::create_directories(schemas);
    fs::copy_file(SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd"), schemas + "nfse.xsd");
    fs::copy_file(SharedPath("schemas/nfse/abrasf-2.04/xmldsig-core-schema20020212.xsd"),
                  schemas + "xmldsig-core-schema20020212.xsd");
    WriteTestFile(p + "/ZUReNFSeXServicos.ini", TabelaCidadesNFSe(ServidorNFSe().URL("/nfse")));
    for (const char* n : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(n);
    DMNFSe = new TDMNFSe(DmConnect->dbxConexao);
    nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
    const auto& certs = TTestCertificates::Get();
    c.SSL().SetPastaCertificados(p + "/certificados");
    const std::string serie = c.SSL().ImportarCertificadoArquivo(certs.IcpPfx(), certs.PfxPassword);
    c.SSL().SetArquivoCA(certs.CA());
    c.Configuracoes().Arquivos().SetIniServicos(p + "/ZUReNFSeXServicos.ini");
    c.Configuracoes().WebServices().SetTimeOut(30000);
    c.SetAguardar([](unsigned) {});
    DMNFSe->Aguardar = [this](unsigned ms) { Esperas.push_back(ms); };
    DMNFSe->ImprimirNotas = [this](nfse::TNotasFiscais& notas) { Impressas += notas.Count(); };
    EscreverIni(p, "[CONEXAO_BANCO]\nHostName=\nDataBase=" + Banco.Arquivo + "\n" + IniNFSe(p, cidade, extra) +
                       "[Certificado]\nNumSerie=" + serie + "\n");
    TConfiguracaoNFe configuracao;
    CarregarConfiguracao(configuracao);
    ServidorNFSe().ClearRequests();
  }
  ~TBancoNFSe() {
    delete DMNFSe;
    DMNFSe = nullptr;
  }
  TBancoNFSe(const TBancoNFSe&) = delete;
  TBancoNFSe& operator=(const TBancoNFSe&) = delete;

  const std::string& Pasta() const { return Banco.Pasta; }

  TAbrasf2DeTeste Abrasf2;
  TBancoTeste Banco;
  std::vector<unsigned> Esperas;
  int Impressas = 0;
};

}  // namespace tarvo::teste
