#pragma once

// The document-distribution answer retDistDFeInt, shared by NF-e and CT-e: a batch of docZip
// elements (Base64 of a packed document), unpacked, classified by schema, read into summary
// records and named for storage. A file name or folder made from a document uses only its
// access key, and only after the key passes ValidarChave; an item whose key does not is
// reported (Erro, and the owner's log) and gets no NomeArq, so it is never stored.

#include <memory>
#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/ObjectList.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {

class TZUReDFe;
class TZUReXmlNode;

struct TresDFe {
  std::string chDFe;
  std::string CNPJCPF;
  std::string xNome;
  std::string IE;
  TDateTime dhEmi = 0;
  TTipoNFe tpNF = TTipoNFe::tnEntrada;
  Currency vNF;
  std::string digVal;
  TDateTime dhRecbto = 0;
  std::string nProt;
  TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

struct TresEvento {
  int cOrgao = 0;
  std::string CNPJCPF;
  std::string chDFe;
  TDateTime dhEvento = 0;
  TZUReTipoEvento tpEvento = TZUReTipoEvento::teNaoMapeado;
  std::string tpEventoCodigo;  // the code as received, also for a code the family does not map
  signed char nSeqEvento = 0;
  std::string xEvento;
  TDateTime dhRecbto = 0;
  std::string nProt;
};

struct TDetEventoCTe {
  std::string chCTe;
  TModal modal = TModal::mdRodoviario;
  TDateTime dhEmi = 0;
  std::string nProt;
  TDateTime dhRecbto = 0;
};

struct TDetEventoEmit {
  std::string CNPJ;
  std::string IE;
  std::string xNome;
};

struct TitensAverbadosCollectionItem {
  TDateTime dhEmbarque = 0;
  TDateTime dhAverbacao = 0;
  std::string nDue;
  int nItem = 0;
  int nItemDue = 0;
  double qItem = 0;
  int motAlteracao = 0;
};

class TitensAverbadosCollection : public TZUReObjectList<TitensAverbadosCollectionItem> {
public:
  ~TitensAverbadosCollection() override;
};

struct TprocEvento_DetEvento {
  std::string versao;
  std::string descEvento;
  std::string nProt;
  std::string xJust;
  std::string xCorrecao;
  int tpAutor = 0;
  std::string verAplic;
  TDetEventoCTe CTe;
  TDetEventoEmit emit;
  TitensAverbadosCollection itensAverbados;
};

struct TprocEvento_RetInfEvento {
  std::string Id;
  std::string tpAmb;
  std::string verAplic;
  std::string cOrgao;
  int cStat = 0;
  std::string xMotivo;
  std::string chDFe;
  std::string tpEvento;
  std::string xEvento;
  std::string nSeqEvento;
  std::string CNPJDest;
  std::string emailDest;
  std::string cOrgaoAutor;
  TDateTime dhRegEvento = 0;
  std::string nProt;
};

struct TprocEvento {
  std::string Id;
  int cOrgao = 0;
  std::string tpAmb;
  std::string CNPJ;
  std::string chDFe;
  TDateTime dhEvento = 0;
  TZUReTipoEvento tpEvento = TZUReTipoEvento::teNaoMapeado;
  std::string tpEventoCodigo;  // the code as received
  int nSeqEvento = 0;
  std::string verEvento;
  TprocEvento_DetEvento detEvento;
  TprocEvento_RetInfEvento RetinfEvento;
};

class TdocZipCollectionItem {
public:
  std::string NSU;
  TSchemaDFe schema = TSchemaDFe::schresNFe;
  std::string InfZip;  // the Base64 text as received
  TresDFe resDFe;
  TresEvento resEvento;
  TprocEvento procEvento;
  std::string XML;      // the declaration followed by the document's markup
  std::string NomeArq;  // folder + "/" + file name; empty when the item is not to be stored
  std::string Erro;     // why the item has no NomeArq (a key that failed its check)
};

class TdocZipCollection : public TZUReObjectList<TdocZipCollectionItem> {
public:
  ~TdocZipCollection() override;
};

class TRetDistDFeInt : public TRetornoDFe {
public:
  // AOwner gives the folder configuration and saves the documents; AtpDFe is "NFe" or "CTe".
  TRetDistDFeInt(TZUReDFe* AOwner, std::string AtpDFe);
  virtual ~TRetDistDFeInt();
  TRetDistDFeInt(const TRetDistDFeInt&) = delete;
  TRetDistDFeInt& operator=(const TRetDistDFeInt&) = delete;

  std::string XmlRetorno;  // the answer to read

  TDateTime dhResp = 0;
  std::string ultNSU;
  std::string maxNSU;
  TdocZipCollection docZip;
  std::string XML;  // the answer, then each unpacked document in turn
  // Why the answer's documents were refused: one passed the unpacking bounds (of a document, of
  // the answer, or of the answer's size times the ratio) or its packed text was damaged. Empty
  // when they were all unpacked.
  std::string Erro;

  const std::string& tpDFe() const { return FptpDFe; }

  // True when the answer was read to the end. Never raises: a parse error, an unknown schema
  // or a damaged Base64 or packed text ends the reading with false, keeping what was read (and
  // Erro saying why, for a packed text).
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);
  // XmlRetorno := the file's text (lines joined by CR LF). Raises "Arquivo: <path> não
  // encontrado." for a missing file.
  void CarregarArquivo(const std::string& CaminhoArquivo);
  // Loads and reads the file, then, when the owner's files are to be saved, saves every item
  // that has a NomeArq.
  bool LerXMLFromFile(const std::string& CaminhoArquivo, const std::string& AtpDFe);

  std::string GerarPathDistribuicao(const TdocZipCollectionItem& AItem);
  std::string GerarNomeArquivo(const TdocZipCollectionItem& AItem) const;

private:
  void LerDocumento(TdocZipCollectionItem& item, const std::string& bytes);
  void LerResumoDFe(TdocZipCollectionItem& item, const TZUReXmlNode* raiz);
  void LerResumoEvento(TdocZipCollectionItem& item, const TZUReXmlNode* raiz);
  void LerProcessado(TdocZipCollectionItem& item, const TZUReXmlNode* raiz);
  void LerProcEvento(TdocZipCollectionItem& item, const TZUReXmlNode* raiz);
  void Nomear(TdocZipCollectionItem& item);
  TZUReTipoEvento ConverterEvento(const std::string& codigo) const;

  TZUReDFe* FOwner;
  std::string FptpDFe;
};

}  // namespace tarvo
