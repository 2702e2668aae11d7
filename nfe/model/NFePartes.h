#pragma once

#include <string>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "dfe/model/GruposDocumento.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/model/NFeCollection.h"

// The parties of an NF-e: issuer, tax-office issue (avulsa), recipient, pick-up and delivery
// places and the persons authorised to fetch the XML. A member named CNPJCPF holds a CNPJ (14
// characters) or a CPF (11 digits); the writer and the reader map it to the element CNPJ or CPF.
namespace tarvo::nfe {

// The country code (cPais) of Brazil.
inline constexpr int kCodigoPaisBrasil = 1058;

// Issuer address (enderEmit).
struct TenderEmit {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;  // held as a number: a leading zero is not kept
  int cPais = 0;
  std::string xPais;
  std::string fone;

  bool operator==(const TenderEmit&) const = default;
};

struct TEmit {
  std::string CNPJCPF;
  std::string xNome;
  std::string xFant;
  TenderEmit EnderEmit;
  std::string IE;
  std::string IEST;
  std::string IM;
  std::string CNAE;
  TdfeCRT CRT = TdfeCRT::crtRegimeNormal;
  // The IBS/CBS regime of a Simples issuer with the regular regime or with its option pending.
  TtpRegimeIBSCBS tpRegimeIBSCBS = TtpRegimeIBSCBS::trNenhum;
  std::string ISUFEmit;  // the issuer's Suframa registration

  bool operator==(const TEmit&) const = default;
};

// Issue by a tax office.
struct TAvulsa {
  std::string CNPJ;
  std::string xOrgao;
  std::string matr;
  std::string xAgente;
  std::string fone;
  std::string UF;
  std::string nDAR;
  TDateTime dEmi = 0;
  Currency vDAR;
  std::string repEmi;
  TDateTime dPag = 0;

  bool operator==(const TAvulsa&) const = default;
};

// Recipient address (enderDest).
struct TEnderDest {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;
  int cPais = 0;
  std::string xPais;
  std::string fone;

  bool operator==(const TEnderDest&) const = default;
};

struct TDest {
  std::string CNPJCPF;
  std::string idEstrangeiro;
  std::string xNome;
  TEnderDest EnderDest;
  TindIEDest indIEDest = TindIEDest::inContribuinte;
  std::string IE;
  std::string ISUF;
  std::string IM;
  std::string Email;

  bool operator==(const TDest&) const = default;
};

// Pick-up place (retirada); the delivery place (entrega) has the same members.
struct TRetirada {
  std::string CNPJCPF;
  std::string xNome;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;
  int cPais = 0;
  std::string xPais;
  std::string fone;
  std::string Email;
  std::string IE;

  bool operator==(const TRetirada&) const = default;
};

struct TEntrega {
  std::string CNPJCPF;
  std::string xNome;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;
  int cPais = 0;
  std::string xPais;
  std::string fone;
  std::string Email;
  std::string IE;

  bool operator==(const TEntrega&) const = default;
};

// A person authorised to obtain the XML (the group every document kind has alike).
using TautXMLCollectionItem = tarvo::TautXML;
class TautXMLCollection final : public TNFeCollection<TautXMLCollectionItem> {};

}  // namespace tarvo::nfe
