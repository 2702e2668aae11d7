/*
 * Writes XML by appending markup to ArquivoFormatoXML and, when a layout is loaded, fills a
 * fixed-layout text beside it. wGrupo opens and closes groups, keeping the indentation level and
 * the list of open groups that wAlerta puts into its lines; the CNPJ and CPF methods clean a
 * number and pass it to wCampo, which checks, reports and writes it. For the text, gtNivel adds
 * the records of a group, gtCampo fills them, and gtAjustarRegistros must come last because it
 * removes the markers the other two depend on.
 */
#include "dfe/xml/Gerador.h"

#include <cerrno>
#include <cstring>

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/dfeAuxiliar.h"

namespace tarvo {

namespace {

const std::string Diaerese = "\xC2\xA8";  // "¨", the end mark of a layout placeholder

}  // namespace

TGeradorOpcoes::TGeradorOpcoes() : FormatoAlerta(FormatoAlertaPadrao) {}
TGeradorOpcoes::~TGeradorOpcoes() = default;

TGerador::TGerador() = default;
TGerador::~TGerador() = default;

// An entry matches as a beginning: "|det|" covers "det" and also "det nItem=...". The empty pieces
// outside the bars are skipped, since an empty beginning would match every group.
bool TGerador::ComecaComEntrada(const std::string& texto, const std::string& lista) const {
  if (lista.empty()) return false;
  for (const auto& entrada : Split(lista, '|'))
    if (!entrada.empty() && StartsStr(entrada, texto)) return true;
  return false;
}

std::string TGerador::Identacao() const {
  // wGrupo can take the level below zero, and a negative product cast to size_t would ask for a
  // huge string.
  int nivel = FOpcoes.FNivelIdentacao < 0 ? 0 : FOpcoes.FNivelIdentacao;
  int tamanho = FOpcoes.TamanhoIdentacao < 0 ? 0 : FOpcoes.TamanhoIdentacao;
  return std::string(static_cast<std::size_t>(nivel) * static_cast<std::size_t>(tamanho), ' ');
}

void TGerador::wGrupo(const std::string& TAG, const std::string& ID, bool Identar) {
  bool fechando = StartsStr("/", TAG);
  // The prefix goes after the slash: with Prefixo "ns:", "/ide" becomes "/ns:ide".
  std::string texto = fechando ? "/" + Prefixo + TAG.substr(1) : Prefixo + TAG;
  bool autoFechado = !fechando && EndsStr("/", texto);

  // This must precede gtCampo below, which fills only the records marked with the ID stored here.
  gtNivel(ID);

  // The first attribute feeds the text layout.
  if (texto.find("=\"") != std::string::npos || texto.find("= \"") != std::string::npos) {
    // For det nItem="1" the name is cut between the blank and the equals sign and the value
    // between the first two quotes, giving gtCampo "nItem" and "1".
    std::size_t branco = texto.find(' ');
    std::size_t igual = branco == std::string::npos ? std::string::npos : texto.find('=', branco);
    std::size_t aspas1 = texto.find('"');
    std::size_t aspas2 = aspas1 == std::string::npos ? std::string::npos : texto.find('"', aspas1 + 1);
    if (igual != std::string::npos && aspas2 != std::string::npos)
      gtCampo(Trim(texto.substr(branco + 1, igual - branco - 1)),
              texto.substr(aspas1 + 1, aspas2 - aspas1 - 1));
  }

  // The group level names the open groups in the alerts. A group opened with attributes is
  // not matched by its closing text and stays listed; the item groups ("det…") are cut off
  // whole, since they always carry their item number.
  if (!ComecaComEntrada(texto, IgnorarTagNivel)) {
    if (!fechando) {
      if (!autoFechado) FTagNivel += "<" + texto + ">";
    } else if (StartsStr("det", TAG.substr(1))) {
      std::size_t p = FTagNivel.find("<" + Prefixo + "det");
      if (p != std::string::npos) FTagNivel.resize(p);
    } else {
      FTagNivel = StringReplace(FTagNivel, "<" + texto.substr(1) + ">", "", false);
    }
  }

  // A closing tag steps back before it is written and an opening tag steps forward afterwards, so
  // the two line up and the content between them sits one level deeper.
  if (Identar && fechando) --FOpcoes.FNivelIdentacao;
  if (ComecaComEntrada(texto, IgnorarTagIdentacao)) --FOpcoes.FNivelIdentacao;

  if (FOpcoes.IdentarXML) ArquivoFormatoXML += Identacao() + "<" + texto + ">\r\n";
  else ArquivoFormatoXML += "<" + texto + ">";

  if (Identar && !fechando) ++FOpcoes.FNivelIdentacao;
}

void TGerador::wCampo(TZUReTipoCampo Tipo, const std::string& ID, const std::string& TAG, int min, int max,
                      int ocorrencias, const Variant& valor, const std::string& Descricao, bool ParseTextoXML,
                      const std::string& Atributo) {
  if (ocorrencias < 0) return;
  std::string id = Trim(ID);
  std::string atributo = Trim(Atributo);
  std::string tag = Prefixo + Trim(TAG);

  TConteudoCampo campo =
      FormatarConteudoCampo(Tipo, valor, min, max, ocorrencias, TRegraCampo{FOpcoes.DecimalChar, FOpcoes.SuprimirDecimais});
  // Invalid content is reported but does not stop the field from being written. The second call
  // needs no test, because wAlerta drops a blank message.
  if (campo.Invalido) wAlerta(id, tag, Descricao, MsgConteudoInvalido);
  wAlerta(id, tag, Descricao, AlertaCampo(campo, ocorrencias, valor, 1));

  if (FOpcoes.SomenteValidar) return;

  // The text layout gets the content before accents, blanks and line breaks are treated; an empty
  // field is passed on as well, so that its placeholder is cleared.
  gtCampo(tag, campo.Vazio ? std::string() : campo.Conteudo);

  std::string atr = atributo.empty() ? std::string() : " " + atributo;
  std::string marcacao;
  if (campo.Vazio) {
    // Only a required field leaves an empty element; an optional one leaves no markup at all.
    if (ocorrencias != 1) return;
    marcacao = FOpcoes.TagVaziaNoFormatoResumido ? "<" + tag + atr + "/>" : "<" + tag + atr + "></" + tag + ">";
  } else {
    std::string conteudo =
        ParseTextoXML ? PrepararTextoGerador(campo.Conteudo, FOpcoes.RetirarAcentos, FOpcoes.RetirarEspacos, FOpcoes.QuebraLinha)
                      : campo.Conteudo;
    marcacao = "<" + tag + atr + ">" + conteudo + "</" + tag + ">";
  }
  if (FOpcoes.IdentarXML) ArquivoFormatoXML += Identacao() + marcacao + "\r\n";
  else ArquivoFormatoXML += marcacao;
}

void TGerador::wCampoCNPJCPF(const std::string& ID1, const std::string& ID2, const std::string& CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
  // Letters are kept: the alphanumeric CNPJ carries them.
  std::string numero = OnlyAlphaNum(Trim(CNPJCPF));
  int ocorrencias = obrigatorio ? 1 : 0;
  // The length without punctuation decides: "123.456.789-09" leaves 11 characters and is written
  // as CPF, while 12 or more go to CNPJ. An empty number also takes the CNPJ branch.
  if (!numero.empty() && numero.size() <= 11) {
    if (PreencheZeros && numero.size() != 11) numero = PreencherZerosAte(numero, 11);
    wCampo(TZUReTipoCampo::tcStr, ID2, "CPF", 0, 11, ocorrencias, numero, "", true, "");
    if (!CPFValido(numero)) wAlerta(ID2, "CPF", "CPF", MsgConteudoInvalido);
  } else {
    // An optional empty number is not padded, as filling it up would turn a missing value into
    // content.
    if (PreencheZeros && numero.size() != 14 && (obrigatorio || !numero.empty()))
      numero = PreencherZerosAte(numero, 14);
    wCampo(TZUReTipoCampo::tcStr, ID1, "CNPJ", 0, 14, ocorrencias, numero, "", true, "");
    if (!numero.empty() && !CNPJValido(numero)) wAlerta(ID1, "CNPJ", "CNPJ", MsgConteudoInvalido);
  }
  // Measured after any padding, so a short number gets this alert only when PreencheZeros is
  // false; one longer than 14 gets it either way.
  std::size_t len = numero.size();
  if (len != 0 && len != 11 && len != 14) wAlerta(ID1 + "-" + ID2, "CNPJ-CPF", "CNPJ/CPF", MsgConteudoInvalido);
}

void TGerador::wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais, bool obrigatorio) {
  // Any cPais other than 1058 writes an empty CNPJ element whatever obrigatorio says, and the
  // number passed in is neither written nor checked.
  if (cPais != 1058) {
    wCampo(TZUReTipoCampo::tcStr, ID, "CNPJ", 0, 0, 1, "");
    return;
  }
  std::string numero = OnlyAlphaNum(Trim(CNPJ));
  wCampo(TipoCampoCNPJ(numero), ID, "CNPJ", 14, 14, obrigatorio ? 1 : 0, numero, "CNPJ(MF)", true, "");
  if (!CNPJValido(numero)) wAlerta(ID, "CNPJ", "CNPJ(MF)", MsgConteudoInvalido);
}

void TGerador::wCampoCPF(const std::string& ID, const std::string& CPF, int cPais, bool obrigatorio) {
  if (cPais != 1058) {
    wCampo(TZUReTipoCampo::tcStr, ID, "CPF", 0, 0, 1, "");
    return;
  }
  // Letters are dropped here, while wCampoCNPJ keeps them.
  std::string numero = OnlyNumbers(Trim(CPF));
  wCampo(TZUReTipoCampo::tcEsp, ID, "CPF", 11, 11, obrigatorio ? 1 : 0, numero, "CPF", true, "");
  if (!CPFValido(numero)) wAlerta(ID, "CPF", "CPF", MsgConteudoInvalido);
}

void TGerador::wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
                       const std::string& Alerta) {
  if (Trim(Alerta).empty()) return;
  // The placeholders are filled one after another, so text inserted by an early step is searched
  // again by the later ones.
  std::string linha = StringReplace(FOpcoes.FormatoAlerta, "%TAGNIVEL%", FTagNivel);
  linha = StringReplace(linha, "%TAG%", TAG);
  linha = StringReplace(linha, "%ID%", ID);
  linha = StringReplace(linha, "%MSG%", Alerta);
  linha = StringReplace(linha, "%DESCRICAO%", Trim(Descricao));
  ListaDeAlertas.push_back(linha);
}

void TGerador::wTexto(const std::string& Texto) { ArquivoFormatoXML += Texto; }

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TdfeFormatoGravacao FormatoGravacao) {
  const std::string& texto = FormatoGravacao == TdfeFormatoGravacao::fgXML ? ArquivoFormatoXML : ArquivoFormatoTXT;
  try {
    GravarArquivoDuravel(CaminhoArquivo, texto + "\r\n");
  } catch (const EGravacaoArquivo& e) {
    throw EZUReException("Não foi possível gravar o arquivo \"" + CaminhoArquivo + "\": " + std::strerror(e.Erro()));
  }
  // The result carries no failure: a write error leaves by the exception above.
  return true;
}

void TGerador::gtNivel(const std::string& ID) {
  FIDNivel = UpperCase(ID);
  // Without a layout the text stays empty, and gtCampo and gtAjustarRegistros return at once on
  // that.
  if (LayoutArquivoTXT.empty()) return;
  std::string marca = "<" + ID + ">";
  for (const auto& linha : LayoutArquivoTXT)
    if (ContainsText(linha, marca)) ArquivoFormatoTXT += linha + "\r";
}

void TGerador::gtCampo(const std::string& Tag, const std::string& ConteudoProcessado) {
  if (ArquivoFormatoTXT.empty()) return;
  std::string marca = "<" + FIDNivel + ">";
  // In a record of the current group "|cProd¨" becomes "|001". The end mark goes with the
  // placeholder, so a record already filled is not changed by a later call for the same field.
  auto linhas = Split(ArquivoFormatoTXT, '\r');
  for (auto& linha : linhas)
    if (ContainsText(linha, marca))
      linha = StringReplace(linha, "|" + Tag + Diaerese, "|" + ConteudoProcessado, false, true);
  ArquivoFormatoTXT = Join(linhas, "\r");
}

void TGerador::gtAjustarRegistros(const std::string& ID) {
  if (ArquivoFormatoTXT.empty()) return;
  auto linhas = Split(ArquivoFormatoTXT, '\r');
  for (auto& linha : linhas) {
    if (linha.empty()) continue;
    // An unfilled placeholder "|name¨" leaves its field empty.
    std::size_t fim;
    while ((fim = linha.find(Diaerese)) != std::string::npos) {
      // The name is cut back to the bar before it: "|10|xPed¨|5" becomes "|10||5", which keeps the
      // number of fields. Each turn removes one mark, so the loop ends.
      std::size_t inicio = linha.rfind('|', fim);
      if (inicio == std::string::npos) inicio = fim;
      else ++inicio;
      linha.erase(inicio, fim + Diaerese.size() - inicio);
    }
    linha = StringReplace(linha, "^ID^", ID);
    // Everything up to the first ">" is the group marker, which must not reach the finished
    // record.
    std::size_t gt = linha.find('>');
    if (gt != std::string::npos) linha.erase(0, gt + 1);
  }
  ArquivoFormatoTXT = Join(linhas, "\r");
}

}  // namespace tarvo
