#pragma once

// DMNFSe created over the open test database as the start-up makes it, with the program's
// folder holding a city table whose cities speak to the municipal stand-in: an ABRASF 2.x city
// (its provider class served by the family's test row) and a national-standard city. The test
// certificate is in the module's own certificate store, named by [Certificado] NumSerie, and
// the set-up runs from Tarvo.ini as in the program. Apart from any test database (the windows'
// tests have their own).

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/StrUtils.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"
#include "nfse/providers/abrasf2/ProvedoresAbrasf2.h"
#include "nfse/providers/nacional/NacionalTestSupport.h"
#include "support/StandInMunicipal.h"
#include "support/StandInServer.h"
#include "support/TestFiles.h"
// After the NFS-e headers: these bring Qt in.
#include "core/base/Configuracao.h"
#include "core/datamodules/DMNFSe.h"
#include "core/persistence/DmConnect.h"

namespace tarvo::teste {

inline constexpr int kCidadeAbrasf2 = 4106902;
inline constexpr int kCidadeNacional = 3304557;
inline constexpr int kCidadeSantos = 3548500;
// Both its municipal system and the national API take its notes.
inline constexpr int kCidadeDuasRotas = 3509502;
inline constexpr const char* kCnpjNFSe = "11222333000181";

// The message of what the call raised; empty when it raised nothing.
inline std::string MensagemDeErro(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The stand-in municipal server of the NFS-e tests of the process.
inline TStandInServer& ServidorNFSe() {
  static TStandInServer ws;
  return ws;
}

// The city table beside the program: the test cities and the national addresses.
inline std::string TabelaCidadesNFSe(const std::string& url) {
  return "[" + std::to_string(kCidadeAbrasf2) +
         "]\nNome=Curitiba\nUF=PR\nProvedor=Giss\nVersao=2.04\nHomRecepcionar=" + url +
         "\nHomSoapAction=http://nfse.teste/acao/\nHomNameSpace=http://nfse.teste/ws\n[" +
         std::to_string(kCidadeSantos) + "]\nNome=Santos\nUF=SP\nProvedor=Giss\nVersao=2.04\nHomRecepcionar=" + url +
         "\nHomSoapAction=http://nfse.teste/acao/\nHomNameSpace=http://nfse.teste/ws\n[" +
         std::to_string(kCidadeNacional) + "]\nNome=Rio de Janeiro\nUF=RJ\nProvedor=PadraoNacional\nVersao=1.01\n" +
         "[3106200]\nNome=Belo Horizonte\nUF=MG\nProvedor=\n[" + std::to_string(kCidadeDuasRotas) +
         "]\nNome=Campinas\nUF=SP\nProvedor=Giss\nVersao=2.04\nAdesaoNacional=emissor_nacional\nProRecepcionar=" + url +
         "\nProSoapAction=http://nfse.teste/acao/\nProNameSpace=http://nfse.teste/ws\nHomRecepcionar=" + url +
         "\nHomSoapAction=http://nfse.teste/acao/\nHomNameSpace=http://nfse.teste/ws\n[PadraoNacional]\nHomRecepcionar=" +
         url + "\n";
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

// An ABRASF 2.04 answer of the operation (the service's name: "ConsultarNfsePorRps") whose
// message has that root and body.
inline TScriptedAnswer RespostaNFSe(const std::string& operacao, const std::string& raiz, const std::string& corpo) {
  return nfse::teste::RespostaAbrasf2(
      operacao, "<" + raiz + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + corpo + "</" + raiz + ">");
}

// A returned NFS-e of the issuer: its number, verification code "CV" + number, the RPS it came
// from, a net value of 95.50; extra follows Nfse inside CompNfse (a cancellation).
inline std::string CompNfse(const std::string& numero, const std::string& rps, const std::string& serie,
                            const std::string& extra = "") {
  return "<CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"N" + numero + "\"><Numero>" + numero +
         "</Numero><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><DataEmissao>2026-03-09T10:20:30-03:00</DataEmissao><ValoresNfse><BaseCalculo>100.00"
         "</BaseCalculo><Aliquota>2.00</Aliquota><ValorIss>2.00</ValorIss><ValorLiquidoNfse>95.50</ValorLiquidoNfse>"
         "</ValoresNfse><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" +
         rps + "</Numero><Serie>" + serie +
         "</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2026-03-09</DataEmissao><Status>1</Status></Rps>"
         "<Competencia>2026-03-09</Competencia><Servico><Valores><ValorServicos>100.00</ValorServicos></Valores>"
         "<ItemListaServico>01.01</ItemListaServico><Discriminacao>Consultoria em sistemas</Discriminacao>"
         "<CodigoMunicipio>4106902</CodigoMunicipio></Servico><Prestador><CpfCnpj><Cnpj>" +
         std::string(kCnpjNFSe) +
         "</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><TomadorServico>"
         "<IdentificacaoTomador><CpfCnpj><Cnpj>99888777000166</Cnpj></CpfCnpj></IdentificacaoTomador>"
         "<RazaoSocial>Tomadora Comercio Ltda</RazaoSocial></TomadorServico></InfDeclaracaoPrestacaoServico>"
         "</DeclaracaoPrestacaoServico></InfNfse></Nfse>" +
         extra + "</CompNfse>";
}

// The cancellation confirmation of an NFS-e, as CompNfse carries it and as the cancellation
// answers it.
inline std::string ConfirmacaoCancelamento(const std::string& numero) {
  return "<NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento><IdentificacaoNfse><Numero>" + numero +
         "</Numero><CpfCnpj><Cnpj>" + std::string(kCnpjNFSe) +
         "</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>4106902</CodigoMunicipio>"
         "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
         "<DataHora>2026-03-10T08:00:00-03:00</DataHora></Confirmacao></NfseCancelamento>";
}

// The RPS the ERP leaves: number, series, the taker's e-mail; written by the provider's writer.
inline std::string RpsAbrasf2(nfse::TZUReNFSeX& c, int numero, const std::string& serie,
                              const std::string& cnpjPrestador = kCnpjNFSe) {
  nfse::TNotasFiscais& notas = c.NotasFiscais();
  notas.Clear();
  nfse::TNotaFiscal* n = notas.New();
  n->NFSe() = nfse::teste::NotaMinimaAbrasf2();
  n->NFSe().IdentificacaoRps.Numero = std::to_string(numero);
  n->NFSe().IdentificacaoRps.Serie = serie;
  n->NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = cnpjPrestador;
  n->NFSe().Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  n->NFSe().Tomador.IdentificacaoTomador.CpfCnpj = "99888777000166";
  n->NFSe().Tomador.RazaoSocial = "Tomadora Comércio Ltda";
  n->NFSe().Tomador.Contato.Email = "fiscal@tomadora.com.br";
  n->NFSe().Servico.Discriminacao = "Consultoria em sistemas";
  n->NFSe().Servico.CodigoMunicipio = "4106902";
  const std::string xml = n->GerarXML();
  notas.Clear();
  return xml;
}

// The access key and the number (13 digits) of the national NFS-e the stand-in returns.
inline constexpr const char* kChaveNacional = "33045572211222333000181202600000012326030000123459";
inline constexpr const char* kNumeroNacional = "2026000000123";

// A national NFS-e of the issuer for the DPS of that number and series (series 1, issued
// 10 March 2026, a net value of 975.00, the key and number above).
inline std::string NFSeNacional(int numeroDps) {
  std::string xml = ReadTestFile(tarvo::teste::SourceDir() + "/tests/nfse/providers/nacional/fixtures/nfse_v1.01.xml");
  xml = StringReplace(xml, "NFS35503082211222333000181000000000000126030000012349", std::string("NFS") + kChaveNacional);
  xml = StringReplace(xml, "<nNFSe>12</nNFSe>", std::string("<nNFSe>") + kNumeroNacional + "</nNFSe>");
  return StringReplace(xml, "<nDPS>123</nDPS>", "<nDPS>" + std::to_string(numeroDps) + "</nDPS>");
}

// The national API's JSON members that carry a document: gzip, then Base64.
inline std::string EmpacotadoNacional(const std::string& xml) { return EncodeBase64(CompactarGZip(xml)); }

// The answers of the national API: the emission, the consultation by key, the declaration's key
// and a registered cancellation event of the NFS-e.
inline TScriptedAnswer EmitidaNacional(int numeroDps) {
  return TRespostaMunicipal::Json(std::string(R"({"idDps":"DPS","chaveAcesso":")") + kChaveNacional +
                                  R"(","nfseXmlGZipB64":")" + EmpacotadoNacional(NFSeNacional(numeroDps)) + "\"}");
}
inline TScriptedAnswer PorChaveNacional(int numeroDps) {
  return TRespostaMunicipal::Json(R"({"nfseXmlGZipB64":")" + EmpacotadoNacional(NFSeNacional(numeroDps)) + "\"}");
}
inline TScriptedAnswer DeclaracaoNacional() {
  return TRespostaMunicipal::Json(std::string(R"({"chaveAcesso":")") + kChaveNacional + "\"}");
}
inline std::string EventoCancelamentoNacional() {
  const std::string id = std::string(kChaveNacional) + "101101001";
  return std::string("<evento xmlns=\"") + nfse::teste::kNamespaceNacional + "\" versao=\"1.01\"><infEvento Id=\"EVT" +
         id + "\"><verAplic>SefinNac</verAplic><ambGer>2</ambGer><nSeqEvento>1</nSeqEvento><dhProc>2026-03-11T09:30:00"
         "-03:00</dhProc><nDFe>7</nDFe><pedRegEvento versao=\"1.01\"><infPedReg Id=\"PRE" + id + "\"><chNFSe>" +
         kChaveNacional + "</chNFSe></infPedReg></pedRegEvento></infEvento></evento>";
}
inline TScriptedAnswer CanceladaNacional() {
  return TRespostaMunicipal::Json(R"({"eventoXmlGZipB64":")" + EmpacotadoNacional(EventoCancelamentoNacional()) + "\"}");
}

// The DPS the ERP leaves for the national city: number, series, the taker's e-mail, and the tax
// reform's group, without which the program refuses a DPS from 2027 on (it is dated when sent).
inline std::string DpsNacional(nfse::TZUReNFSeX& c, int numero, const std::string& serie) {
  nfse::TNotasFiscais& notas = c.NotasFiscais();
  notas.Clear();
  nfse::TNotaFiscal* n = notas.New();
  n->NFSe() = nfse::teste::NotaReforma();
  n->NFSe().IdentificacaoRps.Numero = std::to_string(numero);
  n->NFSe().IdentificacaoRps.Serie = serie;
  n->NFSe().Tomador.IdentificacaoTomador.CpfCnpj = "99888777000166";
  n->NFSe().Tomador.RazaoSocial = "Tomadora Comércio Ltda";
  n->NFSe().Tomador.Contato.Email = "fiscal@tomadora.com.br";
  const std::string xml = n->GerarXML();
  notas.Clear();
  return xml;
}

// The family's test row serves every ABRASF 2.x class while it lives.
class TAbrasf2DeTeste {
public:
  TAbrasf2DeTeste() : FAnterior(nfse::TZUReNFSeXProviderManager::CriadorFamilia(nfse::TFamiliaProvedorNFSe::Abrasf2)) {
    nfse::TZUReNFSeXProviderManager::Instalar();
    nfse::TZUReNFSeXProviderManager::DefinirCriadorFamilia(
        nfse::TFamiliaProvedorNFSe::Abrasf2, [](nfse::TZUReNFSeX* owner, std::string_view) {
          auto p = nfse::CriarProvedorAbrasf2(owner, nfse::teste::kProvedorAbrasf2Teste);
          // The general 2.04 schema wants the range's end also when it is its start.
          p->ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal = true;
          return p;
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

// DMNFSe over DmConnect's database (its file given, for Tarvo.ini), the program's folder
// pasta: the city table and the schemas (the ABRASF 2.04 one under the provider's folder)
// beside the program, the test certificate in the module's store; Tarvo.ini written and loaded.
class TNFSeDeTeste {
public:
  TNFSeDeTeste(const std::string& p, const std::string& arquivoBanco, int cidade = kCidadeAbrasf2,
               const std::string& extra = "") {
    namespace fs = std::filesystem;
    fs::create_directories(p + "/entrada");
    const std::string schemas = p + "/schemas/Giss/2.04/";
    fs::create_directories(schemas);
    fs::copy_file(SharedPath("schemas/nfse/abrasf-2.04/nfse_v2-04.xsd"), schemas + "nfse.xsd");
    fs::copy_file(SharedPath("schemas/nfse/abrasf-2.04/xmldsig-core-schema20020212.xsd"),
                  schemas + "xmldsig-core-schema20020212.xsd");
    nfse::teste::CopiarSchemasNacionais("1.01", p + "/schemas/PadraoNacional/1.01");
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
    DMNFSe->HaImpressora = [this] { return ComImpressora; };
    std::ofstream(p + "/Tarvo.ini", std::ios::binary)
        << "[CONEXAO_BANCO]\nHostName=\nDataBase=" + arquivoBanco + "\n" + IniNFSe(p, cidade, extra) +
               "[Certificado]\nNumSerie=" + serie + "\n";
    DefinirPastaPrograma(p);
    TConfiguracaoNFe configuracao;
    CarregarConfiguracao(configuracao);
    ServidorNFSe().ClearRequests();
  }
  ~TNFSeDeTeste() {
    delete DMNFSe;
    DMNFSe = nullptr;
  }
  TNFSeDeTeste(const TNFSeDeTeste&) = delete;
  TNFSeDeTeste& operator=(const TNFSeDeTeste&) = delete;

  TAbrasf2DeTeste Abrasf2;
  std::vector<unsigned> Esperas;
  int Impressas = 0;
  // Whether the machine has a printer, as the cycle asks.
  bool ComImpressora = true;
};

}  // namespace tarvo::teste
