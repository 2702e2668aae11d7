#pragma once

namespace tarvo::nfse {

// Makes the NFS-e tables embedded at build time (the city and provider table
// "ZUReNFSeXServicos" and the service-code descriptions "TabServicos") known to ObterRecurso.
// Safe to call more than once, from any thread.
void RegistrarRecursosNFSe();

}  // namespace tarvo::nfse
