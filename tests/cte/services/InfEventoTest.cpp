/*
 * Checks that event objects derive values when read: the issuing body from the access key, the
 * texts and codes from the event type, and the condition-of-use text from a fixed constant.
 * Table-driven cases build a fresh event per row, so no row inherits state from the one before.
 * The last test covers the nested lists, where an event holds corrections and GTV data that hold
 * further lists, and the starting values of a new event.
 */
#include "cte/services/InfEvento.h"

#include <gtest/gtest.h>

namespace tarvo::cte::teste {
namespace {

// A stored value other than zero wins over the key: 91 stays 91 although the key starts with 35.
// With zero stored, the first two characters of the key are read as a number, giving 35. An empty
// key, one starting with a letter or one of a single character gives 0 instead of an error.
TEST(InfEventoTest, OOrgaoVemDaChaveQuandoNaoFoiDado) {
  static const struct {
    const char* chave;
    int guardado;
    int lido;
  } kCasos[] = {
      {"35250906157250000116570010000001231000001230", 0, 35},
      {"35250906157250000116570010000001231000001230", 91, 91},
      {"", 0, 0},
      {"X5250906157250000116570010000001231000001230", 0, 0},
      {"4", 0, 0},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.chave);
    TInfEvento ev;
    ev.chCTe = c.chave;
    ev.SetcOrgao(c.guardado);
    EXPECT_EQ(ev.cOrgao(), c.lido);
  }
}

TEST(InfEventoTest, DescricoesCodigosETitulosDosTipos) {
  static const struct {
    TZUReTipoEvento tipo;
    // The event's own description and the title are separate texts: for types without a
    // description the first is empty, while the title falls back to "Não Definido".
    const char* descricao;
    const char* codigo;
    const char* titulo;
  } kCasos[] = {
      {TZUReTipoEvento::teCCe, "Carta de Correcao", "110110", "CARTA DE CORREÇÃO ELETRÔNICA"},
      {TZUReTipoEvento::teCancelamento, "Cancelamento", "110111", "CANCELAMENTO DO CT-e"},
      {TZUReTipoEvento::teManifDestDesconhecimento, "Resultonhecimento da Operacao", "210220",
       "DESCONHECIMENTO DA OPERAÇÃO"},
      {TZUReTipoEvento::tePrestDesacordo, "Prestacao do Servico em Desacordo", "610110",
       "Prestação do Serviço em Desacordo"},
      {TZUReTipoEvento::teAutCteComplementar, "Autorizado CTe Complemetnar", nullptr, "Autorizado CTe Complementar"},
      {TZUReTipoEvento::teMDFeCancelado2, "MDF-e Cancelado", "310611", "MDF-e Cancelado"},
      {TZUReTipoEvento::teInsucessoEntregaCTe, "Insucesso na Entrega do CT-e", "110190",
       "Insucesso na Entrega do CT-e"},
      {TZUReTipoEvento::teRegistroPassagemMDFe, "", "510630", "Não Definido"},
      {TZUReTipoEvento::teComprEntregaCTe, "", "610130", "Não Definido"},
      {TZUReTipoEvento::teNaoMapeado, "", nullptr, "Não Definido"},
  };
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.descricao);
    TInfEvento ev;
    ev.tpEvento = c.tipo;
    EXPECT_EQ(ev.DescEvento(), c.descricao);
    // A null code leaves TipoEvento unchecked for that row; the other two texts are still
    // compared.
    if (c.codigo) {
      EXPECT_EQ(ev.TipoEvento(), c.codigo);
    }
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(c.tipo), c.titulo);
  }
  // The title is the argument's, not the event's own type.
  TInfEvento ev;
  ev.tpEvento = TZUReTipoEvento::teCCe;
  EXPECT_EQ(ev.DescricaoTipoEvento(TZUReTipoEvento::teGTV), "Informações da GTV");
}

TEST(InfEventoTest, QualquerCondicaoDeUsoGuardaOTextoFixo) {
  TDetEvento det;
  EXPECT_TRUE(det.xCondUso().empty());
  for (const char* valor : {"", "qualquer coisa"}) {
    // The argument's content is ignored, even when empty; before the first call the text is empty.
    det.SetxCondUso(valor);
    EXPECT_EQ(det.xCondUso().size(), 572u);
    EXPECT_EQ(det.xCondUso().substr(0, 40), "A Carta de Correcao e disciplinada pelo ");
    EXPECT_NE(det.xCondUso().find("valor da prestacao;II - a correcao"), std::string::npos);
    EXPECT_NE(det.xCondUso().find("destinatario;III - a data de emissao ou de saida."), std::string::npos);
  }
}

TEST(InfEventoTest, AsListasDevolvemONovoUltimoItemECopiamSemCompartilhar) {
  TInfEventoCollection eventos;
  TInfEventoCollectionItem* a = eventos.New();
  TInfEventoCollectionItem* b = eventos.Add();
  ASSERT_EQ(eventos.Count(), 2);
  // Checked after the second insertion, so the pointer from New must survive growth of the list.
  EXPECT_EQ(eventos.Items(0), a);
  EXPECT_EQ(eventos.Items(eventos.Count() - 1), b);

  b->InfEvento.detEvento.infCorrecao.New()->campoAlterado = "xObs";
  b->InfEvento.detEvento.infGTV.New()->infEspecie.New()->vEspecie = Currency::FromRaw(15000);
  // The copy must be deep through each nested level: changing the correction in the copy leaves
  // "xObs" in the source, and the species item two lists down keeps its raw value of 15000.
  TInfEventoCollection copia = eventos;
  copia.Items(1)->InfEvento.detEvento.infCorrecao.Items(0)->campoAlterado = "outro";
  EXPECT_EQ(b->InfEvento.detEvento.infCorrecao.Items(0)->campoAlterado, "xObs");
  EXPECT_EQ(copia.Items(1)->InfEvento.detEvento.infGTV.Items(0)->infEspecie.Items(0)->vEspecie,
            Currency::FromRaw(15000));

  TInfEvento novo;
  EXPECT_EQ(novo.tpAmb, TZUReTipoAmbiente::taProducao);
  EXPECT_EQ(novo.tpEvento, TZUReTipoEvento::teNaoMapeado);
  EXPECT_EQ(novo.nSeqEvento, 0);
}

}  // namespace
}  // namespace tarvo::cte::teste
