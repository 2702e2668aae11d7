#pragma once

// The taxpayer-registry query and its answer with the list of registrations, shared by the
// NF-e and CT-e services (both use the NF-e layout's namespace).

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/ObjectList.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo {
class TZUReXmlNode;

// The namespace of the query and of its answer, for both families.
inline constexpr const char* kNameSpaceConsCad = "http://www.portalfiscal.inf.br/nfe";

class TConsCad {
public:
  TConsCad();
  virtual ~TConsCad();

  std::string UF;
  std::string IE;
  std::string CNPJ;
  std::string CPF;
  std::string Versao;

  // The body, with exactly one identifier: IE when given, else CNPJ when given, else CPF
  // (written even when empty).
  std::string GerarXML() const;
};

// The registry a query goes to and whom it asks for, held by the NF-e and CT-e registry
// services: one identification at a time, as the request carries one; a non-empty value
// empties the other two, an empty one leaves them.
class TConsultaCadastroDFe {
public:
  // The state queried; empty takes the configured one.
  const std::string& UF() const { return FUF; }
  void SetUF(const std::string& v) { FUF = v; }
  const std::string& IE() const { return FIE; }
  void SetIE(const std::string& v);
  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v);
  const std::string& CPF() const { return FCPF; }
  void SetCPF(const std::string& v);

protected:
  // The ConsCad request for the state and identification held.
  std::string GerarConsCad(const std::string& AVersao) const;

  std::string FUF;

private:
  std::string FIE;
  std::string FCNPJ;
  std::string FCPF;
};

// One registration of the answer.
class TInfCadCollectionItem {
public:
  std::string IE;
  std::string CNPJ;  // left-padded with zeros to 14 when shorter
  std::string CPF;   // left-padded with zeros to 11 when shorter
  std::string UF;
  int cSit = 0;
  int indCredNFe = 0;
  int indCredCTe = 0;
  std::string xNome;
  std::string xFant;
  std::string xRegApur;
  int CNAE = 0;
  TDateTime dIniAtiv = 0;
  TDateTime dUltSit = 0;
  TDateTime dBaixa = 0;
  std::string IEUnica;
  std::string IEAtual;
  // From the address group ender; empty (cMun 0) when the group is absent.
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string CEP;
};

class TInfCadCollection : public TZUReObjectList<TInfCadCollectionItem> {
public:
  ~TInfCadCollection() override;
};

class TRetConsCad : public TRetornoDFe {
public:
  TRetConsCad();
  virtual ~TRetConsCad();

  std::string XmlRetorno;  // the answer to read, set by the caller

  std::string UF;
  std::string IE;
  std::string CNPJ;
  std::string CPF;
  TDateTime dhCons = 0;
  TInfCadCollection& InfCad() { return FInfCad; }
  const TInfCadCollection& InfCad() const { return FInfCad; }

  // Fills the fields and replaces InfCad with the registrations in document order. False for
  // an empty or unreadable answer, keeping what was read; never raises.
  // ARaiz: the answer as already parsed (the result element of the SOAP answer); without
  // it XmlRetorno is parsed.
  bool LerXML(const TZUReXmlNode* ARaiz = nullptr);

private:
  TInfCadCollection FInfCad;
};

}  // namespace tarvo
