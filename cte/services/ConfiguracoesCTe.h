#pragma once

// The settings of the CT-e component: the component configuration with a CT-e general part
// (document model and layout version) and a CT-e file part (where CT-e, events and
// invalidations are stored). Everything lives in the INI section "CTe"; the service addresses
// come from the table "ZUReCTeServicos".

#include <memory>
#include <string>

#include "cte/model/ConversaoCTe.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/ConfiguracoesDocumento.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo::cte {

class TGeralConfCTe : public TGeralConf {
public:
  explicit TGeralConfCTe(TConfiguracoes* AConfiguracoes);
  ~TGeralConfCTe() override;

  // The base copy, then the model (through its setter) and the version when the source is a
  // CT-e part too.
  void Assign(const TGeralConf& DeGeralConf) override;
  void GravarIni(TZUReIniFile& AIni) const override;
  void LerIni(const TZUReIniFile& AIni) override;

  TModeloCTe ModeloDF() const { return FModeloDF; }
  // Also sets ModeloDFCodigo: 57, 64, 67, and 57 for the simplified CT-e.
  void SetModeloDF(TModeloCTe v);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }
  TVersaoCTe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoCTe v) { FVersaoDF = v; }

private:
  TModeloCTe FModeloDF = TModeloCTe::moCTe;
  int FModeloDFCodigo = 57;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
};

class TArquivosConfCTe : public TArquivosConfDocumento {
public:
  explicit TArquivosConfCTe(TConfiguracoes* AConfiguracoes);
  ~TArquivosConfCTe() override;

  // The folder of the CT-e: under PathCTe (else PathSalvar), the model's name serving as both
  // literal and model folder. Modelo 0 takes the component's model prefix ("CTe" without a
  // component), 57 "CTe", 64 "GTVe", 67 "CTeOS", any other number no name. Created when
  // missing; no trailing separator.
  std::string GetPathCTe(TDateTime Data = 0, const std::string& CNPJ = "", const std::string& IE = "",
                         int Modelo = 0);
  // Under PathInu with the literal "Inu".
  std::string GetPathInu(TDateTime Data = 0, const std::string& CNPJ = "", const std::string& IE = "");

  bool EmissaoPathCTe() const { return FEmissaoPathDocumento; }
  void SetEmissaoPathCTe(bool v) { FEmissaoPathDocumento = v; }
  bool SalvarApenasCTeProcessados() const { return FSalvarApenasProcessados; }
  void SetSalvarApenasCTeProcessados(bool v) { FSalvarApenasProcessados = v; }
  const std::string& PathCTe() const { return FPathDocumento; }
  void SetPathCTe(const std::string& v) { FPathDocumento = v; }
};

class TConfiguracoesCTe : public TConfiguracoesDocumento<TGeralConfCTe, TArquivosConfCTe> {
public:
  // The section "CTe" and the service-address table "ZUReCTeServicos".
  explicit TConfiguracoesCTe(TZUReDFe* AOwner);
  ~TConfiguracoesCTe() override;
};

}  // namespace tarvo::cte
