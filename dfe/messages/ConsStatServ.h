#pragma once

// The service-status request and its answer, shared by the NF-e and CT-e services. The
// request is the message body (the SOAP envelope belongs to the web-service template); the
// answer is the text the service class cut out of the SOAP body.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TZUReXmlNode;

class TConsStatServ {
public:
  // ANameSpace is the whole attribute (xmlns="…"); AtagGrupoMsg is appended to the root
  // element's name (empty for NF-e); AGerarcUF writes the cUF element.
  TConsStatServ(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, bool AGerarcUF);
  virtual ~TConsStatServ();

  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taProducao;
  int cUF = 0;

  const std::string& Versao() const { return FVersao; }
  const std::string& NameSpace() const { return FNameSpace; }
  const std::string& tagGrupoMsg() const { return FtagGrupoMsg; }
  bool GerarcUF() const { return FGerarcUF; }

  std::string GerarXML() const;
  // "yyyymmddhhnnss-ped-sta.xml" at the current local time.
  std::string ObterNomeArquivo() const;

private:
  std::string FVersao, FNameSpace, FtagGrupoMsg;
  bool FGerarcUF;
};

class TRetConsStatServ : public TRetornoDFe {
public:
  explicit TRetConsStatServ(std::string AtagGrupoMsg = {});
  virtual ~TRetConsStatServ();

  std::string XmlRetorno;  // the answer to read, set by the caller

  int tMed = 0;  // the mean response time the service reports, in seconds
  TDateTime dhRetorno = 0;
  std::string xObs;

  const std::string& tagGrupoMsg() const { return FtagGrupoMsg; }

  // False for an empty or unreadable answer and for a tpAmb other than "1" or "2"; the fields
  // read up to that point are kept. Never raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXml(const TZUReXmlNode* ARaiz = nullptr);

private:
  std::string FtagGrupoMsg;
};

}  // namespace tarvo
