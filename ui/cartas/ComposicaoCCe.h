#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {

// One standard correction of a letter: a field of the note ("Nota") or of one of its items
// ("Item", with the item's number), and its corrected content.
struct TCorrecaoCCe {
  int CCF_CODITEM = 0;      // the item's number; 0 for the note
  std::string CCF_TIPO;     // "Nota" or "Item"
  std::string CCF_CAMPO;    // the field's name
  int CMP_INDEX = 0;        // running number of the row in the builder
  std::string CCF_TEXTO;    // the corrected content (at most 100 characters)
};

inline constexpr const char* kTipoNota = "Nota";
inline constexpr const char* kTipoItem = "Item";
// A corrected content is cut to this many characters.
inline constexpr int kTamanhoCorrecao = 100;

// The rows as the letter lists them: every "Nota" row before every "Item" row, rows of one
// type in the order they were added.
std::vector<TCorrecaoCCe> OrdenarParaComposicao(const std::vector<TCorrecaoCCe>& linhas);

// The letter's text from its corrections, e.g.
// "Nota : Natureza = VENDA / Item1 : Unidade = CX; Marca = NORTE / Item2 : Unidade = PC".
std::string ComporTextoCCe(const std::vector<TCorrecaoCCe>& linhas);

// Replaces the stored corrections of the note (NOTACCEFIELD) by these rows: the old ones are
// deleted and committed, then the new ones inserted in a transaction of their own. Nothing is
// done without rows or for a note id below 1. Raises "Erro ao apagar o arquivo: " or "Erro
// ao inserir Historico de CCe:\r" with the reason, after the rollback.
void SalvarHistoricoCCe(std::int64_t notaId, const std::vector<TCorrecaoCCe>& linhas);

}  // namespace tarvo
