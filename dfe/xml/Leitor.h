#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReTipoCampo.h"
#include "dfe/xml/ZUReXmlBase.h"

namespace tarvo {

// The older XML reader: it cuts the document as text instead of parsing it. A group (start
// tag to matching end tag, by name and occurrence) is extracted into Grupo, and typed fields
// and attributes are read from it by tag name. Text rules: names are matched as written, a
// field is its first occurrence in the group, nested elements of the same name are not told
// apart. Missing things read as an empty text, 0 or the zero date.
class TLeitor {
public:
  TLeitor();
  virtual ~TLeitor();

  std::string Arquivo;  // the whole XML text
  std::string Grupo;    // what field and attribute reads look at
  bool FloatIsIntString = false;  // decimal fields are digit strings with implied decimals
  // The decimal mark of the layout read: the comma only where the layout writes it.
  TSeparadorDecimal SeparadorDecimal = TSeparadorDecimal::sdPonto;

  // The file as text lines joined by CR LF (a byte-order mark selects UTF-8 or UTF-16; text
  // without one is UTF-8, or Windows-1252 when it is not valid UTF-8). Raises EZUReException
  // when the file cannot be read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  bool CarregarArquivo(std::istream& Stream);

  // The item-th (1-based) group from TagInicio to TagFim (TagInicio when blank) in the text of
  // level nivel - 1 (level 0 is Arquivo), stored in level nivel and in Grupo. Empty when not
  // found. nivel must be 1 to 10 (EListError otherwise).
  std::string rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim = "", int item = 1);

  // The typed value of the first element TAG in Grupo (names compared without regard to
  // case); empty when it lies after the element TAGparada. Integers and decimals follow the
  // rule of ObterConteudoNode (an empty one is an Empty variant, not informed). Raises
  // EZUReException for a type the reader does not read and EConvertError for a malformed
  // number or positional date or time.
  Variant rCampo(TZUReTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada = "");
  std::string rCampoCNPJCPF(const std::string& TAGparada = "");

  // The value of an attribute in Grupo, searched from the start tag named by Tag (or a piece
  // of it) when given; an empty text when not found.
  Variant rAtributo(const std::string& Atributo, const std::string& Tag = "");

  // 1-based position of the last SubStr in S, 0 when none.
  std::size_t PosLast(const std::string& SubStr, const std::string& S) const;

  void GroupStore();
  // Grupo := the top of the stack (popped when ARemoveLast), or Arquivo when it is empty.
  void GroupRestore(bool ARemoveLast = true);

private:
  // Where the last search for an item-th group of a level stopped, so that a loop over the
  // items reads the text once instead of once per item.
  struct TCursorItens {
    std::string Fecha;
    const char* Dados = nullptr;
    std::size_t Tamanho = 0;
    unsigned Geracao = 0;
    int Item = 0;
    std::size_t Posicao = 0;
  };

  std::vector<std::string> FNivel;  // levels 0 to 10
  std::vector<unsigned> FGeracao;   // changes whenever the level's text does
  std::vector<TCursorItens> FCursor;
  std::vector<std::string> FGroup;
};

}  // namespace tarvo
