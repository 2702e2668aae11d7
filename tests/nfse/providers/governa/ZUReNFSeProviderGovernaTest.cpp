// Governa against the municipal stand-in: the batch of both layout versions against its golden
// text (regime groups in the order of each version), the query of one RPS and the cancellation
// with their checks, the answers' validation messages and result flags as errors, the bad
// answers, and the RPS and NFS-e readers.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/providers/governa/ZUReNFSeProviderGoverna.h"
#include "nfse/providers/comum/ProprioSoapTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

using tarvo::teste::TRespostaMunicipal;

// A note with a collection regime, a taker, two items and the federal values.
void NovaNotaGoverna(TNotasFiscais& notas, const std::string& numero = "15") {
  // The reference points into the note the list now holds, so these fields are what GerarXML and
  // Emitir later write, and a test can still change them through Items(0).
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = numero;
  n.CodigoVerificacao = "ABC123";
  n.DataEmissao = EncodeDateTime(2024, 3, 5, 10, 30, 0);
  n.Competencia = EncodeDate(2024, 3, 1);
  // A regime other than regNenhum is what brings the date and place groups into the RPS; the case
  // without a regime in EscritorDoRps checks that both are missing.
  n.RegRec = TRegRec::regMovimento;
  n.FrmRec = TFrmRec::frmNormal;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "98765432000110";
  t.IdentificacaoTomador.InscricaoEstadual = "ISENTO";
  t.IdentificacaoTomador.InscricaoMunicipal = "4455";
  t.Contato.Telefone = "1933334444";
  t.Contato.Email = "tomador@example.com";
  // The angle brackets and the ampersand exercise the escaping: the RPS must carry them as
  // entities and the reader must give the plain characters back.
  t.RazaoSocial = "Tomador <Filhos> & Cia";
  t.Endereco.Endereco = "Rua das Flores, 100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.xMunicipio = "Campinas";
  // The service gets no state or city of its own below, so SP and 3509502 from this address become
  // its place in the RPS.
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "13010000";
  t.Endereco.CodigoMunicipio = "3509502";
  TDadosServico& s = n.Servico;
  s.CodigoTributacaoMunicipio = "0107";
  s.Valores.Aliquota = 5;
  // Comes out as "1234,50": a decimal comma, two places and no thousands separator.
  s.Valores.ValorPis = 1234.5;
  s.Valores.ValorDeducoes = 10;
  n.OutrasInformacoes = "Obs";
  // Two items that add up to 150.5. Other tests count on exactly these two: one adds 19 to pass
  // the limit of 20, another changes the second value to reach a sum of 200.
  for (const auto& [descricao, valor] : {std::pair{"Desenvolvimento", 100.0}, std::pair{"Suporte", 50.5}}) {
    TItemServicoCollectionItem& i = *s.ItemServico.New();
    i.Descricao = descricao;
    i.ValorUnitario = valor;
  }
}

// The system's answer: the document escaped inside "<operação>Result".
TScriptedAnswer RespostaGoverna(const std::string& operacao, const std::string& documento) {
  // The element that holds the document is named after the operation, so RecepcionarLoteRps is
  // answered inside RecepcionarLoteRpsResult.
  return RespostaNoElemento(operacao, operacao + "Result", documento);
}

// Each test starts from a 1.00 provider with an access key. A test that needs the other layout
// calls NovoGoverna again, and the loops that then add one note and use Items(0) depend on the
// list starting empty after that call.
class GovernaTest : public ProvedorProprioSoapTest {
public:
  void SetUp() override { NovoGoverna(); }
  void NovoGoverna(TVersaoNFSe versao = TVersaoNFSe::ve100) {
    // The parameters are name:value pairs parted by a bar. The 3 is read back through
    // VersaoArquivo() and the 2 comes out in the RPS as tsVrsImp.
    NovoNaCidade(TClasseProprio::TZUReNFSeProviderGoverna, {"Params=VersaoArquivo:3|VersaoImpressao:2"}, versao);
    // Set after NovoNaCidade because it goes into the configuration of the component that call
    // prepares. The batch sends it as tsChvAcs.
    C->Configuracoes().Geral().Emitente().WSChaveAcesso = "CHAVE-7";
  }
  TNFSeConsultaNFSeporRpsResponse& ConsultarRpsGoverna(const std::string& numero, const std::string& codigo) {
    // The same object, held by the web service, carries the input and the result. A second call
    // rewrites what an earlier reference shows, so check one answer before asking for the next.
    auto& r = C->WebService().ConsultaNFSeporRps;
    // Clear runs before the two inputs are filled, so nothing of a previous query remains and it
    // cannot wipe the values of this one.
    r.Clear();
    r.NumeroRps = numero;
    r.CodigoVerificacao = codigo;
    C->P().ConsultaNFSeporRps();
    return r;
  }
};

// Both layouts get the same note and the same answer, so a difference between the two golden texts
// comes from the layout alone.
TEST_F(GovernaTest, LoteDasDuasVersoesContraOGolden) {
  for (const auto& [versao, golden] :
       {std::pair{TVersaoNFSe::ve100, "lote-1.00.txt"}, std::pair{TVersaoNFSe::ve101, "lote-1.01.txt"}}) {
    SCOPED_TRACE(golden);
    NovoGoverna(versao);
    // The cast is unchecked; it holds because NovoGoverna builds the provider from
    // TZUReNFSeProviderGoverna.
    EXPECT_EQ(static_cast<TZUReNFSeProviderGoverna&>(C->P()).VersaoArquivo(), "3");
    NovaNotaGoverna(Notas());
    // The answer has to be queued before Emitir sends. It has two flags, tsFlgEtt for the batch
    // and tsFlgRet for the RPS; with both at V the text "OK" is only a description and adds no
    // error.
    Responder({RespostaGoverna("RecepcionarLoteRps",
                               "<tcRetornoLoteRps><tcValidaLoteRps><tsFlgEtt>V</tsFlgEtt></tcValidaLoteRps>"
                               "<tcRetRps><tcInfRetRps><tsNumRps>15</tsNumRps><tsNumNot>321</tsNumNot>"
                               "<tsCodVer>XYZ</tsCodVer><tsFlgRet>V</tsFlgRet><tsDesOco>OK</tsDesOco>"
                               "</tcInfRetRps></tcRetRps></tcRetornoLoteRps>")});
    auto& r = Emitir("7");
    // Lista renders an error as its code, a bar, the description, a bar and a line end, so an
    // empty text means no errors.
    EXPECT_EQ(Lista(r.Erros), "");
    EXPECT_TRUE(r.Sucesso);
    ConferirGolden(Pedido(), golden, "governa");
    // The action is the provider's namespace followed by the operation. A missing header turns
    // into an empty text and fails the comparison.
    EXPECT_EQ(Pedido().Header("SOAPAction").value_or(""), "http://nfse.teste/ws/RecepcionarLoteRps");
    // The RPS travels bare, right after the header, without its namespace.
    EXPECT_NE(r.ArquivoEnvio.find("<tsChvAcs>CHAVE-7</tsChvAcs><tcRps><tcInfRps><tsNumRps>15</tsNumRps>"),
              std::string::npos)
        << r.ArquivoEnvio;
    // An ASSERT, since Items(0) is used right below. The single RPS answered gives one summary,
    // and its number is repeated on the response itself.
    ASSERT_EQ(r.Resumos.Count(), 1);
    EXPECT_EQ(r.Resumos.Items(0)->NumeroNota, "321");
    EXPECT_EQ(r.NumeroNota, "321");
    EXPECT_EQ(r.CodigoVerificacao, "XYZ");
    EXPECT_EQ(r.Situacao, "V");
    // The RPS saved keeps the provider's namespace.
    EXPECT_NE(Notas().Items(0)->XmlRps().find("<tcRps xmlns=\"http://nfse.teste/ws/\">"), std::string::npos);
  }
}

// Each case takes the base note, adjusts it, writes it and looks for one unbroken stretch of text.
// This fixes the order of the elements and also that nothing stands between them.
TEST_F(GovernaTest, EscritorDoRps) {
  const struct {
    const char* Nome;
    TVersaoNFSe Versao;
    // Runs on the base note before the RPS is written; an empty function leaves the note as
    // NovaNotaGoverna made it.
    std::function<void(TNFSe&)> Ajustar;
    const char* Trecho;  // what the RPS holds, in order
  } casos[] = {
      {"sem regime: forma fixa e tipo de recolhimento após a alíquota", TVersaoNFSe::ve101,
       [](TNFSe& n) {
         // Without a regime the expected stretch goes from the rate straight through tsFrmTrb and
         // tsTipRec to tsVlrRep, which leaves no room for the regime, month, year or date
         // elements.
         n.RegRec = TRegRec::regNenhum;
         n.TipoRecolhimento = "A";
       },
       "<tsPerAlq>5,00</tsPerAlq><tsFrmTrb>11</tsFrmTrb><tsTipRec>A</tsTipRec><tsVlrRep>0,00</tsVlrRep>"},
      {"1.01: mês, ano e data", TVersaoNFSe::ve101, [](TNFSe&) {},
       "<tsRegRec>00</tsRegRec><tsFrmRec>00</tsFrmRec><tsMesCmp>03</tsMesCmp><tsAnoCmp>2024</tsAnoCmp>"
       "<tsDatEmsRps>20240305</tsDatEmsRps><tsVlrRep>"},
      {"1.00: data, ano e mês", TVersaoNFSe::ve100, [](TNFSe&) {},
       "<tsDatEmsRps>20240305</tsDatEmsRps><tsAnoCpt>2024</tsAnoCpt><tsMesCpt>03</tsMesCpt><tsVlrRep>"},
      {"vírgula decimal", TVersaoNFSe::ve100, [](TNFSe&) {}, "<tsVlrPIS>1234,50</tsVlrPIS>"},
      {"local: a UF e a cidade do tomador na falta das do serviço", TVersaoNFSe::ve100, [](TNFSe&) {},
       "<tsEstServ>SP</tsEstServ><tsMunSvc>3509502</tsMunSvc><tsDesOtrRtn></tsDesOtrRtn><tsObs>Obs</tsObs>"},
      {"local do serviço", TVersaoNFSe::ve100,
       [](TNFSe& n) {
         // Chosen to differ from the taker's SP and 3509502, so finding MG and 3106200 proves that
         // the service's own place wins over the taker's.
         n.Servico.UFPrestacao = "MG";
         n.Servico.CodigoMunicipio = "3106200";
       },
       "<tsEstServ>MG</tsEstServ><tsMunSvc>3106200</tsMunSvc>"},
      {"itens em sequência", TVersaoNFSe::ve100, [](TNFSe&) {},
       "<tcItensRps><tcItemRps><tsSeqItem>1</tsSeqItem><tsDesSvc>Desenvolvimento</tsDesSvc>"
       "<tsVlrUnt>100,00</tsVlrUnt></tcItemRps><tcItemRps><tsSeqItem>2</tsSeqItem>"},
      {"nome escapado", TVersaoNFSe::ve100, [](TNFSe&) {}, "<tsNomTmd>Tomador &lt;Filhos&gt; &amp; Cia</tsNomTmd>"},
      {"versão de impressão do parâmetro", TVersaoNFSe::ve100, [](TNFSe&) {}, "<tsVrsImp>2</tsVrsImp>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    NovoGoverna(caso.Versao);
    NovaNotaGoverna(Notas());
    // The adjustment must come before GerarXML, because XmlRps returns the text that call
    // produced.
    caso.Ajustar(Notas().Items(0)->NFSe());
    Notas().Items(0)->GerarXML();
    const std::string xml = Notas().Items(0)->XmlRps();
    EXPECT_NE(xml.find(caso.Trecho), std::string::npos) << xml;
    // The names are searched without their angle brackets, so neither an opening, a closing nor an
    // empty tag may appear.
    if (Notas().Items(0)->NFSe().RegRec == TRegRec::regNenhum) {
      EXPECT_EQ(xml.find("tsDatEmsRps"), std::string::npos);
      EXPECT_EQ(xml.find("tsEstServ"), std::string::npos);
    }
  }
}

// Going over the limit of items warns but does not stop the writing: GerarXml still returns true
// and the text still holds every item.
TEST_F(GovernaTest, MaisDeVinteItensSaoEscritosComUmAlerta) {
  NovaNotaGoverna(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  // 2 items from the base note plus 19 make 21, one more than the 20 allowed.
  for (int i = 0; i < 19; ++i) n.Servico.ItemServico.New()->Descricao = "Item " + std::to_string(i);
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(n, xml, alertas));
  std::size_t itens = 0;
  // Counts the opening tags; searching again from p + 1 moves past the one just found, and a
  // closing tag does not match because of its slash.
  for (std::size_t p = xml.find("<tcItemRps>"); p != std::string::npos; p = xml.find("<tcItemRps>", p + 1)) ++itens;
  EXPECT_EQ(itens, 21u);
  EXPECT_NE(alertas.find("#54"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 20"), std::string::npos)
      << alertas;
}

// Whatever way the answer fails, Sucesso is false and the error list says why. The component is
// the same for all the cases.
TEST_F(GovernaTest, RespostasDoLote) {
  const struct {
    const char* Nome;
    // A whole scripted answer and not just a document, so that the HTML page can sit in the same
    // table as the SOAP answers.
    TScriptedAnswer Resposta;
    // The flag serves as the code and tsDesOco as the description. When tsDesOco is empty the text
    // of the whole message is used: "E", nothing and "Lote vazio" join into "ELote vazio". A
    // validation message with flag V adds nothing.
    const char* Erros;
    // A refused RPS still leaves its summary next to the error; the failures that bring no result
    // for an RPS leave none.
    int Resumos;
  } casos[] = {
      {"validação recusada", RespostaGoverna("RecepcionarLoteRps",
                                             "<tcRetornoLoteRps><tcValidaLoteRps><tsFlgEtt>E</tsFlgEtt>"
                                             "<tsDesOco>Chave de acesso inválida</tsDesOco></tcValidaLoteRps>"
                                             "<tcValidaLoteRps><tsFlgEtt>V</tsFlgEtt></tcValidaLoteRps>"
                                             "</tcRetornoLoteRps>"),
       "E|Chave de acesso inválida|\n", 0},
      {"validação sem texto: o texto inteiro da mensagem",
       RespostaGoverna("RecepcionarLoteRps",
                       "<tcRetornoLoteRps><tcValidaLoteRps><tsFlgEtt>E</tsFlgEtt><tsDesOco/><tsOutro>Lote vazio</tsOutro>"
                       "</tcValidaLoteRps></tcRetornoLoteRps>"),
       "E|ELote vazio|\n", 0},
      {"RPS recusado", RespostaGoverna("RecepcionarLoteRps",
                                       "<tcRetornoLoteRps><tcRetRps><tcInfRetRps><tsNumRps>15</tsNumRps><tsNumNot/>"
                                       "<tsCodVer/><tsFlgRet>N</tsFlgRet><tsDesOco>CNPJ do tomador inválido</tsDesOco>"
                                       "</tcInfRetRps></tcRetRps></tcRetornoLoteRps>"),
       "N|CNPJ do tomador inválido|\n", 1},
      {"lista de resultados vazia", RespostaGoverna("RecepcionarLoteRps", "<tcRetornoLoteRps><tcRetRps/></tcRetornoLoteRps>"),
       "X203|Não foi retornado nenhuma NFSe.|\n", 0},
      {"resposta vazia", RespostaGoverna("RecepcionarLoteRps", ""), "X201|WebService retornou um XML vazio.|\n", 0},
      {"página HTML", PaginaHtmlProprio(),
       "E|502 Bad Gateway|\n", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    // The provider is not rebuilt between cases, so the note of the previous one has to be removed
    // or the next batch would carry both.
    Notas().Clear();
    NovaNotaGoverna(Notas());
    Responder({caso.Resposta});
    auto& r = Emitir("7");
    EXPECT_EQ(Lista(r.Erros), caso.Erros);
    EXPECT_EQ(r.Resumos.Count(), caso.Resumos);
    EXPECT_FALSE(r.Sucesso);
  }
}

// The number is checked before the code, and the query stops at the first one missing: with both
// empty only X102 is reported.
TEST_F(GovernaTest, ConsultaDoRps) {
  EXPECT_EQ(Lista(ConsultarRpsGoverna("", "").Erros), "X102|Número do RPS não informado.|\n");
  EXPECT_EQ(Lista(ConsultarRpsGoverna("15", "").Erros), "X117|Código de Verificação/Validação não informado.|\n");
  // The two refusals above are decided locally, before anything is sent.
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // {FLAG} and {OCO} are replaced for each answer, so the accepted and the refused one differ only
  // in these two values.
  const std::string resultado = "<tcRetConsultaRPS><tcInfRetConsultaRPS><tsNumRps>15</tsNumRps><tsNumNot>321</tsNumNot>"
                                "<tsCodVer>XYZ</tsCodVer><tsFlgRet>{FLAG}</tsFlgRet><tsDesOco>{OCO}</tsDesOco>"
                                "</tcInfRetConsultaRPS></tcRetConsultaRPS>";
  auto resposta = [&](const std::string& flag, const std::string& oco) {
    return RespostaGoverna("RecepcionarConsultaRPS",
                           "<tcRetornoConsultaRPS>" +
                               StringReplace(StringReplace(resultado, "{FLAG}", flag), "{OCO}", oco) +
                               "</tcRetornoConsultaRPS>");
  };
  Responder({resposta("V", "Normal")});
  auto& r = ConsultarRpsGoverna("15", "ABC123");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ConferirGolden(Pedido(), "consulta-rps.txt", "governa");
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.CodigoVerificacao, "XYZ");
  EXPECT_EQ(r.DescSituacao, "Normal");
  // Unlike the batch and the cancellation, the query fills the fields of the response directly and
  // adds no summary.
  EXPECT_EQ(r.Resumos.Count(), 0);

  // A refused consultation is an error, never a success.
  Responder({resposta("N", "RPS não encontrado")});
  // This is the object r already refers to, now holding the second answer; that is why the checks
  // on r come before this call.
  auto& recusada = ConsultarRpsGoverna("15", "ABC123");
  EXPECT_EQ(Lista(recusada.Erros), "N|RPS não encontrado|\n");
  EXPECT_FALSE(recusada.Sucesso);
  EXPECT_EQ(recusada.Situacao, "N");
}

// Number, verification code and reason are required in this order, and only the first one missing
// is reported.
TEST_F(GovernaTest, Cancelamento) {
  EXPECT_EQ(Lista(Cancelar("", "", "").Erros), "X108|Número da NFSe não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("321", "", "").Erros), "X117|Código de Verificação/Validação não informado.|\n");
  EXPECT_EQ(Lista(Cancelar("321", "XYZ", "").Erros), "X110|Motivo do Cancelamento não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);

  // The batch flag stays at V and only the note's own flag varies. The description is the same in
  // both answers, so it is the flag and not the text that decides whether there is an error.
  auto resposta = [](const std::string& flag) {
    return RespostaGoverna("RecepcionarLoteNotasCanceladas",
                           "<tcRetornoLoteCancelamento><tcValidaLoteCancelamento><tsFlgEtt>V</tsFlgEtt>"
                           "</tcValidaLoteCancelamento><tcRetNotCan><tcInfRetNotCan><tsNumNot>321</tsNumNot>"
                           "<tsCodVer>XYZ</tsCodVer><tsFlgRet>" +
                               flag + "</tsFlgRet><tsDesOco>Nota já cancelada</tsDesOco></tcInfRetNotCan>"
                                      "</tcRetNotCan></tcRetornoLoteCancelamento>");
  };
  Responder({resposta("V")});
  // The reason holds markup characters so that the golden request also covers their escaping.
  auto& r = Cancelar("321", "XYZ", "Erro de <digitação> & valor");
  EXPECT_EQ(Lista(r.Erros), "");
  EXPECT_TRUE(r.Sucesso);
  ConferirGolden(Pedido(), "cancelamento.txt", "governa");
  ASSERT_EQ(r.Resumos.Count(), 1);
  EXPECT_EQ(r.NumeroNota, "321");
  EXPECT_EQ(r.Situacao, "V");

  // A note the system did not cancel is an error.
  Responder({resposta("N")});
  auto& recusado = Cancelar("321", "XYZ", "Erro");
  EXPECT_EQ(Lista(recusado.Erros), "N|Nota já cancelada|\n");
  EXPECT_FALSE(recusado.Sucesso);
}

TEST_F(GovernaTest, CidadeSemNameSpaceNaoChamaOSistema) {
  NovoNaCidade(TClasseProprio::TZUReNFSeProviderGoverna, {}, TVersaoNFSe::ve100, "");
  // This test sets up the city itself and not through NovoGoverna, so the access key has to be
  // given again.
  C->Configuracoes().Geral().Emitente().WSChaveAcesso = "CHAVE-7";
  NovaNotaGoverna(Notas());
  auto& r = Emitir("7");
  // Exactly one error is expected, and the list is shown when there are more; Items(0) is read
  // only after this holds.
  ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X999");
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("NameSpace de Homologação"), std::string::npos);
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// Writes a changed note and reads it back into an empty one, so the values the RPS does not state
// must be worked out by the reader.
TEST_F(GovernaTest, LeitorDoRps) {
  NovaNotaGoverna(Notas());
  TNFSe& escrita = Notas().Items(0)->NFSe();
  // Withholding at the source is what later turns IssRetido into stRetencao and makes the withheld
  // ISS equal to the ISS.
  escrita.FrmRec = TFrmRec::frmRetidoNaFonte;
  escrita.Servico.Valores.DescontoIncondicionado = 10;
  // Takes out the 1234.5 of the base note, so that the net value below depends only on the
  // discount and the ISS.
  escrita.Servico.Valores.ValorPis = 0;
  escrita.OutrasInformacoes = "Linha 1\r\nLinha 2";
  // Raises the second item from 50.5 to 100, which makes the sum of the items a round 200.
  escrita.Servico.ItemServico.Items(1)->ValorUnitario = 100;
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(escrita, xml, alertas));

  TNFSe lida;
  // Starts at the opposite kind, so the check for txmlRPS proves that LerXML sets it.
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(lida.Tomador.RazaoSocial, "Tomador <Filhos> & Cia");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "98765432000110");
  // The note was issued at 10:30, but the RPS states only the day, 20240305, so the time is lost
  // on the way.
  EXPECT_EQ(lida.DataEmissao, EncodeDate(2024, 3, 5));
  EXPECT_EQ(lida.RegRec, TRegRec::regMovimento);
  EXPECT_EQ(lida.FrmRec, TFrmRec::frmRetidoNaFonte);
  EXPECT_EQ(lida.OutrasInformacoes, "Linha 1\r\nLinha 2");
  const TValores& v = lida.Servico.Valores;
  // The amounts as written, with their decimal comma; the service value is the items' sum.
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 10);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 10);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 2);
  // 100 + 100 = 200 for the service, 200 - 10 = 190 for the base and 190 * 5 / 100 = 9.5 for the
  // ISS. Deductions and discount are both 10, yet the base drops by 10 only once.
  EXPECT_DOUBLE_EQ(v.ValorServicos, 200);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 190);
  EXPECT_DOUBLE_EQ(v.ValorIss, 9.5);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 9.5);
  // 200 less the discount of 10 and the withheld ISS of 9.5 gives 180.5; the total of the note
  // leaves the ISS in and stays at 190.
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 200 - 10 - 9.5);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 190);
}

// The NFS-e uses element names without the RPS's prefixes and a date with dashes, but the same
// decimal comma.
TEST_F(GovernaTest, LeitorDaNFSe) {
  const std::string nfse =
      "<Retorno><Nfse><NumNot>321</NumNot><CodVer>XYZ</CodVer><DtemiNfse>2024-03-05</DtemiNfse>"
      "<Obs>A;B</Obs><NumRps>15</NumRps><RzSocialPr>Prestadora</RzSocialPr><CNPJPr>11222333000181</CNPJPr>"
      "<CodCadBic>123456</CodCadBic><EndCidadePr>Campinas</EndCidadePr><NomTmd>Tomador</NomTmd>"
      "<NumDocTmd>98765432000110</NumDocTmd><DesSvc>Serviço</DesSvc><VlrUnt>150,50</VlrUnt><VlrPIS>1,50</VlrPIS>"
      "<ItemNfse><DesSvc>Item</DesSvc><QdeSvc>2,00</QdeSvc><VlrUnt>75,25</VlrUnt></ItemNfse></Nfse></Retorno>";
  TNFSe lida;
  // Again the opposite kind, so that txmlNFSe can only come from the reading.
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  ASSERT_TRUE(C->P().LerXML(nfse, lida, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(lida.Numero, "321");
  EXPECT_EQ(lida.CodigoVerificacao, "XYZ");
  EXPECT_EQ(lida.DataEmissao, EncodeDate(2024, 3, 5));
  // The sample states no competence, so the reader takes the issue date for it.
  EXPECT_EQ(lida.Competencia, lida.DataEmissao);
  // The semicolon marks a line break in the returned text.
  EXPECT_EQ(lida.OutrasInformacoes, "A\r\nB");
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "123456");
  // The note's own VlrUnt of 150,50 is the service value; the one inside ItemNfse belongs to the
  // item.
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 150.5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.RetencoesFederais, 1.5);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  // The item states no total: 2 * 75.25 = 150.5 is worked out by the reader.
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico.Items(0)->ValorTotal, 150.5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorLiquidoNfse, 150.5);
}

}  // namespace
}  // namespace tarvo::nfse::teste
