#pragma once

#include <memory>
#include <string>

namespace tarvo {

struct TConfiguracaoDANFE;

// The issuer's logo on the DANFE. The logo files live in the program's folder: "logo.JPG"
// (a "logo.BMP" alone is turned into a JPEG copy first) or, else, "logo_expandido.JPG", which
// switches the expanded-logo option on. File names match without regard to case.
class iLogoNfe {
public:
  virtual ~iLogoNfe();
  // Received documents are printed without the issuer's logo and without the system text.
  virtual void InserirLogoRecebida(TConfiguracaoDANFE& danfe) = 0;
  // Raises, with the logo cleared, when the logo file found is not an image.
  virtual void InserirLogoEmitida(TConfiguracaoDANFE& danfe) = 0;
};

class TLogoNfe : public iLogoNfe {
public:
  static std::shared_ptr<iLogoNfe> New();
  ~TLogoNfe() override;
  void InserirLogoRecebida(TConfiguracaoDANFE& danfe) override;
  void InserirLogoEmitida(TConfiguracaoDANFE& danfe) override;
};

// The file of that name in the folder, found without regard to case; empty when none.
std::string ArquivoNaPasta(const std::string& pasta, const std::string& nome);

// When the file exists: loads it as an image and saves it as a JPEG (default quality) under the
// same path with the extension ".jpg"; raises "Arquivo de imagem inválido: " + path when the
// file is not an image.
void ConverterLogoJPG(const std::string& caminho);

}  // namespace tarvo
