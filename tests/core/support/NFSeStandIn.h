#pragma once

// DMNFSe created over a test database of its own as the start-up makes it (see
// NFSeStandInBase.h).

#include "core/support/NFSeStandInBase.h"
#include "core/support/AmbienteTeste.h"

namespace tarvo::teste {

// A database with DMNFSe over it.
class TBancoNFSe {
public:
  TBancoNFSe(const std::string& nome, int cidade = kCidadeAbrasf2, const std::string& extra = "")
      : Banco(nome, ""), NFSe(Banco.Pasta, Banco.Arquivo, cidade, extra) {}
  TBancoNFSe(const TBancoNFSe&) = delete;
  TBancoNFSe& operator=(const TBancoNFSe&) = delete;

  const std::string& Pasta() const { return Banco.Pasta; }

  // Started before the database is opened: a child process would keep the file's lock.
  TStandInServer& Servidor = ServidorNFSe();
  TBancoTeste Banco;
  TNFSeDeTeste NFSe;
  std::vector<unsigned>& Esperas = NFSe.Esperas;
  int& Impressas = NFSe.Impressas;
  bool& ComImpressora = NFSe.ComImpressora;
};

}  // namespace tarvo::teste
