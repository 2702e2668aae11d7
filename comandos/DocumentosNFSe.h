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

// Whether the text holds a bare DPS of the national layout (no NFS-e around it).
bool EhArquivoDPS(const std::string& texto);
// The DPS as it stands validated by the calendar's row of its own date, as the sending validates
// it (the row's package, or the program's own check of a release without one: "aviso"), each
// fault with the national system's code: "chave", "aviso".
void ValidarArquivoDPS(const std::string& arquivo, const std::string& pastaSchemas, TCamposResultado& campos);
// The DPS written again, signed with the settings' certificate and validated as the sending does,
// into the folder as <Id>-dps.xml: "chave", "assinado". The NF-e module must exist (it read the
// settings).
void AssinarArquivoDPS(const std::string& arquivo, const std::string& pastaSchemas, const std::string& pasta,
                       TCamposResultado& campos);

}  // namespace tarvo
