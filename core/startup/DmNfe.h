#pragma once

#include <functional>
#include <optional>

#include "core/persistence/DocumentoNota.h"
#include "core/startup/Configuracao.h"

namespace tarvo {

// The data module of the issuing NF-e component. Its creation loads Tarvo.ini and sets the
// component up. Until the component joins the program it holds what the set-up gives it
// (state, environment, form of emission, DANFE layout) and the hooks through which the
// core reaches the loaded document and the certificate.
class TdmNfe {
public:
  TdmNfe();
  ~TdmNfe();

  // CarregarConfiguracao, then ConfigurarNFe. A DANFE layout no setting names is reported in
  // a box and does not stop the start-up.
  void DataModuleCreate();
  // The environment (from [WebService] Ambiente) and the archive root
  // ([Geral] PathArquivos or the program's folder, plus "arqs_producao"/"arqs_homologacao").
  void ConfigurarNFe();

  TConfiguracaoNFe RAVuZEv;

  // The expiry of the component's certificate; empty while there is no certificate facade.
  // A failed loading raises.
  std::function<TDateTime()> CertDataVenc;
  // The document loaded in the component (item 0 of its note list), for the note save; empty
  // hook or empty result: no document loaded.
  std::function<std::optional<TDadosDocumento>(int modelo)> DocumentoCarregado;
};

extern TdmNfe* dmNfe;

// The environment code (1 production, 2 homologation) of the issuing component, or of the
// configuration while the component does not exist.
int AmbienteNFe();

}  // namespace tarvo
