#include <gtest/gtest.h>

#include <string>

#include "dfe/base/Exceptions.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "mdfe/model/MDFeTestSupport.h"
#include "mdfe/model/MDFeXmlReader.h"

namespace tarvo::mdfe::teste {
namespace {

struct TCasoModal {
  const char* Nome;
  TMDFe (*Fazer)();
  const char* Elemento;
  const char* Esquema;
};

const TCasoModal kModais[] = {
    {"rodoviario", &Rodoviario, "rodo", "mdfeModalRodoviario_v3.00.xsd"},
    {"aereo", &Aereo, "aereo", "mdfeModalAereo_v3.00.xsd"},
    {"aquaviario", &Aquaviario, "aquav", "mdfeModalAquaviario_v3.00.xsd"},
    {"ferroviario", &Ferroviario, "ferrov", "mdfeModalFerroviario_v3.00.xsd"},
};

// xmllint's canonical form (C14N 1.0) of the text.
std::string Canonico(const std::string& xml) {
  tarvo::teste::TTempFolder pasta;
  const std::string arquivo = pasta.Write("doc.xml", xml);
  std::string saida;
  tarvo::teste::ExecutarComando("xmllint --nonet --c14n '" + arquivo + "'", &saida);
  return saida;
}

TMDFe Ler(const std::string& xml) {
  TMDFe m;
  TMDFeXmlReader r(&m);
  r.SetArquivo(xml);
  r.LerXml();
  return m;
}

// Each modal: written with no alert, signed, valid against the package and its modal's own
// schema, its signature verified, and read and written back to the same bytes.
TEST(MDFeXmlWriterTest, CadaModalValidaAssinaERelidoVoltaIgual) {
  for (const TCasoModal& caso : kModais) {
    SCOPED_TRACE(caso.Nome);
    TMDFe m = caso.Fazer();
    std::vector<std::string> alertas;
    Escrever(m, &alertas);
    EXPECT_TRUE(alertas.empty()) << alertas.front();

    const std::string assinado = EscreverAssinado(m);
    ASSERT_FALSE(assinado.empty());
    std::string saida;
    EXPECT_TRUE(XmllintValida(assinado, "mdfe_v3.00.xsd", &saida)) << saida;
    const std::string modal = ModalIsolado(assinado, caso.Elemento);
    ASSERT_FALSE(modal.empty());
    EXPECT_TRUE(XmllintValida(modal, caso.Esquema, &saida)) << saida;
    EXPECT_TRUE(XmlsecVerifica(assinado));

    TMDFe lido = Ler(assinado);
    EXPECT_EQ(lido.ide, m.ide);
    EXPECT_EQ(lido.emit, m.emit);
    EXPECT_EQ(lido.rodo, m.rodo);
    EXPECT_EQ(lido.aereo, m.aereo);
    EXPECT_EQ(lido.aquav, m.aquav);
    EXPECT_EQ(lido.ferrov, m.ferrov);
    EXPECT_EQ(lido.infDoc, m.infDoc);
    EXPECT_EQ(lido.tot, m.tot);
    // The same document as signed, in its canonical form (xmlsec1 writes other character
    // references and empty-element tags), and a fixed point of reading and writing.
    const std::string reescrito = Escrever(lido);
    EXPECT_EQ(Canonico(reescrito), Canonico(assinado));
    TMDFe relido = Ler(reescrito);
    EXPECT_EQ(Escrever(relido), reescrito);
    EXPECT_TRUE(XmlsecVerifica(reescrito));
  }
}

// Each decimal keeps the places its element has in the layout: the apportioned quantity its
// three, written and read as they are; and a text with more places than its element has is
// refused, naming the element and the text, where it would be read as one number and written as
// another, rounded.
TEST(MDFeXmlWriterTest, CadaDecimalComAsCasasDoSeuElemento) {
  TMDFe m = Aquaviario();
  auto& doc = *m.infDoc.infMunDescarga.Items(0)->infCTe.Items(0);
  doc.infUnidTransp.Items(0)->infUnidCarga.Items(0)->qtdRat = Currency::FromString("1.505");
  const std::string escrito = Escrever(m);
  ASSERT_NE(escrito.find("<qtdRat>1.505</qtdRat>"), std::string::npos) << escrito;
  TMDFe lido = Ler(escrito);
  EXPECT_EQ(Escrever(lido), escrito);

  const struct {
    const char* Elemento;
    const char* Texto;  // one place more than the element has
  } casos[] = {{"qtdRat", "1.5055"}, {"qCarga", "1250.12345"}, {"vCarga", "0.001"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Elemento);
    const std::string abre = std::string("<") + c.Elemento + ">";
    const std::size_t inicio = escrito.find(abre);
    ASSERT_NE(inicio, std::string::npos);
    const std::size_t fim = escrito.find(std::string("</") + c.Elemento + ">", inicio);
    std::string xml = escrito;
    xml.replace(inicio + abre.size(), fim - inicio - abre.size(), c.Texto);
    std::string mensagem;
    try {
      Ler(xml);
    } catch (const EConvertError& e) {
      mensagem = e.what();
    }
    EXPECT_NE(mensagem.find(c.Elemento), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find(c.Texto), std::string::npos) << mensagem;
  }
}

// An unsigned manifest in homologation, read and written back, says what it said: its names
// are its own (the manifest has no homologation names), and nothing the issue would compute
// replaces what it states.
TEST(MDFeXmlWriterTest, LidoEmHomologacaoSemAssinaturaGuardaOsNomesReescrita) {
  TMDFe m = Rodoviario();
  ASSERT_EQ(m.ide.tpAmb, TZUReTipoAmbiente::taHomologacao);
  const std::string escrito = Escrever(m);
  ASSERT_NE(escrito.find("<xNome>" + m.emit.xNome + "</xNome>"), std::string::npos) << escrito;
  TMDFe lido = Ler(escrito);
  EXPECT_EQ(lido.emit.xNome, m.emit.xNome);
  const std::string reescrito = Escrever(lido);
  EXPECT_EQ(reescrito, escrito);
  EXPECT_EQ(reescrito.find("HOMOLOGACAO"), std::string::npos);
}

// The key is the layout's: model 58, the year and month, the numbers and the drawn
// code kept in the model, so the next writing gives the same key.
TEST(MDFeXmlWriterTest, ChaveDeAcessoDoModelo58) {
  TMDFe m = Rodoviario();
  Escrever(m);
  const std::string chave = m.Chave();
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(0, 6), "352612");
  EXPECT_EQ(chave.substr(6, 14), kCNPJEmitente);
  EXPECT_EQ(chave.substr(20, 2), "58");
  EXPECT_EQ(chave.substr(22, 3), "001");
  EXPECT_EQ(chave.substr(25, 9), "000000321");
  EXPECT_EQ(chave.substr(34, 1), "1");
  EXPECT_EQ(chave.substr(35, 8), "12345678");
  EXPECT_TRUE(ValidarChave(chave));
  EXPECT_EQ(m.ide.cDV, chave.back() - '0');
  const std::string primeiro = Escrever(m);
  EXPECT_EQ(Escrever(m), primeiro);
}

// The offset of the issuer's state whatever the machine's zone; one read is kept as read.
TEST(MDFeXmlWriterTest, FusoDoEstadoEOLido) {
  TMDFe m = Aereo();
  const std::string xml = Escrever(m);
  EXPECT_NE(xml.find("<dhEmi>2026-12-01T10:15:00-03:00</dhEmi>"), std::string::npos);
  m.infMDFe.Fuso = "-04:00";
  EXPECT_NE(Escrever(m).find("<dhEmi>2026-12-01T10:15:00-04:00</dhEmi>"), std::string::npos);
}

// The mdfeProc envelope with the protocol, valid against procMDFe, read back with its
// protocol.
TEST(MDFeXmlWriterTest, EnvelopeProcessadoComProtocolo) {
  TMDFe m = Rodoviario();
  const std::string assinado = EscreverAssinado(m);
  TMDFe lido = Ler(assinado);
  lido.procMDFe.tpAmb = TZUReTipoAmbiente::taHomologacao;
  lido.procMDFe.verAplic = "SVRS202612";
  lido.procMDFe.dhRecbto = EncodeDateTime(2026, 12, 1, 10, 16, 2);
  lido.procMDFe.nProt = "935260000012345";
  lido.procMDFe.digVal = lido.signature.DigestValue;
  lido.procMDFe.cStat = 100;
  lido.procMDFe.xMotivo = "Autorizado o uso do MDF-e";
  const std::string proc = Escrever(lido);
  std::string saida;
  EXPECT_TRUE(XmllintValida(proc, "procMDFe_v3.00.xsd", &saida)) << saida;
  TMDFe relido = Ler(proc);
  EXPECT_EQ(relido.procMDFe.nProt, "935260000012345");
  EXPECT_EQ(relido.procMDFe.cStat, 100);
  EXPECT_EQ(relido.procMDFe.chMDFe, m.Chave());
  EXPECT_EQ(Escrever(relido), proc);
}

// Broken rules are told, never stop the writer: counts that differ from the documents, a
// traction vehicle without driver, a key with a wrong check digit.
TEST(MDFeXmlWriterTest, AlertasDasRegras) {
  TMDFe m = Rodoviario();
  m.tot.qCTe = 2;
  m.rodo.veicTracao.condutor.Clear();
  m.infDoc.infMunDescarga.Items(0)->infCTe.Items(0)->chave.back() = '9';
  std::vector<std::string> alertas;
  const std::string xml = Escrever(m, &alertas);
  std::string todos;
  for (const auto& a : alertas) todos += a + "\n";
  EXPECT_NE(todos.find("Quantidade de documentos"), std::string::npos) << todos;
  EXPECT_NE(todos.find("condutores"), std::string::npos) << todos;
  EXPECT_NE(todos.find("Chave de acesso inválida"), std::string::npos) << todos;
  EXPECT_NE(xml.find("<infMDFe"), std::string::npos);
}

}  // namespace
}  // namespace tarvo::mdfe::teste
