/*
 * Keeps the NF-e settings and moves them between memory, another configuration and the INI section
 * named by the owning TConfiguracoes. TConfiguracoesNFe joins a general part and a file part.
 * LerIni falls back on the values already held and uses the keys GravarIni writes. The model,
 * IdCSC and CSC go through their setters in both Assign and LerIni, because the setters normalise
 * them. The file part turns model, taxpayer and date into folders.
 */
#include "nfe/services/ConfiguracoesNFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo::nfe {

namespace {

constexpr const char* kSessaoNFe = "NFe";

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGeralConfNFe

TGeralConfNFe::TGeralConfNFe(TConfiguracoes* AConfiguracoes) : TGeralConf(AConfiguracoes) {}
TGeralConfNFe::~TGeralConfNFe() = default;

void TGeralConfNFe::SetModeloDF(TdfeModeloDF v) {
  FModeloDF = v;
  // Derived here so that the enum and its number stay in step; a model text that is no integer
  // gives 0.
  FModeloDFCodigo = StrToIntDef(ModeloDFToStr(v), 0);
}

void TGeralConfNFe::SetIdCSC(const std::string& v) {
  // Keeps an unset IdCSC empty when it is given an empty text, instead of turning it into 000000.
  if (v == FIdCSC) return;
  std::int64_t n = TryStrToInt64(Trim(v)).value_or(0);
  std::string texto = PadLeft(std::to_string(n), 6, '0');
  // For example 12 becomes 000012, and 1234567 is already longer than the padding and becomes
  // 123456.
  FIdCSC = texto.substr(0, 6);
}

void TGeralConfNFe::SetCSC(const std::string& v) {
  if (v == FCSC) return;
  FCSC = Trim(v);
}

void TGeralConfNFe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  const auto* de = dynamic_cast<const TGeralConfNFe*>(&DeGeralConf);
  if (!de) return;
  // Through the setter, so that FModeloDFCodigo follows the copied model.
  SetModeloDF(de->FModeloDF);
  FVersaoDF = de->FVersaoDF;
  FAtualizarXMLCancelado = de->FAtualizarXMLCancelado;
  SetIdCSC(de->FIdCSC);
  SetCSC(de->FCSC);
  FVersaoQRCode = de->FVersaoQRCode;
  FCamposFatObrigatorios = de->FCamposFatObrigatorios;
  FForcarGerarTagRejeicao938 = de->FForcarGerarTagRejeicao938;
  FForcarGerarTagRejeicao906 = de->FForcarGerarTagRejeicao906;
}

void TGeralConfNFe::GravarIni(TZUReIniFile& AIni) const {
  TGeralConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Without a section name the NF-e keys have nowhere to go, and only the base part has run.
  if (s.empty()) return;
  AIni.WriteString(s, "IdCSC", FIdCSC);
  // The name ending in /CSC goes with the credential, and LerIni passes the same one; change both
  // together.
  AIni.WriteString(s, "CSC", GravarCredencialIni(s + "/CSC", FCSC));
  // Enums are stored as ordinals, so reordering their enumerators would change the meaning of
  // files already saved.
  AIni.WriteInteger(s, "ModeloDF", static_cast<int>(FModeloDF));
  AIni.WriteInteger(s, "VersaoDF", static_cast<int>(FVersaoDF));
  AIni.WriteBool(s, "AtualizarXMLCancelado", FAtualizarXMLCancelado);
  AIni.WriteInteger(s, "VersaoQRCode", static_cast<int>(FVersaoQRCode));
  AIni.WriteBool(s, "CamposFatObrigatorios", FCamposFatObrigatorios);
  // The key differs from the field's name; LerIni reads this same key.
  AIni.WriteInteger(s, "TagNT2018005", static_cast<int>(FForcarGerarTagRejeicao938));
  AIni.WriteInteger(s, "ForcarGerarTagRejeicao906", static_cast<int>(FForcarGerarTagRejeicao906));
}

void TGeralConfNFe::LerIni(const TZUReIniFile& AIni) {
  TGeralConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  // The current value is the default, so a missing key makes the setter return at once and changes
  // nothing.
  SetIdCSC(AIni.ReadString(s, "IdCSC", FIdCSC));
  // A clear value (an older file, a hand edit) is taken as it is and stored protected at the
  // next save.
  if (AIni.ValueExists(s, "CSC"))
    SetCSC(LerCredencialIni(s + "/CSC", AIni.ReadString(s, "CSC"), fpConfiguracoes->ChaveCryptINI(), false));
  SetModeloDF(LerOrdinalIni(AIni, s, "ModeloDF", FModeloDF));
  SetVersaoDF(LerOrdinalIni(AIni, s, "VersaoDF", FVersaoDF));
  FAtualizarXMLCancelado = AIni.ReadBool(s, "AtualizarXMLCancelado", FAtualizarXMLCancelado);
  FVersaoQRCode = LerOrdinalIni(AIni, s, "VersaoQRCode", FVersaoQRCode);
  FCamposFatObrigatorios = AIni.ReadBool(s, "CamposFatObrigatorios", FCamposFatObrigatorios);
  FForcarGerarTagRejeicao938 = LerOrdinalIni(AIni, s, "TagNT2018005", FForcarGerarTagRejeicao938);
  FForcarGerarTagRejeicao906 = LerOrdinalIni(AIni, s, "ForcarGerarTagRejeicao906", FForcarGerarTagRejeicao906);
}

// ---------------------------------------------------------------------------------------------
// TArquivosConfNFe

TArquivosConfNFe::TArquivosConfNFe(TConfiguracoes* AConfiguracoes)
    : TArquivosConfDocumento(AConfiguracoes, {"NFe", "SalvarApenasNFeProcessadas"}) {}
TArquivosConfNFe::~TArquivosConfNFe() = default;

std::string TArquivosConfNFe::GetPathNFe(TDateTime Data, const std::string& CNPJ, const std::string& IE, int Modelo) {
  std::string descricao;
  switch (Modelo) {
    case 0:
      // Model 0 asks the component for its name, and a configuration without an owner falls back
      // on the NF-e name.
      descricao = fpConfiguracoes->Owner() ? fpConfiguracoes->Owner()->GetNomeModeloDFe() : "NFe";
      break;
    case 55:
      descricao = "NFe";
      break;
    case 65:
      descricao = "NFCe";
      break;
    default:
      break;
  }
  return GetPath(FPathDocumento, descricao, CNPJ, IE, Data, descricao);
}

std::string TArquivosConfNFe::GetPathInu(const std::string& CNPJ, const std::string& IE, const std::string& AModelo) {
  return GetPath(FPathInu, "Inu", CNPJ, IE, 0, AModelo);
}

// ---------------------------------------------------------------------------------------------
// TConfiguracoesNFe

TConfiguracoesNFe::TConfiguracoesNFe(TZUReDFe* AOwner)
    : TConfiguracoesDocumento(AOwner, kSessaoNFe, "RAVuZEvServicos") {}
TConfiguracoesNFe::~TConfiguracoesNFe() = default;

}  // namespace tarvo::nfe
