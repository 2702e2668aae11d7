#pragma once

// What the command line does with files of the national NFS-e (the DPS and the NFS-e of the
// national layout), apart from Qt as the other kinds are.

#include <string>

#include "comandos/DocumentosCTe.h"

namespace tarvo {

// Whether the text holds an NFS-e or a DPS of the national layout.
bool EhArquivoNFSeNacional(const std::string& texto);

// The signature of the NFS-e (its infNFSe, by the national system), or of the DPS (its infDPS, by
// the issuer), checked: "chave".
void VerificarArquivoNFSeNacional(const std::string& arquivo, TCamposResultado& campos);
// The DANFSe of the national NFS-e drawn to PDF into the folder: "pdf".
void ImprimirArquivoNFSeNacional(const std::string& arquivo, const std::string& pasta, TCamposResultado& campos);

}  // namespace tarvo
