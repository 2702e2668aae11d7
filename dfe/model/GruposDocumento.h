#pragma once

#include <string>

// The groups the NF-e, CT-e and MDF-e layouts carry alike, element for element: one definition
// for the three models, each of which names it under its own name. A group is a plain object
// with public members named after the layout elements.
namespace tarvo {

// A person authorised to obtain the XML (autXML): a CNPJ or a CPF.
struct TautXML {
  std::string CNPJCPF;

  bool operator==(const TautXML&) const = default;
};

// The technical responsible for the issuing system (infRespTec); the writers compute hashCSRT
// from its security code when a document is issued, and keep the one read otherwise.
struct TinfRespTec {
  std::string CNPJ;
  std::string xContato;
  std::string email;
  std::string fone;
  int idCSRT = 0;
  std::string hashCSRT;

  bool operator==(const TinfRespTec&) const = default;
};

}  // namespace tarvo
