#pragma once

// An event of an MDF-e (eventoMDFe, layout 3.00): cancellation, closing, inclusion of a driver
// or of an NF-e, payment of the operation, confirmation of the service and change of the
// payment; and the authority's answer (retEventoMDFe).

#include <string>

#include "dfe/base/ColecaoCopiavel.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/xml/Signature.h"
#include "mdfe/model/MDFeModais.h"

namespace tarvo::mdfe {

// An NF-e included in the trip (infDoc of 110115).
struct TinfDocInclusao {
  int cMunDescarga = 0;
  std::string xMunDescarga;
  std::string chNFe;
  bool operator==(const TinfDocInclusao&) const = default;
};

// The body of the event (detEvento); each type fills its own fields.
struct TDetEventoMDFe {
  std::string nProt;         // every type but 110114
  std::string xJust;         // 110111
  TDateTime dtEnc = 0;       // 110112, with cUF, cMun and indEncPorTerceiro
  int cUF = 0;
  int cMun = 0;
  bool indEncPorTerceiro = false;
  std::string xNome;         // 110114: the driver
  std::string CPF;
  int cMunCarrega = 0;       // 110115
  std::string xMunCarrega;
  TColecaoCopiavel<TinfDocInclusao> infDoc;
  int qtdViagens = 0;        // 110116, written with five digits
  int nroViagem = 0;
  TColecaoCopiavel<TinfPag> infPag;  // 110116 and 110118
  bool operator==(const TDetEventoMDFe&) const = default;
};

// The authority's answer to one event.
struct TRetEventoMDFe {
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taHomologacao;
  std::string verAplic;
  int cOrgao = 0;
  int cStat = 0;
  std::string xMotivo;
  std::string chMDFe;
  std::string tpEvento;
  std::string xEvento;
  int nSeqEvento = 0;
  TDateTime dhRegEvento = 0;
  std::string nProt;
  std::string XML;  // the retEventoMDFe element as received
  bool operator==(const TRetEventoMDFe&) const = default;
};

class TEventoMDFe {
public:
  int cOrgao = 0;
  TZUReTipoAmbiente tpAmb = TZUReTipoAmbiente::taHomologacao;
  std::string CNPJCPF;  // the author
  std::string chMDFe;
  TDateTime dhEvento = 0;
  std::string Fuso;     // the offset of dhEvento; empty: the author's state's
  TZUReTipoEvento tpEvento = TZUReTipoEvento::teEncerramento;
  int nSeqEvento = 1;
  TDetEventoMDFe detEvento;
  TSignature signature;
  TRetEventoMDFe RetInfEvento;

  // "ID" + tpEvento + the key + the sequence in two digits.
  std::string Id() const;
  // tpEvento's code, "110112".
  std::string CodigoEvento() const;
  // The descEvento the schema of the type asks for; empty for a type the issuer does not send.
  std::string DescricaoEvento() const;
  // The schema of the body: "evEncMDFe", ...; empty for a type the issuer does not send.
  std::string EsquemaDetalhe() const;
};

// The events the component sends, each in a call of its own.
class TEventosMDFe final : public TColecaoCopiavel<TEventoMDFe> {};

// The event written as eventoMDFe (with the signature it holds, or a template when asked); the
// writer's alerts in Alertas.
std::string GerarXmlEvento(const TEventoMDFe& AEvento, bool ATemplateAssinatura, std::string* Alertas = nullptr);
// The body alone (evEncMDFe ...) with the MDF-e namespace, as its own schema validates it.
std::string GerarXmlDetalheEvento(const TEventoMDFe& AEvento);
// Reads retEventoMDFe; raises EZUReException when the text holds none.
TRetEventoMDFe LerRetEventoMDFe(const std::string& AXML);
// The member of an MDF-e event code ("110112"); teNaoMapeado when the family has none.
TZUReTipoEvento TipoEventoMDFe(const std::string& ACodigo);

}  // namespace tarvo::mdfe
