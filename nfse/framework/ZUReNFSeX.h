#pragma once

// The NFS-e component: a document component whose configuration selects, from the city code,
// the provider that speaks to the city's NFS-e system, and which holds that provider. Built in
// two phases like every component: TZUReDFe::Criar<TZUReNFSeX>().

#include <memory>
#include <string>

#include "dfe/component/ZUReDFe.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

class TZUReNFSeX : public TZUReDFe {
public:
  TZUReNFSeX();
  ~TZUReNFSeX() override;

  std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;
  std::string GetNomeModeloDFe() const override;

  TConfiguracoesNFSe& Configuracoes() const {
    return static_cast<TConfiguracoesNFSe&>(TZUReDFe::Configuracoes());
  }

  // Loads the city and provider table once (the file beside the program, else the embedded one).
  void LerCidades();
  // Releases the installed provider and installs one for the configured provider and version
  // (none when no class serves the pair); a new provider's needs, services and particularities
  // are copied into the settings.
  void SetProvider();
  // Releases the installed provider: after a failed city selection no provider stays.
  void LiberarProvider();
  // The installed provider; none before a city is selected.
  TZUReNFSeXProvider* Provider() const { return FProvider.get(); }

protected:
  // A new provider for Geral.Provedor in Geral.Versao; none when no class serves the pair.
  virtual std::unique_ptr<TZUReNFSeXProvider> CriarProvider();

private:
  std::unique_ptr<TZUReNFSeXProvider> FProvider;
};

}  // namespace tarvo::nfse
