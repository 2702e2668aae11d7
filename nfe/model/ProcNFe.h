#pragma once

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TGerador;
}

namespace tarvo::nfe {

// The authorisation protocol of a note (every TNFe holds one as procNFe) and the builder of the
// processed document nfeProc: the signed NFe element followed by the authorizer's protNFe.
//
// The services build it from two texts (XML_NFe and XML_prot, text mode). With both texts
// empty it works from files (file mode): the signed note in PathNFe and, for the protocol,
// either a batch-result answer (PathRetConsReciNFe), a query answer (PathRetConsSitNFe), or the
// protocol fields set by hand (neither path set).
class TProcNFe : public TProtocoloDFe {
public:
  TProcNFe();
  // A copy takes the values and keeps a generator of its own.
  TProcNFe(const TProcNFe& Source);
  TProcNFe& operator=(const TProcNFe& Source);
  ~TProcNFe();

  // Copies every value of the source; the generator is not copied.
  void Assign(const TProcNFe& Source);

  // Builds nfeProc into Gerador().ArquivoFormatoXML. True when a document was written; false,
  // with the reasons in Gerador().ListaDeAlertas and the text left as it was, when one of the
  // two parts is missing (the note, file or element, its key, or the protocol whose chNFe is
  // the note's key) or when the joined document does not parse or pairs the note with another
  // note's protocol. Nothing is raised. The caller sets the generator's options first.
  //
  // The protocol of a cancelled note is its authorisation protocol: a query answer is searched
  // for the protNFe of the note, never for the cancellation.
  bool GerarXML();

  // The writer that holds the result text, the alert list and the output options.
  TGerador& Gerador() { return *FGerador; }
  const TGerador& Gerador() const { return *FGerador; }

  std::string PathNFe;
  std::string PathRetConsReciNFe;
  std::string PathRetConsSitNFe;
  // The protocol's fields are the base's; Id is infProt's as received ("ID" + nProt as the
  // authorizers write it), the builder below writes its own.
  std::string chNFe;
  std::string Versao;  // written in versao ("4.00")
  std::string XML_NFe;   // the signed note
  std::string XML_prot;  // the protNFe element, complete with its tags
  // A document this program built and checked before (the processed note of a batch's answer):
  // when the joined document is this very text it is not parsed and checked again.
  std::string JaConferido;

  // Equal values (the generators are not compared).
  friend bool operator==(const TProcNFe& a, const TProcNFe& b);

private:
  void CarregarDeArquivos();
  std::string ProtocoloDosCampos() const;
  std::string ProtocoloDaResposta(const std::string& arquivo, const std::string& tag);

  std::unique_ptr<TGerador> FGerador;
};

}  // namespace tarvo::nfe
