#pragma once

// The CT-e situation query by access key (consSitCTe) and its answer (retConsSitCTe): the
// document's situation, its authorisation protocol, an old-style cancellation group and the
// events registered for it. The answer reader also reads the answers of the one-document
// submissions, whose root is renamed to retConsSitCTe before they are read.

#include <memory>
#include <string>

#include "cte/model/CTeCollection.h"
#include "cte/services/RetEventoCTe.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/ProcDFe.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::cte {

class TConsSitCTe {
public:
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  std::string chCTe;
  std::string Versao;

  std::string GerarXML() const;
  // The key's letters and digits + "-ped-sit.xml".
  std::string ObterNomeArquivo() const;
};

// The cancellation group of the layouts before events (infCanc).
class TRetCancCTe : public TRetornoDFe {
public:
  std::string chCTe;
  std::string nProt;
};

// The processed events of a document, one answer reader each.
struct TRetEventoCTeCollectionItem {
  TRetEventoCTe RetEventoCTe;
};
class TRetEventoCTeCollection final : public TCTeCollection<TRetEventoCTeCollectionItem> {};

class TRetConsSitCTe : public TRetornoDFe {
public:
  explicit TRetConsSitCTe(std::string AVersao = {});
  ~TRetConsSitCTe();
  TRetConsSitCTe(const TRetConsSitCTe&) = delete;
  TRetConsSitCTe& operator=(const TRetConsSitCTe&) = delete;

  std::string XmlRetorno;  // the answer to read, set by the caller

  std::string chCTe;
  std::string nRec;
  // The protCTe element as received; empty when the answer has none.
  std::string XMLprotCTe;

  TProcDFe& protCTe() { return *FprotCTe; }
  const TProcDFe& protCTe() const { return *FprotCTe; }
  TRetCancCTe& retCancCTe() { return *FretCancCTe; }
  const TRetCancCTe& retCancCTe() const { return *FretCancCTe; }
  // One entry per procEventoCTe of the answer, in order; its XML is the element as received.
  TRetEventoCTeCollection& procEventoCTe() { return *FprocEventoCTe; }
  const TRetEventoCTeCollection& procEventoCTe() const { return *FprocEventoCTe; }

  // False for an empty text, one without root element or one that fails to read (a protocol
  // of an unknown environment); the fields read before stay. Never raises.
  // ARaiz: the answer as already parsed; without it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);

private:
  std::unique_ptr<TProcDFe> FprotCTe;
  std::unique_ptr<TRetCancCTe> FretCancCTe;
  std::unique_ptr<TRetEventoCTeCollection> FprocEventoCTe;
};

}  // namespace tarvo::cte
