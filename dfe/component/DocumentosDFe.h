#pragma once

// The documents a family's component works on, one shape for the families. A document
// (TDocumentoDFe) keeps its text as written or read and as signed, the messages of its last
// checks and its file's name, and is saved, streamed and mailed the same way in every family;
// the family gives its model, writer and reader, its signing and validation, its dated folder
// and its print-out. The list (TDocumentosDFe) makes its items, finds them by key, walks the road
// each takes (written, signed, validated, checked, saved) over all of them in order and loads
// them from files, streams and texts that may hold several; the family gives the shapes of its
// documents in a text and what its own road does differently, as data.
//
// The XML texts are UTF-8 with the UTF-8 declaration in front.

#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dfe/base/ObjectList.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ConfiguracoesDocumento.h"

namespace tarvo {

class TZUReDFe;
class TZUReXmlWriterOptions;

// The writer options every family takes from its common settings: the alert format, accents,
// blanks, indentation and line break, and the time-zone mode dates are written in.
void AplicarOpcoesEscrita(TZUReXmlWriterOptions& AOpcoes, const TConfiguracoes& AConfiguracoes);

// A family's writer (TEscritor, with Opcoes(), IdCSRT and CSRT) set from the family's settings:
// the common options, the municipality table and the technical responsible's CSRT.
template <class TEscritor>
void PrepararEscritor(TEscritor& AEscritor, const TConfiguracoes& AConfiguracoes,
                      const TArquivosConfDocumento& AArquivos) {
  auto& o = AEscritor.Opcoes();
  AplicarOpcoesEscrita(o, AConfiguracoes);
  o.NormatizarMunicipios = AArquivos.NormatizarMunicipios();
  o.PathArquivoMunicipios = AArquivos.PathArquivoMunicipios();
  AEscritor.IdCSRT = AConfiguracoes.RespTec().IdCSRT();
  AEscritor.CSRT = AConfiguracoes.RespTec().CSRT();
}

// The bytes of a file of documents; none when it cannot be opened.
std::optional<std::string> LerArquivoDocumentos(const std::string& ACaminho);

class TDocumentoDFe {
public:
  virtual ~TDocumentoDFe();
  TDocumentoDFe(const TDocumentoDFe&) = delete;
  TDocumentoDFe& operator=(const TDocumentoDFe&) = delete;

  const std::string& NomeArq() const { return FNomeArq; }
  void SetNomeArq(const std::string& v) { FNomeArq = v; }

  const std::string& XML() const { return FXMLOriginal; }
  void SetXML(const std::string& AXML) { LerXML(AXML); }
  const std::string& XMLOriginal() const { return FXMLOriginal; }
  // Signs the document first when it has no signed text yet.
  const std::string& XMLAssinado();

  const std::string& Alertas() const { return FAlertas; }
  const std::string& ErroValidacao() const { return FErroValidacao; }
  const std::string& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
  const std::string& ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }

  // The access key held in the document's Id (letters kept: the CNPJ in force may have them).
  virtual std::string NumID() const = 0;
  // Reads the text into a fresh model; the reader's errors pass through.
  virtual bool LerXML(const std::string& AXML) = 0;
  // Writes the document with the settings' writer options; XMLOriginal and Alertas follow.
  virtual std::string GerarXML() = 0;
  virtual void Assinar() = 0;

  // The file of the document: NumID + the family's suffix ("-nfe.xml") when no name is given
  // (raising "ID Inválido. Impossível Salvar XML" without a key); a name with a folder ignores
  // PathArquivo; without a folder, the document's dated folder of the settings.
  std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = "", std::string PathArquivo = "") const;
  // Written first when it has no text; NomeArq becomes the file's name.
  bool GravarXML(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");
  // AStream := the bytes of XMLOriginal (generated first when empty).
  bool GravarStream(std::string& AStream);

  // The document's XML (as NumID + the family's suffix) and, when EnviaPDF and a print-out is
  // linked, its PDF; "Componente ZUReMail não associado" without a mail component.
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem = {},
                   bool EnviaPDF = true, const std::vector<std::string>& sCC = {},
                   const std::vector<std::string>& Anexos = {}, const std::vector<std::string>& sReplyTo = {},
                   bool ManterPDFSalvo = true, const std::vector<std::string>& sBCC = {});

protected:
  // ASufixoArquivo names the document's file after its key ("-nfe.xml").
  TDocumentoDFe(TZUReDFe& AComponente, const char* ASufixoArquivo);

  // The document's dated folder of the settings, where it is saved when no folder is given.
  virtual std::string PastaDoDocumento() const = 0;
  // The document's PDF written for a mail: its file, or empty without a print-out linked.
  virtual std::string GerarPDFEmail() = 0;
  // Raises the family's exception.
  [[noreturn]] virtual void Falhar(const std::string& AMensagem) const = 0;

  // The key in an Id written with the family's prefix ("NFe" + key).
  static std::string NumIDDoId(const std::string& AId, std::string_view APrefixo);
  // The writer's alerts, one a line.
  void GuardarAlertas(const std::vector<std::string>& AAlertas);
  // A document with a file name, written again under another key, takes its new key's name in
  // the same folder.
  void SeguirChave(const std::string& AIdAnterior, const std::string& AIdAtual);
  // ErroValidacao (APrefixo, the document's number and the alerts) and ErroValidacaoCompleto
  // (with the schema's messages besides) set; the one of them the settings show, for the
  // family to raise.
  const std::string& FalhaValidacao(const std::string& APrefixo, long long ANumero, const std::string& AMensagens);
  // The signed text saved under NomeArq, or under its default name when it has none.
  void GravarAssinado();

  TZUReDFe& FPComponente;
  std::string FNomeArq;
  std::string FXMLOriginal;
  std::string FXMLAssinado;
  std::string FAlertas;
  std::string FErroValidacao;
  std::string FErroValidacaoCompleto;
  std::string FErroRegrasdeNegocios;
  // The writer's tree is the document of the text it was made for (which text, the family says).
  bool FArvoreDoTexto = false;
  // The model was read from a text: written back without being signed it says what it said, and
  // the rules of an issue (the homologation names) wait for its signing.
  bool FLido = false;
  // Whether a writing of the document is its issue: when it is signed, or when it was never read.
  bool EscritaDeEmissao(bool AAssinando) const { return AAssinando || !FLido; }

private:
  const char* FSufixoArquivo;
};

// TLista is the family's list (derived from this); TItem its document, built from the list;
// TExcecao the family's exception; TComponente its component, which owns the list.
template <class TLista, class TItem, class TExcecao, class TComponente>
class TDocumentosDFe : public TZUReObjectList<TItem> {
public:
  TItem* Add() { return TZUReObjectList<TItem>::Add(std::make_unique<TItem>(Lista())); }
  TItem* Insert(int Index) { return TZUReObjectList<TItem>::Insert(Index, std::make_unique<TItem>(Lista())); }

  // The first document whose key is the one given (letters and digits compared); null when none.
  TItem* Localizar(const std::string& AChave) const {
    const std::string chave = UpperCase(OnlyAlphaNum(AChave));
    if (chave.empty()) return nullptr;
    for (int i = 0; i < this->Count(); ++i)
      if (this->Items(i)->NumID() == chave) return this->Items(i);
    return nullptr;
  }

  // Every document in order; the first failure stops with its exception, the documents before
  // it keep what they got.
  void Assinar() {
    for (const auto& d : *this) d->Assinar();
  }
  void Validar() {
    for (const auto& d : *this) d->Validar();
  }

  // The stream's whole text, from its start, through the family's LoadFromString.
  bool LoadFromStream(std::istream& AStream, bool AGerar = false) {
    AStream.clear();
    AStream.seekg(0);
    return Lista().LoadFromString(std::string(std::istreambuf_iterator<char>(AStream), {}), AGerar);
  }

protected:
  // AOwner must be the family's component, ANome the name of its type in the message that
  // refuses any other ("AOwner deve ser do tipo TRAVuZEv").
  TDocumentosDFe(TZUReDFe* AOwner, const char* ANome) : FComponente(dynamic_cast<TComponente*>(AOwner)) {
    if (!FComponente) throw TExcecao(std::string("AOwner deve ser do tipo ") + ANome);
  }

  // Every document written again from its model.
  void GerarDocumentos() {
    for (const auto& d : *this) d->GerarXML();
  }

  // Every document's signature checked: Erros gets each failing document's message and a line
  // break. False when one failed, and with ANenhum in Erros when the list is empty.
  bool VerificarAssinaturas(std::string& Erros, const std::string& ANenhum) {
    if (this->Count() == 0) {
      Erros = ANenhum;
      return false;
    }
    bool ok = true;
    for (const auto& d : *this)
      if (!d->VerificarAssinatura()) {
        Erros += d->ErroValidacao() + "\r\n";
        ok = false;
      }
    return ok;
  }

  // Every document's business rules: Erros gets each failing document's messages and a line
  // break, ASemRepetir leaving out messages Erros holds already.
  bool ValidarRegrasDosDocumentos(std::string& Erros, bool ASemRepetir) {
    bool ok = true;
    for (const auto& d : *this)
      if (!d->ValidarRegrasdeNegocios()) {
        if (!ASemRepetir || Erros.find(d->ErroRegrasdeNegocios()) == std::string::npos)
          Erros += d->ErroRegrasdeNegocios() + "\r\n";
        ok = false;
      }
    return ok;
  }

  // The file's bytes; "Arquivo não encontrado ou sem permissão de leitura: " with its path when
  // it cannot be read.
  static std::string LerArquivo(const std::string& ACaminho) {
    std::optional<std::string> texto = LerArquivoDocumentos(ACaminho);
    if (!texto) throw TExcecao("Arquivo não encontrado ou sem permissão de leitura: " + ACaminho);
    return std::move(*texto);
  }

  // The documents of a file's text, through the family's LoadFromString, each named after the
  // file; its answer.
  bool CarregarDoArquivo(const std::string& ATexto, const std::string& ACaminho, bool AGerar) {
    const int antes = this->Count();
    const bool resultado = Lista().LoadFromString(ATexto, AGerar);
    for (int i = antes; i < this->Count(); ++i) this->Items(i)->SetNomeArq(ACaminho);
    return resultado;
  }

  // Each document of the text, bare or in its envelope (ADocumentos: the documents found, as
  // SepararDocumentosXml gives them), read (and written again when AGerar) into a new item. A
  // text that fails to read leaves no document of it: ADesfazerTodos takes away every document
  // this call added, otherwise only the one that failed. True when the call added one.
  // Each text is handed over to its item, which keeps it without a copy where it can.
  bool CarregarDocumentos(std::vector<std::string> ADocumentos, bool AGerar, bool ADesfazerTodos) {
    const int antes = this->Count();
    for (std::string& documento : ADocumentos) {
      TItem* d = Add();
      try {
        d->LerXML(std::move(documento));
        if (AGerar) d->GerarXML();
      } catch (...) {
        const int ficam = ADesfazerTodos ? antes : this->Count() - 1;
        while (this->Count() > ficam) this->Delete(this->Count() - 1);
        throw;
      }
    }
    return this->Count() > antes;
  }

  // Every document saved (while the saves succeed) in APasta: under ANome when one is given,
  // else each under its own default name.
  bool GravarDocumentos(const std::string& ANome, const std::string& APasta) {
    bool ok = true;
    for (const auto& d : *this) {
      if (!ok) break;
      ok = d->GravarXML(ANome, APasta);
    }
    return ok;
  }

  TComponente* FComponente;

private:
  TLista& Lista() { return static_cast<TLista&>(*this); }
};

}  // namespace tarvo
