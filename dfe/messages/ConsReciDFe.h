#pragma once

// The batch-result request (consReciNFe, consReciCTe…) and its answer with the protocols of
// the batch's documents, for any document family: the family's tag ("NFe", "CTe") is given
// at creation.

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/ObjectList.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TZUReXmlNode;

class TGerador;

class TConsReciDFe {
public:
  // ANameSpace is the whole attribute (xmlns="…").
  TConsReciDFe(std::string AVersao, std::string AtagGrupoMsg, std::string ANameSpace);
  virtual ~TConsReciDFe();
  TConsReciDFe(const TConsReciDFe&) = delete;
  TConsReciDFe& operator=(const TConsReciDFe&) = delete;

  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string nRec;

  // The writer holding the text (ArquivoFormatoXML), its alerts and options.
  TGerador& Gerador() { return *FGerador; }
  const TGerador& Gerador() const { return *FGerador; }

  // True when no alert was raised; a receipt of another length than 15 digits only raises an
  // alert, the request is written anyway.
  bool GerarXML();
  // The receipt's digits + "-ped-rec.xml".
  std::string ObterNomeArquivo() const;

private:
  std::string FVersao, FtagGrupoMsg, FNameSpace;
  std::unique_ptr<TGerador> FGerador;
};

// One document's protocol in a batch answer.
class TProtDFeCollectionItem : public TProtocoloDFe {
public:
  std::string chDFe;
  std::string XMLprotDFe;  // the whole protocol element as received
};

class TProtDFeCollection : public TZUReObjectList<TProtDFeCollectionItem> {};

class TRetConsReciDFe : public TRetornoDFe {
public:
  explicit TRetConsReciDFe(std::string AtagGrupoMsg);
  virtual ~TRetConsReciDFe();
  TRetConsReciDFe(const TRetConsReciDFe&) = delete;
  TRetConsReciDFe& operator=(const TRetConsReciDFe&) = delete;

  std::string XmlRetorno;  // the answer to read, set by the caller

  std::string nRec;
  int cMsg = 0;
  std::string xMsg;

  TProtDFeCollection& ProtDFe() { return FProtDFe; }
  const TProtDFeCollection& ProtDFe() const { return FProtDFe; }
  // Copies the entries of the list.
  void SetProtDFe(const TProtDFeCollection& Value) { FProtDFe.Assign(Value); }

  const std::string& tagGrupoMsg() const { return FtagGrupoMsg; }

  // True when the answer element ("retConsReci" + tag, any prefix) was found and read. The
  // protocols ("prot" + tag) are read only for a processed batch (104). Never raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXML(const TZUReXmlNode* ARaiz = nullptr);

private:
  std::string FtagGrupoMsg;
  TProtDFeCollection FProtDFe;
};

}  // namespace tarvo
