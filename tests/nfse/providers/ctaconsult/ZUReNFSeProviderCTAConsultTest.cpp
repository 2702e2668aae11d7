// CTAConsult against the municipal stand-in: the note and the cancellation as they leave
// (golden requests, header and message escaped in arg0 and arg1), the person type of each
// party, what is refused before sending, and the answers' "erro" entries.

#include <gtest/gtest.h>

#include "dfe/base/DateTime.h"
#include "dfe/component/ZUReIniFile.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/providers/ctaconsult/ZUReNFSeProviderCTAConsult.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/NFSeTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

class CTAConsultTest : public ProvedorDSFTest {
public:
  // Runs once for the whole suite, so its tests share one server. This one is made with the option
  // that asks clients for no certificate, which is why the setup here does not touch the HTTP
  // certificate setting.
  static void SetUpTestSuite() {
    Servidor = new TStandInServer({}, tarvo::teste::TStandInOptions::NoClientCertificate());
  }
  void SetUp() override { NovoCTA(); }

  // Kept apart from SetUp so that a test can build the component again for a city whose namespaces
  // are not configured. With false, both the service's and the document's namespace are left
  // empty, while addresses and token stay in place.
  void NovoCTA(bool ComNameSpaces = true) {
    Novo(TClasseProprio::TZUReNFSeProviderCTAConsult, 3509502, "", TVersaoNFSe::ve100);
    const std::string url = Servidor->URL("/ws/nfse");
    TZUReIniFile ini;
    // Issue and cancellation share one address, so a recorded request is told apart by its body
    // and not by its path. The section name has to match the one given to the two Load calls.
    ini.SetText("[9999999]\nHomGerarNFSe=" + url + "\nHomCancelarNFSe=" + url + "\nHomNameSpace=" +
                (ComNameSpaces ? "http://nfse.teste/cta/ws" : "") + "\n");
    C->P().ConfigWebServices().LoadUrlHomologacao(ini, "9999999");
    C->P().ConfigWebServices().LoadNameSpaceHomologacao(ini, "9999999");
    // The city's XMLNameSpace, as the row takes it from the table.
    C->P().SetXmlNameSpace(ComNameSpaces ? "http://nfse.teste/cta/nfse" : "");
    // No published schema of the system is at hand.
    C->P().ConfigSchemas().Validar = false;
    // The ampersand makes a token that has to be escaped wherever it is written into XML.
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "tok&en";
  }

  // The argument decides how the customer is identified: the default is a punctuated CPF, and
  // empty text stands for a customer without a document.
  void NovaNota(const std::string& tomador = "123.456.789-09") {
    TNFSe& n = Notas().New()->NFSe();
    n.IdentificacaoRps.Numero = "15";
    n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
    n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "123456";
    n.Prestador.RazaoSocial = "Prestadora";
    // Emptied before it is filled, so that the only address values in the request are the ones set
    // below.
    n.Prestador.Endereco = {};
    n.Prestador.Endereco.Endereco = "Rua A";
    n.Prestador.Endereco.Numero = "1";
    n.Prestador.Endereco.CodigoMunicipio = "3509502";
    n.Prestador.Endereco.UF = "SP";
    n.Tomador.IdentificacaoTomador.CpfCnpj = tomador;
    // Holds the three characters that markup has to escape. As the message itself travels as
    // escaped text, they go through escaping twice.
    n.Tomador.RazaoSocial = "Tomador <A> & B";
    n.Tomador.Endereco.CodigoMunicipio = "3509502";
    n.Servico.ItemListaServico = "01.07";
    n.Servico.Discriminacao = "Desenvolvimento";
    n.Servico.CodigoMunicipio = "3509502";
    n.Servico.Tributacao = TTributacao::ttTributavel;
    n.Servico.Valores.Aliquota = 2;
    n.Servico.Valores.ValorServicos = 100;
    TItemServicoCollectionItem& i = *n.Servico.ItemServico.New();
    i.Descricao = "Hora";
    i.Quantidade = 3;
    i.ValorUnitario = 33.33;
    // The total is 3 × 33.33 = 99.99, one cent less than ValorServicos. The test that reads the
    // RPS back can therefore tell the item's total from the note's value.
    i.ValorTotal = 99.99;
  }

  // Fills the request on the component's own response object, which is reused, hence the Clear.
  // The reference returned is to that same object, so a later call overwrites what an earlier one
  // reported. A date of 0 stands for a date not informed.
  TNFSeCancelaNFSeResponse& CancelarNota(TDateTime emissao = EncodeDateTime(2024, 3, 5, 10, 30, 0)) {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroNFSe = "321";
    r.InfCancelamento.ChaveNFSe = "AB12";
    r.InfCancelamento.DataEmissaoNFSe = emissao;
    C->P().CancelaNFSe();
    return r;
  }
};

TScriptedAnswer RespostaCTA(const std::string& documento) {
  // The ampersand has to be replaced first. Done last, it would also hit the entities just made
  // and turn "&lt;" into "&amp;lt;". An "&amp;" already in the document becomes "&amp;amp;" and is
  // back to a plain "&" only after both the envelope and the inner document have been read.
  std::string escapado = StringReplace(StringReplace(StringReplace(documento, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
  return TRespostaMunicipal::Soap11("<ns2:executarResponse xmlns:ns2=\"http://nfse.teste/cta/ws\"><return>" + escapado +
                                    "</return></ns2:executarResponse>");
}

// The request's body with its time of issue made constant.
std::string SemHora(std::string corpo) {
  // The pattern looks for escaped tags because the message is text inside the envelope. It needs
  // at least one character of date or time, so an empty dtEmissao stays as it is and shows as a
  // difference from the golden file.
  return std::regex_replace(corpo, std::regex("&lt;dtEmissao&gt;[0-9T:-]+&lt;/dtEmissao&gt;"),
                            "&lt;dtEmissao&gt;{DATA}&lt;/dtEmissao&gt;");
}

TEST_F(CTAConsultTest, EmiteUmaNota) {
  NovaNota();
  Responder({RespostaCTA("<retornoNfseLote><protocolo>99</protocolo><codigoStatus>100</codigoStatus>"
                         "<numeroNota>321</numeroNota><linkPdfNota>https://x.teste/n?a=1&amp;b=2</linkPdfNota>"
                         "<chaveSeguranca>AB12</chaveSeguranca></retornoNfseLote>")});
  TNFSeEmiteResponse& r = Emitir("7", TmodoEnvio::meUnitario);
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "99");
  EXPECT_EQ(r.Situacao, "100");
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.CodigoVerificacao, "AB12");
  EXPECT_EQ(r.Link, "https://x.teste/n?a=1&b=2");
  // A copy, because the body is changed before the comparison.
  tarvo::teste::TRecordedRequest p = Pedido();
  p.Body = SemHora(p.Body);
  ConferirGolden(p, "CTAConsult_executar_nfseLote.txt", "ctaconsult");
  // The fragments are searched in escaped form, as they travel. The note's municipality 3509502 is
  // expected to go out as 6291, and the punctuated CPF and CNPJ as digits alone.
  const std::string& corpo = p.Body;
  // The punctuated CPF is a person's; the header says homologation.
  for (const char* trecho : {"&lt;tomadorIdentificado&gt;1&lt;/tomadorIdentificado&gt;&lt;tipoPessoa&gt;1&lt;/tipoPessoa&gt;"
                             "&lt;cpf&gt;12345678909&lt;/cpf&gt;",
                             "&lt;tipoPessoa&gt;2&lt;/tipoPessoa&gt;&lt;cnpj&gt;11222333000181&lt;/cnpj&gt;",
                             "&lt;ambiente&gt;2&lt;/ambiente&gt;", "&lt;quantidade&gt;3&lt;/quantidade&gt;",
                             "&lt;tipoTributacao&gt;4&lt;/tipoTributacao&gt;",
                             "&lt;codigoMunicipio&gt;6291&lt;/codigoMunicipio&gt;"})
    EXPECT_NE(corpo.find(trecho), std::string::npos) << trecho << "\n" << corpo;
  // The note sets neither an intermediary nor federal taxes, and such groups are to be left out
  // altogether, not sent empty.
  EXPECT_EQ(corpo.find("intermediador"), std::string::npos);
  EXPECT_EQ(corpo.find("impostosFederais"), std::string::npos);
}

// The RPS the writer writes is read back whole: written again from what was read, it says the
// same; the CPF is read as a CPF because the element says so.
TEST_F(CTAConsultTest, LeOProprioRps) {
  // The fields added below are ones NovaNota leaves unset, so that address, contact, trade name
  // and tax entries are part of the round trip too.
  NovaNota();
  TNFSe& escrita = Notas().Items(0)->NFSe();
  escrita.Tomador.Endereco.Endereco = "Rua B";
  escrita.Tomador.Endereco.Numero = "22";
  escrita.Tomador.Contato.Email = "tomador@exemplo.com.br";
  escrita.Tomador.NomeFantasia = "Apelido";
  TImpostoCollectionItem& im = *escrita.Servico.Imposto.New();
  im.Codigo = 1;
  im.Descricao = "IR";
  im.Aliquota = 1.5;
  im.Valor = 1.5;
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(escrita, xml, alertas));
  TNFSe lida;
  // Starts with the wrong type, so the check below passes only if the reader sets it.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador <A> & B");
  EXPECT_EQ(lida.Tomador.Endereco.Endereco, "Rua B");
  EXPECT_EQ(lida.Tomador.Endereco.Numero, "22");
  // The reader has to turn the system's own municipality code back into the one the note was
  // given.
  EXPECT_EQ(lida.Tomador.Endereco.CodigoMunicipio, "3509502");
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 2);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 100);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico.Items(0)->ValorTotal, 99.99);
  ASSERT_EQ(lida.Servico.Imposto.Count(), 1);
  EXPECT_EQ(lida.Servico.Imposto.Items(0)->Descricao, "IR");
  std::string outra;
  ASSERT_TRUE(C->P().GerarXml(lida, outra, alertas));
  // Comparing the second writing with the first also covers fields that have no check of their own
  // above: what the reader dropped would be absent from the second text.
  EXPECT_EQ(FormaCanonica(outra, "nfse"), FormaCanonica(xml, "nfse"));
  // Two empty forms would also be equal, so this makes sure that the comparison had content.
  ASSERT_NE(FormaCanonica(xml, "nfse"), "");
}

TEST_F(CTAConsultTest, TomadorSemDocumento) {
  NovaNota("");
  Responder({RespostaCTA("<retornoNfseLote><protocolo>99</protocolo></retornoNfseLote>")});
  EXPECT_TRUE(Emitir("7", TmodoEnvio::meUnitario).Sucesso);
  // The closing tag of tomador is part of the text searched, which proves that nothing follows the
  // "2": the name that NovaNota sets is not sent for a customer without a document.
  EXPECT_NE(Pedido().Body.find("&lt;tomador&gt;&lt;tomadorIdentificado&gt;2&lt;/tomadorIdentificado&gt;&lt;/tomador&gt;"),
            std::string::npos)
      << Pedido().Body;
}

TEST_F(CTAConsultTest, CancelaENomeiaOsErros) {
  // The answer has a protocol and a status as well as errors. The errors decide that the
  // cancellation failed, yet protocol and status are still handed to the caller.
  Responder({RespostaCTA("<retornoCancelamentoNfseLote><protocolo>77</protocolo><codigoStatus>200</codigoStatus>"
                         "<erros><erro><codigo>E1</codigo><descricao>Chave inválida</descricao></erro>"
                         "<erro><codigo>E2</codigo><descricao>Nota já cancelada</descricao></erro></erros>"
                         "</retornoCancelamentoNfseLote>")});
  TNFSeCancelaNFSeResponse& r = CancelarNota();
  EXPECT_FALSE(r.Sucesso);
  EXPECT_EQ(Lista(r.Erros), "E1|Chave inválida|\nE2|Nota já cancelada|\n");
  EXPECT_EQ(r.Protocolo, "77");
  EXPECT_EQ(r.Situacao, "200");
  // Compared as sent, without SemHora; the note's date of issue is the fixed default of
  // CancelarNota.
  ConferirGolden(Pedido(), "CTAConsult_executar_cancelamentoNfseLote.txt", "ctaconsult");
  EXPECT_NE(Pedido().Body.find("&lt;cabecalhoCancelamentoNfseLote xmlns="), std::string::npos);
}

// What is refused before anything is sent.
TEST_F(CTAConsultTest, EntradasRecusadas) {
  {
    SCOPED_TRACE("quantidade fracionária");
    NovaNota();
    // The item's quantity has to be a whole number. The message is expected to quote the refused
    // value with four decimals, so that the user can find it.
    Notas().Items(0)->NFSe().Servico.ItemServico.Items(0)->Quantidade = 2.5;
    TNFSeEmiteResponse& r = Emitir("7", TmodoEnvio::meUnitario);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_NE(Lista(r.Erros).find("2.5000"), std::string::npos) << Lista(r.Erros);
  }
  {
    SCOPED_TRACE("cancelamento sem data");
    // The zero date is the only thing missing here, since the token and the namespaces are still
    // set.
    TNFSeCancelaNFSeResponse& r = CancelarNota(0);
    ASSERT_GT(r.Erros.Count(), 0);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X122");
  }
  {
    SCOPED_TRACE("sem token");
    // Stays cleared until the component is built again, so a block added right after this one
    // would fail for want of a token.
    C->Configuracoes().Geral().Emitente().WSChaveAutoriz = "";
    TNFSeCancelaNFSeResponse& r = CancelarNota();
    ASSERT_GT(r.Erros.Count(), 0);
    EXPECT_EQ(r.Erros.Items(0)->Codigo, "X125");
  }
  {
    SCOPED_TRACE("cidade sem os namespaces");
    // Building the component again also restores the token. The missing namespaces are then the
    // only reason left for the refusal.
    NovoCTA(false);
    TNFSeCancelaNFSeResponse& r = CancelarNota();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_NE(Lista(r.Erros).find("NameSpace"), std::string::npos) << Lista(r.Erros);
  }
  // Checked once after the four blocks, none of which queues an answer for the server.
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(CTAConsultTest, RespostasRuins) {
  // An empty Codigo means that the code is not compared; such a case still has to fail with
  // exactly one error.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Codigo;
  } casos[] = {
      {"vazia", TRespostaMunicipal::Soap11(""), "X201"},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html", 200), ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // The answer has to be queued before the cancellation is sent. The return type is written out
    // because a deduced one would return a copy instead of the component's response.
    TNFSeCancelaNFSeResponse& r = [&]() -> TNFSeCancelaNFSeResponse& {
      Responder({c.Resposta});
      return CancelarNota();
    }();
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
    if (*c.Codigo) {
      EXPECT_EQ(r.Erros.Items(0)->Codigo, c.Codigo);
    }
  }
}

// Needs neither server nor fixture: the provider is created directly and only its conversions are
// called.
TEST(CTAConsultTributacao, CodigosDeUmANove) {
  auto c = TZUReDFe::Criar<TComponenteProprioLinha>();
  TComponenteProprioLinha::Classe = TClasseProprio::TZUReNFSeProviderCTAConsult;
  // The provider is given a plain pointer to the component. As p is declared after c, it is
  // destroyed first, while the component still exists.
  auto p = CriarProvedorProprio(c.get(), TClasseProprio::TZUReNFSeProviderCTAConsult);
  ASSERT_NE(p, nullptr);
  using T = TTributacao;
  // Here each value has a code of its own, so both directions must agree for all nine pairs.
  const std::pair<T, const char*> casos[] = {{T::ttIsentaISS, "1"}, {T::ttImune, "2"}, {T::ttExigibilidadeSusp, "3"},
                                             {T::ttTributavel, "4"}, {T::ttNaoIncidencianoMunic, "5"},
                                             {T::ttTributavelSN, "6"}, {T::ttTributavelFixo, "7"},
                                             {T::ttNaoTributavel, "8"}, {T::ttMEI, "9"}};
  for (const auto& [valor, codigo] : casos) {
    EXPECT_EQ(p->TributacaoToStr(valor), codigo);
    bool ok = false;
    EXPECT_EQ(p->StrToTributacao(ok, codigo), valor);
    EXPECT_TRUE(ok);
  }
  // Starts as true, so the check passes only if the conversion clears it. An unknown code such as
  // "0" still returns a value, ttIsentaISS, the same as for "1", so callers have to look at ok
  // before using the result.
  bool ok = true;
  EXPECT_EQ(p->StrToTributacao(ok, "0"), T::ttIsentaISS);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace tarvo::nfse::teste
