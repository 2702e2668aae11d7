/*
 * Checks MDF-e events from the filled object to signed, schema-valid XML, and the reading of the
 * answer to an event. Evento() fills a sample of a given type, and kEventos pairs the types with
 * their codes and body schemas. The main test takes each row through generation, signing and
 * validation, using the external xmlsec1 command and the XmllintValida helper. The other tests
 * cover the mapping from code to type and the parsing of a reply.
 */
#include <gtest/gtest.h>

#include "mdfe/model/EventoMDFe.h"
#include "mdfe/model/MDFeTestSupport.h"

namespace tarvo::mdfe::teste {
namespace {

using enum TZUReTipoEvento;

// A 44-digit access key: state 35, year and month 2612, the issuer's CNPJ, model 58, series 001,
// number 321, then emission type, numeric code and check digit. State and month agree with the
// cOrgao and dhEvento that Evento() sets.
const std::string kChaveMDFe = "35261206157250000116580010000003211123456781";

TEventoMDFe Evento(TZUReTipoEvento tipo) {
  TEventoMDFe e;
  e.cOrgao = 35;
  e.tpAmb = TZUReTipoAmbiente::taHomologacao;
  e.CNPJCPF = kCNPJEmitente;
  e.chMDFe = kChaveMDFe;
  e.dhEvento = EncodeDateTime(2026, 12, 2, 18, 30, 0);
  e.tpEvento = tipo;
  TDetEventoMDFe& d = e.detEvento;
  d.nProt = "935260000012345";
  switch (tipo) {
    case teCancelamento: d.xJust = "Viagem nao realizada por quebra do veiculo"; break;
    case teEncerramento:
      d.dtEnc = EncodeDate(2026, 12, 2);
      d.cUF = 33;
      d.cMun = 3304557;
      break;
    case teInclusaoCondutor:
      d.xNome = "MARIA SOUZA";
      d.CPF = "11144477735";
      break;
    case teInclusaoDFe: {
      d.cMunCarrega = 3550308;
      d.xMunCarrega = "SAO PAULO";
      auto* i = d.infDoc.New();
      i->cMunDescarga = 3304557;
      i->xMunDescarga = "RIO DE JANEIRO";
      i->chNFe = kChaveNFe;
      break;
    }
    // Both payment events use the same body. Its single component of 2000 accounts for the whole
    // contract value of 2000.
    case tePagamentoOperacao:
    case teAlteracaoPagtoServMDFe: {
      d.qtdViagens = 1;
      d.nroViagem = 1;
      auto* p = d.infPag.New();
      p->CNPJCPF = "34028316000103";
      auto* c = p->Comp.New();
      c->tpComp = "04";
      c->vComp = Currency::FromString("2000");
      p->vContrato = Currency::FromString("2000");
      p->infBanc.codBanco = "001";
      p->infBanc.codAgencia = "1234";
      break;
    }
    // teConfirmaServMDFe ends here: the protocol number set above is all its body needs to be
    // valid.
    default: break;
  }
  return e;
}

struct TCasoEvento {
  TZUReTipoEvento Tipo;
  const char* Codigo;
  const char* Esquema;
};

// A new event needs a row here and, unless its body is just the protocol number, a case in
// Evento().
const TCasoEvento kEventos[] = {
    {teCancelamento, "110111", "evCancMDFe_v3.00.xsd"},
    {teEncerramento, "110112", "evEncMDFe_v3.00.xsd"},
    {teInclusaoCondutor, "110114", "evIncCondutorMDFe_v3.00.xsd"},
    {teInclusaoDFe, "110115", "evInclusaoDFeMDFe_v3.00.xsd"},
    {tePagamentoOperacao, "110116", "evPagtoOperMDFe_v3.00.xsd"},
    {teConfirmaServMDFe, "110117", "evConfirmaServMDFe_v3.00.xsd"},
    {teAlteracaoPagtoServMDFe, "110118", "evAlteracaoPagtoServMDFe_v3.00.xsd"},
};

// Each event the issuer sends: its code read back to its member, its body valid against the
// body's own schema, the envelope signed and valid against eventoMDFe.
TEST(EventoMDFeTest, CadaEventoValidaNoPacote) {
  // The --id-attr option declares the Id attribute of infEvento as an XML ID. Without it xmlsec1
  // could not resolve the signature's reference to that element, as no DTD says so.
  const std::string cert = "--pkcs12 '" + tarvo::teste::SharedPath("fixtures/certs/cnpj-06157250000116.pfx") +
                           "' --pwd minhasenha --id-attr:Id infEvento ";
  for (const TCasoEvento& caso : kEventos) {
    SCOPED_TRACE(caso.Codigo);
    TEventoMDFe e = Evento(caso.Tipo);
    EXPECT_EQ(e.CodigoEvento(), caso.Codigo);
    EXPECT_EQ(TipoEventoMDFe(caso.Codigo), caso.Tipo);
    // The Id is "ID", the six-digit code, the 44-digit key and the sequence in two digits, 54
    // characters in all. Evento() sets no sequence, so the 01 comes from the default.
    EXPECT_EQ(e.Id(), std::string("ID") + caso.Codigo + kChaveMDFe + "01");
    std::string saida;
    EXPECT_TRUE(XmllintValida(GerarXmlDetalheEvento(e), caso.Esquema, &saida)) << saida;

    std::string alertas;
    // The XML must already carry a signature template, because xmlsec1 --sign fills one in and
    // does not create it.
    const std::string xml = GerarXmlEvento(e, true, &alertas);
    EXPECT_TRUE(alertas.empty()) << alertas;
    tarvo::teste::TTempFolder pasta;
    const std::string modelo = pasta.Write("evento.xml", xml);
    // An ASSERT, because without the signed file there is nothing to validate; it also ends the
    // loop for the remaining events.
    ASSERT_EQ(tarvo::teste::ExecutarComando("xmlsec1 --sign " + cert + "--output '" + pasta.Path("a.xml") + "' '" +
                                            modelo + "'", &saida), 0) << saida;
    EXPECT_TRUE(XmllintValida(tarvo::teste::ReadFile(pasta.Path("a.xml")), "eventoMDFe_v3.00.xsd", &saida)) << saida;
  }
}

// The codes another family shares (110112, 110116, 110117 mean other things in the NF-e and
// the BP-e) are the MDF-e's own here; a code the family lacks is not mapped.
TEST(EventoMDFeTest, CodigosDaFamilia) {
  EXPECT_EQ(TipoEventoMDFe("110112"), teEncerramento);
  EXPECT_EQ(TipoEventoMDFe("110116"), tePagamentoOperacao);
  EXPECT_EQ(TipoEventoMDFe("110117"), teConfirmaServMDFe);
  // Mapped although kEventos does not list it; as the last check shows, it has no body schema,
  // which an empty name expresses.
  EXPECT_EQ(TipoEventoMDFe("310620"), teRegistroPassagem);
  EXPECT_EQ(TipoEventoMDFe("210200"), teNaoMapeado);
  EXPECT_TRUE(Evento(teRegistroPassagem).EsquemaDetalhe().empty());
}

TEST(EventoMDFeTest, LeRetornoDoEvento) {
  const std::string ret =
      "<retEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><infEvento Id=\"ID935260000099999\">"
      "<tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
      "<xMotivo>Evento registrado e vinculado a MDF-e</xMotivo><chMDFe>" + kChaveMDFe + "</chMDFe>"
      "<tpEvento>110112</tpEvento><xEvento>Encerramento</xEvento><nSeqEvento>1</nSeqEvento>"
      "<dhRegEvento>2026-12-02T18:31:00-03:00</dhRegEvento><nProt>935260000099999</nProt></infEvento></retEventoMDFe>";
  TRetEventoMDFe r = LerRetEventoMDFe(ret);
  EXPECT_EQ(r.cStat, 135);
  EXPECT_EQ(r.nProt, "935260000099999");
  EXPECT_EQ(r.chMDFe, kChaveMDFe);
  // The instant is kept as written, 18:31, and the -03:00 offset is not applied; converted to UTC
  // it would be 21:31.
  EXPECT_EQ(r.dhRegEvento, EncodeDateTime(2026, 12, 2, 18, 31, 0));
  // A different root element throws, so a caller cannot mistake an unrelated document for a reply
  // with empty fields.
  EXPECT_THROW(LerRetEventoMDFe("<outro/>"), std::exception);
}

}  // namespace
}  // namespace tarvo::mdfe::teste
