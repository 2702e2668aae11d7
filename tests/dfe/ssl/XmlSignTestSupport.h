#pragma once

#include <string>

namespace tarvo::teste {

// Shared material of the signer and schema tests.
std::string ArquivoNFe(const std::string& nome);      // fixtures/nfe/<nome>
std::string ArquivoSchemaNFe(const std::string& nome);  // schemas/nfe/PL_010_V1.30/<nome>

// The note of nfe_layout4.xml with its item repeated up to ten items.
std::string NFeDezItens();
// The cancellation event of req_evento_cancela.xml, on its own.
std::string EventoCancelamento();

// The text between the start tag of the element and its end tag.
std::string ConteudoDe(const std::string& xml, const std::string& elemento);

}  // namespace tarvo::teste
