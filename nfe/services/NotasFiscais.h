#pragma once

// The notes the NF-e component works on, on the families' document list. Each NotaFiscal owns
// its document model with its own writer and reader; the collection loads notes from files,
// streams and texts that may hold several documents, and signs, validates, checks, saves and
// prints all of them.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "dfe/component/DocumentosDFe.h"
#include "nfe/model/NFe.h"

struct _xmlDoc;

namespace tarvo {
class TZUReDFe;
}

namespace tarvo::nfe {

class ERAVuZEvException;
class TRAVuZEv;
class TConfiguracoesNFe;
class TNFeXmlReader;
class TNFeXmlWriter;
class TNotasFiscais;

// How the notes of the process were signed: as their text was read (the text is the document),
// as the writer had just made them, or written again from their model first.
struct TContagemAssinaturasNFe {
  std::uint64_t ComoLidas = 0;
  std::uint64_t ComoGeradas = 0;
  std::uint64_t Regeneradas = 0;
};
TContagemAssinaturasNFe ContagemAssinaturasNFe();

class NotaFiscal : public TDocumentoDFe {
public:
  // A new note with the defaults of the component's configuration.
  explicit NotaFiscal(TNotasFiscais& Collection);
  ~NotaFiscal() override;

  TNFe& NFe() { return *FNFe; }
  const TNFe& NFe() const { return *FNFe; }

  // Stored as UTF-8 with its declaration; a signed text ("<signature" in any case) becomes
  // XMLAssinado too, any other empties it.
  void SetXMLOriginal(const std::string& AValue);
  void SetXMLAssinado(const std::string& AValue);

  // The protocol's status in NFe().procNFe.
  bool Confirmada() const;
  bool Processada() const;
  bool Cancelada() const;
  int cStat() const;
  std::string Msg() const;
  // The access key held in infNFe.ID.
  std::string NumID() const override;

  // Writes the note with the configuration's writer options; XMLOriginal and Alertas follow.
  // A note whose signed text was read or set (received, stored authorised, or its processed
  // document) keeps that text until it is signed again: it is stored and mailed as signed.
  std::string GerarXML() override;
  // Reads the text into a fresh model (the model is emptied first, so nothing of an earlier
  // read stays); the reader's errors pass through.
  bool LerXML(const std::string& AXML) override;
  // The same taking the text over, without a copy when it declares UTF-8 already.
  bool LerXML(std::string&& AXML);
  // Checks the issuer against the certificate (unless ValidarEmitenteCertificado is off), signs
  // infNFe and, for an NFC-e, adds the QR code and consultation address outside the signed
  // part; saves the signed note when the configuration says so.
  void Assinar() override;
  // Schema validation of the NFe element; raises ERAVuZEvException with the note number.
  void Validar();
  // Never raises: false with ErroValidacao set when the signature does not verify.
  bool VerificarAssinatura();
  // Takes over what the other note holds (its model, writer and reader with their trees, its
  // texts, file name, alerts and errors) and leaves it this one's. A note read, signed and
  // validated through another component configured alike thus joins this list as it is.
  void Assumir(NotaFiscal& outra);
  bool ValidarRegrasdeNegocios();

  // This system has no TXT layout: an empty text.
  std::string GerarTXT() const;
  bool GravarTXT(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");

  void Imprimir();
  void ImprimirPDF();
  bool ImprimirPDF(std::string& AStream);

protected:
  std::string PastaDoDocumento() const override;
  std::string GerarPDFEmail() override;
  [[noreturn]] void Falhar(const std::string& AMensagem) const override;

private:
  TRAVuZEv& Componente() const;
  TConfiguracoesNFe& Configuracoes() const;
  // The NFe element with the layout's namespace; empty when the text has none.
  std::string ExtrairNFe(const std::string& texto) const;
  void LerAssinatura(const std::string& assinado);
  // The writer's options, CSRT and time-zone mode taken from the configuration; AEmissao says
  // whether the writing issues the note.
  void ConfigurarEscritor(bool AEmissao);
  // GerarXML without handing back a copy of the text. AGuardarModelo keeps what the text was
  // written from, so that signing can tell whether the text is still the note's.
  void Gerar(bool AGuardarModelo, bool AEmissao);
  // XMLOriginal is the unsigned text the writer made, with its tree, of the model as it is
  // now and under the configuration in force: signing takes it as it stands.
  bool TextoGeradoAtual();
  // SetXMLOriginal taking the text over when it is UTF-8 with its declaration already.
  void GuardarXMLOriginal(std::string&& AValue);
  // Reads XMLOriginal into a fresh model.
  bool LerXMLOriginal();
  // The text read is signed as it stands when it is the document the writer would make of the
  // model now: its form is the writer's (checked on reading), nothing changed the model since,
  // and the rules of an issue are either already in it (the key, the homologation name, the
  // CSRT hash) or applied on it here. False when the note has to be written again.
  bool TextoLidoServe();
  // The schema of the note's layout (its calendar's package for its issue date); raises for a
  // layout out of the calendar.
  std::string EsquemaDaNota();
  // The libxml2 tree of the text: the writer's, or the reader's for a text signed as read.
  _xmlDoc* ArvoreDoTexto() const;

  TNotasFiscais& FCollection;
  std::unique_ptr<TNFe> FNFe;
  std::unique_ptr<TNFeXmlWriter> FNFeW;
  std::unique_ptr<TNFeXmlReader> FNFeR;
  bool FTextoAssinadoLido = false;
  // The model and writer settings of the text GerarXML made; none once the text changed.
  struct TTextoGerado;
  std::unique_ptr<TTextoGerado> FTextoGerado;
  // The model as the reader left it, while the reader's tree is kept for signing the text read.
  struct TTextoLido;
  std::unique_ptr<TTextoLido> FTextoLido;
  // The tree of the text is the reader's (the text was signed as read).
  bool FArvoreDoLeitor = false;
  // The signed text already found valid against this schema when it was signed; empty for none.
  std::string FEsquemaValidado;
  std::string FTextoValidado;
};

class TNotasFiscais : public TDocumentosDFe<TNotasFiscais, NotaFiscal, ERAVuZEvException, TRAVuZEv> {
public:
  // The owner must be an NF-e component: "AOwner deve ser do tipo TRAVuZEv" otherwise.
  explicit TNotasFiscais(TZUReDFe* AOwner);
  ~TNotasFiscais();

  TRAVuZEv& RAVuZEv() const { return *FComponente; }
  TConfiguracoesNFe& Configuracoes() const;
  std::string GetNamePath() const { return "NotaFiscal"; }

  void GerarNFe() { GerarDocumentos(); }
  // Erros gets each failing note's message and a line break; false when one failed or when
  // there is no note ("Nenhuma NFe carregada").
  bool VerificarAssinatura(std::string& Erros);
  bool ValidarRegrasdeNegocios(std::string& Erros);

  // True only when the call added at least one note. A file's notes take its name as NomeArq.
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe = false);
  bool LoadFromString(const std::string& AXMLString, bool AGerarNFe = false);

  // Saves every note (while the saves succeed) in the folder of the path, under its file
  // name when one is given, else each under its own default name.
  bool GravarXML(const std::string& APathNomeArquivo = "");
  bool GravarTXT(const std::string& APathNomeArquivo = "");

  void Imprimir();
  void ImprimirCancelado();
  void ImprimirResumido();
  void ImprimirPDF();
  void ImprimirPDF(std::string& AStream);
  void ImprimirResumidoPDF();
  void ImprimirResumidoPDF(std::string& AStream);
};

}  // namespace tarvo::nfe
