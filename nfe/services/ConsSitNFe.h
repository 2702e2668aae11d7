#pragma once

// The note-situation query (consSitNFe) and its answer (retConsSitNFe): the note's situation,
// its authorisation protocol, an older-style cancellation and the events registered for it.
// The answer reader also reads the synchronous answer of a batch send, which has the same
// shape.

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/ProcDFe.h"
#include "nfe/model/NFeCollection.h"
#include "nfe/services/RetEnvEventoNFe.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfe {

class TConsSitNFe {
public:
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string chNFe;
  std::string Versao;

  std::string GerarXML() const;
  // The key's letters and digits, upper case, + "-ped-sit.xml".
  std::string ObterNomeArquivo() const;
};

// The cancellation answer of the layouts before events (infCanc).
class TRetCancNFe : public TRetornoDFe {
public:
  std::string chNFE;
  std::string nProt;
};

// The processed events of a note, one answer reader each.
struct TRetEventoNFeCollectionItem {
  TRetEventoNFe RetEventoNFe;
};
class TRetEventoNFeCollection final : public TNFeCollection<TRetEventoNFeCollectionItem> {};

class TRetConsSitNFe : public TRetornoDFe {
public:
  explicit TRetConsSitNFe(std::string AVersao = {});
  ~TRetConsSitNFe();
  TRetConsSitNFe(const TRetConsSitNFe&) = delete;
  TRetConsSitNFe& operator=(const TRetConsSitNFe&) = delete;

  std::string XmlRetorno;  // the answer to read, set by the caller

  std::string chNfe;
  std::string nRec;
  // The protNFe element as received; empty when the answer has none.
  std::string XMLprotNFe;

  // The protocol's fields, and its element in XML_prot.
  TProcDFe& protNFe() { return *FprotNFe; }
  const TProcDFe& protNFe() const { return *FprotNFe; }
  TRetCancNFe& retCancNFe() { return *FretCancNFe; }
  const TRetCancNFe& retCancNFe() const { return *FretCancNFe; }
  // One entry per procEventoNFe of the answer, in order; its XML is the element as received.
  TRetEventoNFeCollection& procEventoNFe() { return *FprocEventoNFe; }
  const TRetEventoNFeCollection& procEventoNFe() const { return *FprocEventoNFe; }

  // True when the text parsed and has a root element (whatever its name: retConsSitNFe, or
  // the retEnviNFe of a synchronous batch); false for an empty or unreadable text. Never raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);

private:
  std::unique_ptr<TProcDFe> FprotNFe;
  std::unique_ptr<TRetCancNFe> FretCancNFe;
  std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};

}  // namespace tarvo::nfe
