// São Paulo against the municipal stand-in: the worked signature strings byte for byte and
// checked by openssl over their Windows-1252 bytes, every Pedido request against its golden text
// and schema with its signature checked by xmlsec1, the refused inputs, the answers escaped in
// RetornoXML, the NFe and RPS reader, and the city's row.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "dfe/base/DateTime.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/providers/ZUReNFSeXProviderManager.h"
#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/isssaopaulo/NFSeW_ISSSaoPaulo.h"
#include "nfse/providers/isssaopaulo/SaoPauloTestSupport.h"
#include "nfse/providers/isssaopaulo/ZUReNFSeProviderISSSaoPaulo.h"

namespace tarvo::nfse::teste {
namespace {

// The city's number is used twice: the fixture gives it to the component together with the
// provider class, and the last test starts from it alone to see which provider the manager picks.
constexpr int kSaoPaulo = 3550308;
// Namespace of the request and answer roots, and also the stem of the expected SOAPAction
// ("/ws/envioLoteRPS" is appended to it). The children below a root go back to no namespace with
// xmlns="", so a canned answer has to keep that switch to look like the system's.
const std::string kNsSP = "http://www.prefeitura.sp.gov.br/nfe";

// The worked note: registration 31000000, series A, number 1, 15 January 2024, taxed in the
// city, normal, not withheld, 1500.00 of service 02800 to a company.
void NovaNotaSP(TNotasFiscais& notas, const std::string& numero = "1",
                TDateTime emissao = EncodeDateTime(2024, 1, 15, 9, 0, 0)) {
  // The reference points into the collection, so the settings below change the stored note. Each
  // call appends one more: three calls make the lot of three that the unit send refuses.
  TNFSe& n = notas.New()->NFSe();
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "31000000";
  n.IdentificacaoRps.Serie = "A";
  n.IdentificacaoRps.Numero = numero;
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // Only the day reaches the signed string, as 20240115; the hour given by the default argument
  // does not appear there.
  n.DataEmissao = emissao;
  // This value, the status and the withholding below become the three letters TNN of the signed
  // string, in that order.
  n.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribnoMun;
  n.StatusRps = TStatusRPS::srNormal;
  // Amounts are signed in cents over fifteen digits, so 1500 becomes 000000000150000. The RPS
  // itself carries 1500, without cents, because the amount is whole.
  n.Servico.Valores.ValorServicos = 1500;
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
  // A percentage in the note but a fraction in the document: 5 is written as 0.05, and the reader
  // multiplies it back to 5.
  n.Servico.Valores.Aliquota = 5;
  n.Servico.ItemListaServico = "02800";
  // Holds the three things the writer transforms: the line break becomes a vertical bar, the
  // ampersand is escaped and the accents go. The lot shows the result as Desenvolvimento|Suporte
  // &amp; manutencao.
  n.Servico.Discriminacao = "Desenvolvimento\r\nSuporte & manutenção";
  n.Servico.CodigoMunicipio = "3550308";
  // Punctuated on purpose: the signed string and the RPS must both carry the bare 98765432000110,
  // or the signature would cover another text than the document shows.
  n.Tomador.IdentificacaoTomador.CpfCnpj = "98.765.432/0001-10";
  // The angle brackets and the ampersand are escaped once in the RPS and once more when the whole
  // document goes as text inside MensagemXML, so this name exercises both levels.
  n.Tomador.RazaoSocial = "Tomador <Filhos> & Cia";
  n.Tomador.Endereco.Endereco = "Rua das Flores";
  n.Tomador.Endereco.Numero = "100";
  n.Tomador.Endereco.Bairro = "Centro";
  n.Tomador.Endereco.CodigoMunicipio = "3550308";
  n.Tomador.Endereco.UF = "SP";
  n.Tomador.Endereco.CEP = "01001-000";
  n.Tomador.Contato.Email = "tomador@example.com";
  // What version 2 asks beyond version 1's: an onerous service provided in person, of the
  // reform's classification 000001.
  n.Servico.Onerosa = TnfseSimNao::snSim;
  // Without this value and the classification below, version 2 writes empty modoPrestServ and
  // cClassTribIBSCBS elements and raises alerts, as the case that clears them shows. Version 1 has
  // no IBSCBS group, so there they are not written.
  n.IBSCBS.modoPrestServ = "1";
  n.IBSCBS.valores.trib.gIBSCBS.cClassTrib = "000001";
}

// The system's SOAP answer: the document escaped in RetornoXML.
TScriptedAnswer RespostaSP(const std::string& operacao, const std::string& documento) {
  // The declaration is added here and escaped with the document, so a caller must pass a document
  // without one. The document has its own markup escaped once more by EscaparValorXml;
  // descriptions inside it must therefore already be valid XML.
  return tarvo::teste::TRespostaMunicipal::Soap11(
      "<" + operacao + "Response xmlns=\"" + kNsSP + "\"><RetornoXML>" +
      EscaparValorXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + documento) + "</RetornoXML></" + operacao +
      "Response>");
}

// The request document of a call: the escaped text of MensagemXML.
std::string MensagemSP(const tarvo::teste::TRecordedRequest& r) {
  // The search covers the raw SOAP body, where the request document is plain text. The prefix nfe
  // is part of the tags looked for, so a change of prefix in the envelope makes this return an
  // empty string.
  const std::size_t a = r.Body.find("<nfe:MensagemXML>");
  const std::size_t b = r.Body.find("</nfe:MensagemXML>");
  // Without both tags the offsets below would be computed from npos. An empty result makes the
  // schema and signature checks that follow report the problem instead.
  if (a == std::string::npos || b == std::string::npos) return {};
  // 17 is the length of the opening tag <nfe:MensagemXML>, so the text starts right after it and
  // stops before the closing one.
  std::string t = r.Body.substr(a + 17, b - a - 17);
  // The ampersand has to be the last one replaced. The taker's name arrives as &amp;lt;Filhos:
  // done last, it becomes &lt;Filhos, still escaped inside the document; done first, it would end
  // as a bare < and break the XML.
  for (const auto& [de, para] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                 std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}})
    t = StringReplace(t, de, para);
  return t;
}

// xmlsec1's verdict on a signature whose reference has no Id (the whole document).
std::string VerificarAssinaturaSP(const std::string& xml) {
  // xmlsec1 works on files, so the document is written to a temporary folder that must live until
  // the command has run.
  TTempFolder pasta;
  const std::string arq = pasta.Write("assinado.xml", xml);
  std::string saida;
  // With --insecure xmlsec1 does not validate the certificate, which suits a test certificate; the
  // digest and the signature value are still checked. Success gives an empty string and failure
  // gives the tool's output, so comparing with "" prints the reason.
  const int rc = tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure '" + arq + "'", &saida);
  return rc == 0 ? std::string() : saida;
}

// Tests start on version 1 and those that cover both versions call NovoSP again to switch. The
// query helpers return references to the response objects the component keeps, so a second call of
// the same helper overwrites what an earlier reference shows.
class ISSSaoPauloTest : public ProvedorDSFTest {
public:
  void SetUp() override { NovoSP(); }
  // The version decides both the folder name, saopaulo-1 or saopaulo-2, and the layout the
  // component writes. It can be called in the middle of a test; the settings made on the component
  // since the last call have to be made again after it.
  void NovoSP(TVersaoNFSe versao = TVersaoNFSe::ve100) {
    Novo(TClasseProprio::TZUReNFSeProviderISSSaoPaulo, kSaoPaulo,
         versao == TVersaoNFSe::ve200 ? "saopaulo-2" : "saopaulo-1", versao);
    // The punctuation has to disappear wherever the registration is used: the cancellation string,
    // the query keys and the period query expect 31000000.
    C->Configuracoes().Geral().Emitente().InscMun = "3100.0000";
  }
  // The cast is unchecked and rests on NovoSP having set the São Paulo provider. It reaches the
  // methods that only this provider has, such as TextoAssinaturaRps and GerarAssinaturaRps.
  TZUReNFSeProviderISSSaoPaulo& SP() const { return static_cast<TZUReNFSeProviderISSSaoPaulo&>(C->P()); }
  // The worked note, changed by Ajustar, as the component's version writes it.
  std::string EscreverNota(const std::function<void(TNFSe&)>& Ajustar, std::string& alertas) {
    // The list is emptied first so that the note just added is at position 0, whatever the test
    // did before.
    Notas().Clear();
    NovaNotaSP(Notas());
    // A copy, so Ajustar leaves the stored note as the worked one. The version 2 test relies on it
    // when, after all its cases, it takes Items(0) again to build the signed string.
    TNFSe n = Notas().Items(0)->NFSe();
    Ajustar(n);
    std::string xml;
    // Alerts do not make the writing fail: the result is expected to be true even for the cases
    // that leave required values out, and the alerts come back in their own text.
    EXPECT_TRUE(C->P().GerarXml(n, xml, alertas));
    return xml;
  }
  // The alerts of a case beyond those of the worked note (it has no signature yet, and its
  // taker's number is made up), one a line.
  static std::string AlertasNovos(const std::string& daNota, const std::string& alertas) {
    // Goes through the alerts line by line and keeps those that the worked note did not raise.
    // With "a\nb\n" for the note and "a\nc\nb\n" for the case, the result is "c\n".
    std::string r;
    for (std::size_t a = 0, b; a < alertas.size(); a = b + 1) {
      b = alertas.find('\n', a);
      // A last line without a line break ends at the end of the text; the next start is then past
      // the size and the loop stops.
      if (b == std::string::npos) b = alertas.size();
      // The line break is kept in the piece compared, so an alert that is only the beginning of
      // one of the note's alerts still counts as new.
      const std::string linha = alertas.substr(a, b - a + 1);
      if (daNota.find(linha) == std::string::npos) r += linha;
    }
    return r;
  }
  // The worked note changed by Ajustar, written: each element's text as expected, and the alerts
  // the case adds to those of the worked note (daNota) each holding one text of Alertas, none
  // when it is empty. Gives what was written.
  std::string ConferirEscrita(const std::string& daNota, const std::function<void(TNFSe&)>& Ajustar,
                              const std::vector<std::pair<const char*, const char*>>& Esperados,
                              const std::vector<const char*>& Alertas) {
    // The baseline daNota must come from the same version as the one now set: an alert raised by
    // the unchanged note is filtered out only if its text is the same.
    std::string alertas;
    const std::string xml = EscreverNota(Ajustar, alertas);
    // TextoDe tells an absent element, "(ausente)", from one present without text, "". The tables
    // depend on that difference to separate an omitted value from a required one written empty.
    for (const auto& [elemento, valor] : Esperados) EXPECT_EQ(TextoDe(xml, elemento), valor) << elemento << "\n" << xml;
    const std::string doCaso = AlertasNovos(daNota, alertas);
    for (const char* alerta : Alertas) EXPECT_NE(doCaso.find(alerta), std::string::npos) << alerta << "\n" << doCaso;
    // An empty list is an expectation too: the case may add no alert at all. Where texts are
    // listed, each has to be found somewhere in the new alerts, and further alerts are not
    // refused.
    if (Alertas.empty()) {
      EXPECT_EQ(doCaso, "");
    }
    return xml;
  }
  // Errors of the RPS inside the unit send of the component's version, against its schema.
  std::string ErrosDoRps(const std::string& xml) const {
    // The version text serves three places: the Versao attribute of the request, the schema folder
    // and the file name. For "1" the schema is saopaulo-1/PedidoEnvioRPS_v01.xsd. Only the form is
    // checked here; the signature added is one of the right shape, not a computed one.
    const std::string v = SP().VersaoDFe();
    return ErrosDeSchema(PedidoEnvioRPSSaoPaulo(TZUReNFSeProviderISSSaoPaulo::RpsDoPedido(xml), v),
                         tarvo::teste::SharedPath("schemas/nfse/saopaulo-" + v + "/PedidoEnvioRPS_v0" + v + ".xsd"));
  }
  void ConferirPedido(const std::string& xsd, const std::string& golden) {
    // Three independent checks on the same request: the golden text catches any change of the
    // envelope or the content, the schema catches a wrong structure, and xmlsec1 catches a
    // document altered after it was signed. The last two need the message unescaped.
    const auto pedido = Pedido();
    ConferirGolden(pedido, golden, "isssaopaulo");
    const std::string msg = MensagemSP(pedido);
    EXPECT_EQ(ErrosDeSchema(msg, tarvo::teste::SharedPath("schemas/nfse/" + xsd)), "") << msg;
    EXPECT_EQ(VerificarAssinaturaSP(msg), "") << msg;
  }
  TNFSeConsultaSituacaoResponse& ConsultarSituacao(const std::string& lote = "42686544") {
    auto& r = C->WebService().ConsultaSituacao;
    // Clear comes before the number is set, otherwise it would wipe the input; it is needed
    // because the response object also holds the outcome of the previous query. An empty lot
    // number is how the refused case is made.
    r.Clear();
    r.NumeroLote = lote;
    C->P().ConsultaSituacao();
    return r;
  }
  TNFSeConsultaLoteRpsResponse& ConsultarLoteSP(const std::string& lote = "42686544") {
    auto& r = C->WebService().ConsultaLoteRps;
    r.Clear();
    r.NumeroLote = lote;
    C->P().ConsultaLoteRps();
    return r;
  }
  TNFSeConsultaNFSeResponse& ConsultarNFSe(const std::function<void(TInfConsultaNFSe&)>& preencher) {
    auto& r = C->WebService().ConsultaNFSe;
    // The fields are filled after the clearing, so whatever preencher leaves alone has its cleared
    // value. The case that fills nothing relies on this and gets the missing note number, X108.
    r.Clear();
    preencher(r.InfConsultaNFSe);
    C->P().ConsultaNFSe();
    return r;
  }
};

// Field by field: registration 31000000 (8), series A padded with spaces (5), number (12), date
// 20240115 (8), the letters TNN (3), services in cents (15), deductions in cents (15), service
// 02800 (5), the digit 2 for a taker with CNPJ (1) and the CNPJ (14). The sum is 86.
const std::string kTexto86 = "31000000A    00000000000120240115TNN00000000015000000000000000000002800298765432000110";

// Compares the text before any signature is checked, because a verification over a wrong text says
// only that it failed, while the comparison shows which field moved.
TEST_F(ISSSaoPauloTest, TextosAssinados) {
  NovaNotaSP(Notas());
  TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(kTexto86.size(), 86u);
  EXPECT_EQ(SP().TextoAssinaturaRps(n), kTexto86);
  // Stores the signature in the note itself, from where it is checked against the expected
  // constant rather than against a text the provider would compute again.
  SP().GerarAssinaturaRps(n);
  EXPECT_EQ(VerificarValorAssinado(kTexto86, n.Assinatura), "");
  // Twenty characters: the registration without its dot, 31000000, followed by the note's number
  // filled with zeros to twelve digits, 000000012345.
  EXPECT_EQ(TZUReNFSeProviderISSSaoPaulo::TextoAssinaturaCancelamento("3100.0000", "12345"), "31000000000000012345");

  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    const char* Texto;
  } casos[] = {
      {"cancelado: a letra do StatusRPS", [](TNFSe& x) {
         // The two status fields disagree on purpose. The string has TCN, its C coming from the
         // status of the RPS, although the situation of the NFS-e says normal.
         x.StatusRps = TStatusRPS::srCancelado;
         x.SituacaoNfse = TStatusNFSe::snNormal;
       },
       "31000000A    00000000000120240115TCN00000000015000000000000000000002800298765432000110"},
      {"sem tomador, valor quebrado", [](TNFSe& x) {
         // With no document for the taker the indicator turns from 2 into 3 and fourteen zeros
         // take the CNPJ's place, so the length stays 86. The broken amount 1234.5 is signed as
         // 000000000123450.
         x.Tomador.IdentificacaoTomador.CpfCnpj.clear();
         x.Servico.Valores.ValorServicos = 1234.5;
       },
       "31000000A    00000000000120240115TNN00000000012345000000000000000002800300000000000000"},
      {"intermediário com CNPJ e retenção", [](TNFSe& x) {
         // An intermediary adds sixteen characters after the taker: the indicator 2, the bare CNPJ
         // 11222333000181 and S for the withholding, 102 in all. The next case shows that a
         // document of another length, 123, adds nothing.
         x.Intermediario.Identificacao.CpfCnpj = "11.222.333/0001-81";
         x.Intermediario.IssRetido = TnfseSituacaoTributaria::stRetencao;
       },
       "31000000A    00000000000120240115TNN00000000015000000000000000000002800298765432000110211222333000181S"},
      {"intermediário de outro tamanho", [](TNFSe& x) { x.Intermediario.Identificacao.CpfCnpj = "123"; },
       "31000000A    00000000000120240115TNN00000000015000000000000000000002800298765432000110"},
      {"série de seis, inscrição com pontos", [](TNFSe& x) {
         // Long fields are cut to their width, never widened: ABCDEF gives ABCDE. The registration
         // keeps its dots here and is cut at eight characters, 3.100.00, unlike the cancellation
         // string, where the dot is removed.
         x.IdentificacaoRps.Serie = "ABCDEF";
         x.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "3.100.000";
       },
       "3.100.00ABCDE00000000000120240115TNN00000000015000000000000000000002800298765432000110"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Each case starts from the worked note again; changes made for one must not reach the next
    // expected string.
    TNFSe x = n;
    c.Ajustar(x);
    EXPECT_EQ(SP().TextoAssinaturaRps(x), c.Texto);
  }
}

// The header counts two notes processed but only one pair of keys follows, for RPS 1. The note
// number 3 and the code expected in the response come from that pair.
const std::string kRetornoLoteSP =
    "<RetornoEnvioLoteRPS xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
    "<Sucesso>true</Sucesso><InformacoesLote><NumeroLote>42686544</NumeroLote><InscricaoPrestador>31000000"
    "</InscricaoPrestador><CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente>"
    "<DataEnvioLote>2024-01-15T15:42:44</DataEnvioLote><QtdNotasProcessadas>2</QtdNotasProcessadas>"
    "<TempoProcessamento>1</TempoProcessamento><ValorTotalServicos>1550.5</ValorTotalServicos></InformacoesLote>"
    "</Cabecalho><ChaveNFeRPS xmlns=\"\"><ChaveNFe><InscricaoPrestador>31000000</InscricaoPrestador>"
    "<NumeroNFe>3</NumeroNFe><CodigoVerificacao>2QFFXUMK</CodigoVerificacao></ChaveNFe><ChaveRPS>"
    "<InscricaoPrestador>31000000</InscricaoPrestador><SerieRPS>A</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS>"
    "</ChaveNFeRPS></RetornoEnvioLoteRPS>";

TEST_F(ISSSaoPauloTest, Lote) {
  NovaNotaSP(Notas(), "1", EncodeDateTime(2024, 3, 5, 9, 0, 0));
  // The second note is older than the first, so dtInicio 2024-03-02 and dtFim 2024-03-05 come out
  // right only if the header takes the earliest and the latest dates, not those of the first and
  // last notes.
  NovaNotaSP(Notas(), "2", EncodeDateTime(2024, 3, 2, 9, 0, 0));
  // Gives the total its cents: 1500 plus 50.5 is written as 1550.50, while the deductions, a whole
  // zero, go as 0.
  Notas().Items(1)->NFSe().Servico.Valores.ValorServicos = 50.5;
  Responder({RespostaSP("EnvioLoteRPS", kRetornoLoteSP)});
  TNFSeEmiteResponse& r = Emitir();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  // Situacao keeps the text of the answer's Sucesso element, "true", and not a code.
  EXPECT_EQ(r.Situacao, "true");
  EXPECT_EQ(r.NumeroLote, "42686544");
  EXPECT_EQ(r.NumeroNota, "3");
  EXPECT_EQ(r.CodigoVerificacao, "2QFFXUMK");
  const auto pedido = Pedido();
  EXPECT_EQ(pedido.Header("SOAPAction").value_or(""), kNsSP + "/ws/envioLoteRPS");
  EXPECT_NE(pedido.Body.find("<nfe:EnvioLoteRPSRequest><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>"
                             "&lt;PedidoEnvioLoteRPS"),
            std::string::npos);
  ConferirPedido("saopaulo-1/PedidoEnvioLoteRPS_v01.xsd", "ISSSaoPaulo_envioLoteRPS.txt");
  const std::string msg = MensagemSP(pedido);
  // Pieces worth naming apart from the golden file: the header's period and totals, the RPS back
  // in no namespace with its signature first, the rate as a fraction, and the escaping and accent
  // removal in the free texts.
  for (const char* trecho :
       {"<Cabecalho xmlns=\"\" Versao=\"1\"><CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente>"
        "<transacao>true</transacao><dtInicio>2024-03-02</dtInicio><dtFim>2024-03-05</dtFim><QtdRPS>2</QtdRPS>"
        "<ValorTotalServicos>1550.50</ValorTotalServicos><ValorTotalDeducoes>0</ValorTotalDeducoes></Cabecalho>",
        "<RPS xmlns=\"\"><Assinatura>", "<AliquotaServicos>0.05</AliquotaServicos>",
        "<RazaoSocialTomador>Tomador &lt;Filhos&gt; &amp; Cia</RazaoSocialTomador>",
        "<Discriminacao>Desenvolvimento|Suporte &amp; manutencao</Discriminacao>"})
    EXPECT_NE(msg.find(trecho), std::string::npos) << trecho << "\n" << msg;
  // The notes are taxed in the city, and the element for the place of service is written only for
  // a note taxed elsewhere.
  EXPECT_EQ(msg.find("MunicipioPrestacao"), std::string::npos);
  // Sending signs each note and leaves the signature in it, so afterwards each one is checked
  // against its own text; the two differ in number, date and amount.
  for (int i = 0; i < 2; ++i) {
    const TNFSe& n = Notas().Items(i)->NFSe();
    EXPECT_EQ(VerificarValorAssinado(SP().TextoAssinaturaRps(n), n.Assinatura), "");
  }
}

// The lot, unit and test sends, and every query and the cancellation, in both versions, each
// request as sent valid against its version's schema.
TEST_F(ISSSaoPauloTest, DemaisPedidos) {
  // Operacao only names the golden file and the trace, which is why two rows can share ConsultaNFe
  // with a suffix. The request really sent is decided by Executar. Ten rows in two versions give
  // twenty requests.
  const struct {
    const char* Operacao;
    const char* Schema;
    std::function<TNFSeWebserviceResponse&(ISSSaoPauloTest&)> Executar;
  } casos[] = {
      {"EnvioLoteRPS", "PedidoEnvioLoteRPS",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         NovaNotaSP(t.Notas());
         return t.Emitir("7", TmodoEnvio::meLoteAssincrono);
       }},
      {"EnvioRPS", "PedidoEnvioRPS",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         NovaNotaSP(t.Notas());
         return t.Emitir("7", TmodoEnvio::meUnitario);
       }},
      {"TesteEnvioLoteRPS", "PedidoEnvioLoteRPS",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         NovaNotaSP(t.Notas());
         // The test send shares the lot's schema and differs in its operation, so this row guards
         // the envelope, and the golden file of its own tells the two apart.
         return t.Emitir("7", TmodoEnvio::meTeste);
       }},
      {"ConsultaInformacoesLote", "PedidoInformacoesLote",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarSituacao(); }},
      {"ConsultaLote", "PedidoConsultaLote",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLoteSP(); }},
      {"ConsultaNFe-RPS", "PedidoConsultaNFe",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps("15", "A&B"); }},
      {"ConsultaNFe-numero", "PedidoConsultaNFe",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         // The kind of query stays at its cleared value; giving the first number is enough to make
         // it a query by note number.
         return t.ConsultarNFSe([](TInfConsultaNFSe& i) { i.NumeroIniNFSe = "17943"; });
       }},
      {"ConsultaNFeEmitidas", "PedidoConsultaNFePeriodo",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNFSe([](TInfConsultaNFSe& i) {
           i.tpConsulta = TtpConsulta::tcServicoPrestado;
           // The CNPJ is punctuated here and a CPF is used for the notes received, so both
           // branches of the document choice pass through the schema.
           i.CNPJPrestador = "11.222.333/0001-81";
           i.DataInicial = EncodeDate(2024, 1, 1);
           i.DataFinal = EncodeDate(2024, 1, 31);
           i.Pagina = 2;
         });
       }},
      {"ConsultaNFeRecebidas", "PedidoConsultaNFePeriodo",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNFSe([](TInfConsultaNFSe& i) {
           i.tpConsulta = TtpConsulta::tcServicoTomado;
           i.CNPJTomador = "123.456.789-09";
           i.DataInicial = EncodeDate(2024, 1, 1);
           i.DataFinal = EncodeDate(2024, 1, 31);
         });
       }},
      {"CancelamentoNFe", "PedidoCancelamentoNFe",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("12345", "", ""); }},
  };
  for (TVersaoNFSe versao : {TVersaoNFSe::ve100, TVersaoNFSe::ve200}) {
    const std::string v = versao == TVersaoNFSe::ve200 ? "2" : "1";
    NovoSP(versao);
    for (const auto& c : casos) {
      const std::string nome = std::string(c.Operacao) + "_v" + v;
      SCOPED_TRACE(nome);
      // The sending rows add their own note, so one left by the row before would turn the unit
      // send into a lot of two, refused before anything is sent.
      Notas().Clear();
      Servidor->ClearRequests();
      // One neutral answer serves every operation, since only the request is under test. The
      // outcome of the call is ignored, and a query may well end with an error because no note
      // came back.
      Responder({RespostaSP("Resposta", "<Retorno><Cabecalho><Sucesso>true</Sucesso></Cabecalho></Retorno>")});
      c.Executar(*this);
      // Stops the test if nothing, or more than one request, went out: the check that follows
      // reads the recorded request and would otherwise look at the wrong one or at none.
      ASSERT_EQ(Servidor->RequestCount(), 1u);
      // For the unit send in version 2 the names become saopaulo-2/PedidoEnvioRPS_v02.xsd and
      // ISSSaoPaulo_EnvioRPS_v2.txt.
      ConferirPedido("saopaulo-" + v + "/" + c.Schema + "_v0" + v + ".xsd", "ISSSaoPaulo_" + nome + ".txt");
      EXPECT_NE(Pedido().Body.find("<nfe:VersaoSchema>" + v + "</nfe:VersaoSchema>"), std::string::npos);
    }
  }
}

// The query by range goes as the query by number, signed as it, since the system takes that
// document only signed; by verification code the layout has none, and nothing is sent.
TEST_F(ISSSaoPauloTest, ConsultaPorFaixaEPorCodigo) {
  Responder({RespostaSP("ConsultaNFe", "<RetornoConsulta><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
                                       "</RetornoConsulta>")});
  // Only the first number of the range is given, and the request carries that single note key.
  TNFSeConsultaNFSeResponse& r = ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.tpConsulta = TtpConsulta::tcPorFaixa;
    i.NumeroIniNFSe = "10";
  });
  // The answer says success but holds no note, and for a query that is reported as an error of its
  // own. It also shows that the request was sent and its answer read.
  EXPECT_EQ(Lista(r.Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
  const std::string msg = MensagemSP(Pedido());
  EXPECT_NE(msg.find("<ChaveNFe><InscricaoPrestador>31000000</InscricaoPrestador><NumeroNFe>10</NumeroNFe></ChaveNFe>"),
            std::string::npos)
      << msg;
  EXPECT_EQ(ErrosDeSchema(msg, tarvo::teste::SharedPath("schemas/nfse/saopaulo-1/PedidoConsultaNFe_v01.xsd")), "");
  EXPECT_EQ(VerificarAssinaturaSP(msg), "");

  // The count at the end is about the second query only, so the request of the first one has to be
  // forgotten.
  Servidor->ClearRequests();
  // This is the same response object that r refers to, so the errors of the first query had to be
  // checked before this call.
  TNFSeConsultaNFSeResponse& v = ConsultarNFSe([](TInfConsultaNFSe& i) {
    i.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
    i.NumeroIniNFSe = "10";
  });
  EXPECT_EQ(Lista(v.Erros), "X001|Serviço não implementado pelo Provedor.|\n");
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

TEST_F(ISSSaoPauloTest, AssinaturaDoCancelamento) {
  Responder({RespostaSP("CancelamentoNFe", "<RetornoCancelamentoNFe><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
                                           "</RetornoCancelamentoNFe>")});
  // The empty arguments leave only the note's number, which is all this cancellation needs from
  // the caller; the registration comes from the settings.
  TNFSeCancelaNFSeResponse& r = Cancelar("12345", "", "");
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  EXPECT_EQ(r.Situacao, "true");
  const std::string msg = MensagemSP(Pedido());
  EXPECT_NE(msg.find("<transacao>false</transacao>"), std::string::npos);
  // Checks the inner signature, made over the twenty characters 31000000 and 000000012345, and not
  // the XML signature of the document, which ConferirPedido covers for this operation elsewhere.
  EXPECT_EQ(VerificarValorAssinado("31000000000000012345", TextoDe(msg, "AssinaturaCancelamento")), "");
}

TEST_F(ISSSaoPauloTest, EntradasRecusadas) {
  // Each row gives the complete list of errors, so an extra message fails it as well. The first
  // row has two: an unsupported way of sending does not hide that there are no notes.
  const struct {
    const char* Nome;
    std::function<TNFSeWebserviceResponse&(ISSSaoPauloTest&)> Executar;
    const char* Erros;
  } casos[] = {
      {"lote síncrono e sem notas",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.Emitir("7", TmodoEnvio::meLoteSincrono); },
       "X001|Serviço não implementado pelo Provedor.|\nX002|Nenhum RPS adicionado ao componente.|\n"},
      {"três notas no envio unitário",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         // One note too many would do; with three, the count in the message is shown to be the
         // real one.
         for (const char* n : {"1", "2", "3"}) NovaNotaSP(t.Notas(), n);
         return t.Emitir("7", TmodoEnvio::meUnitario);
       },
       "X003|Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 3|\n"},
      {"situação sem lote", [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarSituacao(""); },
       "X111|Número do Lote não informado.|\n"},
      {"lote sem lote", [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLoteSP(""); },
       "X111|Número do Lote não informado.|\n"},
      {"RPS sem número", [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps(""); },
       "X102|Número do RPS não informado.|\n"},
      {"NFS-e sem número",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarNFSe([](TInfConsultaNFSe&) {}); },
       "X108|Número da NFSe não informado.|\n"},
      {"emitidas sem CNPJ",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNFSe([](TInfConsultaNFSe& i) { i.tpConsulta = TtpConsulta::tcServicoPrestado; });
       },
       "X137|CNPJ do Prestador não informado.|\n"},
      {"recebidas sem CNPJ",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNFSe([](TInfConsultaNFSe& i) { i.tpConsulta = TtpConsulta::tcServicoTomado; });
       },
       "X127|CNPJ do Tomador não informado.|\n"},
      {"emitidas sem data inicial",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         return t.ConsultarNFSe([](TInfConsultaNFSe& i) {
           i.tpConsulta = TtpConsulta::tcServicoPrestado;
           // A CNPJ of a single character is enough to get past the test for a missing one, so
           // this row reaches the date. These checks look for absence, not for a valid number.
           i.CNPJPrestador = "1";
         });
       },
       "X115|Data Inicial não informada.|\n"},
      {"emitidas sem a inscrição do prestador, nem na consulta nem nas configurações",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         // Changes the shared settings, not the query. With everything else filled in, the
         // registration is the only thing missing; the loop puts it back before the next row.
         t.C->Configuracoes().Geral().Emitente().InscMun.clear();
         return t.ConsultarNFSe([](TInfConsultaNFSe& i) {
           i.tpConsulta = TtpConsulta::tcServicoPrestado;
           i.CNPJPrestador = "11222333000181";
           i.DataInicial = EncodeDate(2024, 1, 1);
           i.DataFinal = EncodeDate(2024, 1, 31);
         });
       },
       "X129|Emitente.InscMun não informada.|\n"},
      {"cancelamento sem número", [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("", "", ""); },
       "X108|Número da NFSe não informado.|\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Undoes the row that empties the registration, so the order of the rows does not matter.
    C->Configuracoes().Geral().Emitente().InscMun = "3100.0000";
    Notas().Clear();
    Servidor->ClearRequests();
    TNFSeWebserviceResponse& r = c.Executar(*this);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_FALSE(r.Sucesso);
    // The refusal has to come before the connection: no answer is scripted for these rows, and a
    // request sent would show up in this count.
    EXPECT_EQ(Servidor->RequestCount(), 0u);
  }
}

// What the schemas' documentation asks of the queries beyond their elements' occurrences, in
// both versions: the query of the notes issued in a period names the issuer's registration (the
// query's, else the settings'), that of the notes received the taker's where the query gives it;
// an RPS without series is asked by its number alone. Each request as sent is valid against its
// version's schema and its signature verifies.
TEST_F(ISSSaoPauloTest, ConsultasComoADocumentacaoPede) {
  // Builds a row's action in two steps: the outer call fixes the kind and the registration, the
  // inner one fills the query. Both capture by value because they run after periodo has returned;
  // the pointer stays good because the rows pass string literals.
  auto periodo = [](TtpConsulta tipo, const char* inscricao) {
    return [tipo, inscricao](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
      return t.ConsultarNFSe([tipo, inscricao](TInfConsultaNFSe& i) {
        // The kind also selects which pair of fields is filled just below, the provider's for
        // notes issued and the taker's for notes received. An empty registration is how a row says
        // the query gives none.
        i.tpConsulta = tipo;
        (tipo == TtpConsulta::tcServicoPrestado ? i.CNPJPrestador : i.CNPJTomador) = "11222333000181";
        (tipo == TtpConsulta::tcServicoPrestado ? i.IMPrestador : i.IMTomador) = inscricao;
        i.DataInicial = EncodeDate(2024, 1, 1);
        i.DataFinal = EncodeDate(2024, 1, 31);
      });
    };
  };
  const struct {
    const char* Nome;
    const char* Schema;
    std::function<TNFSeWebserviceResponse&(ISSSaoPauloTest&)> Executar;
    // A text the request holds (Presente) or does not hold.
    std::string Trecho;
    // False reverses the check: the text must not be there. The row without the taker's
    // registration uses it, since for notes received the settings' registration must not be put in
    // its place.
    bool Presente;
  } casos[] = {
      {"emitidas: a inscrição das configurações", "PedidoConsultaNFePeriodo",
       periodo(TtpConsulta::tcServicoPrestado, ""),
       "</CPFCNPJ><Inscricao>31000000</Inscricao><dtInicio>2024-01-01</dtInicio>", true},
      {"emitidas: a inscrição da consulta", "PedidoConsultaNFePeriodo",
       periodo(TtpConsulta::tcServicoPrestado, "1234.5678"), "<Inscricao>12345678</Inscricao>", true},
      {"recebidas: a inscrição do tomador da consulta", "PedidoConsultaNFePeriodo",
       periodo(TtpConsulta::tcServicoTomado, "87654321"), "</CPFCNPJ><Inscricao>87654321</Inscricao>", true},
      {"recebidas sem a inscrição do tomador: sem Inscricao", "PedidoConsultaNFePeriodo",
       periodo(TtpConsulta::tcServicoTomado, ""), "<Inscricao>", false},
      {"RPS sem série: a chave sem SerieRPS", "PedidoConsultaNFe",
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarRps("15", ""); },
       "<ChaveRPS><InscricaoPrestador>31000000</InscricaoPrestador><NumeroRPS>15</NumeroRPS></ChaveRPS>", true},
  };
  for (TVersaoNFSe versao : {TVersaoNFSe::ve100, TVersaoNFSe::ve200}) {
    const std::string v = versao == TVersaoNFSe::ve200 ? "2" : "1";
    NovoSP(versao);
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.Nome) + ", versão " + v);
      Servidor->ClearRequests();
      Responder({RespostaSP("Resposta", "<RetornoConsulta><Cabecalho><Sucesso>true</Sucesso></Cabecalho>"
                                        "</RetornoConsulta>")});
      const TNFSeWebserviceResponse& r = c.Executar(*this);
      // The answer carries no note, so this error is the normal end here; any other text would
      // mean that the query was refused or its answer not read.
      EXPECT_EQ(Lista(r.Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
      ASSERT_EQ(Servidor->RequestCount(), 1u);
      const std::string msg = MensagemSP(Pedido());
      // Compares two truth values, so the same line serves the rows that require the text and the
      // one that forbids it.
      EXPECT_EQ(msg.find(c.Trecho) != std::string::npos, c.Presente) << c.Trecho << "\n" << msg;
      EXPECT_EQ(ErrosDeSchema(msg, tarvo::teste::SharedPath("schemas/nfse/saopaulo-" + v + "/" + c.Schema + "_v0" + v +
                                                            ".xsd")),
                "")
          << msg;
      EXPECT_EQ(VerificarAssinaturaSP(msg), "") << msg;
    }
  }
}

TEST_F(ISSSaoPauloTest, FalhaDoCertificadoNaStringAssinada) {
  // The file does not exist, so the failure happens when the key is loaded to sign the string
  // inside the RPS or the cancellation, a step earlier than signing the XML.
  C->Configuracoes().Certificados().SetArquivoPFX(Pasta.Path("nao-existe.pfx"));
  NovaNotaSP(Notas());
  TNFSeEmiteResponse& r = Emitir();
  // The count is asserted because the next line reads item 0. A single error also means that the
  // failure is not reported again by the later steps.
  ASSERT_EQ(r.Erros.Count(), 1) << Lista(r.Erros);
  EXPECT_EQ(r.Erros.Items(0)->Codigo, "X801");
  TNFSeCancelaNFSeResponse& c = Cancelar("12345", "", "");
  ASSERT_EQ(c.Erros.Count(), 1) << Lista(c.Erros);
  EXPECT_EQ(c.Erros.Items(0)->Codigo, "X801");
  // Covers both calls above: neither the send nor the cancellation goes out without its signature.
  EXPECT_EQ(Servidor->RequestCount(), 0u);
}

// The description goes in as given, so a caller must escape it, as in Data &amp; hora. With comRps
// the error names RPS 15 of series A, which the response shows as its third field, Numero/Série
// Rps: 15/A.
std::string ErroSP(const std::string& codigo, const std::string& descricao, bool comRps) {
  return "<Erro xmlns=\"\"><Codigo>" + codigo + "</Codigo><Descricao>" + descricao + "</Descricao>" +
         (comRps ? "<ChaveRPS><InscricaoPrestador>31000000</InscricaoPrestador><SerieRPS>A</SerieRPS>"
                   "<NumeroRPS>15</NumeroRPS></ChaveRPS>"
                 : "") +
         "</Erro>";
}

TEST_F(ISSSaoPauloTest, RespostasDoLote) {
  // The rows pin the edges of reading an answer: an error without description is still listed, an
  // alert without one is dropped; a page in HTML gives its heading as an error without code; an
  // empty RetornoXML is X201; and bytes in ISO-8859-1 come out as proper accented text.
  const struct {
    const char* Nome;
    TScriptedAnswer Resposta;
    bool Sucesso;
    const char* Erros;
    const char* Alertas;
  } casos[] = {
      {"erros e alertas",
       RespostaSP("EnvioLoteRPS",
                  "<RetornoEnvioLoteRPS xmlns=\"" + kNsSP +
                      "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>false</Sucesso></Cabecalho>" +
                      ErroSP("1206", "Data &amp; hora", true) + ErroSP("1207", "", false) +
                      "<Alerta xmlns=\"\"><Codigo>201</Codigo><Descricao></Descricao></Alerta>"
                      "<Alerta xmlns=\"\"><Codigo>202</Codigo><Descricao>Aviso</Descricao></Alerta>"
                      "</RetornoEnvioLoteRPS>"),
       false, "1206|Data & hora|Numero/Série Rps: 15/A\n1207||\n", "202|Aviso|\n"},
      {"página HTML",
       TScriptedAnswer::Text("<html><body><h1>Serviço indisponível</h1></body></html>", "text/html", 200), false,
       "|Serviço indisponível|\n", ""},
      {"resposta vazia", tarvo::teste::TRespostaMunicipal::Soap11(
                             "<EnvioLoteRPSResponse xmlns=\"" + kNsSP + "\"><RetornoXML></RetornoXML>"
                             "</EnvioLoteRPSResponse>"),
       false, "X201|WebService retornou um XML vazio.|\n", ""},
      {"na página de código",
       TScriptedAnswer::Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soap:Envelope xmlns:soap="
                             "\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><EnvioLoteRPSResponse "
                             "xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><RetornoXML>&lt;RetornoEnvioLoteRPS&gt;"
                             "&lt;Erro&gt;&lt;Codigo&gt;1&lt;/Codigo&gt;&lt;Descricao&gt;Inscri\xE7\xE3o inv\xE1lida"
                             "&lt;/Descricao&gt;&lt;/Erro&gt;&lt;/RetornoEnvioLoteRPS&gt;</RetornoXML>"
                             "</EnvioLoteRPSResponse></soap:Body></soap:Envelope>",
                             "text/xml; charset=ISO-8859-1"),
       false, "1|Inscrição inválida|\n", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Every row sends a single new note, so the outcome depends on the scripted answer and on
    // nothing left by the row before.
    Notas().Clear();
    NovaNotaSP(Notas());
    Responder({c.Resposta});
    TNFSeEmiteResponse& r = Emitir();
    EXPECT_EQ(r.Sucesso, c.Sucesso);
    EXPECT_EQ(Lista(r.Erros), c.Erros);
    EXPECT_EQ(Lista(r.Alertas), c.Alertas);
  }
}

TEST_F(ISSSaoPauloTest, SituacaoDoLote) {
  // The description depends on the Sucesso element of the answer. When the element is missing the
  // description stays empty; it is not taken for a failure.
  const struct {
    const char* Sucesso;
    const char* Descricao;
  } casos[] = {{"<Sucesso>true</Sucesso>", "Lote Processado com Sucesso"},
               {"<Sucesso>false</Sucesso>", "Lote Processado com Erro"},
               {"", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Sucesso);
    Responder({RespostaSP("ConsultaInformacoesLote",
                          "<RetornoInformacoesLote xmlns=\"" + kNsSP + "\"><Cabecalho xmlns=\"\" Versao=\"1\">" +
                              c.Sucesso + "<InformacoesLote><NumeroLote>123</NumeroLote></InformacoesLote>"
                              "</Cabecalho></RetornoInformacoesLote>")});
    TNFSeConsultaSituacaoResponse& r = ConsultarSituacao();
    EXPECT_EQ(r.DescSituacao, c.Descricao);
    // The query asked for lot 42686544, so 123 can only have come from the answer, which replaces
    // the number given.
    EXPECT_EQ(r.NumeroLote, "123");
  }
}

// The published answer of a query: its two notes become notes of the component, read whole.
TEST_F(ISSSaoPauloTest, ConsultaDeLote) {
  std::string retorno = tarvo::teste::ReadTestFile(tarvo::teste::SharedPath("fixtures/nfse-outside/saopaulo/RetornoConsulta.xml"));
  // RespostaSP puts its own declaration in front, and a second one inside the text would not be
  // well-formed XML.
  retorno = std::regex_replace(retorno, std::regex("^<\\?xml[^>]*\\?>"), "");
  // A note is already loaded before the query. The count of 2 afterwards shows that it does not
  // stay as a third one beside those of the answer.
  NovaNotaSP(Notas(), "4105");
  Notas().Items(0)->NFSe().IdentificacaoRps.Serie = "BB";
  Responder({RespostaSP("ConsultaLote", retorno)});
  TNFSeConsultaLoteRpsResponse& r = ConsultarLoteSP();
  ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
  ASSERT_EQ(Notas().Count(), 2);
  const TNFSe& n = Notas().Items(0)->NFSe();
  EXPECT_EQ(n.Numero, "17943");
  EXPECT_EQ(n.CodigoVerificacao, "PH5GL6XU");
  EXPECT_EQ(n.DataEmissao, EncodeDateTime(2015, 1, 28, 13, 3, 57));
  // The answer gives one date for the issue, and the reader uses it for the receipt as well.
  EXPECT_EQ(n.dhRecebimento, n.DataEmissao);
  EXPECT_EQ(n.Servico.Valores.ValorServicos, 20500);
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(n.Tomador.Endereco.xMunicipio, "São Paulo");

  Responder({RespostaSP("ConsultaLote", "<RetornoConsulta xmlns=\"" + kNsSP +
                                            "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso>"
                                            "</Cabecalho></RetornoConsulta>")});
  // An empty result is an error even when Sucesso is true, so a caller cannot mistake it for a lot
  // that was read.
  EXPECT_EQ(Lista(ConsultarLoteSP().Erros), "X203|Não foi retornado nenhuma NFSe.|\n");
}

// An NFS-e of version 2 with every element its schema has (TiposNFe_v02.xsd, tpNFe): cancelled,
// from a conjugated RPS, with a taxable event before the issue, a guide, an intermediary, the
// final amount charged, the note referred to and the tax reform's group.
const std::string kNFeV2 =
    "<NFe xmlns=\"\"><Assinatura>QUJDRA==</Assinatura><ChaveNFe><InscricaoPrestador>31000000</InscricaoPrestador>"
    "<NumeroNFe>17943</NumeroNFe><CodigoVerificacao>PH5GL6XU</CodigoVerificacao></ChaveNFe><DataEmissaoNFe>"
    "2026-03-10T13:03:57</DataEmissaoNFe><NumeroLote>42686544</NumeroLote><ChaveRPS><InscricaoPrestador>31000000"
    "</InscricaoPrestador><SerieRPS>A</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS><TipoRPS>RPS-M</TipoRPS>"
    "<DataEmissaoRPS>2026-03-09</DataEmissaoRPS><DataFatoGeradorNFe>2026-03-01T00:00:00</DataFatoGeradorNFe>"
    "<CPFCNPJPrestador><CNPJ>11222333000181</CNPJ></CPFCNPJPrestador><RazaoSocialPrestador>Prestadora Ltda"
    "</RazaoSocialPrestador><EnderecoPrestador><TipoLogradouro>R</TipoLogradouro><Logradouro>Direita</Logradouro>"
    "<NumeroEndereco>5</NumeroEndereco><Bairro>Se</Bairro><Cidade>3550308</Cidade><UF>SP</UF><CEP>1001000</CEP>"
    "</EnderecoPrestador><EmailPrestador>prestadora@example.com</EmailPrestador><StatusNFe>C</StatusNFe>"
    "<DataCancelamento>2026-03-12T09:00:00</DataCancelamento><TributacaoNFe>T</TributacaoNFe><OpcaoSimples>4"
    "</OpcaoSimples><NumeroGuia>9988</NumeroGuia><DataQuitacaoGuia>2026-04-10</DataQuitacaoGuia><ValorServicos>1500"
    "</ValorServicos><ValorDeducoes>0</ValorDeducoes><ValorPIS>9.75</ValorPIS><ValorCOFINS>45</ValorCOFINS>"
    "<ValorINSS>0</ValorINSS><ValorIR>15</ValorIR><ValorCSLL>15</ValorCSLL><CodigoServico>2800</CodigoServico>"
    "<AliquotaServicos>0.05</AliquotaServicos><ValorISS>75</ValorISS><ValorCredito>3.5</ValorCredito><ISSRetido>"
    "false</ISSRetido><CPFCNPJTomador><CNPJ>98765432000110</CNPJ></CPFCNPJTomador><InscricaoMunicipalTomador>"
    "998877665</InscricaoMunicipalTomador><InscricaoEstadualTomador>254123456</InscricaoEstadualTomador>"
    "<RazaoSocialTomador>Tomador Ltda</RazaoSocialTomador><EnderecoTomador><Cidade>3509502</Cidade></EnderecoTomador>"
    "<EmailTomador>tomador@example.com</EmailTomador><CPFCNPJIntermediario><CPF>12345678909</CPF>"
    "</CPFCNPJIntermediario><InscricaoMunicipalIntermediario>11223344</InscricaoMunicipalIntermediario>"
    "<ISSRetidoIntermediario>true</ISSRetidoIntermediario><EmailIntermediario>intermediario@example.com"
    "</EmailIntermediario><Discriminacao>Consultoria|Suporte</Discriminacao><ValorCargaTributaria>120.5"
    "</ValorCargaTributaria><PercentualCargaTributaria>8.03</PercentualCargaTributaria><FonteCargaTributaria>IBPT"
    "</FonteCargaTributaria><CodigoCEI>123456789012</CodigoCEI><MatriculaObra>998877</MatriculaObra>"
    "<MunicipioPrestacao>3550308</MunicipioPrestacao><NumeroEncapsulamento>4455</NumeroEncapsulamento>"
    "<ValorTotalRecebido>1400</ValorTotalRecebido><ValorFinalCobrado>1530</ValorFinalCobrado><ValorMulta>20"
    "</ValorMulta><ValorJuros>10</ValorJuros><ValorDeducaoCIBS>5</ValorDeducaoCIBS><ValorIPI>1</ValorIPI>"
    "<ExigibilidadeSuspensa>1</ExigibilidadeSuspensa><Onerosidade>0</Onerosidade><PagamentoParceladoAntecipado>1"
    "</PagamentoParceladoAntecipado><NCM>84713012</NCM><NBS>115022000</NBS><NotaReferenciada><TipoReferencia>1"
    "</TipoReferencia><TipoNotaReferenciada>0</TipoNotaReferenciada><NumeroNFe>17900</NumeroNFe><CodigoVerificacao>"
    "AB12CD34</CodigoVerificacao></NotaReferenciada><IBSCBS><dest><CNPJ>11222333000181</CNPJ><xNome>"
    "Destinatario Ltda</xNome><end><Cidade>3550308</Cidade><UF>SP</UF></end></dest><adq><NIF>PT501234567</NIF>"
    "<xNome>Adquirente Lda</xNome></adq><serv><modoPrestServ>2</modoPrestServ><clocalPrestServ>3509502"
    "</clocalPrestServ><cCIB>1234567A</cCIB><indCompGov>1</indCompGov><tpEnteGov>2</tpEnteGov></serv><valores><trib>"
    "<gIBSCBS><cClassTribIBSCBS>200001</cClassTribIBSCBS><CClassTribReg>000001</CClassTribReg></gIBSCBS></trib>"
    "</valores></IBSCBS></NFe>";

// The answers of version 2, each valid against its schema (Retorno*_v02.xsd), read into the
// response and the notes.
TEST_F(ISSSaoPauloTest, RespostasDaVersao2) {
  // Left open on purpose: some answers put the lot's information inside the header, others close
  // it at once. Each row adds its own closing tag.
  const std::string cabecalho = "<Cabecalho xmlns=\"\" Versao=\"2\"><Sucesso>true</Sucesso>";
  const std::string lote =
      "<InformacoesLote><NumeroLote>42686544</NumeroLote><InscricaoPrestador>31000000</InscricaoPrestador>"
      "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente><DataEnvioLote>2026-03-10T15:42:44"
      "</DataEnvioLote><QtdNotasProcessadas>1</QtdNotasProcessadas><TempoProcessamento>1</TempoProcessamento>"
      "<ValorTotalServicos>1500</ValorTotalServicos><ValorTotalDeducoes>0</ValorTotalDeducoes></InformacoesLote>";
  // The alert names a note, yet the response is expected to show an empty third field; only an RPS
  // key, as in ErroSP, is turned into text there.
  const std::string alerta =
      "<Alerta xmlns=\"\"><Codigo>224</Codigo><Descricao>Aviso</Descricao><ChaveNFe><InscricaoPrestador>31000000"
      "</InscricaoPrestador><NumeroNFe>17943</NumeroNFe></ChaveNFe></Alerta>";
  const std::string chaves =
      "<ChaveNFeRPS xmlns=\"\"><ChaveNFe><InscricaoPrestador>31000000</InscricaoPrestador><NumeroNFe>17943"
      "</NumeroNFe><CodigoVerificacao>PH5GL6XU</CodigoVerificacao></ChaveNFe><ChaveRPS><InscricaoPrestador>31000000"
      "</InscricaoPrestador><SerieRPS>A</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS></ChaveNFeRPS>";
  // Puts the system's namespace on the root only, the parts being written with xmlns=""
  // themselves. It captures by reference, which is fine because the documents are built while this
  // test runs.
  auto raiz = [&](const char* nome, const std::string& conteudo) {
    return std::string("<") + nome + " xmlns=\"" + kNsSP + "\">" + conteudo + "</" + nome + ">";
  };
  const struct {
    const char* Raiz;
    const char* Operacao;
    std::string Documento;
    std::function<TNFSeWebserviceResponse&(ISSSaoPauloTest&)> Executar;
    // Receives the base response, since the rows have different ones. A cast inside is valid only
    // if Executar of the same row returns that very type, so the two have to be changed together.
    std::function<void(ISSSaoPauloTest&, TNFSeWebserviceResponse&)> Conferir;
  } casos[] = {
      {"RetornoEnvioLoteRPS", "EnvioLoteRPS",
       raiz("RetornoEnvioLoteRPS", cabecalho + lote + "</Cabecalho>" + alerta + chaves),
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         NovaNotaSP(t.Notas());
         return t.Emitir();
       },
       [](ISSSaoPauloTest&, TNFSeWebserviceResponse& r) {
         auto& e = static_cast<TNFSeEmiteResponse&>(r);
         EXPECT_EQ(e.Situacao, "true");
         EXPECT_EQ(e.NumeroLote, "42686544");
         EXPECT_EQ(e.NumeroNota, "17943");
         EXPECT_EQ(e.CodigoVerificacao, "PH5GL6XU");
         EXPECT_EQ(e.SerieRps, "A");
         EXPECT_EQ(Lista(e.Alertas), "224|Aviso|\n");
       }},
      {"RetornoEnvioRPS", "EnvioRPS", raiz("RetornoEnvioRPS", cabecalho + "</Cabecalho>" + chaves),
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& {
         NovaNotaSP(t.Notas());
         return t.Emitir("7", TmodoEnvio::meUnitario);
       },
       [](ISSSaoPauloTest&, TNFSeWebserviceResponse& r) {
         EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
         // The note and RPS numbers are read from the base type, so this row needs no cast.
         EXPECT_EQ(r.NumeroNota, "17943");
         EXPECT_EQ(r.NumeroRps, "1");
       }},
      {"RetornoInformacoesLote", "ConsultaInformacoesLote",
       raiz("RetornoInformacoesLote", StringReplace(cabecalho, "true", "false") + lote + "</Cabecalho>" +
                                          ErroSP("1206", "Data inválida", true)),
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarSituacao(); },
       [](ISSSaoPauloTest&, TNFSeWebserviceResponse& r) {
         // Here the header says false, made by replacing the word in the shared text. Even so the
         // lot's number is filled in, along with the error and the description.
         auto& s = static_cast<TNFSeConsultaSituacaoResponse&>(r);
         EXPECT_EQ(s.DescSituacao, "Lote Processado com Erro");
         EXPECT_EQ(s.NumeroLote, "42686544");
         EXPECT_EQ(Lista(s.Erros), "1206|Data inválida|Numero/Série Rps: 15/A\n");
       }},
      {"RetornoCancelamentoNFe", "CancelamentoNFe", raiz("RetornoCancelamentoNFe", cabecalho + "</Cabecalho>" + alerta),
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.Cancelar("17943", "", ""); },
       [](ISSSaoPauloTest&, TNFSeWebserviceResponse& r) {
         EXPECT_TRUE(r.Sucesso) << Lista(r.Erros);
         EXPECT_EQ(r.Situacao, "true");
         EXPECT_EQ(Lista(r.Alertas), "224|Aviso|\n");
       }},
      {"RetornoConsulta", "ConsultaLote", raiz("RetornoConsulta", cabecalho + "</Cabecalho>" + kNFeV2),
       [](ISSSaoPauloTest& t) -> TNFSeWebserviceResponse& { return t.ConsultarLoteSP(); },
       [](ISSSaoPauloTest& t, TNFSeWebserviceResponse& r) {
         ASSERT_TRUE(r.Sucesso) << Lista(r.Erros);
         // An assertion inside this function leaves only the function, not the test; that is
         // enough to protect the access to item 0 below.
         ASSERT_EQ(t.Notas().Count(), 1);
         const TNFSe& n = t.Notas().Items(0)->NFSe();
         const TValores& v = n.Servico.Valores;
         EXPECT_EQ(n.Numero, "17943");
         // Comes from the letter C of StatusNFe; the date of the cancellation is read apart, from
         // DataCancelamento.
         EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
         EXPECT_EQ(n.NfseCancelamento.DataHora, EncodeDateTime(2026, 3, 12, 9, 0, 0));
         EXPECT_EQ(n.IdentificacaoRps.Tipo, TTipoRPS::trNFConjugada);
         // The period of the service is taken from the date of the taxable event, 1 March, not
         // from the issue on 10 March nor from the RPS of 9 March.
         EXPECT_EQ(n.Competencia, EncodeDateTime(2026, 3, 1, 0, 0, 0));
         EXPECT_EQ(n.ValorCredito, 3.5);
         EXPECT_EQ(n.NumeroGuia, "9988");
         EXPECT_EQ(n.DataQuitacaoGuia, EncodeDate(2026, 4, 10));
         EXPECT_EQ(n.Tomador.IdentificacaoTomador.InscricaoMunicipal, "998877665");
         EXPECT_EQ(n.Intermediario.Identificacao.CpfCnpj, "12345678909");
         EXPECT_EQ(n.Intermediario.IssRetido, TnfseSituacaoTributaria::stRetencao);
         EXPECT_EQ(n.Servico.ValorCargaTributaria, 120.5);
         EXPECT_EQ(n.ConstrucaoCivil.nCei, "123456789012");
         EXPECT_EQ(v.ValorServicos, 1500);
         EXPECT_EQ(v.ValorFinalCobrado, 1530);
         EXPECT_EQ(v.ValorMulta, 20);
         EXPECT_EQ(v.ValorDeducaoIBSCBS, 5);
         EXPECT_EQ(v.ValorIPI, 1);
         // The document has a single flag, 1, for a suspended tax, so the reader has to choose one
         // reason. The writer gives the same 1 for a judicial decision, and that reason does not
         // survive a write and a read.
         EXPECT_EQ(n.Servico.ExigibilidadeISS, TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo);
         // The value alone is not enough: a stated 0 has to differ from an element left out,
         // because version 2 writes the second one empty with an alert.
         EXPECT_TRUE(n.Servico.Onerosa.Informado());
         EXPECT_EQ(n.Servico.Onerosa, TnfseSimNao::snNao);
         EXPECT_EQ(n.PagamentoParceladoAntecipado, TnfseSimNao::snSim);
         EXPECT_EQ(n.Servico.CodigoNBS, "115022000");
         EXPECT_EQ(n.NotaReferenciada.NumeroNFe, "17900");
         EXPECT_EQ(n.NotaReferenciada.TipoReferencia, "1");
         EXPECT_EQ(n.IBSCBS.dest.xNome, "Destinatario Ltda");
         EXPECT_EQ(n.IBSCBS.dest.ender.endNac.cMun, 3550308);
         EXPECT_EQ(n.IBSCBS.adq.NIF, "PT501234567");
         EXPECT_EQ(n.IBSCBS.modoPrestServ, "2");
         // The document names two cities: 3550308 in MunicipioPrestacao and 3509502 in the service
         // part of IBSCBS. The second is the one kept.
         EXPECT_EQ(n.Servico.CodigoMunicipio, "3509502");
         EXPECT_EQ(n.IBSCBS.imovel.cCIB, "1234567A");
         EXPECT_EQ(n.IBSCBS.tpEnteGov, TtpEnteGov::tcgEstados);
         EXPECT_EQ(n.IBSCBS.valores.trib.gIBSCBS.cClassTrib, "200001");
         EXPECT_EQ(n.IBSCBS.valores.trib.gIBSCBS.gTribRegular.cClassTribReg, "000001");
       }},
  };
  NovoSP(TVersaoNFSe::ve200);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Raiz);
    // Checks the canned answer before using it, so a slip in these long texts shows up as a schema
    // error and not as a puzzling failure of the reader.
    EXPECT_EQ(ErrosDeSchema(c.Documento,
                            tarvo::teste::SharedPath(std::string("schemas/nfse/saopaulo-2/") + c.Raiz + "_v02.xsd")),
              "");
    Notas().Clear();
    Responder({RespostaSP(c.Operacao, c.Documento)});
    // The call runs first, as the argument, and its response goes to the row's own checks.
    c.Conferir(*this, c.Executar(*this));
  }
}

// The reader: the kind from the root, rates as fractions, a flag left out left unset.
TEST_F(ISSSaoPauloTest, Leitor) {
  auto ler = [&](const std::string& xml, TNFSe& n) {
    // Starts at the RPS kind, so the NFe block passes only if the reader really sets it.
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado;
    EXPECT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
    return tipo;
  };
  {
    TNFSe n;
    EXPECT_EQ(ler("<NFe><ChaveNFe><NumeroNFe>9</NumeroNFe></ChaveNFe><AliquotaServicos>0.05</AliquotaServicos>"
                  "<ValorServicos>100</ValorServicos><ValorISS>5</ValorISS><StatusNFe>C</StatusNFe>"
                  "<DataCancelamento>2024-02-01T10:00:00</DataCancelamento><CodigoServico>2800</CodigoServico>"
                  "<Discriminacao>a|b</Discriminacao><TributacaoNFe>F</TributacaoNFe>"
                  "<EnderecoTomador><Cidade>3509502</Cidade></EnderecoTomador></NFe>",
                  n),
              TtpXML::txmlNFSe);
    EXPECT_EQ(n.Numero, "9");
    EXPECT_EQ(n.Servico.Valores.Aliquota, 5);
    // The flag ISSRetido is not in this text, and the missing flag reads as not withheld;
    // accordingly the withheld amount is 0 although ValorISS is 5.
    EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
    EXPECT_EQ(n.Servico.Valores.ValorIssRetido, 0);
    EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
    EXPECT_EQ(n.NfseCancelamento.DataHora, EncodeDateTime(2024, 2, 1, 10, 0, 0));
    // The code loses its leading zero in the document. The reader fills 2800 up to five digits and
    // sets the dot: 028.00.
    EXPECT_EQ(n.Servico.ItemListaServico, "028.00");
    // Reverses what the writer does with line breaks, so a description keeps its lines through
    // both ways.
    EXPECT_EQ(n.Servico.Discriminacao, "a\r\nb");
    // The note is taxed outside the city (F) and the only city in the text is the taker's, which
    // is therefore where the tax falls.
    EXPECT_EQ(n.Servico.MunicipioIncidencia, 3509502);
  }
  {
    // The description contains the word NFe to prove that the kind is decided by the root element
    // and not by searching the text.
    TNFSe n;
    EXPECT_EQ(ler("<RPS><Discriminacao>NFe anterior</Discriminacao><AliquotaServicos>0.05</AliquotaServicos>"
                  "<TributacaoRPS>F</TributacaoRPS></RPS>",
                  n),
              TtpXML::txmlRPS);
    EXPECT_EQ(n.Servico.Valores.Aliquota, 5);
    EXPECT_EQ(n.StatusRps, TStatusRPS::srNormal);
    EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
    EXPECT_EQ(n.TipoTributacaoRPS, TTipoTributacaoRPS::ttTribforaMun);
  }
}

TEST_F(ISSSaoPauloTest, EscritorELeitor) {
  for (TVersaoNFSe versao : {TVersaoNFSe::ve100, TVersaoNFSe::ve200}) {
    SCOPED_TRACE(static_cast<int>(versao));
    NovoSP(versao);
    NovaNotaSP(Notas());
    TNFSe& original = Notas().Items(0)->NFSe();
    // Assigning zero states the value, which is different from leaving it untouched: version 2
    // writes it as 0, version 1 leaves the element out.
    original.Servico.Valores.ValorPis = 0;
    std::string xml, alertas;
    ASSERT_TRUE(C->P().GerarXml(original, xml, alertas));
    const bool v2 = versao == TVersaoNFSe::ve200;
    EXPECT_EQ(TextoDe(xml, "ValorServicos"), "1500");
    EXPECT_EQ(TextoDe(xml, "ValorInicialCobrado"), v2 ? "1500" : "(ausente)");
    EXPECT_EQ(TextoDe(xml, "ValorPIS"), v2 ? "0" : "(ausente)");
    // Version 2 always has a place of service, taken from the service's city, even for a note
    // taxed in the city, where version 1 writes none.
    EXPECT_EQ(TextoDe(xml, "clocalPrestServ"), v2 ? "3550308" : "(ausente)");
    EXPECT_EQ(TextoDe(xml, "ExigibilidadeSuspensa"), v2 ? "0" : "(ausente)");
    TNFSe n;
    TtpXML tipo;
    std::string tratado;
    ASSERT_TRUE(C->P().LerXML(xml, n, tipo, tratado));
    EXPECT_EQ(tipo, TtpXML::txmlRPS);
    EXPECT_EQ(n.Servico.Valores.Aliquota, 5);
    EXPECT_EQ(n.IdentificacaoRps.Numero, "1");
    EXPECT_EQ(n.IdentificacaoRps.Serie, "A");
    // Compared with digits only, since the punctuation of the original was removed in writing and
    // is not restored.
    EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "98765432000110");
    EXPECT_EQ(n.Tomador.RazaoSocial, "Tomador <Filhos> & Cia");
    // The component removes accents from what it writes (RetirarAcentos, on by default).
    EXPECT_EQ(n.Servico.Discriminacao, "Desenvolvimento\r\nSuporte & manutencao");
    if (v2) {
      EXPECT_EQ(n.Servico.Valores.ValorServicos, 1500);
      EXPECT_EQ(n.Servico.Valores.ValorInicialCobrado, 1500);
      EXPECT_EQ(n.IBSCBS.modoPrestServ, "1");
      EXPECT_EQ(n.IBSCBS.valores.trib.gIBSCBS.cClassTrib, "000001");
      EXPECT_TRUE(n.Servico.Onerosa.Informado());
      EXPECT_EQ(n.Servico.CodigoMunicipio, "3550308");
    }
    // The next version adds its own note and reads position 0, so the list has to be empty again.
    Notas().Clear();
  }
}

// The document's edge cases: what each version writes, the rate as a fraction, money with its
// cents only when it has them, the taker without document or address, the long series and the
// place of service of a note taxed in the city.
TEST_F(ISSSaoPauloTest, EscritorCasosDeFronteira) {
  // Elements that version 1 does not have. They are searched by their opening without the closing
  // bracket, so an empty element or one with attributes is found too.
  const std::vector<const char*> kSoDaVersao2 = {"ValorInicialCobrado", "ValorFinalCobrado", "ValorDeducaoCIBS",
                                                 "ValorIPI", "ExigibilidadeSuspensa", "Onerosidade",
                                                 "PagamentoParceladoAntecipado", "NBS", "NotaReferenciada",
                                                 "IBSCBS"};
  // Alerta speaks only of the alert about the series. Other alerts, such as the one for the
  // missing signature, do not affect these rows, and whether the RPS fits the schema is left to
  // the tests below.
  const struct {
    const char* Nome;
    TVersaoNFSe Versao;
    std::function<void(TNFSe&)> Ajustar;
    std::vector<std::pair<const char*, const char*>> Esperados;
    bool Alerta;
  } casos[] = {
      {"versão 1: valor dos serviços, PIS zero omitido", TVersaoNFSe::ve100,
       [](TNFSe& x) { x.Servico.Valores.ValorPis = 0; },
       {{"ValorServicos", "1500"}, {"ValorPIS", "(ausente)"}}, false},
      {"versão 2: valor dos serviços e valor cobrado, PIS zero escrito", TVersaoNFSe::ve200,
       [](TNFSe& x) { x.Servico.Valores.ValorPis = 0; },
       {{"ValorServicos", "1500"}, {"ValorInicialCobrado", "1500"}, {"ValorPIS", "0"}, {"ValorIPI", "0"},
        {"ExigibilidadeSuspensa", "0"}, {"Onerosidade", "1"}, {"PagamentoParceladoAntecipado", "0"},
        {"NBS", "(ausente)"}, {"clocalPrestServ", "3550308"}, {"indCompGov", "0"}, {"tpEnteGov", "(ausente)"},
        {"cClassTribIBSCBS", "000001"}},
       false},
      {"versão 2, serviço zero: valor final cobrado", TVersaoNFSe::ve200,
       [](TNFSe& x) { x.Servico.Valores.ValorServicos = 0; },
       {{"ValorFinalCobrado", "0"}, {"ValorInicialCobrado", "(ausente)"}}, false},
      {"versão 2 sem município: país da prestação", TVersaoNFSe::ve200,
       [](TNFSe& x) {
         // Without a city version 2 falls back to the country, converting the number 1058 to the
         // two letters BR. Only one of the two elements is written.
         x.Servico.CodigoMunicipio.clear();
         x.Servico.CodigoPais = 1058;
       },
       {{"clocalPrestServ", "(ausente)"}, {"cPaisPrestServ", "BR"}}, false},
      {"alíquota 5: 0.05", TVersaoNFSe::ve100, [](TNFSe&) {}, {{"AliquotaServicos", "0.05"}}, false},
      {"alíquota 0: 0", TVersaoNFSe::ve100, [](TNFSe& x) { x.Servico.Valores.Aliquota = 0; },
       {{"AliquotaServicos", "0"}}, false},
      {"valor quebrado com centavos", TVersaoNFSe::ve100,
       [](TNFSe& x) { x.Servico.Valores.ValorServicos = 1234.5; }, {{"ValorServicos", "1234.50"}}, false},
      {"tomador sem documento", TVersaoNFSe::ve100,
       [](TNFSe& x) { x.Tomador.IdentificacaoTomador.CpfCnpj.clear(); },
       {{"CPFCNPJTomador", "(ausente)"}, {"CNPJ", "(ausente)"}}, false},
      {"série de seis: escrita inteira, com alerta", TVersaoNFSe::ve100,
       [](TNFSe& x) { x.IdentificacaoRps.Serie = "ABCDEF"; }, {{"SerieRPS", "ABCDEF"}}, true},
      {"tributada no município: sem município da prestação", TVersaoNFSe::ve100,
       [](TNFSe& x) { x.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribnoMun; },
       {{"MunicipioPrestacao", "(ausente)"}}, false},
      {"tributada fora: município da prestação", TVersaoNFSe::ve100,
       [](TNFSe& x) { x.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribforaMun; },
       {{"MunicipioPrestacao", "3550308"}}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    // Consecutive rows may be of different versions, so the component is set up again for each.
    NovoSP(c.Versao);
    std::string alertas;
    const std::string xml = EscreverNota(c.Ajustar, alertas);
    for (const auto& [elemento, valor] : c.Esperados) EXPECT_EQ(TextoDe(xml, elemento), valor) << elemento << "\n" << xml;
    if (c.Versao == TVersaoNFSe::ve100) {
      for (const char* elemento : kSoDaVersao2)
        EXPECT_EQ(xml.find(std::string("<") + elemento), std::string::npos) << elemento << "\n" << xml;
    }
    // The worked note has no signature yet, whose alert every case shares.
    EXPECT_EQ(alertas.find("Serie do RPS") != std::string::npos, c.Alerta) << alertas;
    Notas().Clear();
  }
}

// A taker without address still has its address element, empty.
TEST_F(ISSSaoPauloTest, EnderecoDoTomadorVazio) {
  NovaNotaSP(Notas());
  TNFSe n = Notas().Items(0)->NFSe();
  n.Tomador.Endereco = TEndereco{};
  std::string xml, alertas;
  ASSERT_TRUE(C->P().GerarXml(n, xml, alertas));
  // Both spellings of an empty element are accepted, with or without the namespace reset; what
  // matters is that the element is there and holds nothing.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<EnderecoTomador( xmlns=\"\")?(/>|></EnderecoTomador>)"))) << xml;
}

// Version 2 as its schema has it where the note leaves something out, states a choice's two
// branches, an alphanumeric CNPJ or what the layout has no place for: the element as stated, the
// empty element of a required value with its alert, the alert of what was not written. The RPS
// of every case whose note states what the schema requires is valid against it.
TEST_F(ISSSaoPauloTest, Versao2CasosDeFronteira) {
  const struct {
    const char* Nome;
    std::function<void(TNFSe&)> Ajustar;
    std::vector<std::pair<const char*, const char*>> Esperados;
    // A text every alert of the case holds together (empty: the case adds none).
    std::vector<const char*> Alertas;
    // False only for the rows that omit something the schema requires: the writer still produces
    // the document, with the element empty, but it cannot be valid, so the schema is not
    // consulted.
    bool Valido;
  } casos[] = {
      {"nota da emissão: valida", [](TNFSe&) {}, {{"ValorServicos", "1500"}, {"SerieRPS", "A"}}, {}, true},
      {"sem onerosidade, modo e classificação: vazios, com alerta",
       [](TNFSe& x) {
         // Built this way the value is yes but counts as not stated, unlike the plain assignment
         // in the worked note. The element comes out empty instead of as 1, so the default is not
         // presented as the user's answer.
         x.Servico.Onerosa = TSimNaoInformado(TnfseSimNao::snSim);
         x.IBSCBS.modoPrestServ.clear();
         x.IBSCBS.valores.trib.gIBSCBS.cClassTrib.clear();
       },
       {{"Onerosidade", ""}, {"modoPrestServ", ""}, {"cClassTribIBSCBS", ""}},
       {"Onerosidade", "modoPrestServ", "cClassTribIBSCBS", "Nenhum valor informado"}, false},
      {"sem município nem país: o país vazio, com alerta",
       [](TNFSe& x) {
         x.Servico.CodigoMunicipio.clear();
         // Zero stands for no country, so there is nothing to convert and the required choice ends
         // in an empty cPaisPrestServ.
         x.Servico.CodigoPais = 0;
       },
       {{"clocalPrestServ", "(ausente)"}, {"cPaisPrestServ", ""}}, {"cPaisPrestServ", "Nenhum valor informado"},
       false},
      {"sem série: sem SerieRPS", [](TNFSe& x) { x.IdentificacaoRps.Serie.clear(); }, {{"SerieRPS", "(ausente)"}},
       {}, true},
      {"CNPJ alfanumérico do tomador e do intermediário",
       [](TNFSe& x) {
         // Letters must survive while dots, slash and hyphen go. The intermediary has the same
         // number without punctuation, so the expected CNPJ is the same whichever of the two
         // elements is read; the absent CPF shows that neither was taken for one.
         x.Tomador.IdentificacaoTomador.CpfCnpj = "12.ABC.345/01DE-35";
         x.Intermediario.Identificacao.CpfCnpj = "12ABC34501DE35";
       },
       {{"CNPJ", "12ABC34501DE35"}, {"CPF", "(ausente)"}}, {}, true},
      {"suspensa por decisão judicial",
       [](TNFSe& x) { x.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiSuspensaDecisaoJudicial; },
       {{"ExigibilidadeSuspensa", "1"}}, {}, true},
      {"os dois valores cobrados: o inicial, com alerta",
       [](TNFSe& x) {
         // The schema allows one of the two amounts. The initial one wins, and the alert tells the
         // user that the final one, 1520, was not sent.
         x.Servico.Valores.ValorInicialCobrado = 1490;
         x.Servico.Valores.ValorFinalCobrado = 1520;
       },
       {{"ValorInicialCobrado", "1490"}, {"ValorFinalCobrado", "(ausente)"}}, {"ValorFinalCobrado", "valor final"},
       true},
      {"só o valor final cobrado", [](TNFSe& x) { x.Servico.Valores.ValorFinalCobrado = 1520.4; },
       {{"ValorInicialCobrado", "(ausente)"}, {"ValorFinalCobrado", "1520.40"}}, {}, true},
      {"parcelado antecipado, NBS, dedução do IBS/CBS e nota referenciada",
       [](TNFSe& x) {
         x.PagamentoParceladoAntecipado = TnfseSimNao::snSim;
         x.Servico.CodigoNBS = "115022000";
         x.Servico.Valores.ValorDeducaoIBSCBS = 10;
         // The values follow the order of the members: the kind of reference comes first and the
         // note's number third, as the expected elements confirm.
         x.NotaReferenciada = {"1", "0", "17943", "PH5GL6XU"};
       },
       {{"PagamentoParceladoAntecipado", "1"}, {"NBS", "115022000"}, {"ValorDeducaoCIBS", "10"},
        {"TipoReferencia", "1"}, {"NumeroNFe", "17943"}},
       {}, true},
      {"ente governamental: compra governamental",
       [](TNFSe& x) { x.IBSCBS.tpEnteGov = TtpEnteGov::tcgMunicipios; },
       {{"indCompGov", "1"}, {"tpEnteGov", "4"}}, {}, true},
      {"destinatário sem documento: sem NIF por motivo",
       [](TNFSe& x) {
         x.IBSCBS.dest.xNome = "Destinatario";
         // A recipient without any document needs a reason for having none, which is written as 1
         // in NaoNIF in place of a number.
         x.IBSCBS.dest.cNaoNIF = TNaoNIF::tnnDispensado;
       },
       {{"xNome", "Destinatario"}, {"NaoNIF", "1"}}, {}, true},
      {"o que o leiaute não tem: alertas",
       [](TNFSe& x) {
         // Version 2 has no element for this, nor for the kind of operation, the deferral or the
         // recipient's phone below. They are left out and named in alerts, so the RPS stays valid
         // and the loss is visible.
         x.IBSCBS.cIndOp = "100301";
         x.IBSCBS.tpOper = TtpOperGov::togFornecimento;
         x.IBSCBS.valores.trib.gIBSCBS.gDif.pDifCBS = 10;
         x.IBSCBS.dest.xNome = "Destinatario";
         x.IBSCBS.dest.CNPJCPF = "11222333000181";
         x.IBSCBS.dest.fone = "11999998888";
       },
       {{"cIndOp", "(ausente)"}, {"tpOper", "(ausente)"}, {"pDifCBS", "(ausente)"}, {"fone", "(ausente)"}},
       {"o indicador da operação", "o tipo de operação", "o diferimento", "telefone do destinatário"}, true},
  };
  NovoSP(TVersaoNFSe::ve200);
  std::string daNota;
  // The unchanged note is written once, before the rows, to learn the alerts it raises by itself
  // under version 2; the rows are judged by what they add.
  EscreverNota([](TNFSe&) {}, daNota);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    const std::string xml = ConferirEscrita(daNota, c.Ajustar, c.Esperados, c.Alertas);
    if (c.Valido) {
      EXPECT_EQ(ErrosDoRps(xml), "") << xml;
    }
  }
  // The signed string takes the taker's document as the RPS writes it.
  TNFSe n = Notas().Items(0)->NFSe();
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12.ABC.345/01DE-35";
  // The first 71 characters, up to the service code, do not depend on the taker. After them come
  // the indicator 2 and the fourteen characters of the CNPJ, letters included.
  EXPECT_EQ(SP().TextoAssinaturaRps(n), kTexto86.substr(0, 71) + "212ABC34501DE35");
}

// Version 1 as its schema (TiposNFe_v01.xsd) has it, and the taker's registration as both
// versions' documentation has it: what version 1's schema lacks is not written and the writer
// says so, a series the note leaves out is no empty element, the taker's municipal registration
// goes only for a taker established in the city. The RPS of every case is valid against its
// version's schema.
TEST_F(ISSSaoPauloTest, Versao1ETomadorCasosDeFronteira) {
  using V = TVersaoNFSe;
  // Used by one row of each version: version 1 has to drop the three values and say so, version 2
  // writes 20, 2.50 and the code.
  auto multaJurosNcm = [](TNFSe& x) {
    x.Servico.Valores.ValorMulta = 20;
    x.Servico.Valores.ValorJuros = 2.5;
    x.Servico.CodigoNCM = "84713012";
  };
  // Makes a taker with a registration at a given city and country, by which the writer decides
  // whether the registration may go. With neither, as in the row with "" and 0, the taker is taken
  // as local and it is written.
  auto inscrito = [](const char* cidade, int pais) {
    return [cidade, pais](TNFSe& x) {
      x.Tomador.IdentificacaoTomador.InscricaoMunicipal = "1234.5678";
      x.Tomador.Endereco.CodigoMunicipio = cidade;
      x.Tomador.Endereco.CodigoPais = pais;
    };
  };
  const char* kSoDaCidade = "inscrição municipal só do tomador estabelecido no município";
  const struct {
    const char* Nome;
    V Versao;
    std::function<void(TNFSe&)> Ajustar;
    std::vector<std::pair<const char*, const char*>> Esperados;
    // A text every alert of the case holds together (empty: the case adds none).
    std::vector<const char*> Alertas;
  } casos[] = {
      {"versão 1 sem série: sem SerieRPS", V::ve100, [](TNFSe& x) { x.IdentificacaoRps.Serie.clear(); },
       {{"SerieRPS", "(ausente)"}, {"NumeroRPS", "1"}}, {}},
      {"versão 1: multa, juros e NCM não gerados, com alerta", V::ve100, multaJurosNcm,
       {{"ValorMulta", "(ausente)"}, {"ValorJuros", "(ausente)"}, {"NCM", "(ausente)"}},
       {"o valor da multa", "o valor dos juros", "o código NCM", "não foi gerado"}},
      {"versão 2: multa, juros e NCM gerados", V::ve200, multaJurosNcm,
       {{"ValorMulta", "20"}, {"ValorJuros", "2.50"}, {"NCM", "84713012"}}, {}},
      {"versão 1, tomador da cidade: a inscrição", V::ve100, inscrito("3550308", 1058),
       {{"InscricaoMunicipalTomador", "12345678"}}, {}},
      {"versão 2, tomador sem cidade nem país: a inscrição", V::ve200, inscrito("", 0),
       {{"InscricaoMunicipalTomador", "12345678"}}, {}},
      {"versão 1, tomador de outra cidade: sem a inscrição, com alerta", V::ve100, inscrito("3509502", 1058),
       {{"InscricaoMunicipalTomador", "(ausente)"}, {"Cidade", "3509502"}}, {kSoDaCidade}},
      {"versão 2, tomador de outra cidade: sem a inscrição, com alerta", V::ve200, inscrito("3509502", 1058),
       {{"InscricaoMunicipalTomador", "(ausente)"}}, {kSoDaCidade}},
      {"versão 2, tomador no exterior: sem a inscrição, com alerta", V::ve200,
       [&](TNFSe& x) {
         // The city is left empty, so the foreign country 6076, written as PT, is what keeps the
         // registration out. The postal code and place names set after it replace the Brazilian
         // ones of the worked note.
         inscrito("", 6076)(x);
         x.Tomador.Endereco.CEP = "1250-096";
         x.Tomador.Endereco.xMunicipio = "Lisboa";
         x.Tomador.Endereco.UF = "Lisboa";
       },
       {{"InscricaoMunicipalTomador", "(ausente)"}, {"cPais", "PT"}}, {kSoDaCidade}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    NovoSP(c.Versao);
    // The baseline is taken again for each row because the version changes, and with it the alerts
    // of the unchanged note.
    std::string daNota;
    EscreverNota([](TNFSe&) {}, daNota);
    const std::string xml = ConferirEscrita(daNota, c.Ajustar, c.Esperados, c.Alertas);
    EXPECT_EQ(ErrosDoRps(xml), "") << xml;
    Notas().Clear();
  }

  // A version 1 document read with the fine and the NCM (which its schema would refuse), the
  // fine a stated zero: the note keeps them, the RPS written again goes without them, and the
  // writer says so.
  NovoSP(V::ve100);
  std::string daNota;
  const std::string escrito = EscreverNota([](TNFSe&) {}, daNota);
  // Puts the two elements at the end of an RPS just written, so the rest of the text is known to
  // be right. The fine is 0 to show that a stated zero also counts as something not written.
  const std::string lido =
      StringReplace(escrito, "</RPS>", "<ValorMulta>0</ValorMulta><NCM>84713012</NCM></RPS>");
  // A replacement that finds nothing returns the same text, and the checks below would then be
  // testing a document without the two elements.
  ASSERT_NE(lido, escrito);
  TNFSe n;
  TtpXML tipo{};
  std::string tratado, xml, alertas;
  ASSERT_TRUE(C->P().LerXML(lido, n, tipo, tratado));
  EXPECT_EQ(n.Servico.CodigoNCM, "84713012");
  // The note read from the text goes straight to the writer, so what the reader kept is exactly
  // what the writer has to leave out and report.
  ASSERT_TRUE(C->P().GerarXml(n, xml, alertas));
  EXPECT_EQ(TextoDe(xml, "ValorMulta"), "(ausente)") << xml;
  EXPECT_EQ(TextoDe(xml, "NCM"), "(ausente)") << xml;
  // The baseline comes from the note before the insertion, so the alerts left are due to the two
  // added elements or to the way through the reader.
  const std::string doLido = AlertasNovos(daNota, alertas);
  EXPECT_NE(doLido.find("o valor da multa"), std::string::npos) << doLido;
  EXPECT_NE(doLido.find("o código NCM"), std::string::npos) << doLido;
  EXPECT_EQ(ErrosDoRps(xml), "") << xml;
  Notas().Clear();
}

TEST(ProvedoresSaoPaulo, ACidadeChegaAoSeuProvedor) {
  // The creator of providers is shared by the whole process and the manager installs its own, so
  // the current one is kept to be put back at the end.
  const TCriarProvedorNFSe anterior = CriadorDeProvedores();
  TZUReNFSeXProviderManager::Instalar();
  RegistrarRecursosNFSe();
  auto c = TZUReDFe::Criar<TZUReNFSeX>();
  // The city has to be set before SetProvider, which chooses the provider from it; no class or
  // version is given here, unlike in the fixture.
  c->Configuracoes().Geral().SetCodigoMunicipio(kSaoPaulo);
  c->SetProvider();
  // Checked at run time, since the type is the question of this test: another provider, or none,
  // gives null.
  auto* p = dynamic_cast<TZUReNFSeProviderISSSaoPaulo*>(c->Provider());
  ASSERT_NE(p, nullptr);
  // No version was asked for, so this is the one the city gets by default; the address checked
  // next is likewise the city's own, with nothing set by the test.
  EXPECT_EQ(p->VersaoDFe(), "1");
  EXPECT_EQ(p->ConfigWebServices().Producao().Recepcionar, "https://nfe.prefeitura.sp.gov.br/ws/lotenfe.asmx");
  DefinirCriadorDeProvedores(anterior);
}

}  // namespace
}  // namespace tarvo::nfse::teste
