#include <gtest/gtest.h>

#include "dfe/enums/ZUReDFeUtil.h"
#include "mdfe/services/MDFeStandInTestSupport.h"

namespace tarvo::mdfe::teste {
namespace {

using tarvo::teste::TScriptedAnswer;
using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;
using enum TZUReTipoEvento;

// Used both to build the replies and to recognise the requests, where it appears as the default
// namespace of the root element.
const std::string kNs = "http://www.portalfiscal.inf.br/mdfe";

// Declares no namespace of its own because it is placed inside a reply whose root already does.
// The protocol number is constant, so tests can look for 935260000012345 in the manifest and in
// later events. The texts are inserted without escaping, so motivo must not contain markup
// characters.
std::string Protocolo(const std::string& chave, int cStat, const std::string& motivo, const std::string& digVal) {
  return "<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS202612</verAplic><chMDFe>" + chave +
         "</chMDFe><dhRecbto>2026-12-01T10:16:02-03:00</dhRecbto><nProt>935260000012345</nProt><digVal>" + digVal +
         "</digVal><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protMDFe>";
}

// Unlike the manifest's protocol, this one declares the namespace, since it also serves as the
// root of an event reply. Its protocol number ends in 99999 and the manifest's in 12345, so a test
// can tell which of the two was used.
std::string RetEvento(const std::string& chave, const std::string& tipo, int cStat, const std::string& motivo) {
  return "<retEventoMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
         "<cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><chMDFe>" +
         chave + "</chMDFe><tpEvento>" + tipo + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
         "<dhRegEvento>2026-12-02T18:31:00-03:00</dhRegEvento><nProt>935260000099999</nProt></infEvento></retEventoMDFe>";
}

// One stand-in for the file's tests: starting it is the slow part.
class MDFeServicosTest : public ::testing::Test {
protected:
  // GoogleTest calls this once before the first test of the suite, and each test gets its own
  // fixture object, so the server has to be held in a static member.
  static void SetUpTestSuite() { FServidor = new TStandInServer(); }
  static void TearDownTestSuite() {
    delete FServidor;
    FServidor = nullptr;
  }
  // The request list is emptied so that Request(0) is the first one of the current test. The new
  // component starts with no manifests or events left over from the test before.
  void SetUp() override {
    FServidor->ClearRequests();
    FComponente = NovoComponenteStandIn(FPasta, *FServidor);
  }
  void Responder(const std::vector<TScriptedAnswer>& respostas) { FServidor->SetAnswers(respostas); }

  // The manifest loaded, signed by the component and authorised by the stand-in.
  Manifesto& Autorizar() {
    TZUReMDFe& c = *FComponente;
    Manifesto* m = c.Manifestos().Add();
    m->MDFe() = RodoviarioIcp();
    // The key is read only after the XML is generated, because it is put together from the
    // manifest's fields at that point.
    m->GerarXML();
    const std::string chave = m->NumID();
    // Set before Enviar, since the server must have the answer ready when the request arrives. The
    // outer code 104 says the file was processed; the 100 in the protocol is the authorisation
    // itself.
    Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
        "MDFeRecepcaoSinc", "mdfeRecepcao",
        "<retMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SVRS</verAplic>"
        "<cStat>104</cStat><xMotivo>Arquivo processado</xMotivo>" +
            Protocolo(chave, 100, "Autorizado o uso do MDF-e", "") + "</retMDFe>"))});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a reference.
    EXPECT_TRUE(c.Enviar());
    return *m;
  }

  static TStandInServer* FServidor;
  // Declared before the component that is built over it; members are destroyed in reverse order,
  // so the folder outlasts the component.
  TTempFolder FPasta;
  std::unique_ptr<TZUReMDFe> FComponente;
};

TStandInServer* MDFeServicosTest::FServidor = nullptr;

// The technical responsible's hash is a rule of the issue: a manifest read with the hash of
// another code than the configured one keeps it while it is only read and written again, and
// takes the configured code's when it is signed.
TEST_F(MDFeServicosTest, HashDoCSRTLidoFicaAteSerAssinado) {
  TZUReMDFe& c = *FComponente;
  const std::string outroCodigo = "OUTROCODIGO0123456789OUTROCODIGO0123";
  const std::string codigo = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  Manifesto* origem = c.Manifestos().Add();
  origem->MDFe() = RodoviarioIcp();
  // The last two members stay at 0 and empty, so the hash found in texto can only come from the
  // code configured below.
  origem->MDFe().infRespTec = {"11222333000181", "Fulano de Tal", "suporte@exemplo.com.br", "11999998888", 0, ""};
  c.Configuracoes().RespTec().SetIdCSRT(1);
  c.Configuracoes().RespTec().SetCSRT(outroCodigo);
  const std::string texto = origem->GerarXML();
  const std::string chave = origem->NumID();
  // The hash depends on both the code and the key. The key is the same throughout the test, so any
  // difference between the two expected hashes comes from the code.
  const std::string lido = "<hashCSRT>" + CalcularHashCSRT(outroCodigo, chave) + "</hashCSRT>";
  ASSERT_NE(texto.find(lido), std::string::npos) << texto;

  c.Configuracoes().RespTec().SetCSRT(codigo);
  // Emptied so that Items(0) is the manifest loaded from the text. The text and the key were taken
  // from origem beforehand, and origem is not used after this.
  c.Manifestos().Clear();
  ASSERT_TRUE(c.Manifestos().LoadFromString(texto));
  Manifesto& m = *c.Manifestos().Items(0);
  const std::string reescrito = m.GerarXML();
  EXPECT_NE(reescrito.find(lido), std::string::npos) << reescrito;
  m.Assinar();
  EXPECT_NE(m.XMLAssinado().find("<hashCSRT>" + CalcularHashCSRT(codigo, chave) + "</hashCSRT>"), std::string::npos)
      << m.XMLAssinado();
  // Passes only if the new hash was in place before the digest was computed; replacing it after
  // signing would break the signature.
  EXPECT_TRUE(m.VerificarAssinatura()) << m.ErroValidacao();
}

// Covers the envelope as well as the reply: path, request body, header block and action are all
// checked on the recorded request.
TEST_F(MDFeServicosTest, StatusDoServico) {
  Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
      "MDFeStatusServico", "mdfeStatusServicoMDF",
      "<retConsStatServMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
      "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>43</cUF>"
      "<dhRecbto>2026-12-01T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServMDFe>"))});
  TMDFeStatusServico& s = FComponente->WebServices().StatusServico();
  ASSERT_TRUE(s.Executar()) << s.Msg();
  EXPECT_EQ(s.cStat(), 107);
  const auto r = FServidor->Request(0);
  EXPECT_EQ(r.Path, CaminhoMDFeStandIn("MDFeStatusServico"));
  // The expected text stops after xServ, so whatever the component writes after that element does
  // not affect the check.
  EXPECT_NE(r.Body.find("<consStatServMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ>"),
            std::string::npos)
      << r.Body;
  EXPECT_NE(r.Body.find("<mdfeCabecMsg"), std::string::npos);
  // All headers are joined into one text because the action may travel in SOAPAction or inside
  // Content-Type, depending on the SOAP version; the check accepts either.
  std::string cabecalhos;
  for (const auto& [nome, valor] : r.Headers) cabecalhos += nome + ": " + valor + "\n";
  EXPECT_NE(cabecalhos.find("http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF"),
            std::string::npos)
      << cabecalhos;
}

// The manifest goes alone, compressed, signed through the component's signer: xmlsec1 verifies
// it and the package validates it; the protocol makes the mdfeProc.
TEST_F(MDFeServicosTest, AutorizacaoSincrona) {
  Manifesto& m = Autorizar();
  // Autorizar sends once, so the first recorded request is the submission.
  const auto r = FServidor->Request(0);
  EXPECT_EQ(r.Path, CaminhoMDFeStandIn("MDFeRecepcaoSinc"));
  // This service takes no header block, whereas the status request above must carry one.
  EXPECT_EQ(r.Body.find("mdfeCabecMsg"), std::string::npos);
  const std::string enviado = ManifestoDoPedido(r.Body);
  ASSERT_FALSE(enviado.empty());
  EXPECT_TRUE(XmlsecVerificaPeloDocumento(enviado, "infMDFe"));
  std::string saida;
  EXPECT_TRUE(XmllintValida(enviado, "mdfe_v3.00.xsd", &saida)) << saida;
  // The address is the text of an XML element, so the ampersand between its parameters has to
  // appear as an entity.
  EXPECT_NE(enviado.find("<qrCodMDFe>https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" + m.NumID() +
                         "&amp;tpAmb=2</qrCodMDFe>"),
            std::string::npos);

  EXPECT_TRUE(m.Autorizado());
  EXPECT_EQ(m.MDFe().procMDFe.nProt, "935260000012345");
  EXPECT_NE(m.XMLOriginal().find("<mdfeProc"), std::string::npos);
  // After the authorisation XMLOriginal holds the manifest together with its protocol, hence a
  // different schema from the one used for the text that was sent.
  EXPECT_TRUE(XmllintValida(m.XMLOriginal(), "procMDFe_v3.00.xsd", &saida)) << saida;
}

// A rejection is the authority's reason, raised; the manifest keeps no protocol.
TEST_F(MDFeServicosTest, RejeicaoDaAutorizacao) {
  Manifesto* m = FComponente->Manifestos().Add();
  m->MDFe() = RodoviarioIcp();
  m->GerarXML();
  // The refusal sits one level down: the outer code is still 104, file processed, and only the
  // protocol says 611. Reading the outer code alone would take this for a success.
  Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
      "MDFeRecepcaoSinc", "mdfeRecepcao",
      "<retMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SVRS</verAplic>"
      "<cStat>104</cStat><xMotivo>Arquivo processado</xMotivo>" +
          Protocolo(m->NumID(), 611, "Rejeição: Existe MDF-e não encerrado para esta placa", "") + "</retMDFe>"))});
  const std::string erro = tarvo::teste::ErroDe([&] { FComponente->Enviar(); });
  EXPECT_NE(erro.find("611"), std::string::npos);
  EXPECT_FALSE(m->Autorizado());
  EXPECT_EQ(m->XMLOriginal().find("<mdfeProc"), std::string::npos);
}

// A manifest dated before the first row of the calendar is not validated against a guess.
TEST_F(MDFeServicosTest, ManifestoForaDoCalendarioRecusado) {
  Manifesto* m = FComponente->Manifestos().Add();
  m->MDFe() = RodoviarioIcp();
  // Changed before the XML is generated, so that the key and the text both carry January 2025.
  m->MDFe().ide.dhEmi = EncodeDateTime(2025, 1, 10, 8, 0, 0);
  m->GerarXML();
  const std::string erro = tarvo::teste::ErroDe([&] { FComponente->Enviar(); });
  EXPECT_NE(erro.find("manifesto 321"), std::string::npos) << erro;
  // No reply is scripted because none should be needed: the refusal comes before anything reaches
  // the server.
  EXPECT_EQ(FServidor->RequestCount(), 0u);
}

// The manifest's protocol in this reply still says 100, authorised, even though the trip is
// closed. The closing shows in the outer code 132 and in the attached event 110112, and Encerrado
// must be set while Cancelado is not.
TEST_F(MDFeServicosTest, ConsultaMostraEncerramento) {
  // Builds the key without loading a manifest: 35, 2612 and the CNPJ, then 58, 001, 000000321, 1
  // and 12345678, and the check digit at the end.
  const std::string chave = GerarChaveAcesso(35, EncodeDate(2026, 12, 1), tarvo::teste::TTestCertificates::IcpCnpj, 1,
                                             321, 1, 12345678, 58);
  Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
      "MDFeConsulta", "mdfeConsultaMDF",
      "<retConsSitMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>132</cStat>"
      "<xMotivo>Encerramento de MDF-e homologado</xMotivo><cUF>35</cUF>" + Protocolo(chave, 100, "Autorizado", "") +
          "<procEventoMDFe versao=\"3.00\"><eventoMDFe versao=\"3.00\"><infEvento><tpEvento>110112</tpEvento></infEvento>"
          "</eventoMDFe>" + RetEvento(chave, "110112", 135, "Evento registrado") + "</procEventoMDFe></retConsSitMDFe>"))});
  ASSERT_TRUE(FComponente->Consultar(chave));
  TMDFeConsulta& c = FComponente->WebServices().Consulta();
  EXPECT_EQ(c.Retorno.cStat, 132);
  EXPECT_TRUE(c.Encerrado);
  EXPECT_FALSE(c.Cancelado);
  EXPECT_EQ(c.Eventos.size(), 1u);
  const auto r = FServidor->Request(0);
  EXPECT_NE(r.Body.find("<consSitMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ>"),
            std::string::npos)
      << r.Body;
}

// The reply lists two open manifests as repeated infMDFe elements, and both have to arrive in
// NaoEncerrados in the same order.
TEST_F(MDFeServicosTest, NaoEncerrados) {
  Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
      "MDFeConsNaoEnc", "mdfeConsNaoEnc",
      "<retConsMDFeNaoEnc xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
      "<cStat>111</cStat><xMotivo>Consulta Não Encerrados localizou MDF-e nessa situação</xMotivo><cUF>35</cUF>"
      "<infMDFe><chMDFe>35261211222333000181580010000003211123456781</chMDFe><nProt>935260000012345</nProt></infMDFe>"
      "<infMDFe><chMDFe>35261211222333000181580010000003221123456782</chMDFe><nProt>935260000012346</nProt></infMDFe>"
      "</retConsMDFeNaoEnc>"))});
  ASSERT_TRUE(FComponente->ConsultarNaoEncerrados(tarvo::teste::TTestCertificates::IcpCnpj));
  const auto& n = FComponente->WebServices().ConsNaoEnc().NaoEncerrados;
  // Fatal on a different size, because the next line reads the second entry.
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[1].nProt, "935260000012346");
  const std::string corpo = FServidor->Request(0).Body;
  std::string saida;
  const std::size_t ini = corpo.find("<consMDFeNaoEnc");
  // Cuts the request out of the SOAP body so it can be validated alone; 17 is the length of its
  // closing tag, which the cut must include. The later tests cut theirs the same way with 13, 15
  // and 11.
  const std::string pedido = corpo.substr(ini, corpo.find("</consMDFeNaoEnc>") + 17 - ini);
  EXPECT_TRUE(XmllintValida(pedido, "consMDFeNaoEnc_v3.00.xsd", &saida)) << saida << pedido;
}

// Closing, cancelling and including a driver on an authorised manifest: each event signed
// through the component, valid, verified by xmlsec1, and registered with the authority's
// protocol; a refusal is raised with its reason.
TEST_F(MDFeServicosTest, EventosDoManifesto) {
  Manifesto& m = Autorizar();
  const std::string chave = m.NumID();
  struct TCaso {
    TZUReTipoEvento Tipo;
    const char* Codigo;
  };
  for (const TCaso& caso : {TCaso{teInclusaoCondutor, "110114"}, TCaso{teEncerramento, "110112"}}) {
    SCOPED_TRACE(caso.Codigo);
    // Without this, Request(0) would be the submission made by Autorizar, or the event of the
    // previous round.
    FServidor->ClearRequests();
    Responder({TScriptedAnswer::Soap(
        EnvelopeRespostaMDFe("MDFeRecepcaoEvento", "mdfeRecepcaoEvento", RetEvento(chave, caso.Codigo, 135, "Evento registrado e vinculado a MDF-e")))});
    // Leaves one event in the list, so that a single event is sent for the single scripted result.
    FComponente->Eventos().Clear();
    TEventoMDFe* e = FComponente->Eventos().New();
    e->chMDFe = chave;
    e->tpEvento = caso.Tipo;
    e->dhEvento = EncodeDateTime(2026, 12, 2, 18, 30, 0);
    // Both sets of details are filled in whichever event is sent: name and CPF describe the driver
    // to include, while date, state and city describe the closing.
    e->detEvento.xNome = "MARIA SOUZA";
    e->detEvento.CPF = "11144477735";
    e->detEvento.dtEnc = EncodeDate(2026, 12, 2);
    e->detEvento.cUF = 33;
    e->detEvento.cMun = 3304557;
    ASSERT_TRUE(FComponente->EnviarEvento());
    EXPECT_EQ(e->RetInfEvento.cStat, 135);
    // The test never sets this field, so sending the event has to fill it in.
    EXPECT_EQ(e->CNPJCPF, tarvo::teste::TTestCertificates::IcpCnpj);
    const std::string corpo = FServidor->Request(0).Body;
    const std::size_t ini = corpo.find("<eventoMDFe");
    ASSERT_NE(ini, std::string::npos);
    const std::string evento = corpo.substr(ini, corpo.find("</eventoMDFe>") + 13 - ini);
    // The test gives the event no protocol number either. For the closing it must come from the
    // manifest authorised above, which is still loaded; a manifest no longer in the list needs
    // detEvento.nProt set by hand.
    if (caso.Tipo != teInclusaoCondutor) {
      EXPECT_NE(evento.find("<nProt>935260000012345</nProt>"), std::string::npos);
    }
    std::string saida;
    EXPECT_TRUE(XmllintValida(evento, "eventoMDFe_v3.00.xsd", &saida)) << saida;
    tarvo::teste::TTempFolder p;
    // Here the signed element is infEvento, so that is the name given to --id-attr. No certificate
    // is passed, which leaves the one inside the signature to supply the public key.
    EXPECT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --verify --insecure --id-attr:Id infEvento '" +
                                            p.Write("e.xml", evento) + "'", &saida), 0) << saida;
    EXPECT_NE(FComponente->WebServices().EnvEvento().XMLProcessado.find("<procEventoMDFe"), std::string::npos);
  }

  Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
      "MDFeRecepcaoEvento", "mdfeRecepcaoEvento", RetEvento(chave, "110111", 609, "Rejeição: MDF-e já encerrado")))});
  FComponente->Eventos().Clear();
  TEventoMDFe* c = FComponente->Eventos().New();
  c->chMDFe = chave;
  c->tpEvento = teCancelamento;
  c->detEvento.xJust = "Viagem nao realizada por quebra do veiculo";
  const std::string erro = tarvo::teste::ErroDe([&] { FComponente->EnviarEvento(); });
  EXPECT_NE(erro.find("encerrado"), std::string::npos) << erro;
  // The result is stored in the event even though the call raises, so a caller that catches the
  // error can still read the code 609 from it.
  EXPECT_EQ(c->RetInfEvento.cStat, 609);
}

// Asks for the result of an earlier submission by its receipt number. Nothing is sent beforehand,
// so the test sets Recibo on the service itself, and the protocols found in the reply are
// collected in Protocolos.
TEST_F(MDFeServicosTest, ReciboDeLoteAntigo) {
  Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
      "MDFeRetRecepcao", "mdfeRetRecepcao",
      "<retConsReciMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic>"
      "<nRec>351000000012345</nRec><cStat>104</cStat><xMotivo>Arquivo processado</xMotivo><cUF>35</cUF>" +
          Protocolo("35261211222333000181580010000003211123456781", 100, "Autorizado o uso do MDF-e", "") +
          "</retConsReciMDFe>"))});
  TMDFeRetRecepcao& r = FComponente->WebServices().RetRecepcao();
  r.Recibo = "351000000012345";
  ASSERT_TRUE(r.Executar()) << r.Msg();
  ASSERT_EQ(r.Protocolos.size(), 1u);
  EXPECT_EQ(r.Protocolos[0].cStat, 100);
  const std::string corpo = FServidor->Request(0).Body;
  const std::size_t ini = corpo.find("<consReciMDFe");
  std::string saida;
  EXPECT_TRUE(XmllintValida(corpo.substr(ini, corpo.find("</consReciMDFe>") + 15 - ini), "consReciMDFe_v3.00.xsd",
                            &saida))
      << saida;
}

// Asks for documents after a given NSU. The number returned is compared as text, so its fifteen
// digits must keep their leading zeros, and each proc element in the reply becomes an entry in
// Documentos with the schema name taken from its attribute.
TEST_F(MDFeServicosTest, Distribuicao) {
  Responder({TScriptedAnswer::Soap(EnvelopeRespostaMDFe(
      "MDFeDistribuicaoDFe", "mdfeDistDFeInteresse",
      "<retDistMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>138</cStat>"
      "<xMotivo>Documento localizado</xMotivo><ultNSU>000000000000002</ultNSU><loteDistMDFe versao=\"3.00\">"
      "<proc schema=\"procMDFe_v3.00.xsd\" NSU=\"000000000000002\"><mdfeProc versao=\"3.00\"/></proc>"
      "</loteDistMDFe></retDistMDFe>"))});
  ASSERT_TRUE(FComponente->DistribuicaoDFe("1"));
  TMDFeDistribuicao& d = FComponente->WebServices().Distribuicao();
  EXPECT_EQ(d.ultNSURetorno, "000000000000002");
  ASSERT_EQ(d.Documentos.size(), 1u);
  EXPECT_EQ(d.Documentos[0].Schema, "procMDFe_v3.00.xsd");
  const std::string corpo = FServidor->Request(0).Body;
  const std::size_t ini = corpo.find("<distMDFe");
  std::string saida;
  EXPECT_TRUE(XmllintValida(corpo.substr(ini, corpo.find("</distMDFe>") + 11 - ini), "distMDFe_v3.00.xsd", &saida))
      << saida;
}

}  // namespace
}  // namespace tarvo::mdfe::teste
