#pragma once

// The family's rows against the municipal stand-in: a component of the class a test names, with
// no namespace in the city's table and the ABRASF schema of the version, and the operations as
// the tables of requests and answers call them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dfe/xml/ElementoXml.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/abrasf2/Abrasf2TestSupport.h"
#include "nfse/providers/abrasf2/NotasAbrasf2.h"

namespace tarvo::nfse::teste {

// With no namespace in the city's table, the family's service namespace.
inline const std::string kNsServicoPedidos = TZUReNFSeProviderABRASFv2::NameSpaceServicoAbrasf2;
inline const std::string kNsPedidos = kNamespaceAbrasf2;
inline const std::string kPrestadorPedidos =
    "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal>"
    "</Prestador>";

// The ABRASF schema of the version, as its folder names it.
inline std::string ArquivoSchemaAbrasf(const std::string& versao) {
  return versao == "2.01"   ? "nfse_v2_01.xsd"
         : versao == "2.02" ? "nfse_v2_02.xsd"
         : versao == "2.03" ? "nfse_v203.xsd"
                            : "nfse_v2-04.xsd";
}
inline std::string SchemaAbrasfDaVersao(const std::string& versao) {
  return tarvo::teste::SharedPath("schemas/nfse/abrasf-" + versao + "/" + ArquivoSchemaAbrasf(versao));
}

// The component of the class the test names, set up for the stand-in without a namespace from
// the city's table.
class TComponenteDaClasse : public TZUReNFSeX {
public:
  inline static TClasseProvedorNFSe Classe = kProvedorAbrasf2Teste;
  TZUReNFSeProviderABRASFv2& P() const { return *static_cast<TZUReNFSeProviderABRASFv2*>(Provider()); }

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return CriarProvedorAbrasf2(this, Classe); }
};

// An answer inside the element the service answers in.
inline tarvo::teste::TScriptedAnswer RespostaDoServico(const std::string& elemento, const std::string& operacao,
                                       const std::string& xml) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kNsServicoPedidos + "\"><" +
                                                  elemento + ">" + EscaparValorXml(xml) + "</" + elemento + "></ns2:" +
                                                  operacao + "Response>");
}

class PedidosAbrasf2 : public TTesteAbrasf2Com<TComponenteDaClasse> {
public:
  void Usar(TClasseProvedorNFSe classe, const std::string& versao) {
    TComponenteDaClasse::Classe = classe;
    SetUp();
    TZUReIniFile ini;
    ini.SetText("[9999999]\nHomNameSpace=\n");
    P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/abrasf-" + versao));
    P().SetNomeXSD(ArquivoSchemaAbrasf(versao));
    Servidor->ClearRequests();
  }
  // The city of a table of the test's own (the embedded one replaced): its section's keys as the
  // city table writes them ("HomNameSpace=…", "Params=AliasCidade:Santarem"), its addresses in
  // both environments the stand-in's, the provider set up for it in the environment asked.
  void UsarCidade(TClasseProvedorNFSe classe, const std::string& provedor, const std::string& versao,
                  TZUReTipoAmbiente ambiente, const std::vector<std::string>& chaves) {
    TComponenteDaClasse::Classe = classe;
    SetUp();
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    const std::string url = Servidor->URL("/nfse");
    std::vector<std::string> tabela = {"[" + std::to_string(kCidadeTeste) + "]", "Nome=Cidade de Teste", "UF=SP",
                                       "Provedor=" + provedor, "Versao=" + versao, "ProRecepcionar=" + url, "HomRecepcionar=" + url};
    tabela.insert(tabela.end(), chaves.begin(), chaves.end());
    cfg.WebServices().SetParams(tabela);
    cfg.WebServices().SetAmbiente(ambiente);
    cfg.Geral().SetCodigoMunicipio(kCidadeTeste);
    // The ABRASF schema of the version, for a provider that validates.
    const bool validar = P().ConfigSchemas().Validar;
    C->Configuracoes().Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/abrasf-" + versao));
    P().SetNomeXSD(ArquivoSchemaAbrasf(versao));
    P().ConfigSchemas().Validar = validar;
    Servidor->ClearRequests();
  }
  inline static constexpr int kCidadeTeste = 9999999;

  void AdicionarNota() { Notas().New()->NFSe() = NotaMinimaAbrasf2(); }
  // The RPS the class writes, with the city's parameters, for a note numbered "010" of series
  // "A" at the rate 2.5 whose taker has an address; the note's Id in IdRps.
  std::string GerarRpsDaClasse(TClasseProvedorNFSe classe, const std::string& params, std::string& IdRps) {
    Usar(classe, "2.03");
    P().ConfigGeral().Params().SetAsString(params);
    AdicionarNota();
    TNFSe& n = Notas().Items(0)->NFSe();
    n.IdentificacaoRps.Numero = "010";
    n.IdentificacaoRps.Serie = "A";
    n.Servico.Valores.Aliquota = 2.5;
    n.Tomador.RazaoSocial = "Tomador";
    n.Tomador.IdentificacaoTomador.CpfCnpj = "11222333000181";
    n.Tomador.Endereco.Endereco = "Rua A";
    n.Tomador.Endereco.CodigoMunicipio = "3550308";
    n.Tomador.Endereco.CodigoPais = 1058;
    const std::string xml = Notas().Items(0)->GerarXML();
    IdRps = n.InfID.ID;
    return xml;
  }
  // Virtual presents no client certificate; the stand-in asks every client for one.
  void UsarVirtual() {
    Usar(TClasseAbrasf2::TZUReNFSeProviderVirtual202, "2.02");
    EXPECT_FALSE(P().ConfigGeral().UseCertificateHTTP);
    P().ConfigGeral().UseCertificateHTTP = true;
  }

  std::string Emitir(TmodoEnvio modo) {
    AdicionarNota();
    TNFSeEmiteResponse& r = W().Emite;
    r.Clear();
    r.NumeroLote = "15";
    r.ModoEnvio = modo;
    P().Emite();
    return r.ArquivoEnvio;
  }
  std::string ConsultarLote() {
    TNFSeConsultaLoteRpsResponse& r = W().ConsultaLoteRps;
    r.Clear();
    r.Protocolo = "P1";
    P().ConsultaLoteRps();
    return r.ArquivoEnvio;
  }
  std::string ConsultarFaixa() {
    TNFSeConsultaNFSeResponse& r = W().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorFaixa;
    r.InfConsultaNFSe.NumeroIniNFSe = "7";
    r.InfConsultaNFSe.NumeroFinNFSe = "7";
    r.InfConsultaNFSe.Pagina = 1;
    P().ConsultaNFSe();
    return r.ArquivoEnvio;
  }
  std::string ConsultarRps() {
    TNFSeConsultaNFSeporRpsResponse& r = W().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = "5";
    r.SerieRps = "A";
    r.TipoRps = "1";
    P().ConsultaNFSeporRps();
    return r.ArquivoEnvio;
  }
  std::string Substituir() {
    AdicionarNota();
    TNFSeSubstituiNFSeResponse& r = W().SubstituiNFSe;
    r.Clear();
    r.PedCanc.clear();
    r.InfCancelamento.NumeroNFSe = "10";
    r.InfCancelamento.CodCancelamento = "1";
    P().SubstituiNFSe();
    return r.ArquivoEnvio;
  }
  std::string Cancelar() {
    TNFSeCancelaNFSeResponse& r = W().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "10";
    r.InfCancelamento.CodCancelamento = "1";
    P().CancelaNFSe();
    return r.ArquivoEnvio;
  }
};

using TOperacaoPedido = std::function<std::string(PedidosAbrasf2&)>;
using CP = TClasseAbrasf2;

}  // namespace tarvo::nfse::teste
