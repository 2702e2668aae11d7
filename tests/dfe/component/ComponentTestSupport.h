#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Secret.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "support/StandInServer.h"

namespace tarvo::teste {

// A component of a made-up family: a model name, a namespace and a schema name per service,
// with its folders in a private temporary folder and its log lines kept.
class TComponenteTeste : public TZUReDFe {
public:
  std::string NomeModelo = "NFe";
  std::vector<std::string> Log;
  bool Tratar = false;  // the log handler marks errors handled

  // Its facade posts through the transport's back-ends, as a family's component's does.
  TComponenteTeste() { UsarBackendsHttp(SSL()); }

  std::string GetNomeModeloDFe() const override { return NomeModelo; }
  std::string GetNameSpaceURI() const override { return "http://www.portalfiscal.inf.br/nfe"; }
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override {
    if (SameText(NomeServico, "NfeStatusServico")) return "consStatServ";
    return {};
  }

  void Inicializar() override {
    TZUReDFe::Inicializar();
    SetOnGerarLog([this](const std::string& linha, bool& tratado) {
      Log.push_back(linha);
      tratado = Tratar;
    });
  }
};

// Points the protected form at a key file of the test's own.
inline void UsarChaveDeTeste(const TTempFolder& pasta) { DefinirArquivoChaveSegredos(pasta.Path("Tarvo.key")); }

}  // namespace tarvo::teste
