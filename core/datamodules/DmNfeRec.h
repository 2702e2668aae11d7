#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/ConfiguracaoImpressao.h"
#include "core/datamodules/DMCTe.h"

namespace tarvo::nfe {
class TRAVuZEv;
}

namespace tarvo {

// The data module of the NF-e component used for documents received from suppliers, with its
// DANFE settings and the import message list.
class TdmNfeRec {
public:
  TdmNfeRec();
  ~TdmNfeRec();
  TdmNfeRec(const TdmNfeRec&) = delete;
  TdmNfeRec& operator=(const TdmNfeRec&) = delete;

  // Configurar.
  void DataModuleCreate();
  // Copies the certificate serial number, the environment and the state of the issuing
  // component; switches off the removal of spaces.
  void Configurar();
  // A message already listed (same text) is not added again.
  void GravaMSG(int numero, const std::string& tipo, const std::string& mensagem, const std::string& arquivo);

  nfe::TRAVuZEv& RAVuZEv() const { return *FRAVuZEv; }
  TConfiguracaoDANFE RAVuZEvDANFEFR1;
  std::vector<TMensagemImportacao> cdsMenssagens;  // ordered by NFNumero

private:
  std::unique_ptr<nfe::TRAVuZEv> FRAVuZEv;
};

extern TdmNfeRec* dmNfeRec;

// Points the document folders of the NF-e component (and of the CT-e one, when it exists) at
// the archive tree of one direction, "nfe_saida" or "nfe_entrada".
void ConfigurarPastas(const std::string& direcao);

// Runs the issuing module's set-up.
void ConfigurarNFe();

}  // namespace tarvo
