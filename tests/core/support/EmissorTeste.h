#pragma once

#include <string>

namespace tarvo::teste {

// The issuer of the notes the persistence and print-out tests store: the company of the test
// certificate (TTestCertificates::IcpCnpj).
inline const std::string kEmissorTeste = "11222333000181";

}  // namespace tarvo::teste
