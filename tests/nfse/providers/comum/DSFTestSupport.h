#pragma once

// The DSF layout's tests (ISSDSF, ISSCampinas, Siat) against the municipal stand-in: a component
// on a row of the own-layout family, a note that fills the RPS, the system's answers inside its
// RPC answers, the schemas of the layout and the outside verifiers of its digest and signatures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/NFSeTestSupport.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceTestSupport.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/GoldenNFSe.h"
#include "nfse/providers/ProvedoresProprio.h"
#include "support/Comando.h"
#include "support/StandInMunicipal.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;

// A component on the own-layout family's row of the class.
class TComponenteProprioLinha : public TZUReNFSeX {
public:
  TZUReNFSeXProvider& P() const { return *Provider(); }
  static inline TClasseProvedorNFSe Classe = TClasseProprio::TZUReNFSeProviderISSDSF;

protected:
  std::unique_ptr<TZUReNFSeXProvider> CriarProvider() override { return CriarProvedorProprio(this, Classe); }
};

inline std::string SchemaDSF(const std::string& arquivo) {
  return tarvo::teste::SharedPath("schemas/nfse/dsf-1.0/" + arquivo);
}

// A note of the layout with every group its RPS has: a taker with address and telephone, two
// items, a deduction, the federal values.
inline void NovaNotaDSF(TNotasFiscais& notas, const std::string& numero = "15",
                        TDateTime emissao = EncodeDateTime(2024, 3, 5, 10, 30, 0)) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.IdentificacaoRps.Serie = "NF";
  n.DataEmissao = emissao;
  n.DataEmissaoRps = emissao;
  n.StatusRps = TStatusRPS::srNormal;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.RazaoSocial = "Prestadora de Servicos Ltda";
  n.Prestador.Contato.Telefone = "(11) 3333-4444";
  n.Prestador.Endereco.xMunicipio = "Campinas";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
  t.RazaoSocial = "Tomador & Filhos Ltda";
  t.Endereco.TipoLogradouro = "Rua";
  t.Endereco.Endereco = "das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.TipoBairro = "Bairro";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "3509502";
  t.Endereco.xMunicipio = "Campinas";
  t.Endereco.CEP = "13010-000";
  t.Contato.Email = "tomador@example.com";
  t.Contato.Telefone = "19987654321";
  TDadosServico& s = n.Servico;
  s.CodigoCnae = "6201501";
  s.CodigoMunicipio = "3509502";
  s.Operacao = TOperacao::toSemDeducao;
  s.Tributacao = TTributacao::ttTributavel;
  s.Valores.Aliquota = 5;
  s.Valores.ValorServicos = 150.5;
  s.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
  s.Valores.ValorPis = 1.5;
  n.OutrasInformacoes = "Primeira linha\r\nSegunda linha";
  for (const auto& [descricao, valor] : {std::pair{"Desenvolvimento", 100.0}, std::pair{"Suporte", 50.5}}) {
    TItemServicoCollectionItem& i = *s.ItemServico.New();
    i.Descricao = descricao;
    i.Quantidade = 1;
    i.ValorUnitario = valor;
    i.ValorTotal = valor;
    i.Tributavel = TnfseSimNao::snSim;
  }
}

// Every file below the folder, each as its name, a line break, its bytes and a line break: what
// the files saved of the exchanges hold, for a search through all of them.
inline std::string ArquivosSalvosNaPasta(const std::string& pasta) {
  std::string tudo;
  if (!std::filesystem::exists(pasta)) return tudo;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    tudo += e.path().filename().string() + "\n" + s.str() + "\n";
  }
  return tudo;
}

// The text of the first element of that name in the document; "(ausente)" without one.
inline std::string TextoDe(const std::string& xml, const std::string& nome) {
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex("<" + nome + ">([^<]*)</" + nome + ">"))) return "(ausente)";
  return m[1];
}

// The system's RPC answer: the document escaped as the text of "<operacao>Return".
inline TScriptedAnswer RespostaDSF(const std::string& operacao, const std::string& documento) {
  return RespostaNoElemento(operacao, operacao + "Return",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + documento);
}

// The request document the call carried: the CDATA of mensagemXml, or its escaped text.
inline std::string MensagemDaRequisicao(const tarvo::teste::TRecordedRequest& r) {
  const std::string cdata = "<mensagemXml><![CDATA[";
  std::size_t a = r.Body.find(cdata);
  if (a != std::string::npos) {
    const std::size_t b = r.Body.find("]]></mensagemXml>", a);
    return b == std::string::npos ? std::string() : r.Body.substr(a + cdata.size(), b - a - cdata.size());
  }
  a = r.Body.find("<mensagemXml>");
  const std::size_t b = r.Body.find("</mensagemXml>");
  if (a == std::string::npos || b == std::string::npos) return {};
  std::string t = r.Body.substr(a + 13, b - a - 13);
  for (const auto& [de, para] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                 std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}})
    t = StringReplace(t, de, para);
  return t;
}

// xmlsec1's verdict on the message's signature; the lot carries its Id as "Id".
inline std::string VerificarAssinaturaDSF(const std::string& xml) {
  TTempFolder pasta;
  const std::string arq = pasta.Write("assinado.xml", xml);
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando(
      "xmlsec1 --verify --insecure --id-attr:Id Lote '" + arq + "'", &saida);
  return rc == 0 ? std::string() : saida;
}

// openssl's verdict on a Base64 RSA-SHA1 signature of the text's Windows-1252 bytes with the
// test certificate's key.
inline std::string VerificarValorAssinado(const std::string& texto, const std::string& base64) {
  TTempFolder pasta;
  const std::string dados = pasta.Write("texto.bin", Utf8ToWin1252(texto));
  pasta.Write("assinatura.b64", base64 + "\n");
  const auto& certs = tarvo::teste::TTestCertificates::Get();
  std::string saida;
  const int rc = tarvo::teste::ExecutarComando(
      "openssl base64 -d -in '" + pasta.Path("assinatura.b64") + "' -out '" + pasta.Path("assinatura.bin") +
          "' && openssl x509 -in '" + certs.IcpCert() + "' -pubkey -noout > '" + pasta.Path("chave.pem") +
          "' && openssl dgst -sha1 -verify '" + pasta.Path("chave.pem") + "' -signature '" +
          pasta.Path("assinatura.bin") + "' '" + dados + "'",
      &saida);
  return rc == 0 ? std::string() : saida;
}

class ProvedorDSFTest : public ::testing::Test {
public:
  static void SetUpTestSuite() { Servidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete Servidor;
    Servidor = nullptr;
  }
  void SetUp() override { Novo(TClasseProprio::TZUReNFSeProviderISSDSF); }

  // A new component on the row of the class, for the city, with the shared schema folder and
  // the layout version given.
  void Novo(TClasseProvedorNFSe AClasse, int ACidade = 3509502, const std::string& APastaSchemas = "dsf-1.0",
            TVersaoNFSe AVersao = TVersaoNFSe::ve100) {
    TComponenteProprioLinha::Classe = AClasse;
    Servidor->ClearRequests();
    C = TZUReDFe::Criar<TComponenteProprioLinha>();
    TConfiguracoesNFSe& cfg = C->Configuracoes();
    cfg.Arquivos().SetPathSalvar(Pasta.Path("salvar"));
    cfg.Arquivos().SetPathSchemas(tarvo::teste::SharedPath("schemas/nfse/" + APastaSchemas));
    cfg.Geral().SetMontarPathSchema(false);
    cfg.Geral().SetSalvar(true);
    cfg.Arquivos().SetSalvar(true);
    cfg.WebServices().SetSalvar(false);
    cfg.Geral().SetCodigoMunicipio(ACidade);
    cfg.Geral().SetVersao(AVersao);
    cfg.Geral().Emitente().CNPJ = "11.222.333/0001-81";
    cfg.Geral().Emitente().InscMun = "123.456";
    cfg.Geral().Emitente().RazSocial = " Prestação de Serviços Ltda ";
    LigarAoStandIn(*C);
    C->SetProvider();
    ASSERT_NE(C->Provider(), nullptr);
    CarregarEnderecos(C->P(), Servidor->URL("/WsNFe2/LoteRps.jws"));
    C->SetAguardar([](unsigned) {});
  }

  void Responder(const std::vector<TScriptedAnswer>& respostas) { Servidor->SetAnswers(respostas); }
  // The request of the last exchange.
  tarvo::teste::TRecordedRequest Pedido() const { return Servidor->Request(Servidor->RequestCount() - 1); }
  TNotasFiscais& Notas() const { return C->NotasFiscais(); }

  TNFSeEmiteResponse& Emitir(const std::string& lote = "7", TmodoEnvio modo = TmodoEnvio::meAutomatico) {
    auto& r = C->WebService().Emite;
    r.Clear();
    r.NumeroLote = lote;
    r.ModoEnvio = modo;
    C->P().Emite();
    return r;
  }
  TNFSeConsultaLoteRpsResponse& ConsultarLote(const std::string& protocolo = "7105") {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.NumeroLote = "7";
    r.Protocolo = protocolo;
    C->P().ConsultaLoteRps();
    return r;
  }
  TNFSeConsultaNFSeporRpsResponse& ConsultarRps(const std::string& numero = "15", const std::string& serie = "99") {
    auto& r = C->WebService().ConsultaNFSeporRps;
    r.Clear();
    r.NumeroRps = numero;
    r.SerieRps = serie;
    C->P().ConsultaNFSeporRps();
    return r;
  }
  TNFSeConsultarSeqRpsResponse& ConsultarSeqRps() {
    auto& r = C->WebService().ConsultarSeqRps;
    r.Clear();
    C->P().ConsultarSeqRps();
    return r;
  }
  TNFSeConsultaNFSeResponse& ConsultarNotas(TDateTime inicio = EncodeDate(2024, 3, 1),
                                            TDateTime fim = EncodeDate(2024, 3, 31)) {
    auto& r = C->WebService().ConsultaNFSe;
    r.Clear();
    r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
    r.InfConsultaNFSe.DataInicial = inicio;
    r.InfConsultaNFSe.DataFinal = fim;
    C->P().ConsultaNFSe();
    return r;
  }
  TNFSeCancelaNFSeResponse& Cancelar(const std::string& numero = "321", const std::string& codigo = "AB12",
                                     const std::string& motivo = "Erro de digitação") {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = numero;
    r.InfCancelamento.CodVerificacao = codigo;
    r.InfCancelamento.MotCancelamento = motivo;
    C->P().CancelaNFSe();
    return r;
  }
  static std::string Lista(const TNFSeEventoCollection& l) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i)
      s += l.Items(i)->Codigo + "|" + l.Items(i)->Descricao + "|" + l.Items(i)->Correcao + "\n";
    return s;
  }

  static inline TStandInServer* Servidor = nullptr;
  TTempFolder Pasta;
  std::unique_ptr<TComponenteProprioLinha> C;
};

}  // namespace tarvo::nfse::teste
