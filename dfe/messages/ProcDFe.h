#pragma once

// The protocol record of one document, and the builder of the processed document (nfeProc,
// cteProc) that joins the signed document and its protocol. The pieces come from texts in
// memory, from files (a receipt-result or a situation answer), or from the fields.

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {

class TProcDFe : public TProtocoloDFe {
public:
  // AVersao: layout version; ANameSpace: the whole namespace attribute (xmlns="…");
  // AtagGrupo: "nfeProc" or "cteProc"; AtagDFe: "NFe" or "CTe".
  TProcDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupo, std::string AtagDFe);
  virtual ~TProcDFe();

  // Copies every field; the four creation texts stay.
  void Assign(const TProcDFe& origem);

  std::string PathDFe;             // file of the signed document
  std::string PathRetConsReciDFe;  // file of a receipt-result answer holding the protocol
  std::string PathRetConsSitDFe;   // file of a situation answer holding the protocol
  std::string chDFe;
  std::string XML_DFe;
  std::string XML_prot;

  const std::string& Versao() const { return FVersao; }
  const std::string& NameSpace() const { return FNameSpace; }
  const std::string& tagGrupo() const { return FtagGrupo; }
  const std::string& tagDFe() const { return FtagDFe; }

  // The processed document. When XML_DFe and XML_prot are both empty they are first produced
  // from PathDFe and one answer file (or the fields). Empty when a part is missing: no
  // protocol found, a document element that does not carry its namespace, or a joined text
  // that does not parse as one document. Raises
  // EZUReException "Arquivo não encontrado" for a missing file and "Numero da chave da
  // DFe:Nenhum valor informado" for a document without an identifier.
  std::string GerarXML();

private:
  std::string ProtocoloDoRecibo() const;
  std::string ProtocoloDaSituacao(const std::string& S) const;
  std::string ProtocoloDosCampos() const;

  std::string FVersao, FNameSpace, FtagGrupo, FtagDFe;
};

}  // namespace tarvo
