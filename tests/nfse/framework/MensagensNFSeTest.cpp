/*
 * Pins the table of numbered messages and the functions that turn its rows into texts and list
 * entries. The first two tests walk the whole table, checking the codes and how each text ends;
 * the third checks texts built from numbers or from a detail. The last combines both by filling
 * the lists of a response and reading the entries back. A new code in the table fails the first
 * test until the expected set and the count are extended.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"

using namespace tarvo::nfse;

namespace {

// The codes in their four ranges: X001-X005, X101-X137 without X114, X201-X215, X800-X803, X999.
TEST(MensagensNFSe, TheCodesAndTheirRanges) {
  std::set<std::string> esperados;
  for (int i = 1; i <= 5; ++i) esperados.insert("X00" + std::to_string(i));
  for (int i = 101; i <= 137; ++i)
    if (i != 114) esperados.insert("X" + std::to_string(i));
  for (int i = 201; i <= 215; ++i) esperados.insert("X" + std::to_string(i));
  esperados.insert({"X800", "X801", "X802", "X803", "X999"});
  std::set<std::string> codigos;
  for (const auto& m : TabelaMensagensNFSe()) codigos.insert(std::string(m.Codigo));
  EXPECT_EQ(codigos, esperados);
  // The set above would hide a code listed twice, so the rows are counted too: 5 + 36 + 15 + 5 =
  // 61.
  EXPECT_EQ(TabelaMensagensNFSe().size(), 61u);
}

// A sample of the texts, letter for letter, and the rule that every complete text ends with a
// period except X004 and X202.
TEST(MensagensNFSe, Texts) {
  struct {
    TMensagemNFSe Mensagem;
    const char* Texto;
  } casos[] = {
      {X001, "Serviço não implementado pelo Provedor."},
      {X004, "Nenhum Evento adicionado ao componente"},
      {X103, "Série do Rps não informada."},
      {X117, "Código de Verificação/Validação não informado."},
      {X131, "Data de Competencia não informada."},
      {X202, "Lista de NFSe não encontrada! (ListaNfse)"},
      {X214, "Não foi retornado nenhum DANFSE, chave/ambiente pode estar errado."},
      {X215, "Não foi retornado o próximo número da NFSe."},
      {X800, "Erro de Validação: "},
      {X803, "Resposta Inválida: "},
      {X999, "Erro de Conexão: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Mensagem.Codigo));
    EXPECT_EQ(c.Mensagem.Descricao, c.Texto);
  }
  for (const auto& m : TabelaMensagensNFSe()) {
    const std::string codigo(m.Codigo);
    SCOPED_TRACE(codigo);
    // These two rows hold no text because theirs depends on numbers; DescricaoX003 and
    // DescricaoX005 build it.
    if (codigo == "X003" || codigo == "X005") {
      EXPECT_TRUE(m.Descricao.empty());
    } else if (codigo == "X800" || codigo == "X801" || codigo == "X802" || codigo == "X803" || codigo == "X999") {
      // The closing colon and space let a detail follow directly, as DescricaoComDetalhe does with
      // "abc" after X999.
      EXPECT_TRUE(m.Descricao.ends_with(": "));
    } else if (codigo == "X004" || codigo == "X202") {
      EXPECT_FALSE(m.Descricao.ends_with("."));
    } else {
      EXPECT_TRUE(m.Descricao.ends_with(".")) << m.Descricao;
    }
  }
}

TEST(MensagensNFSe, ComposedTexts) {
  // The limit is the first argument and the current quantity the second. The optional third
  // replaces "RPS" in both places of the text, and the substitution variant fixes the limit at 1.
  EXPECT_EQ(DescricaoX003(50, 51), "Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51");
  EXPECT_EQ(DescricaoX003(1, 3, "DPS"), "Conjunto de DPS transmitidos (máximo de 1 DPS) excedido. Quantidade atual: 3");
  EXPECT_EQ(DescricaoX003Substituicao(2), "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
  EXPECT_EQ(DescricaoX005(2, 1), "Conjunto de RPS transmitidos (mínimo de 2 RPS). Quantidade atual: 1");
  EXPECT_EQ(DescricaoComDetalhe(X999, "abc"), "Erro de Conexão: abc");
  // An empty detail leaves the prefix whole, its trailing space included.
  EXPECT_EQ(DescricaoComDetalhe(X801, ""), "Erro ao Assinar: ");
  EXPECT_EQ(DescricaoServicoNaoImplementado("Consultar Lote"),
            "Serviço Consultar Lote não implementado para este provedor.");
  EXPECT_EQ(NenhumProvedorSelecionado, "Nenhum provedor selecionado");
}

// Entries go to the end of the list in the order written: the code, the text with its detail
// directly after it, no correction.
TEST(MensagensNFSe, EntriesOfAResponse) {
  TNFSeEmiteResponse r;
  AdicionarMensagem(r.Erros, X102);
  AdicionarMensagem(r.Erros, X999, "abc");
  // The row of X003 is empty, so the composed text passed as the detail becomes the entire
  // description.
  AdicionarMensagem(r.Erros, X003, DescricaoX003(50, 51));
  TNFSeEventoCollectionItem* alerta = AdicionarMensagem(r.Alertas, X800, "Elemento inesperado");
  struct {
    const char* Codigo;
    const char* Descricao;
  } esperados[] = {
      {"X102", "Número do RPS não informado."},
      {"X999", "Erro de Conexão: abc"},
      {"X003", "Conjunto de RPS transmitidos (máximo de 50 RPS) excedido. Quantidade atual: 51"},
  };
  // Asserted rather than expected, because the loop below indexes three entries.
  ASSERT_EQ(r.Erros.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(esperados[i].Codigo);
    EXPECT_EQ(r.Erros.Items(i)->Codigo, esperados[i].Codigo);
    EXPECT_EQ(r.Erros.Items(i)->Descricao, esperados[i].Descricao);
    EXPECT_EQ(r.Erros.Items(i)->Correcao, "");
  }
  ASSERT_EQ(r.Alertas.Count(), 1);
  // The returned pointer is the entry held by the list itself, so what is read through it is what
  // the response carries.
  EXPECT_EQ(r.Alertas.Items(0), alerta);
  EXPECT_EQ(alerta->Descricao, "Erro de Validação: Elemento inesperado");
}

}  // namespace
