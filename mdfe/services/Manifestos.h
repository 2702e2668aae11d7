#pragma once

// The manifests the MDF-e component works on, on the families' document list.

#include <memory>
#include <string>

#include "dfe/component/DocumentosDFe.h"

namespace tarvo::mdfe {

class TMDFe;
class TMDFeXmlWriter;
class TMDFeXmlReader;
class TManifestos;
class TZUReMDFe;
class EZUReMDFeException;
class TConfiguracoesMDFe;

class Manifesto : public TDocumentoDFe {
public:
  explicit Manifesto(TManifestos& Collection);
  ~Manifesto() override;

  TMDFe& MDFe() { return *FMDFe; }
  const TMDFe& MDFe() const { return *FMDFe; }

  std::string NumID() const override;
  bool LerXML(const std::string& AXML) override;
  std::string GerarXML() override;
  // Checks the issuer against the certificate, puts the QR code outside the signed part and
  // signs infMDFe through the component's signer.
  void Assinar() override;
  // The modal group against its own schema, then the manifest, both of the package of the
  // manifest's own issue date; raises EZUReMDFeException with the manifest's number.
  void Validar();
  // False with ErroValidacao set when the text holds no signature or one that does not verify.
  bool VerificarAssinatura();
  // The protocol's status.
  bool Autorizado() const;

  // The signed manifest and the protocol as received become the mdfeProc.
  void GerarProcessado(const std::string& AProtocolo);

protected:
  std::string PastaDoDocumento() const override;
  std::string GerarPDFEmail() override { return {}; }
  [[noreturn]] void Falhar(const std::string& AMensagem) const override;

private:
  TZUReMDFe& Componente() const;
  TConfiguracoesMDFe& Configuracoes() const;
  bool AssinaturaConfere(const std::string& texto, std::string& Mensagem) const;
  void GuardarTexto(std::string&& AValue, bool AAssinado);
  // Writes the manifest from its model; AEmissao: the writing issues it (the issuer's CSRT hash
  // applies).
  void Gerar(bool AEmissao);

  TManifestos& FCollection;
  std::unique_ptr<TMDFe> FMDFe;
  std::unique_ptr<TMDFeXmlWriter> FMDFeW;
  std::unique_ptr<TMDFeXmlReader> FMDFeR;
};

class TManifestos : public TDocumentosDFe<TManifestos, Manifesto, EZUReMDFeException, TZUReMDFe> {
public:
  explicit TManifestos(TZUReDFe* AOwner);
  ~TManifestos() override;

  TZUReMDFe& ZUReMDFe() const { return *FComponente; }
  TConfiguracoesMDFe& Configuracoes() const;

  bool LoadFromFile(const std::string& CaminhoArquivo);
  bool LoadFromString(const std::string& AXMLString, bool AGerar = false);
};

}  // namespace tarvo::mdfe
