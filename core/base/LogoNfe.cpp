/*
 * Picks the image a printed DANFE carries and writes its path into the settings object that the
 * caller passes in. Each lookup reads the disk afresh, so a JPEG that the conversion has just
 * written is found by the next one. The class keeps no state of its own, and an image that cannot
 * be read or written is reported as an EZUReException.
 */
#include "core/base/LogoNfe.h"

#include <QImage>
#include <QImageReader>
#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/ConfiguracaoImpressao.h"
#include "core/base/QtTexto.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace fs = std::filesystem;

iLogoNfe::~iLogoNfe() = default;
TLogoNfe::~TLogoNfe() = default;

std::shared_ptr<iLogoNfe> TLogoNfe::New() { return std::make_shared<TLogoNfe>(); }

std::string ArquivoNaPasta(const std::string& pasta, const std::string& nome) {
  std::error_code ec;
  const std::string exato = IncluirBarra(pasta) + nome;
  // An exact match spares reading the folder. Otherwise the first match in directory order wins,
  // and that order is unspecified.
  if (fs::is_regular_file(exato, ec)) return exato;
  const std::string procurado = UpperCase(nome);
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec))
    if (it->is_regular_file(ec) && UpperCase(it->path().filename().string()) == procurado) return it->path().string();
  return {};
}

void ConverterLogoJPG(const std::string& caminho) {
  std::error_code ec;
  if (!fs::is_regular_file(caminho, ec)) return;
  QImage imagem;
  if (!imagem.load(ParaQString(caminho))) throw EZUReException("Arquivo de imagem inválido: " + caminho);
  // "logo.BMP" becomes "logo.jpg"; the extension is lower case here, yet the search for "logo.JPG"
  // still finds it.
  const std::string destino = fs::path(caminho).replace_extension(".jpg").string();
  if (!imagem.save(ParaQString(destino), "JPEG"))
    throw EZUReException("Erro ao gravar o arquivo " + destino);
}

void TLogoNfe::InserirLogoRecebida(TConfiguracaoDANFE& danfe) {
  danfe.Logo.clear();
  danfe.Sistema.clear();
}

void TLogoNfe::InserirLogoEmitida(TConfiguracaoDANFE& danfe) {
  // The template DANFE takes JPEG logos.
  const std::string pasta = PastaPrograma();
  // Cleared before any step that can raise, so that a failure leaves no earlier path behind.
  danfe.Logo.clear();
  if (ArquivoNaPasta(pasta, "logo.JPG").empty()) {
    const std::string bmp = ArquivoNaPasta(pasta, "logo.BMP");
    if (!bmp.empty()) ConverterLogoJPG(bmp);
  }
  std::string logo = ArquivoNaPasta(pasta, "logo.JPG");
  bool expandido = false;
  if (logo.empty()) {
    logo = ArquivoNaPasta(pasta, "logo_expandido.JPG");
    expandido = !logo.empty();
  }
  if (logo.empty()) return;
  if (!QImageReader(ParaQString(logo)).canRead()) throw EZUReException("Arquivo de imagem inválido: " + logo);
  danfe.Logo = logo;
  // Only switched on here: with an ordinary logo the caller's own setting stays.
  if (expandido) danfe.ExpandeLogoMarca = true;
}

}  // namespace tarvo
