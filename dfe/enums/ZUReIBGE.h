#pragma once

// Municipality lookup by IBGE code or by name. The table is compiled into the program; a file
// named CacheArquivo (by default "ZUReIBGE.txt" in the program's folder) replaces it when it
// exists. Its lines are "codigo;uf;nome" in UTF-8; a first line that does not begin with a
// code is a header.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

struct TZUReIBGECidade {
  int CodMunicipio = 0;
  std::string Municipio;
  std::string UF;
  int CodUF = 0;
};

class TZUReIBGE {
public:
  TZUReIBGE();
  ~TZUReIBGE();
  TZUReIBGE(const TZUReIBGE&) = delete;
  TZUReIBGE& operator=(const TZUReIBGE&) = delete;

  static constexpr const char* NomeArquivoPadrao = "ZUReIBGE.txt";

  // Path of the table file that replaces the embedded one; empty: the program's folder +
  // NomeArquivoPadrao.
  std::string CacheArquivo;

  // Fill Cidades with the matches and give their number. A table file that cannot be read
  // or holds a broken line raises EZUReException naming the file and the line.
  int BuscarPorCodigo(int codigo);
  // Name compared without regard to letter case, accents and surrounding blanks; with an
  // empty state, every state.
  int BuscarPorNome(std::string_view nome, std::string_view uf = {});

  const std::vector<TZUReIBGECidade>& Cidades() const { return FCidades; }

  // The embedded table's text.
  static std::string_view TabelaEmbutida();
  // The folder of the running program, with a trailing separator.
  static std::string PastaDoPrograma();

private:
  struct Tabela;
  const Tabela& Carregar();

  std::vector<TZUReIBGECidade> FCidades;
  std::shared_ptr<const Tabela> FTabela;
  std::string FArquivoCarregado;  // empty: the embedded table
};

}  // namespace tarvo
