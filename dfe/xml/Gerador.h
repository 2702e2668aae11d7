#pragma once

#include <string>
#include <vector>

#include "dfe/base/Variant.h"
#include "dfe/enums/ZUReTipoCampo.h"

namespace tarvo {

enum class TdfeFormatoGravacao { fgXML = 0, fgTXT = 1 };

class TGerador;

class TGeradorOpcoes {
public:
  TGeradorOpcoes();
  virtual ~TGeradorOpcoes();

  char DecimalChar = '.';
  bool SomenteValidar = false;  // check and collect alerts only; wCampo writes nothing
  bool IdentarXML = false;      // each group and field on its own line, indented
  bool RetirarEspacos = true;
  bool RetirarAcentos = true;
  int TamanhoIdentacao = 3;     // blanks per level
  bool SuprimirDecimais = false;
  bool TagVaziaNoFormatoResumido = true;  // an empty required field as one self-closing tag
  std::string FormatoAlerta;
  std::string QuebraLinha;      // what a line break becomes in a parsed text; empty removes it

private:
  friend class TGerador;
  int FNivelIdentacao = 0;
};

// The older writer of XML as text: groups are opened and closed and typed fields written in
// document order, under the same field rules as the typed writer; rule violations become
// alert lines, never exceptions.
class TGerador {
public:
  TGerador();
  virtual ~TGerador();
  TGerador(const TGerador&) = delete;
  TGerador& operator=(const TGerador&) = delete;

  // The markup written so far; callers clear it before a message.
  std::string ArquivoFormatoXML;
  // The fixed-layout text produced from LayoutArquivoTXT.
  std::string ArquivoFormatoTXT;
  std::vector<std::string> LayoutArquivoTXT;
  std::vector<std::string> ListaDeAlertas;
  // Put before every group and field name.
  std::string Prefixo;
  // Lists of group-name beginnings, each enclosed in "|": groups not tracked in the group
  // level of the alerts, and groups written one indentation level shallower.
  std::string IgnorarTagNivel;
  std::string IgnorarTagIdentacao;

  TGeradorOpcoes& Opcoes() { return FOpcoes; }
  const TGeradorOpcoes& Opcoes() const { return FOpcoes; }
  const std::string& IDNivel() const { return FIDNivel; }
  // The currently open groups, each as "<" + group text + ">".
  const std::string& TagNivel() const { return FTagNivel; }

  // Opens a group, or closes one when TAG begins with "/". The text after the name may carry
  // attributes, written as they are; a text ending in "/" writes a self-closing element.
  void wGrupo(const std::string& TAG, const std::string& ID = "", bool Identar = true);

  // One typed field: ocorrencias 0 optional, 1 required, negative skips it. A parsed value
  // passes the text treatment (and is escaped); an unparsed one is written as it is, so the
  // caller guarantees it holds no markup characters. Atributo is written inside the start tag
  // as it is. Raises EConvertError only for a date, time or Boolean value that does not
  // convert.
  void wCampo(TZUReTipoCampo Tipo, const std::string& ID, const std::string& TAG, int min, int max,
              int ocorrencias, const Variant& valor, const std::string& Descricao = "",
              bool ParseTextoXML = true, const std::string& Atributo = "");

  // The number as CPF (1 to 11 digits) or CNPJ, with the check-digit and length alerts.
  void wCampoCNPJCPF(const std::string& ID1, const std::string& ID2, const std::string& CNPJCPF,
                     bool obrigatorio = true, bool PreencheZeros = true);
  void wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais, bool obrigatorio);
  void wCampoCPF(const std::string& ID, const std::string& CPF, int cPais, bool obrigatorio);

  void wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
               const std::string& Alerta);
  void wTexto(const std::string& Texto);

  // Writes ArquivoFormatoXML (or ArquivoFormatoTXT) as one UTF-8 line and a line break;
  // raises EZUReException when the file cannot be written.
  bool SalvarArquivo(const std::string& CaminhoArquivo,
                     TdfeFormatoGravacao FormatoGravacao = TdfeFormatoGravacao::fgXML);

  // The fixed text layout: the layout lines of a group, a field filled into them, and the
  // clean-up of the finished records.
  void gtNivel(const std::string& ID);
  void gtCampo(const std::string& Tag, const std::string& ConteudoProcessado);
  void gtAjustarRegistros(const std::string& ID);

private:
  bool ComecaComEntrada(const std::string& texto, const std::string& lista) const;
  std::string Identacao() const;

  TGeradorOpcoes FOpcoes;
  std::string FTagNivel;
  std::string FIDNivel;
};

}  // namespace tarvo
