#pragma once

// The settings of the CT-e component: the component configuration with a CT-e general part
// (document model and layout version) and a CT-e file part (where CT-e, events and
// invalidations are stored). Everything lives in the INI section "CTe"; the service addresses
// come from the table "ZUReCTeServicos".

#include <memory>
#include <string>

#include "cte/model/ConversaoCTe.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/Configuracoes.h"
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

class TArquivosConfCTe : public TArquivosConf {
public:
  explicit TArquivosConfCTe(TConfiguracoes* AConfiguracoes);
  ~TArquivosConfCTe() override;

  void Assign(const TArquivosConf& DeArquivosConf) override;
  void GravarIni(TZUReIniFile& AIni) const override;
  void LerIni(const TZUReIniFile& AIni) override;

  // The folder of the CT-e: under PathCTe (else PathSalvar), the model's name serving as both
  // literal and model folder. Modelo 0 takes the component's model prefix ("CTe" without a
  // component), 57 "CTe", 64 "GTVe", 67 "CTeOS", any other number no name. Created when
  // missing; no trailing separator.
  std::string GetPathCTe(TDateTime Data = 0, const std::string& CNPJ = "", const std::string& IE = "",
                         int Modelo = 0);
  // Under PathInu with the literal "Inu".
  std::string GetPathInu(TDateTime Data = 0, const std::string& CNPJ = "", const std::string& IE = "");
  // Under PathEvento with the literal "Evento"; with AdicionarLiteral one more level named
  // after the event type.
  std::string GetPathEvento(TZUReTipoEvento tipoEvento, const std::string& CNPJ = "", const std::string& IE = "",
                            TDateTime Data = 0);

  bool EmissaoPathCTe() const { return FEmissaoPathCTe; }
  void SetEmissaoPathCTe(bool v) { FEmissaoPathCTe = v; }
  bool SalvarEvento() const { return FSalvarEvento; }
  void SetSalvarEvento(bool v) { FSalvarEvento = v; }
  bool SalvarApenasCTeProcessados() const { return FSalvarApenasCTeProcessados; }
  void SetSalvarApenasCTeProcessados(bool v) { FSalvarApenasCTeProcessados = v; }
  bool NormatizarMunicipios() const { return FNormatizarMunicipios; }
  void SetNormatizarMunicipios(bool v) { FNormatizarMunicipios = v; }
  const std::string& PathCTe() const { return FPathCTe; }
  void SetPathCTe(const std::string& v) { FPathCTe = v; }
  const std::string& PathInu() const { return FPathInu; }
  void SetPathInu(const std::string& v) { FPathInu = v; }
  const std::string& PathEvento() const { return FPathEvento; }
  void SetPathEvento(const std::string& v) { FPathEvento = v; }
  const std::string& PathArquivoMunicipios() const { return FPathArquivoMunicipios; }
  void SetPathArquivoMunicipios(const std::string& v) { FPathArquivoMunicipios = v; }

private:
  bool FEmissaoPathCTe = false;
  bool FSalvarEvento = false;
  bool FSalvarApenasCTeProcessados = false;
  bool FNormatizarMunicipios = false;
  std::string FPathCTe;
  std::string FPathInu;
  std::string FPathEvento;
  std::string FPathArquivoMunicipios;
};

class TConfiguracoesCTe : public TConfiguracoes {
public:
  explicit TConfiguracoesCTe(TZUReDFe* AOwner);
  ~TConfiguracoesCTe() override;

  // The base set-up (with the CT-e parts), then the section "CTe" and the service-address
  // table "ZUReCTeServicos".
  void Inicializar() override;
  std::unique_ptr<TGeralConf> CreateGeralConf() override;
  std::unique_ptr<TArquivosConf> CreateArquivosConf() override;

  TGeralConfCTe& Geral() const { return static_cast<TGeralConfCTe&>(TConfiguracoes::Geral()); }
  TArquivosConfCTe& Arquivos() const { return static_cast<TArquivosConfCTe&>(TConfiguracoes::Arquivos()); }
};

}  // namespace tarvo::cte
