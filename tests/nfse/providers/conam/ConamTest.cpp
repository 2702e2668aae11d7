// Conam against the municipal stand-in: the Sdt_processarpsin batch of three RPS (a golden text:
// the system publishes no schema), its regime part and Reg90 totals in comma decimals, the
// queries and the cancellation with their checks, the answers' messages, and the Reg20Item
// records read back.

#include <gtest/gtest.h>

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/NFSeRClass.h"
#include "nfse/providers/conam/NFSeR_Conam.h"
#include "nfse/providers/conam/ZUReNFSeProviderConam.h"
#include "nfse/providers/comum/DSFTestSupport.h"

namespace tarvo::nfse::teste {
namespace {

// Appends a note issued on the given day of May 2024. It sets no RPS series, yet the batch is
// expected to carry SerRps 001. Several values are deliberately not in the form the layout wants,
// so that the written text shows each conversion.
void NovaNotaConam(TNotasFiscais& notas, const std::string& rps, int dia) {
  TNFSe& n = notas.New()->NFSe();
  n.IdentificacaoRps.Numero = rps;
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  n.DataEmissao = n.DataEmissaoRps = EncodeDate(2024, 5, dia);
  n.OptanteSimplesNacional = TnfseSimNao::snNao;
  n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiExigivel;
  n.Servico.ItemListaServico = "0107";
  // The line break goes out as two backslashes, and the reader turns them back into CR LF.
  n.Servico.Discriminacao = "Consultoria\r\nsegunda linha";
  n.Prestador.Endereco.xMunicipio = "Bebedouro";
  n.Prestador.Endereco.UF = "SP";
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
  t.RazaoSocial = "Tomador SA";
  // Written in capitals without the accent and with the apostrophe turned into a space: SANTA
  // BARBARA D OESTE. The postcode below loses its hyphen in the same way.
  t.Endereco.xMunicipio = "Santa Bárbara d'Oeste";
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "13450-000";
  t.Contato.Telefone = "(19) 3333-4444";
  TValores& v = n.Servico.Valores;
  // The amounts are chosen so the batch totals are easy to follow: 2% of 1500.50 is 30.01 of ISS,
  // and the two taxes below add up to 9.75 + 45 = 54.75 per note.
  v.ValorServicos = v.BaseCalculo = 1500.5;
  v.Aliquota = 2;
  v.ValorIss = 30.01;
  v.IssRetido = TnfseSituacaoTributaria::stNormal;
  v.AliquotaPis = 0.65;
  v.ValorPis = 9.75;
  v.AliquotaCofins = 3;
  v.ValorCofins = 45;
}

class ConamTest : public ProvedorDSFTest {
public:
  void SetUp() override {
    // Novo has to come first, since the lines after it use the component and its provider.
    Novo(TClasseProprio::TZUReNFSeProviderConam, 3506102);
    C->P().ConfigGeral().UseCertificateHTTP = true;  // the stand-in asks every client for one
    CarregarEnderecos(C->P(), Servidor->URL("/sp.bebedouro/webservice/aws_nfe.aspx"));
    TEmitenteConfNFSe& e = C->Configuracoes().Geral().Emitente();
    // In the batch's Login part the user goes as CodigoUsuario and the password field as
    // CodigoContribuinte.
    e.WSUser = "usuario";
    e.WSSenha = "123456";
  }
};

// Wraps a body in the SOAP 1.1 answer element of the given operation. The body goes in exactly as
// it is, so it must already be valid XML, and text that holds markup must be escaped by the
// caller.
TScriptedAnswer RespostaConam(const std::string& operacao, const std::string& corpo) {
  return tarvo::teste::TRespostaMunicipal::Soap11("<ws_nfe." + operacao + "Response xmlns=\"NFe\">" + corpo +
                                                  "</ws_nfe." + operacao + "Response>");
}

// Two decimals after a comma, no thousands separator, and no zero before the comma: 0.5 becomes
// ",50" and zero becomes ",00", while 1500 gives "1500,00".
TEST(ConamNumeros, DoLote) {
  for (const auto& [valor, texto] : {std::pair{1500.0, "1500,00"}, std::pair{0.0, ",00"}, std::pair{0.5, ",50"},
                                     std::pair{1500.5, "1500,50"}})
    EXPECT_EQ(TZUReNFSeProviderConam::NumeroDoLote(valor), texto);
}

TEST_F(ConamTest, LoteDeTresRps) {
  // The days 5, 2 and 9 are out of order, so DTIni 02/05 and DTFin 09/05 can be right only if the
  // batch looks for the earliest and latest dates instead of taking the first and last notes.
  NovaNotaConam(Notas(), "15", 5);
  NovaNotaConam(Notas(), "16", 2);
  NovaNotaConam(Notas(), "17", 9);
  // This word in place of a document marks an unidentified buyer. The record then takes the
  // provider's city, BEBEDOURO, although the note still holds the buyer's own, and gets a postcode
  // of zeros and an empty telephone.
  Notas().Items(0)->NFSe().Tomador.IdentificacaoTomador.CpfCnpj = "CONSUMIDOR";
  // Only one note has a deduction, so the total of ",50" in the trailer comes from this one alone.
  Notas().Items(1)->NFSe().Servico.Valores.ValorDeducoes = 0.5;
  // The answer is queued before Emitir because the request goes out and is answered within that
  // call.
  Responder({RespostaConam("PROCESSARPS",
                           "<Sdt_processarpsout><Protocolo>98765</Protocolo><Messages><Message><Id>Arquivo Aceito</Id>"
                           "<Description>Arquivo aceito para processamento</Description></Message></Messages>"
                           "</Sdt_processarpsout>")});
  TNFSeEmiteResponse& r = Emitir("7");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Protocolo, "98765");
  // The acceptance arrives in the same Messages list as errors do, and must end up among the
  // alerts, or a batch that was taken in would look refused.
  EXPECT_EQ(Lista(r.Alertas), "Arquivo Aceito|Arquivo aceito para processamento|\n");
  const auto pedido = Pedido();
  // Compares the request with the stored text. The fragments further down repeat the parts that
  // carry a rule, so a failure points to the rule and not just to a difference.
  ConferirGolden(pedido, "Conam_PROCESSARPS.txt", "conam");
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), "NFeaction/AWS_NFE.PROCESSARPS");
  // The trailer adds up the three notes: 3 x 1500.50 = 4501,50, 3 x 30.01 = 90,03 of ISS and 3 x
  // 54.75 = 164,25 of taxes. QtdReg30 is 6 because it counts tax records, PIS and COFINS for each
  // note, and not notes.
  for (const char* trecho :
       {"<nfe:ws_nfe.PROCESSARPS><Sdt_processarpsin><Login><CodigoUsuario>usuario</CodigoUsuario><CodigoContribuinte>"
        "123456</CodigoContribuinte></Login><SDTRPS><Ano>2024</Ano><Mes>05</Mes><CPFCNPJ>11.222.333/0001-81</CPFCNPJ>"
        "<DTIni>02/05/2024</DTIni><DTFin>09/05/2024</DTFin><TipoTrib>1</TipoTrib><Versao>2.00</Versao><Reg20>"
        "<Reg20Item><TipoNFS>RPS</TipoNFS><NumRps>15</NumRps><SerRps>001</SerRps><DtEmi>05/05/2024</DtEmi>",
        "<DiscrSrv>Consultoria\\\\segunda linha</DiscrSrv><VlNFS>1500,50</VlNFS>",
        "<CpfCnpTom>CONSUMIDOR</CpfCnpTom>", "<MunTom>BEBEDOURO</MunTom>", "<CepTom>00000000</CepTom><Telefone/><InscricaoMunicipal/>",
        "<MunTom>SANTA BARBARA D OESTE</MunTom><SiglaUFTom>SP</SiglaUFTom><CepTom>13450000</CepTom>"
        "<Telefone>33334444</Telefone>",
        "<Reg30><Reg30Item><TributoSigla>PIS</TributoSigla><TributoAliquota>0,65</TributoAliquota><TributoValor>9,75"
        "</TributoValor></Reg30Item><Reg30Item><TributoSigla>COFINS</TributoSigla>",
        "</Reg20><Reg90><QtdRegNormal>3</QtdRegNormal><ValorNFS>4501,50</ValorNFS><ValorISS>90,03</ValorISS>"
        "<ValorDed>,50</ValorDed><ValorIssRetTom>,00</ValorIssRetTom><QtdReg30>6</QtdReg30><ValorTributos>164,25"
        "</ValorTributos></Reg90></SDTRPS></Sdt_processarpsin></nfe:ws_nfe.PROCESSARPS>"})
    EXPECT_NE(pedido.Body.find(trecho), std::string::npos) << trecho;
}

// The note's additional fields go as the record's Reg40, after its taxes, and the trailer counts
// them; a batch without any writes neither.
TEST_F(ConamTest, CamposAdicionaisNoReg40) {
  NovaNotaConam(Notas(), "15", 5);
  NovaNotaConam(Notas(), "16", 2);
  // The fields are put on the second note only, so the first one shows that a record without them
  // gets no empty Reg40.
  TGenericosCollection& campos = Notas().Items(1)->NFSe().Genericos;
  TGenericosCollectionItem& a = *campos.New();
  a.Titulo = "DescIncond";
  a.Descricao = "8.00";
  TGenericosCollectionItem& b = *campos.New();
  b.Titulo = "DadosAdicionais";
  // The ampersand has to be escaped in the request and must come back as a plain one when the XML
  // is read below.
  b.Descricao = "Entrega & montagem";
  Responder({RespostaConam("PROCESSARPS", "<Sdt_processarpsout><Protocolo>98765</Protocolo></Sdt_processarpsout>")});
  ASSERT_TRUE(Emitir("7").Sucesso);
  const std::string corpo = Pedido().Body;
  EXPECT_NE(corpo.find("</Reg30><Reg40><Reg40Item><SiglaCpoAdc>DescIncond</SiglaCpoAdc><ConteudoCpoAdc>8.00"
                       "</ConteudoCpoAdc></Reg40Item><Reg40Item><SiglaCpoAdc>DadosAdicionais</SiglaCpoAdc>"
                       "<ConteudoCpoAdc>Entrega &amp; montagem</ConteudoCpoAdc></Reg40Item></Reg40></Reg20Item>"),
            std::string::npos)
      << corpo;
  // The first and last occurrences being the same means there is just one; the check above already
  // proved that it exists.
  EXPECT_EQ(corpo.find("<Reg40>"), corpo.rfind("<Reg40>")) << "only the second RPS has them";
  // The count is of fields, not of notes: one RPS with two fields gives 2.
  EXPECT_NE(corpo.find("</ValorTributos><QtdReg40>2</QtdReg40></Reg90>"), std::string::npos) << corpo;

  TNFSe lida;
  TtpXML tipo{};
  std::string tratado, xml, alertas;
  // Writes the second note on its own and reads it into an empty one, so the values checked below
  // can have come only from the XML.
  ASSERT_TRUE(C->P().GerarXml(Notas().Items(1)->NFSe(), xml, alertas));
  ASSERT_TRUE(C->P().LerXML(xml, lida, tipo, tratado));
  ASSERT_EQ(lida.Genericos.Count(), 2);
  EXPECT_EQ(lida.Genericos.Items(1)->Titulo, "DadosAdicionais");
  EXPECT_EQ(lida.Genericos.Items(1)->Descricao, "Entrega & montagem");
}

// An issued note's telephone goes as the layout takes it, its last eight digits; a longer
// number is cut with an alert naming it, never silently. A consumer's goes empty.
TEST_F(ConamTest, TelefoneDoTomador) {
  // The digits are kept first and then cut to the last eight: "(99)123.456.789" has eleven digits,
  // 99123456789, and gives 23456789. The alert names the full number so that the user can see what
  // was lost. With CONSUMIDOR the same long number is not written, so there is nothing to warn
  // about.
  const struct {
    const char* Telefone;
    const char* Documento;
    const char* Escrito;
    const char* Alerta;
  } casos[] = {
      {"3333-4444", "98.765.432/0001-10", "33334444", ""},
      {"(19) 3333-4444", "98.765.432/0001-10", "33334444", "Telefone com mais de 8 dígitos (1933334444)"},
      {"(99)123.456.789", "98.765.432/0001-10", "23456789", "Telefone com mais de 8 dígitos (99123456789)"},
      {"(99)123.456.789", "CONSUMIDOR", "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Telefone);
    Notas().Clear();
    NovaNotaConam(Notas(), "15", 5);
    TNFSe& n = Notas().Items(0)->NFSe();
    n.Tomador.Contato.Telefone = caso.Telefone;
    n.Tomador.IdentificacaoTomador.CpfCnpj = caso.Documento;
    std::string xml, alertas;
    // This writes the note without sending anything, so no answer has to be queued.
    ASSERT_TRUE(C->P().GerarXml(n, xml, alertas));
    EXPECT_EQ(TextoDe(xml, "Telefone"), caso.Escrito) << xml;
    // Without an expected alert the check looks only for the word this alert uses, so an alert
    // about something else does not fail the row.
    if (*caso.Alerta)
      EXPECT_NE(alertas.find(caso.Alerta), std::string::npos) << alertas;
    else
      EXPECT_EQ(alertas.find("dígitos"), std::string::npos) << alertas;
  }
}

// The regime is stated once for the whole batch and is taken from the first note; the second keeps
// the ordinary one and must not affect it. A Simples Nacional note gives type 4 with its date and
// rate, an export gives 5 with neither, and a fixed ISS leaves the type out altogether, so Versao
// follows DTFin directly.
TEST_F(ConamTest, RegimeDoPrimeiroRps) {
  const struct {
    const char* Nome;
    void (*Mudar)(TNFSe&);
    const char* Trecho;
  } casos[] = {
      {"optante",
       [](TNFSe& n) {
         n.OptanteSimplesNacional = TnfseSimNao::snSim;
         // The date and the rate below are written only for this regime; the export row shows
         // TipoTrib followed at once by Versao.
         n.DataOptanteSimplesNacional = EncodeDate(2020, 3, 1);
         n.Servico.Valores.AliquotaSN = 2.5;
       },
       "<TipoTrib>4</TipoTrib><DtAdeSN>01/03/2020</DtAdeSN><AlqIssSN_IP>2,50</AlqIssSN_IP><Versao>"},
      {"exportação", [](TNFSe& n) { n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiExportacao; },
       "<TipoTrib>5</TipoTrib><Versao>"},
      {"ISS fixo", [](TNFSe& n) { n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiISSFixo; },
       "</DTFin><Versao>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Notas().Clear();
    NovaNotaConam(Notas(), "15", 5);
    NovaNotaConam(Notas(), "16", 6);
    // Changes the first note after both exist, so the two differ in nothing but this change, their
    // number and their day.
    c.Mudar(Notas().Items(0)->NFSe());
    Responder({RespostaConam("PROCESSARPS", "<Sdt_processarpsout><Protocolo>1</Protocolo></Sdt_processarpsout>")});
    Emitir();
    EXPECT_NE(Pedido().Body.find(c.Trecho), std::string::npos);
  }
}

TEST_F(ConamTest, SemLoginNadaEEnviado) {
  NovaNotaConam(Notas(), "15", 5);
  C->Configuracoes().Geral().Emitente().WSUser.clear();
  // The count is compared with its value just before the call, so requests made earlier do not
  // matter.
  const int antes = Servidor->RequestCount();
  EXPECT_EQ(Lista(Emitir().Erros), "X119|Emitente.WSUser não informado.|\n");
  EXPECT_EQ(Servidor->RequestCount(), antes);
}

// One record of the answer with three placeholders, each appearing once. The rest is fixed, and it
// includes cases the reader must handle: a blank date written as "/  /", two backslashes as a line
// break, and a withheld ISS of 50,00 on a value of 1000,00.
const std::string kReg20Conam =
    "<Reg20Item><NumNf>321</NumNf><SerNf>E</SerNf><SitNf>{SIT}</SitNf><DtEmiNf>07/05/2024</DtEmiNf>"
    "<DtEmiRps>{DTRPS}</DtEmiRps><DtHrGerNf>07/05/2024 10:31:00</DtHrGerNf><NumRps>{RPS}</NumRps><SerRps>001</SerRps>"
    "<CodVernf>ABC</CodVernf><TipoTribPre>SN</TipoTribPre><DtAdeSN>/  /</DtAdeSN><RazSocPre>Prestadora</RazSocPre>"
    "<DiscrSrv>Linha 1\\\\Linha 2</DiscrSrv><CodSrv>0107</CodSrv><VlNFS>1000,00</VlNFS><VlIssRet>50,00</VlIssRet>"
    "<VlBasCalc>1000,00</VlBasCalc><AlqIss>5,00</AlqIss><VlIss>50,00</VlIss><RazSocTom>Tomador</RazSocTom>"
    "<Reg30><Reg30Item><TributoSigla>IR</TributoSigla><TributoAliquota>1,50</TributoAliquota>"
    "<TributoValor>15,00</TributoValor></Reg30Item></Reg30></Reg20Item>";

// The defaults describe a note in normal situation with a valid date, so a call names only what it
// wants to be different.
std::string Reg20(const std::string& rps, const std::string& sit = "1", const std::string& dataRps = "07/05/2024") {
  return StringReplace(StringReplace(StringReplace(kReg20Conam, "{RPS}", rps), "{SIT}", sit), "{DTRPS}", dataRps);
}

TEST_F(ConamTest, NotasDoProtocolo) {
  // Notes 15 and 16 are loaded beforehand so the returned records have notes to be stored in. The
  // checks below find the results in these same objects.
  NovaNotaConam(Notas(), "15", 5);
  NovaNotaConam(Notas(), "16", 6);
  Responder({RespostaConam("CONSULTANOTASPROTOCOLO",
                           "<Sdt_consultanotasprotocoloout><XML_Notas><Reg20>" + Reg20("15") + Reg20("16", "2") +
                               Reg20("17", "1", "31/02/2024") +
                               "</Reg20></XML_Notas></Sdt_consultanotasprotocoloout>")});
  TNFSeConsultaLoteRpsResponse& r = ConsultarLote("98765");
  ConferirGolden(Pedido(), "Conam_CONSULTANOTASPROTOCOLO.txt", "conam");
  // The third record's date is no date: its error, the other two stored.
  ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  // The error has to name both the RPS and the field, since one answer can bring many records and
  // the user must know which of them was not stored.
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("RPS 17: "), std::string::npos);
  EXPECT_NE(r.Erros.Items(0)->Descricao.find("DtEmiRps"), std::string::npos);
  ASSERT_EQ(r.Resumos.Count(), 2);
  // The summary keeps the situation as the service sent it, while the note gets the converted
  // status: "2" here and cancelled there.
  EXPECT_EQ(r.Resumos.Items(1)->Situacao, "2");
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  EXPECT_EQ(Notas().Items(1)->NFSe().SituacaoNfse, TStatusNFSe::snCancelado);
  // The gross value stays the service value; the withheld ISS comes off the net value.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(n.ValoresNfse.ValorLiquidoNfse, 950);
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  // The record has 50,00 both as ISS and as withheld ISS. Once it is withheld the amount must not
  // stand as the note's own ISS as well, so this one becomes zero.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 0);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIr, 15);
  EXPECT_EQ(n.Servico.Discriminacao, "Linha 1\r\nLinha 2");
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  // The blank "/  /" gives date zero and no error, unlike 31/02/2024 in the third record, which is
  // filled in but impossible.
  EXPECT_EQ(n.DataOptanteSimplesNacional, 0);
  EXPECT_EQ(n.DataEmissao, EncodeDate(2024, 5, 7));
}

TEST_F(ConamTest, SituacaoLinkECancelamento) {
  Responder({RespostaConam("CONSULTAPROTOCOLO",
                           "<Sdt_consultaprotocoloout><PrtCSerRps>98765</PrtCSerRps><PrtXSts>4</PrtXSts><Messages>"
                           "<Message><Id>EXITO</Id><Description>ok</Description></Message></Messages>"
                           "</Sdt_consultaprotocoloout>")});
  auto& s = C->WebService().ConsultaSituacao;
  // Clearing comes before the protocol is set, as the response object also holds the input of the
  // query. The link and cancellation parts below keep the same order.
  s.Clear();
  s.Protocolo = "98765";
  C->P().ConsultaSituacao();
  EXPECT_TRUE(s.Sucesso) << Lista(s.Erros);
  EXPECT_EQ(s.Situacao, "4");
  // The answer carries only the code 4, so this description is supplied by the provider. The EXITO
  // message in the same answer must not count as an error.
  EXPECT_EQ(s.DescSituacao, "Lote Processado com Aviso");

  // Runs one link query with the given inner document. That document travels as escaped text
  // inside Xml_saida, so an ampersand in the link is escaped twice and has to be undone twice. The
  // reference return type matters: without it the lambda would return a copy.
  auto link = [&](const std::string& saida) -> TNFSeConsultaLinkNFSeResponse& {
    auto& r = C->WebService().ConsultaLinkNFSe;
    r.Clear();
    TInfConsultaLinkNFSe& i = r.InfConsultaLinkNFSe;
    i.Competencia = EncodeDate(2024, 1, 15);
    i.NumeroNFSe = "321";
    i.SerieNFSe = "E";
    i.NumeroRps = 15;
    i.SerieRps = "001";
    Responder({RespostaConam("IMPRESSAOLINKNFSE", "<Xml_saida>" + EscaparValorXml(saida) + "</Xml_saida>")});
    C->P().ConsultaLinkNFSe();
    return r;
  };
  // Both link results refer to the same response object, so the successful one has to be checked
  // before the next call clears it.
  TNFSeConsultaLinkNFSeResponse& ok = link(
      "<SDT_IMPRESSAO_OUT><Sucesso>true</Sucesso><Lista_Notas><Nota><LinkImpressao>https://nfe.teste/p?a=1&amp;b=2"
      "</LinkImpressao></Nota></Lista_Notas></SDT_IMPRESSAO_OUT>");
  EXPECT_TRUE(ok.Sucesso) << Lista(ok.Erros);
  EXPECT_EQ(ok.Link, "https://nfe.teste/p?a=1&b=2");
  ConferirGolden(Pedido(), "Conam_IMPRESSAOLINKNFSE.txt", "conam");
  // The request also carries its document as escaped text. January goes as 1, without the leading
  // zero that the batch uses in its Mes field.
  EXPECT_NE(Pedido().Body.find("&lt;Competencia_Mes&gt;1&lt;/Competencia_Mes&gt;"), std::string::npos);
  TNFSeConsultaLinkNFSeResponse& falha = link("<SDT_IMPRESSAO_OUT><Sucesso>false</Sucesso></SDT_IMPRESSAO_OUT>");
  EXPECT_FALSE(falha.Sucesso);
  // The service gave no message with its refusal, but the caller must still find one error
  // explaining the missing link.
  EXPECT_EQ(falha.Erros.Count(), 1);

  auto& c = C->WebService().CancelaNFSe;
  c.Clear();
  TInfCancelamento& i = c.InfCancelamento;
  i.NumeroNFSe = "321";
  i.SerieNFSe = "E";
  i.NumeroRps = 15;
  i.SerieRps = "001";
  // The cancellation writes this amount with a point, 1234.50, unlike the comma of the batch, so
  // the batch's number function cannot be used for it.
  i.ValorNFSe = 1234.5;
  i.MotCancelamento = "Erro";
  Responder({RespostaConam("CANCELANOTAELETRONICA",
                           "<Sdt_retornocancelanfe><PrtCSerRps>555</PrtCSerRps><Messages><Message><Id>E12</Id>"
                           "<Description>Nota já cancelada</Description></Message></Messages></Sdt_retornocancelanfe>")});
  C->P().CancelaNFSe();
  EXPECT_EQ(Lista(c.Erros), "E12|Nota já cancelada|\n");
  // The protocol is read even though the cancellation was refused with an error.
  EXPECT_EQ(c.Protocolo, "555");
  EXPECT_NE(Pedido().Body.find("<ValorNota>1234.50</ValorNota><MotivoCancelamento>Erro</MotivoCancelamento>"
                               "<PodeCancelarGuia>S</PodeCancelarGuia>"),
            std::string::npos);
}

// An empty body becomes X201, an HTML page becomes an error without a code that carries the text
// of its heading, and a message whose Id is OK is left out of the errors.
TEST_F(ConamTest, RespostasRuinsEPedidosRecusados) {
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    const char* Erros;
  } casos[] = {
      {"vazia", tarvo::teste::TRespostaMunicipal::Soap11(""), "X201|WebService retornou um XML vazio.|\n"},
      {"página HTML", TScriptedAnswer::Text("<html><body><h1>Servidor fora do ar</h1></body></html>", "text/html"),
       "|Servidor fora do ar|\n"},
      {"OK ignorado",
       RespostaConam("PROCESSARPS", "<Sdt_processarpsout><Messages><Message><Id>OK</Id><Description>x</Description>"
                                    "</Message></Messages></Sdt_processarpsout>"),
       ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    Notas().Clear();
    NovaNotaConam(Notas(), "15", 5);
    Responder({c.Resposta});
    EXPECT_EQ(Lista(Emitir().Erros), c.Erros);
  }
  // Without a protocol the query is refused with X101. No answer is queued for it.
  EXPECT_EQ(Lista(ConsultarLote("").Erros), "X101|Número do Protocolo não informado.|\n");
  EXPECT_FALSE(C->P().ConfigGeral().ServicosDisponibilizados.ConsultarRps);
  // The query by RPS is not among the offered services, and calling it anyway ends in an exception
  // instead of an error in the response.
  EXPECT_THROW(ConsultarRps(), std::exception);
}

TEST_F(ConamTest, NotaEmIni) {
  TNotaFiscal& nota = *Notas().New();
  auto leitor = TNFSeRClass::Criar<TNFSeR_Conam>(&C->P());
  // The reader fills the note it points to, so this has to be set before LerIni. The note belongs
  // to the component's list, not to the reader.
  leitor->NFSe = &nota.NFSe();
  // Amounts appear with and without decimals, and the description uses the two backslashes of the
  // web service. The net value is given as 1000, before the withheld ISS is taken off.
  leitor->SetArquivo(
      "[IdentificacaoNFSe]\nTipoXML=NFSE\nNumero=321\nStatusNFSe=2\nCodigoVerificacao=ABC\n"
      "[IdentificacaoRps]\nNumero=15\nSerie=001\nDataEmissao=07/05/2024\n"
      "[Servico]\nItemListaServico=0107\nDiscriminacao=Linha 1\\\\Linha 2\n"
      "[Valores]\nValorServicos=1000,00\nValorIssRetido=50\nValorIss=50\nValorPis=6,5\n"
      "[Tomador]\nCNPJCPF=98765432000110\nRazaoSocial=Tomador\n"
      "[Prestador]\nCNPJ=11222333000181\nOptanteSN=1\n"
      "[Email2]\nemailCC=a@teste.com\n[Email3]\nemailCC=FIM\n"
      "[ValoresNFSe]\nValorLiquidoNfse=1000\nAliquota=5\n");
  ASSERT_TRUE(leitor->LerIni());
  const TNFSe& n = nota.NFSe();
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "321");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  // The identifier joins the RPS number and series: "15" and "001" give "15001".
  EXPECT_EQ(n.InfID.ID, "15001");
  EXPECT_EQ(n.DataEmissaoRps, EncodeDate(2024, 5, 7));
  EXPECT_EQ(n.Servico.Discriminacao, "Linha 1\r\nLinha 2");
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 0);
  // The file says 1000, but the withheld ISS of 50 is deducted on reading, just as it is for the
  // records of a protocol query.
  EXPECT_DOUBLE_EQ(n.ValoresNfse.ValorLiquidoNfse, 950);
  // PIS is the only federal tax in the file, so the total of the federal withholdings is its 6.5.
  EXPECT_DOUBLE_EQ(n.Servico.Valores.RetencoesFederais, 6.5);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  // The e-mail list ends at the section whose value is FIM, and that marker must not be stored as
  // an address.
  ASSERT_EQ(n.email.Count(), 1);
  EXPECT_EQ(n.email.Items(0)->emailCC, "a@teste.com");
}

}  // namespace
}  // namespace tarvo::nfse::teste
