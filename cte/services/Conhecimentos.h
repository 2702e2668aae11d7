#pragma once

// The documents the CT-e component works on, on the families' document list. Each Conhecimento
// owns its TCTe with its own writer and reader; the list loads documents from files, streams
// and texts that may hold several of them, and signs, validates, checks, saves and prints all
// of them.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cte/model/ConversaoCTe.h"
#include "dfe/component/DocumentosDFe.h"

namespace tarvo {
class TZUReDFe;
}

namespace tarvo {
struct TRegrasLeiaute;
}

namespace tarvo::cte {

class TCTe;
class TCTeXmlReader;
class TCTeXmlWriter;
class EZUReCTeException;
class TConfiguracoesCTe;
class TConhecimentos;
class TZUReCTe;

// The model of a document by its code and type: a simplified CT-e (or its substitute) is
// model 57 with a type of its own.
TModeloCTe ModeloDoDocumento(const TCTe& ACTe);
// The root element of a model's document: "CTe", "CTeOS", "GTVe" or "CTeSimp".
const char* RaizDoModelo(TModeloCTe AModelo);

class Conhecimento : public TDocumentoDFe {
public:
  // A new document with the defaults of the component's settings.
  explicit Conhecimento(TConhecimentos& Collection);
  ~Conhecimento() override;

  TCTe& CTe() { return *FCTe; }
  const TCTe& CTe() const { return *FCTe; }

  const std::string& NomeArqPDF() const { return FNomeArqPDF; }
  void SetNomeArqPDF(const std::string& v) { FNomeArqPDF = v; }

  // Stored as UTF-8 with its declaration. XMLAssinado takes the same text only when it holds
  // a signature that verifies; any other text empties it.
  void SetXMLOriginal(const std::string& AValue);
  void SetXMLAssinado(const std::string& AValue) {
    FXMLAssinado = AValue;
    FArvoreDoTexto = false;
  }

  // The protocol's status in CTe().procCTe.
  bool Confirmado() const;
  bool Processado() const;
  bool Cancelado() const;
  int cStat() const;
  std::string Msg() const;
  // The access key held in infCTe.Id.
  std::string NumID() const override;

  bool LerXML(const std::string& AXML) override;
  // NomeArq follows a changed key into the same folder.
  std::string GerarXML() override;

  // Checks the issuer against the certificate, signs infCte, adds the QR code outside the
  // signed part and saves the signed document when the settings say so.
  void Assinar() override;
  // The modal group against its own schema, then the document; raises EZUReCTeException with
  // the document number.
  void Validar();
  // Never raises and never signs: false with ErroValidacao set when the document holds no
  // signature or one that does not verify.
  bool VerificarAssinatura();
  // The authority's rules 502, 897, 252, 503 and 226, and 365 on vTotDFe (when given) by the
  // calendar row of the CT-e's issue date; false with ErroRegrasdeNegocios set.
  bool ValidarRegrasdeNegocios();
  // vTotDFe as the row's switches compute it: vTPrest, plus vIBS and vCBS once the totals count
  // them added to the value.
  static double ValorTotalDoDFeEsperado(const TCTe& ACTe, const TRegrasLeiaute& ARegras);

  void Imprimir();
  void ImprimirPDF();
  bool ImprimirPDF(std::string& AStream);

protected:
  std::string PastaDoDocumento() const override;
  std::string GerarPDFEmail() override;
  [[noreturn]] void Falhar(const std::string& AMensagem) const override;

private:
  TZUReCTe& Componente() const;
  TConfiguracoesCTe& Configuracoes() const;
  // The document's root element with the layout's namespace, out of a bare or processed text;
  // empty when the text has none.
  std::string ExtrairDocumento(const std::string& texto) const;
  // True when the text holds a Signature over infCte that verifies.
  bool AssinaturaConfere(const std::string& texto, std::string& Mensagem) const;
  // ManterArvore keeps the writer's tree of the text for signing.
  // AEmissao: the writing issues the document (the homologation names apply).
  void Gerar(bool ManterArvore, bool AEmissao);
  // The text taken as the document's own: XMLAssinado follows it when signed.
  void GuardarTexto(std::string&& AValue, bool AAssinado);

  TConhecimentos& FCollection;
  std::unique_ptr<TCTe> FCTe;
  std::unique_ptr<TCTeXmlWriter> FCTeW;
  std::unique_ptr<TCTeXmlReader> FCTeR;
  std::string FNomeArqPDF;
};

class TConhecimentos : public TDocumentosDFe<TConhecimentos, Conhecimento, EZUReCTeException, TZUReCTe> {
public:
  // The owner must be a CT-e component: "AOwner deve ser do tipo TZUReCTe" otherwise.
  explicit TConhecimentos(TZUReDFe* AOwner);
  ~TConhecimentos() override;

  TZUReCTe& ZUReCTe() const { return *FComponente; }
  TConfiguracoesCTe& Configuracoes() const;
  std::string GetNamePath() const { return "Conhecimento"; }

  void GerarCTe() { GerarDocumentos(); }
  // Erros gets each failing document's message and a line break; false when one failed or
  // when there is none ("Nenhum CTe carregado").
  bool VerificarAssinatura(std::string& Erros);
  bool ValidarRegrasdeNegocios(std::string& Erros);

  // True when the list holds a document afterwards. A file's documents take its name as NomeArq.
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarCTe = false);
  bool LoadFromString(const std::string& AXMLString, bool AGerarCTe = false);

  // Saves every document (while the saves succeed) in the folder of the path; each under its
  // own default name, also when a file name is given (one file would keep only the last).
  bool GravarXML(const std::string& APathNomeArquivo = "");

  void Imprimir();
  void ImprimirPDF();
  void ImprimirPDF(std::string& AStream);
};

}  // namespace tarvo::cte
