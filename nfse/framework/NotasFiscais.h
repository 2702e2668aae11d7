#pragma once

// The notes the next NFS-e operation works on. Each TNotaFiscal owns one TNFSe with the XML
// texts it was read from or generated into (RPS/DPS, NFS-e, mirror), its file names and its
// confirmation flag; the list loads notes from files, streams and texts (also several NFS-e in
// one text), finds them again by RPS, by NFS-e number or by issuer/series/RPS when answers
// come back, saves them and prints them through the component's DANFSe print-out.
//
// Reading and writing go through the component's installed provider: its reader and writer
// know the city's layout.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/ObjectList.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo {
class TZUReDFe;
}

namespace tarvo::nfse {

class TNFSe;
class TZUReNFSeX;
class TConfiguracoesNFSe;

// A file name made of values that come from outside (a note's number and series, an answer's
// Id) must name a file inside its folder: one with a folder separator, a NUL or a name that is
// only dots raises EZUReNFSeException "Nome de arquivo inválido: " + name. Returns the name.
const std::string& VerificarNomeArquivoNFSe(const std::string& ANome);

class TNotaFiscal {
public:
  // The owner must be the NFS-e component: "AOwner deve ser do tipo TZUReNFSeX" otherwise.
  explicit TNotaFiscal(TZUReDFe* AOwner);
  ~TNotaFiscal();
  TNotaFiscal(const TNotaFiscal&) = delete;
  TNotaFiscal& operator=(const TNotaFiscal&) = delete;

  TNFSe& NFSe() { return *FNFSe; }
  const TNFSe& NFSe() const { return *FNFSe; }

  const std::string& NomeArq() const { return FNomeArq; }
  void SetNomeArq(const std::string& v) { FNomeArq = v; }
  const std::string& NomeArqRps() const { return FNomeArqRps; }
  void SetNomeArqRps(const std::string& v) { FNomeArqRps = v; }
  const std::string& XmlRps() const { return FXmlRps; }
  void SetXmlRps(const std::string& v) { FXmlRps = v; }
  const std::string& XmlEspelho() const { return FXmlEspelho; }
  void SetXmlEspelho(const std::string& v) { FXmlEspelho = v; }
  // The NFS-e XML with the UTF-8 declaration: a text without one gets it, a text declaring
  // another encoding has its declaration replaced; empty stays empty.
  std::string XmlNfse() const;
  // The text as stored, without the declaration reading adds.
  const std::string& XmlNfseArmazenado() const { return FXmlNfse; }
  // Stores the text as the NFS-e XML without reading it.
  void SetXmlNfseArmazenado(const std::string& v) { FXmlNfse = v; }
  // Reads the text into the model (LerXML) and then stores it unchanged as the NFS-e XML.
  void SetXmlNfse(const std::string& AXml);
  bool Confirmada() const { return FConfirmada; }
  void SetConfirmada(bool v) { FConfirmada = v; }
  // What the last reading (LerXML) or writing (GerarXML) of the note reported, one a line.
  const std::string& Alertas() const { return FAlertas; }

  // The provider's reader fills the model; the text as the reader treated it goes to the slot
  // of the kind it read (NFS-e, mirror, else RPS). Raises "Nenhum provedor selecionado"
  // without a provider; the reader's result otherwise.
  bool LerXML(const std::string& AXML);
  // The model as RPS/DPS XML through the provider's writer, into XmlRps (returned) and its
  // alerts into Alertas.
  std::string GerarXML();

  // The NFS-e XML (txmlNFSe) under NomeArquivo (".xml" added when it has no extension), or the
  // note's key + "-nfse.xml", in PathArquivo; any other kind saves the RPS XML under
  // CalcularNomeArquivoCompleto. A note without the text of that kind is an error, never an
  // empty file or an old one left in place; false when the save's error was marked handled.
  bool GravarXML(const std::string& NomeArquivo = "", const std::string& PathArquivo = "",
                 TtpXML aTipo = TtpXML::txmlNFSe);
  // AStream := the stored NFS-e XML, the RPS XML taking its place (generated first when
  // missing) when there is none.
  bool GravarStream(std::string& AStream);
  // The RPS file: the note's key + "-rps.xml" when no name is given ("ID Inválido. Impossível
  // Salvar XML" without a key), in the configured RPS folder when no folder is given.
  std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = "", std::string PathArquivo = "") const;

  // Through the component's DANFSe print-out ("Componente DANFSE não associado." without one):
  // the print-out's provider and (not for the stream) its production flag are set first.
  void Imprimir();
  void ImprimirPDF();
  void ImprimirPDF(std::string& AStream);
  // The note's XML as "<key>-nfse.xml", with its PDF when EnviaPDF and a print-out is linked;
  // the PDF is deleted afterwards unless ManterPDFSalvo, also when the send fails.
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem = {},
                   bool EnviaPDF = true, const std::vector<std::string>& sCC = {},
                   const std::vector<std::string>& Anexos = {}, const std::vector<std::string>& sReplyTo = {},
                   bool ManterPDFSalvo = true, const std::vector<std::string>& sBCC = {});

private:
  TConfiguracoesNFSe& Configuracoes() const;
  void PrepararImpressao(bool ComProducao) const;

  TZUReNFSeX* FZUReNFSe;
  std::unique_ptr<TNFSe> FNFSe;
  std::string FNomeArq;
  std::string FNomeArqRps;
  std::string FXmlRps;
  std::string FXmlNfse;
  std::string FXmlEspelho;
  bool FConfirmada = false;
  std::string FAlertas;
};

class TNotasFiscais : public TZUReObjectList<TNotaFiscal> {
public:
  // The owner must be the NFS-e component: "AOwner deve ser do tipo TZUReNFSeX" otherwise.
  explicit TNotasFiscais(TZUReDFe* AOwner);
  ~TNotasFiscais() override;

  TZUReNFSeX& ZUReNFSe() const { return *FZUReNFSe; }
  TConfiguracoesNFSe& Configuracoes() const;
  std::string GetNamePath() const { return "NotaFiscal"; }

  // A new note of the component, appended. New, Add and Insert forget the sort order.
  TNotaFiscal* New();
  int Add(std::unique_ptr<TNotaFiscal> ANota);
  void Insert(int Index, std::unique_ptr<TNotaFiscal> ANota);

  std::string NumeroLote;
  bool Transacao = true;
  std::string XMLLoteOriginal;
  std::string XMLLoteAssinado;
  const std::string& Alertas() const { return FAlertas; }

  // The note of that RPS number (and series, when given), or none. A number that is not a
  // decimal integer finds nothing. The list is left in the order of the search's key.
  TNotaFiscal* FindByRps(const std::string& ANumRPS, const std::string& ASerie = "");
  // The note of that NFS-e number, or none; a number that is not a decimal integer finds
  // nothing.
  TNotaFiscal* FindByNFSe(const std::string& ANumNFSe);
  // The note of that issuer, series and RPS number (each left-padded with zeros to 14, 5 and
  // 15 characters), or none; an RPS number that is not a decimal integer finds nothing.
  TNotaFiscal* FindByCnpjCpfSerieRps(const std::string& CnpjCpf, const std::string& Serie, const std::string& ANumRPS);

  // One note read from the text (regenerating its RPS XML when AGerarNFSe): true when the
  // reader read it. The note stays in the list also when the reader raises.
  bool LoadFromString(const std::string& AXMLString, bool AGerarNFSe = false);
  bool LoadFromStream(std::istream& AStream, bool AGerarNFSe = false);
  // The file's note; its path becomes NomeArqRps when it holds "-rps.xml", else NomeArq.
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFSe = false);
  // Every NFS-e of a file (or of the text itself, when no such file exists), cut by the
  // element names the municipal answers use; false when no note's end was found.
  bool LoadFromLoteNfse(const std::string& CaminhoArquivo);

  void GerarNFSe();
  // Every note's NFS-e XML in the folder of PathNomeArquivo: the file name given serves one
  // note only, so with several notes the first takes it and the others their own names.
  // Stops at the first failure.
  bool GravarXML(const std::string& PathNomeArquivo = "");

  void Imprimir();
  void ImprimirPDF();
  void ImprimirPDF(std::string& AStream);

private:
  enum class TOrdem { Nenhuma, Rps, NFSe, CnpjCpfSerieRps };
  void Ordenar(TOrdem AOrdem);

  TZUReNFSeX* FZUReNFSe;
  TOrdem FOrdem = TOrdem::Nenhuma;
  std::string FAlertas;
};

}  // namespace tarvo::nfse
