#pragma once

// The settings of the MDF-e component: the component configuration with the MDF-e file part
// (where manifests and their events are kept). Everything lives in the INI section "MDFe"; the
// service addresses come from the table "ZUReMDFeServicos".

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/component/ConfiguracoesDocumento.h"

namespace tarvo::mdfe {

class TArquivosConfMDFe : public TArquivosConfDocumento {
public:
  explicit TArquivosConfMDFe(TConfiguracoes* AConfiguracoes);
  ~TArquivosConfMDFe() override;

  // The folder of the manifests: under PathMDFe (else PathSalvar) with the literal "MDFe".
  std::string GetPathMDFe(TDateTime Data = 0, const std::string& CNPJ = "", const std::string& IE = "");

  bool SalvarApenasMDFeProcessados() const { return FSalvarApenasProcessados; }
  void SetSalvarApenasMDFeProcessados(bool v) { FSalvarApenasProcessados = v; }
  const std::string& PathMDFe() const { return FPathDocumento; }
  void SetPathMDFe(const std::string& v) { FPathDocumento = v; }
};

class TConfiguracoesMDFe : public TConfiguracoesDocumento<TGeralConf, TArquivosConfMDFe> {
public:
  explicit TConfiguracoesMDFe(TZUReDFe* AOwner);
  ~TConfiguracoesMDFe() override;
};

}  // namespace tarvo::mdfe
