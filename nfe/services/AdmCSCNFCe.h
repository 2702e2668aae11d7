#pragma once

// The administration of the taxpayer's NFC-e security codes (CSC): the request admCscNFCe
// (consult the active codes, ask for a new one, revoke one) and the answer retAdmCscNFCe with
// the codes. The codes are secrets: the saved exchanges carry them masked.

#include <string>

#include "dfe/base/ObjectList.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo {
class TZUReXmlNode;
}

namespace tarvo::nfe {

class TAdmCSCNFCe {
public:
  TAdmCSCNFCe();
  virtual ~TAdmCSCNFCe();

  std::string Versao;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  TdfeIndOperacao indOP = TdfeIndOperacao::ioConsultaCSC;
  std::string raizCNPJ;
  int idCsc = 0;
  std::string codigoCsc;  // the code to revoke

  // The request; only a revocation carries dadosCsc, with idCsc in six digits.
  std::string GerarXML() const;
  // The current time as "yyyymmddhhnnss" + "-ped-csc.xml".
  std::string ObterNomeArquivo() const;
};

class TRetdadosCscCollectionItem {
public:
  int idCsc = 0;
  std::string codigoCsc;
};

class TRetdadosCscCollection : public TZUReObjectList<TRetdadosCscCollectionItem> {
public:
  ~TRetdadosCscCollection() override;
};

class TRetAdmCSCNFCe : public TRetornoDFe {
public:
  TRetAdmCSCNFCe();
  virtual ~TRetAdmCSCNFCe();
  TRetAdmCSCNFCe(const TRetAdmCSCNFCe&) = delete;
  TRetAdmCSCNFCe& operator=(const TRetAdmCSCNFCe&) = delete;

  TdfeIndOperacao indOP = TdfeIndOperacao::ioConsultaCSC;
  TRetdadosCscCollection dadosCsc;
  std::string XmlRetorno;  // the text to read, set by the caller

  // dadosCsc replaced by the answer's codes, in order. False only for an empty text or one
  // that does not parse; never raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);
};

}  // namespace tarvo::nfe
