// The WebFisco family against the municipal stand-in: EnvNfe as it leaves in each environment
// (golden texts: the system publishes no schema), the queries and the cancellation with their
// checks, and what the answers' "okk" does to the response and the notes; the rows of the five
// systems reach the class.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/webfisco/ZUReNFSeProviderWebFisco.h"

namespace tarvo::nfse::teste {
namespace {

// Fills one note with deliberate gaps for the send test: instalment 2 has no due date, instalment
// 3 has no value, the seventh instalment must leave its slot empty and the fourth service item
// must not be sent at all. The RPS number defaults to 15, the number kNfseWebFisco answers with,
// so a query can find this note again.
void NovaNotaWebFisco(TNotasFiscais& notas, const std::string& rps = "15") {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = rps;
  n.DataEmissao = EncodeDateTime(2024, 5, 7, 10, 30, 0);
  n.OptanteSimplesNacional = TnfseSimNao::snNao;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.Endereco.CodigoMunicipio = "3505302";
  n.Tomador.RazaoSocial = "Tomador & Filhos";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  n.Tomador.Endereco.xMunicipio = "Barra Bonita";
  n.Servico.MunicipioIncidencia = 3505302;
  n.Servico.CodigoMunicipio = "6249";
  TValores& v = n.Servico.Valores;
  v.ValorServicos = 5.5;
  // Consistent with the two lines around it: 2% of 5.50 is 0.11.
  v.ValorIss = 0.11;
  v.Aliquota = 2;
  for (int i = 0; i < 7; ++i) {
    TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
    p.Parcela = std::to_string(i + 1);
    // The index is zero-based, so i == 1 is the instalment numbered 2; its zero date must come out
    // as an empty f2d. The others fall due from 1 June 2024 onwards, one day apart.
    p.DataVencimento = i == 1 ? 0 : EncodeDate(2024, 6, 1 + i);
    p.Valor = i == 2 ? 0 : 1;
  }
  for (int i = 0; i < 4; ++i) {
    TItemServicoCollectionItem& s = *n.Servico.ItemServico.New();
    // Gives the codes 0101 to 0104, all different, so a search of the request body shows which
    // items were written.
    s.ItemListaServico = "0" + std::to_string(101 + i);
    s.Aliquota = 2;
    s.ValorUnitario = 1.25;
    s.Descricao = "Item " + std::to_string(i + 1);
  }
}

class WebFiscoTest : public ProvedorDSFTest {
public:
  void SetUp() override { NovoWebFisco(); }
  // Rebuilds the component for one provider class and fills the settings its checks demand. SetUp
  // calls it, and so do the tests that loop over environments or classes, so that a pass does not
  // inherit the settings of the previous one.
  void NovoWebFisco(TClasseProvedorNFSe classe = TClasseProprio::TZUReNFSeProviderWebFisco) {
    Novo(classe, 3505302);
    C->P().ConfigGeral().UseCertificateHTTP = true;  // the stand-in asks every client for one
    TConfiguracoesNFSe& c = C->Configuracoes();
    // This value, WSUser and WSSenha are each required before a request may leave;
    // ConferenciasDosPedidos empties them in turn.
    c.Geral().SetCNPJPrefeitura("46.634.242/0001-05");
    c.Geral().Emitente().WSUser = "usu1";
    c.Geral().Emitente().WSSenha = "pw1";
  }
  // Turns the current provider to production while the sending address still points at the local
  // server. It has to run after NovoWebFisco, which builds the provider being changed, and before
  // the note is sent.
  void Producao() {
    C->Configuracoes().WebServices().SetAmbiente(TZUReTipoAmbiente::taProducao);
    TZUReIniFile ini;
    // The section name must be the code handed to both load calls below. The action is just a base
    // address: the test expects the page name and the method to be appended to it.
    ini.SetText("[9999999]\nProRecepcionar=" + Servidor->URL("/issqn/wservice/wsnfeenvia.php") +
                "\nProSoapAction=https://nfse.teste/issqn/wservice/\n");
    C->P().ConfigWebServices().LoadUrlProducao(ini, "9999999");
    C->P().ConfigWebServices().LoadSoapActionProducao(ini, "9999999");
    // The environment is held in the component's settings and in the provider's own configuration,
    // so both are set.
    C->P().ConfigGeral().Ambiente = TZUReTipoAmbiente::taProducao;
  }
  TNFSeEmiteResponse& EmitirUnitario() { return Emitir("1", TmodoEnvio::meUnitario); }
};

// Wraps the given tags in the return and item elements inside a SOAP 1.1 envelope, so each test
// writes just the fields it cares about, okk above all.
TScriptedAnswer RespostaWebFisco(const std::string& corpo) {
  return tarvo::teste::TRespostaMunicipal::Soap11(
      "<ns1:Response xmlns:ns1=\"urn:teste\"><return><item>" + corpo + "</item></return></ns1:Response>");
}

TEST_F(WebFiscoTest, EnvNfeNosDoisAmbientes) {
  for (bool producao : {false, true}) {
    SCOPED_TRACE(producao ? "produção" : "homologação");
    // Starts the second pass from fresh settings; Producao then changes that new provider.
    NovoWebFisco();
    if (producao) Producao();
    NovaNotaWebFisco(Notas());
    Responder({RespostaWebFisco("<okk>OK</okk>")});
    TNFSeEmiteResponse& r = EmitirUnitario();
    EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
    EXPECT_EQ(r.Situacao, "OK");
    const auto pedido = Pedido();
    ConferirGolden(pedido, producao ? "WebFisco_EnvNfe_producao.txt" : "WebFisco_EnvNfe_homologacao.txt", "webfisco");
    // In production the expected action is the base from the ini text, then the page name, then
    // the method name.
    EXPECT_EQ(pedido.Header("SOAPAction").value_or(""),
              producao ? "https://nfse.teste/issqn/wservice/wsnfeenvia.php/EnvNfe"
                       : "http://nfse.teste/acao/wsnfe_teste_homologacao.php/EnvNfe");
    // Compares presence with the flag, so it demands the user tag in production and forbids it in
    // homologation.
    EXPECT_EQ(pedido.Body.find("<usuario") != std::string::npos, producao);
    // Pins what follows the opening tag: user and password come before prf in production, while in
    // homologation prf comes first.
    EXPECT_NE(pedido.Body.find(producao ? "<soapenv:Body><EnvNfe xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><usuario xsi:type=\"xsd:string\">usu1"
                                          "</usuario><pass xsi:type=\"xsd:string\">pw1</pass><prf"
                                        : "<soapenv:Body><EnvNfe xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><prf"),
              std::string::npos)
        << pedido.Body.substr(0, 500);
    EXPECT_NE(pedido.Body.find("</EnvNfe></soapenv:Body>"), std::string::npos);
    // Fragments that hold in both environments. The CNPJ and CPF leave masked, the ampersand is
    // escaped, instalment 2 keeps its value of 1.00 beside an empty date, instalment 3 keeps its
    // number beside an empty value, and the seventh slot is present but empty.
    for (const char* trecho :
         {"<prf xsi:type=\"xsd:string\">46.634.242/0001-05</prf><usr xsi:type=\"xsd:string\">11.222.333/0001-81</usr>",
          "<cnpj xsi:type=\"xsd:string\">123.456.789-09</cnpj><cnpjn xsi:type=\"xsd:string\">Tomador &amp; Filhos</cnpjn>",
          "<f2d></f2d><f2v xsi:type=\"xsd:string\">1.00</f2v><f3n xsi:type=\"xsd:string\">3</f3n>",
          "<f3v></f3v>", "<f7n></f7n><f7d></f7d><f7v></f7v>", "<item3 xsi:type=\"xsd:string\">0103</item3><aliq1",
          "<loc xsi:type=\"xsd:string\">0000</loc><ret xsi:type=\"xsd:string\">NAO</ret>",
          "<val xsi:type=\"xsd:string\">5.50</val>", "<iteser1></iteser1>", "<alqser1 xsi:type=\"xsd:string\">0.00</alqser1>",
          "<sslimite xsi:type=\"xsd:string\">NAO</sslimite><descoutros></descoutros>"})
      EXPECT_NE(pedido.Body.find(trecho), std::string::npos) << trecho;
    // The note's fourth item has this code, so finding it anywhere would mean that more than three
    // items were written.
    EXPECT_EQ(pedido.Body.find("0104"), std::string::npos);
  }
}

TEST_F(WebFiscoTest, RpsSemItensEErroDoRps) {
  NovaNotaWebFisco(Notas());
  Notas().Items(0)->NFSe().Servico.ItemServico.Clear();
  // Taken before the call, so that an equal count afterwards proves the note was refused without
  // contacting the server.
  const int antes = Servidor->RequestCount();
  // Lista writes one line per error with its fields parted by bars. This error has no code, hence
  // the leading bar.
  EXPECT_EQ(Lista(EmitirUnitario().Erros), "|RPS 15: nenhum item de serviço informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

// An exact, upper-case OK is a success. Another okk text becomes the error message itself, even
// "ok" in lower case; an empty body gives X201, and an HTML page yields the text of its heading.
TEST_F(WebFiscoTest, RespostasDoEnvio) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"OK", RespostaWebFisco("<okk>OK</okk>"), ""},
      {"recusa", RespostaWebFisco("<okk>Usuario invalido</okk>"), "|Usuario invalido|\n"},
      {"ok minúsculo", RespostaWebFisco("<okk>ok</okk>"), "|ok|\n"},
      {"vazia", tarvo::teste::TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.|\n"},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>Servidor fora do ar</h1></body></html>", "text/html"),
       "|Servidor fora do ar|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Without this the notes of earlier cases would be sent again along with the new one.
    Notas().Clear();
    NovaNotaWebFisco(Notas());
    Responder({c.Resposta});
    EXPECT_EQ(Lista(EmitirUnitario().Erros), c.Erros);
  }
}

// A complete query answer, with {OKK} left for each test to fill. The ampersand of the link is
// escaped twice, date and time come in separate tags, and the semicolon in the description stands
// for a line break.
const std::string kNfseWebFisco =
    "<okk>{OKK}</okk><nfenumero>321</nfenumero><nfenumerorps>15</nfenumerorps><nfedata>2024-05-07</nfedata>"
    "<nfehora>10:31:00</nfehora><nfeautenticacao>AB12</nfeautenticacao><nfestatus>sim</nfestatus>"
    "<nfelink>https://nfse.teste/nf?a=1&amp;amp;b=2</nfelink><destinatariorsocial>Tomador</destinatariorsocial>"
    "<nfevalor>5.50</nfevalor><nfeitemserv1>0101</nfeitemserv1><nfealiqserv1>2.00</nfealiqserv1>"
    "<nfevalserv1>5.50</nfevalserv1><nfedescricaoservicos>Linha;outra</nfedescricaoservicos>";

TEST_F(WebFiscoTest, ConsultaPorRps) {
  NovaNotaWebFisco(Notas());
  Responder({RespostaWebFisco(StringReplace(kNfseWebFisco, "{OKK}", "OK"))});
  TNFSeConsultaNFSeporRpsResponse& r = ConsultarRps("15");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ConferirGolden(Pedido(), "WebFisco_ConsultaNfe_rps.txt", "webfisco");
  EXPECT_EQ(r.NumeroNota, "321");
  // The answer's date and time are joined into one value. The time is one minute later than the
  // note's original 10:30, so the old date cannot pass for the new one.
  EXPECT_EQ(r.Data, EncodeDateTime(2024, 5, 7, 10, 31, 0));
  // Reading the XML turns the doubly escaped ampersand into a singly escaped one, and a second
  // decoding leaves the plain character.
  EXPECT_EQ(r.Link, "https://nfse.teste/nf?a=1&b=2");
  // Comes from the nfestatus tag, whose "sim" marks the note as cancelled.
  EXPECT_EQ(r.DescSituacao, "NFSe Cancelada");
  // The answer's RPS number 15 matches the loaded note, which is therefore updated in place
  // instead of a second one being added.
  ASSERT_EQ(Notas().Count(), 1);
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2024, 5, 7, 10, 31, 0));
  // The four items of the original note give way to the single one in the answer.
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(n.Servico.ItemServico.Items(0)->Descricao, "Linha\r\noutra");

  // A refusal changes no note.
  Notas().Clear();
  NovaNotaWebFisco(Notas());
  // The answer still carries number 321, so the empty number below proves that okk is checked
  // before any data reaches the note.
  Responder({RespostaWebFisco(StringReplace(kNfseWebFisco, "{OKK}", "Nota nao encontrada"))});
  TNFSeConsultaNFSeporRpsResponse& recusa = ConsultarRps("15");
  EXPECT_EQ(Lista(recusa.Erros), "|Nota nao encontrada|\n");
  EXPECT_EQ(Notas().Count(), 1);
  EXPECT_EQ(Notas().Items(0)->NFSe().Numero, "");
}

TEST_F(WebFiscoTest, ConsultaPorNumeroECancelamento) {
  Responder({RespostaWebFisco(StringReplace(kNfseWebFisco, "{OKK}", "OK"))});
  auto& c = C->WebService().ConsultaNFSe;
  // Clearing has to come before the parameters are filled in, since they live in the same object
  // as the response.
  c.Clear();
  c.InfConsultaNFSe.tpConsulta = TtpConsulta::tcPorNumero;
  c.InfConsultaNFSe.NumeroIniNFSe = "321";
  C->P().ConsultaNFSe();
  EXPECT_TRUE(c.Sucesso) << Lista(c.Erros);
  ConferirGolden(Pedido(), "WebFisco_ConsultaNfe_numero.txt", "webfisco");
  // The answer's NFS-e matches no note: a new one.
  EXPECT_EQ(Notas().Count(), 1);

  // Sends one cancellation and returns the component's own response object. The next call clears
  // and refills that object, so the results of one call must be checked before the next is made.
  auto cancelar = [&](int rps, const std::string& nfse, const std::string& okk) -> TNFSeCancelaNFSeResponse& {
    auto& r = C->WebService().CancelaNFSe;
    r.Clear();
    r.InfCancelamento.NumeroRps = rps;
    r.InfCancelamento.NumeroNFSe = nfse;
    r.InfCancelamento.MotCancelamento = "Erro";
    Responder({RespostaWebFisco("<okk>" + okk + "</okk>")});
    C->P().CancelaNFSe();
    return r;
  };
  // A successful cancellation answers with a link in okk rather than with OK, again with a doubly
  // escaped ampersand.
  TNFSeCancelaNFSeResponse& ok = cancelar(15, "321", "www.nfse.teste/c?x=1&amp;amp;y=2");
  EXPECT_TRUE(ok.Sucesso) << Lista(ok.Erros);
  EXPECT_EQ(ok.RetCancelamento.Sucesso, "SIM");
  EXPECT_EQ(ok.RetCancelamento.Link, "www.nfse.teste/c?x=1&y=2");
  // With an RPS number present, that number is sent with tipo 2, although the NFS-e number was
  // given too.
  EXPECT_NE(Pedido().Body.find("<ctr xsi:type=\"xsd:string\">15</ctr><tipo xsi:type=\"xsd:string\">2</tipo>"),
            std::string::npos);
  TNFSeCancelaNFSeResponse& falha = cancelar(0, "321", "Nota ja cancelada");
  EXPECT_EQ(Lista(falha.Erros), "|Nota ja cancelada|\n");
  EXPECT_EQ(falha.RetCancelamento.Sucesso, "NÃO");
  EXPECT_EQ(falha.RetCancelamento.MsgCanc, "Nota ja cancelada");
  EXPECT_EQ(falha.RetCancelamento.Link, "");
  // RPS number 0 counts as absent, so the NFS-e number goes out instead, with tipo 1.
  EXPECT_NE(Pedido().Body.find("<ctr xsi:type=\"xsd:string\">321</ctr><tipo xsi:type=\"xsd:string\">1</tipo>"),
            std::string::npos);
}

TEST_F(WebFiscoTest, ConferenciasDosPedidos) {
  const int antes = Servidor->RequestCount();
  EXPECT_EQ(Lista(ConsultarRps("").Erros), "X102|Número do RPS não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("", "", "x").Erros), "X134|Número da NFSe ou RPS não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("1", "", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
  TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
  e.WSSenha.clear();
  EXPECT_EQ(Lista(ConsultarRps("15").Erros), "X120|Emitente.WSSenha não informada.|\n");
  // User and password are now both empty, yet a single error is expected: the user is checked
  // first and the checks stop there.
  e.WSUser.clear();
  EXPECT_EQ(Lista(ConsultarRps("15").Erros), "X119|Emitente.WSUser não informado.|\n");
  // Both are restored so that the missing CNPJPrefeitura is the one fault left to report.
  e.WSUser = "u";
  e.WSSenha = "p";
  C->Configuracoes().Geral().SetCNPJPrefeitura("");
  EXPECT_EQ(Lista(ConsultarRps("15").Erros), "X133|Geral.CNPJPrefeitura não informado.|\n");
  // None of the refused requests above reached the server.
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

TEST_F(WebFiscoTest, CincoSistemasNaMesmaClasse) {
  // Four systems are listed; the fifth is the default of NovoWebFisco, which the other tests use.
  for (TClasseProvedorNFSe c : {TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderFacundo),
                                TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderFGMaiss),
                                TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderPriMax),
                                TClasseProvedorNFSe(TClasseProprio::TZUReNFSeProviderSam)}) {
    SCOPED_TRACE(std::string(c.Nome()));
    NovoWebFisco(c);
    // The cast proves that the row builds this class, and the send below that it works when
    // reached through that row.
    EXPECT_NE(dynamic_cast<TZUReNFSeProviderWebFisco*>(C->Provider()), nullptr);
    NovaNotaWebFisco(Notas());
    Responder({RespostaWebFisco("<okk>OK</okk>")});
    EXPECT_TRUE(EmitirUnitario().Sucesso);
  }
}

}  // namespace
}  // namespace tarvo::nfse::teste
