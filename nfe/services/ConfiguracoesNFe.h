#pragma once

// The settings of the NF-e component: the component configuration with an NF-e general part
// (model, layout version, NFC-e security code, writer switches) and an NF-e file part (where
// notes, events and invalidations are stored). Everything lives in the INI section "NFe"; the
// NFC-e security code is written there only in the protected form.

#include <memory>
#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/component/ConfiguracoesDocumento.h"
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

class TArquivosConfNFe : public TArquivosConfDocumento {
public:
  explicit TArquivosConfNFe(TConfiguracoes* AConfiguracoes);
  ~TArquivosConfNFe() override;

  // The folder of the notes: under PathNFe (else PathSalvar), the model description serving
  // as both literal and model folder. Modelo 0 takes the component's model name ("NFe" without
  // a component), 55 "NFe", 65 "NFCe", any other number no description. Created when missing;
  // no trailing separator.
  std::string GetPathNFe(TDateTime Data = 0, const std::string& CNPJ = "", const std::string& IE = "",
                         int Modelo = 0);
  // Under PathInu with the literal "Inu", dated by the current date.
  std::string GetPathInu(const std::string& CNPJ = "", const std::string& IE = "", const std::string& AModelo = "");

  bool EmissaoPathNFe() const { return FEmissaoPathDocumento; }
  void SetEmissaoPathNFe(bool v) { FEmissaoPathDocumento = v; }
  bool SalvarApenasNFeProcessadas() const { return FSalvarApenasProcessados; }
  void SetSalvarApenasNFeProcessadas(bool v) { FSalvarApenasProcessados = v; }
  const std::string& PathNFe() const { return FPathDocumento; }
  void SetPathNFe(const std::string& v) { FPathDocumento = v; }
};

class TConfiguracoesNFe : public TConfiguracoesDocumento<TGeralConfNFe, TArquivosConfNFe> {
public:
  // The section "NFe" and the service-address table "RAVuZEvServicos".
  explicit TConfiguracoesNFe(TZUReDFe* AOwner);
  ~TConfiguracoesNFe() override;
};

}  // namespace tarvo::nfe
