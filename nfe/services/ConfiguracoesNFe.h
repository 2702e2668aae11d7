#pragma once

// The settings of the NF-e component: the component configuration with an NF-e general part
// (model, layout version, NFC-e security code, writer switches) and an NF-e file part (where
// notes, events and invalidations are stored). Everything lives in the INI section "NFe"; the
// NFC-e security code is written there only in the protected form.

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/enums/ZUReDFeConversao.h"
#include "nfe/model/ConversaoNFe.h"

namespace tarvo::nfe {

class TGeralConfNFe : public TGeralConf {
public:
  explicit TGeralConfNFe(TConfiguracoes* AConfiguracoes);
  ~TGeralConfNFe() override;

  // The base copy, then the NF-e settings when the source is an NF-e part too.
  void Assign(const TGeralConf& DeGeralConf) override;
  void GravarIni(TZUReIniFile& AIni) const override;
  void LerIni(const TZUReIniFile& AIni) override;

  TdfeModeloDF ModeloDF() const { return FModeloDF; }
  // Also sets ModeloDFCodigo (55 or 65).
  void SetModeloDF(TdfeModeloDF v);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }
  TdfeVersaoDF VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TdfeVersaoDF v) { FVersaoDF = v; }
  bool AtualizarXMLCancelado() const { return FAtualizarXMLCancelado; }
  void SetAtualizarXMLCancelado(bool v) { FAtualizarXMLCancelado = v; }
  // Always 6 digits once set: the text read as an integer (0 when it is none), zero-padded on
  // the left, and cut to its first 6 characters when longer.
  const std::string& IdCSC() const { return FIdCSC; }
  void SetIdCSC(const std::string& v);
  // The taxpayer's NFC-e security code, held trimmed.
  const std::string& CSC() const { return FCSC; }
  void SetCSC(const std::string& v);
  TdfeVersaoQrCode VersaoQRCode() const { return FVersaoQRCode; }
  void SetVersaoQRCode(TdfeVersaoQrCode v) { FVersaoQRCode = v; }
  bool CamposFatObrigatorios() const { return FCamposFatObrigatorios; }
  void SetCamposFatObrigatorios(bool v) { FCamposFatObrigatorios = v; }
  TForcarGeracaoTag ForcarGerarTagRejeicao938() const { return FForcarGerarTagRejeicao938; }
  void SetForcarGerarTagRejeicao938(TForcarGeracaoTag v) { FForcarGerarTagRejeicao938 = v; }
  TForcarGeracaoTag ForcarGerarTagRejeicao906() const { return FForcarGerarTagRejeicao906; }
  void SetForcarGerarTagRejeicao906(TForcarGeracaoTag v) { FForcarGerarTagRejeicao906 = v; }

private:
  TdfeModeloDF FModeloDF = TdfeModeloDF::moNFe;
  int FModeloDFCodigo = 55;
  TdfeVersaoDF FVersaoDF = TdfeVersaoDF::ve400;
  bool FAtualizarXMLCancelado = false;
  std::string FIdCSC;
  std::string FCSC;
  TdfeVersaoQrCode FVersaoQRCode = TdfeVersaoQrCode::veqr200;
  bool FCamposFatObrigatorios = true;
  TForcarGeracaoTag FForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
  TForcarGeracaoTag FForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
};

class TArquivosConfNFe : public TArquivosConf {
public:
  explicit TArquivosConfNFe(TConfiguracoes* AConfiguracoes);
  ~TArquivosConfNFe() override;

  void Assign(const TArquivosConf& DeArquivosConf) override;
  void GravarIni(TZUReIniFile& AIni) const override;
  void LerIni(const TZUReIniFile& AIni) override;

  // The folder of the notes: under PathNFe (else PathSalvar), the model description serving
  // as both literal and model folder. Modelo 0 takes the component's model name ("NFe" without
  // a component), 55 "NFe", 65 "NFCe", any other number no description. Created when missing;
  // no trailing separator.
  std::string GetPathNFe(TDateTime Data = 0, const std::string& CNPJ = "", const std::string& IE = "",
                         int Modelo = 0);
  // Under PathEvento with the literal "Evento"; with AdicionarLiteral one more level named
  // after the event type ("Cancelamento", "CCe").
  std::string GetPathEvento(TZUReTipoEvento tipoEvento, const std::string& CNPJ = "", const std::string& IE = "",
                            TDateTime Data = 0);
  // Under PathInu with the literal "Inu", dated by the current date.
  std::string GetPathInu(const std::string& CNPJ = "", const std::string& IE = "", const std::string& AModelo = "");

  bool EmissaoPathNFe() const { return FEmissaoPathNFe; }
  void SetEmissaoPathNFe(bool v) { FEmissaoPathNFe = v; }
  bool SalvarEvento() const { return FSalvarEvento; }
  void SetSalvarEvento(bool v) { FSalvarEvento = v; }
  bool SalvarApenasNFeProcessadas() const { return FSalvarApenasNFeProcessadas; }
  void SetSalvarApenasNFeProcessadas(bool v) { FSalvarApenasNFeProcessadas = v; }
  bool NormatizarMunicipios() const { return FNormatizarMunicipios; }
  void SetNormatizarMunicipios(bool v) { FNormatizarMunicipios = v; }
  const std::string& PathNFe() const { return FPathNFe; }
  void SetPathNFe(const std::string& v) { FPathNFe = v; }
  const std::string& PathInu() const { return FPathInu; }
  void SetPathInu(const std::string& v) { FPathInu = v; }
  const std::string& PathEvento() const { return FPathEvento; }
  void SetPathEvento(const std::string& v) { FPathEvento = v; }
  const std::string& PathArquivoMunicipios() const { return FPathArquivoMunicipios; }
  void SetPathArquivoMunicipios(const std::string& v) { FPathArquivoMunicipios = v; }

private:
  bool FEmissaoPathNFe = false;
  bool FSalvarEvento = false;
  bool FSalvarApenasNFeProcessadas = false;
  bool FNormatizarMunicipios = false;
  std::string FPathNFe;
  std::string FPathInu;
  std::string FPathEvento;
  std::string FPathArquivoMunicipios;
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
  explicit TConfiguracoesNFe(TZUReDFe* AOwner);
  ~TConfiguracoesNFe() override;

  // The base set-up (with the NF-e parts), then the section "NFe" and the service-address
  // table "RAVuZEvServicos".
  void Inicializar() override;
  std::unique_ptr<TGeralConf> CreateGeralConf() override;
  std::unique_ptr<TArquivosConf> CreateArquivosConf() override;

  TGeralConfNFe& Geral() const { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
  TArquivosConfNFe& Arquivos() const { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
};

}  // namespace tarvo::nfe
