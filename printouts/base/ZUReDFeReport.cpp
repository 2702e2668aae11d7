/*
 * Settles where a print-out's PDF goes and how its numbers are written. Folder and file name are
 * two stored values with two setters that feed each other: a path given to either one is split and
 * each half is stored in its own place. Reading the folder back applies the default and the
 * per-document sub-folder at that moment, so neither is ever stored. The three formatters share
 * the decimals settings, choosing between a free mask and a mask built from a digit count.
 */
#include "printouts/base/ZUReDFeReport.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string_view>

#include "dfe/base/StrUtils.h"
#include "printouts/base/TextoNumero.h"

namespace tarvo::printouts {

namespace {

bool Separador(char c) { return c == '/' || c == '\\'; }

std::string ComSeparador(std::string pasta) {
  if (!pasta.empty() && !Separador(pasta.back())) pasta += '/';
  return pasta;
}

// Position just after the last separator (0 when there is none).
std::size_t InicioNome(std::string_view caminho) {
  auto p = caminho.find_last_of("/\\");
  return p == std::string_view::npos ? 0 : p + 1;
}

// A dot counts only with text on both sides of it in the last path part: "nota.pdf" has an
// extension, ".pdf" and "nota." have none.
bool TemExtensao(std::string_view caminho) {
  std::string_view nome = caminho.substr(InicioNome(caminho));
  auto ponto = nome.rfind('.');
  return ponto != std::string_view::npos && ponto > 0 && ponto + 1 < nome.size();
}

}  // namespace

void TCasasDecimais::SetqCom(int v) { FqCom = v > 3 ? 4 : (v < 1 ? 0 : v); }
void TCasasDecimais::SetvUnCom(int v) { FvUnCom = v > 9 ? 10 : (v < 1 ? 0 : v); }
void TCasasDecimais::SetAliquota(int v) { FAliquota = v > 4 ? 4 : (v < 0 ? 0 : v); }

std::string PastaDoPrograma() {
  char buf[4096];
  // readlink writes no terminating zero, so the text is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string exe(buf, static_cast<std::size_t>(n));
  return exe.substr(0, InicioNome(exe));
}

bool ArquivoExiste(const std::string& nome) {
  std::error_code ec;
  // The error_code overload makes a failed examination come back as false instead of an exception.
  return std::filesystem::is_regular_file(nome, ec);
}

void TZUReDFeReport::SetPathPDF(const std::string& v) {
  if (v == FPathPDF) return;
  std::string valor = Trim(v);
  std::string nome;
  // "/tmp/out/nota.pdf" becomes folder "/tmp/out/" and name "nota.pdf". A folder with a dot in its
  // last part needs a trailing separator, or that part is taken as the name.
  if (TemExtensao(valor)) {
    auto i = InicioNome(valor);
    nome = valor.substr(i);
    valor = valor.substr(0, i);
  }
  if (!valor.empty()) FPathPDF = ComSeparador(valor);
  if (!nome.empty()) SetNomeDocumento(nome);
}

std::string TZUReDFeReport::PathPDF() {
  std::string pasta = Trim(FPathPDF);
  if (pasta.empty()) pasta = PastaDoPrograma() + "pdf/";
  // The separator is added again because an override of PastaPDFDocumento may return a folder
  // without one.
  if (FUsaSeparadorPathPDF) pasta = ComSeparador(PastaPDFDocumento(pasta));
  return pasta;
}

void TZUReDFeReport::SetNomeDocumento(const std::string& v) {
  if (v == FNomeDocumento) return;
  std::string nome = Trim(v);
  auto i = InicioNome(nome);
  if (i > 0) {
    FPathPDF = ComSeparador(nome.substr(0, i));
    nome = nome.substr(i);
  }
  if (nome.empty()) return;
  if (!TemExtensao(nome)) nome += ".pdf";
  FNomeDocumento = nome;
}

std::string TZUReDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais) const {
  double inteira;
  double fracao = std::modf(dValor, &inteira);
  // Without forcing, 10.0 gives "10"; forced, with two decimals set, it gives "10,00".
  if (!(fracao > 0) && !dForcarDecimais) return FormatarNumeroBR(dValor, "0.##########");
  if (FCasasDecimais.Formato() == TDetFormato::tdetMascara) return FormatarNumeroBR(dValor, FCasasDecimais.MaskqCom());
  return FormatarNumeroBR(dValor, MascaraDecimais(FCasasDecimais.qCom()));
}

std::string TZUReDFeReport::FormatarValorUnitario(double dValor) const {
  if (FCasasDecimais.Formato() == TDetFormato::tdetMascara)
    return FormatarNumeroBR(dValor, FCasasDecimais.MaskvUnCom());
  return FormatarNumeroBR(dValor, MascaraDecimais(FCasasDecimais.vUnCom()));
}

std::string TZUReDFeReport::FormatarAliquota(double dValor) const {
  if (FCasasDecimais.Formato() == TDetFormato::tdetMascara)
    return FormatarNumeroBR(dValor, FCasasDecimais.MaskAliquota());
  return FormatarNumeroBR(dValor, MascaraDecimais(FCasasDecimais.Aliquota()));
}

}  // namespace tarvo::printouts
