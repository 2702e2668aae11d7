#pragma once

#include <string>

#include "cte/model/CTeIde.h"
#include "cte/model/ConversaoCTe.h"

// The parties of a transport document. The issuer's address class also serves as the GTV-e's
// origin and destination; every other party address is a TEndereco.
namespace tarvo::cte {

// Issuer address: no country, but the telephone.
struct TEnderEmit {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  int CEP = 0;
  std::string UF;
  std::string fone;

  bool operator==(const TEnderEmit&) const = default;
};

struct TEmit {
  std::string CNPJ;
  std::string IE;
  std::string IEST;
  std::string xNome;
  std::string xFant;
  TEnderEmit enderEmit;
  TCRT CRT = TCRT::crtNenhum;
  std::string ISUFEmit;
  TtpRegimeIBSCBS tpRegimeIBSCBS = TtpRegimeIBSCBS::trNenhum;

  bool operator==(const TEmit&) const = default;
};

// The taker of the CT-e OS and of the simplified CT-e (a CT-e gives it in ide.toma03 or
// ide.toma4).
struct TToma {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  std::string fone;
  TEndereco enderToma;
  std::string email;
  TcteTomador Toma = TcteTomador::tmRemetente;  // simplified CT-e
  TindIEDest indIEToma = TindIEDest::inContribuinte;
  std::string ISUF;

  bool operator==(const TToma&) const = default;
};

// Pick-up place when it differs from the sender's address.
struct TLocColeta {
  std::string CNPJCPF;
  std::string xNome;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;

  bool operator==(const TLocColeta&) const = default;
};

struct TRem {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string xFant;
  std::string fone;
  TEndereco enderReme;
  std::string email;
  TLocColeta locColeta;

  bool operator==(const TRem&) const = default;
};

struct TExped {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string fone;
  TEndereco enderExped;
  std::string email;

  bool operator==(const TExped&) const = default;
};

struct TReceb {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string fone;
  TEndereco enderReceb;
  std::string email;

  bool operator==(const TReceb&) const = default;
};

// Delivery place when it differs from the recipient's address.
struct TLocEnt {
  std::string CNPJCPF;
  std::string xNome;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;

  bool operator==(const TLocEnt&) const = default;
};

struct TDest {
  std::string CNPJCPF;
  std::string IE;
  std::string xNome;
  std::string fone;
  std::string ISUF;
  TEndereco enderDest;
  std::string email;
  TLocEnt locEnt;

  bool operator==(const TDest&) const = default;
};

}  // namespace tarvo::cte
