// The cycle of a trip against one stand-in authority of the transport documents that answers from
// what it is sent (autoridade_transporte_standin.py): a CT-e authorised, the manifest that
// carries it issued, listed as open, the trip closed, and the plate free for the next trip.

#include <gtest/gtest.h>

#include "cte/services/CTeEnvioWebService.h"
#include "cte/services/CTeRecepcao.h"
#include "cte/services/CTeStandInTestSupport.h"
#include "cte/services/Conhecimentos.h"
#include "mdfe/services/MDFeStandInTestSupport.h"

namespace tarvo::mdfe::teste {
namespace {

using tarvo::teste::TStandInServer;
using tarvo::teste::TTempFolder;
using tarvo::teste::TTestCertificates;

// The manifest of the road sample with its CT-e key and number given, signed and validated.
Manifesto& NovoManifesto(TZUReMDFe& c, const std::string& chaveCTe, int nMDF) {
  Manifesto& m = *c.Manifestos().Add();
  m.MDFe() = RodoviarioIcp();
  m.MDFe().ide.nMDF = nMDF;
  m.MDFe().infDoc.infMunDescarga.Items(0)->infCTe.Items(0)->chave = chaveCTe;
  m.GerarXML();
  return m;
}

// The closing of a manifest no longer loaded: its protocol as the program kept it.
TEventoMDFe& Encerramento(TZUReMDFe& c, const std::string& chave, const std::string& nProt) {
  c.Eventos().Clear();
  TEventoMDFe& e = *c.Eventos().New();
  e.chMDFe = chave;
  e.tpEvento = TZUReTipoEvento::teEncerramento;
  e.detEvento.nProt = nProt;
  e.dhEvento = EncodeDateTime(2026, 12, 2, 18, 30, 0);
  e.detEvento.dtEnc = EncodeDate(2026, 12, 2);
  e.detEvento.cUF = 33;
  e.detEvento.cMun = 3304557;
  return e;
}

TEST(CicloMDFeTest, CTeAuthorisedItsManifestIssuedAndTheTripClosed) {
  TStandInServer ws({}, AutoridadeTransporte());
  TTempFolder pasta;

  // The CT-e, authorised at once.
  auto ctes = cte::teste::NovoComponenteStandIn(pasta, ws);
  cte::Conhecimento& ct = *ctes->Conhecimentos().Add();
  ct.CTe() = cte::teste::CTeRodoviario(4321);
  ASSERT_TRUE(ctes->Enviar(1, false, true)) << ctes->WebServices().Enviar().Msg();
  ASSERT_TRUE(ct.Confirmado());
  const std::string chaveCTe = ct.NumID();
  ASSERT_EQ(chaveCTe.size(), 44u);
  EXPECT_FALSE(ct.CTe().procCTe.nProt.empty());

  auto c = NovoComponenteStandIn(pasta, ws);
  const std::string emitente = TTestCertificates::IcpCnpj;

  // A manifest of a CT-e the authority never authorised is refused.
  NovoManifesto(*c, kChaveCTe, 320);
  std::string erro = tarvo::teste::ErroDe([&] { c->Enviar(); });
  EXPECT_NE(erro.find("671"), std::string::npos) << erro;

  // The manifest of the authorised CT-e: issued and open.
  c->Manifestos().Clear();
  Manifesto& m = NovoManifesto(*c, chaveCTe, 321);
  ASSERT_TRUE(c->Enviar());
  ASSERT_TRUE(m.Autorizado());
  const std::string chave = m.NumID();
  const std::string protocolo = m.MDFe().procMDFe.nProt;
  EXPECT_NE(ManifestoDoPedido(ws.Request(ws.RequestCount() - 1).Body).find("<chCTe>" + chaveCTe + "</chCTe>"),
            std::string::npos);
  std::string saida;
  EXPECT_TRUE(XmllintValida(m.XMLOriginal(), "procMDFe_v3.00.xsd", &saida)) << saida;

  ASSERT_TRUE(c->ConsultarNaoEncerrados(emitente));
  const auto& abertos = c->WebServices().ConsNaoEnc().NaoEncerrados;
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_EQ(abertos[0].chMDFe, chave);
  EXPECT_EQ(abertos[0].nProt, m.MDFe().procMDFe.nProt);

  // The same truck cannot start another trip while this one is open.
  c->Manifestos().Clear();
  NovoManifesto(*c, chaveCTe, 322);
  erro = tarvo::teste::ErroDe([&] { c->Enviar(); });
  EXPECT_NE(erro.find("611"), std::string::npos) << erro;

  // The trip closed at its destination.
  TEventoMDFe& e = Encerramento(*c, chave, protocolo);
  ASSERT_TRUE(c->EnviarEvento());
  EXPECT_EQ(e.RetInfEvento.cStat, 135);
  ASSERT_TRUE(c->Consultar(chave));
  EXPECT_EQ(c->WebServices().Consulta().Retorno.cStat, 132);
  EXPECT_TRUE(c->WebServices().Consulta().Encerrado);
  EXPECT_FALSE(c->WebServices().Consulta().Cancelado);
  ASSERT_TRUE(c->ConsultarNaoEncerrados(emitente));
  EXPECT_EQ(c->WebServices().ConsNaoEnc().Retorno.cStat, 112);
  EXPECT_TRUE(c->WebServices().ConsNaoEnc().NaoEncerrados.empty());

  // Closed once: a second closing is refused, and the truck takes the next trip.
  Encerramento(*c, chave, protocolo);
  erro = tarvo::teste::ErroDe([&] { c->EnviarEvento(); });
  EXPECT_NE(erro.find("encerrado"), std::string::npos) << erro;
  c->Manifestos().Clear();
  Manifesto& proximo = NovoManifesto(*c, chaveCTe, 323);
  ASSERT_TRUE(c->Enviar());
  EXPECT_TRUE(proximo.Autorizado());
}

}  // namespace
}  // namespace tarvo::mdfe::teste
