/*
 * Holds the CT-e part of the component's settings: model and layout version, their copy and INI
 * storage, and the folders for documents and invalidations. Each override runs the base's work
 * first and then adds its own fields. The INI section name comes from the owning configuration.
 */
#include "cte/services/ConfiguracoesCTe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReDFe.h"
#include "dfe/component/ZUReIniFile.h"

namespace tarvo::cte {

// ---------------------------------------------------------------------------------------------
// TGeralConfCTe

TGeralConfCTe::TGeralConfCTe(TConfiguracoes* AConfiguracoes) : TGeralConf(AConfiguracoes) {}
TGeralConfCTe::~TGeralConfCTe() = default;

void TGeralConfCTe::SetModeloDF(TModeloCTe v) {
  FModeloDF = v;
  // The numeric code is derived here and nowhere else, so the model must change through this
  // setter or the two drift apart. moCTe, for instance, gives "57" and then 57; text that is no
  // number would give 0.
  FModeloDFCodigo = StrToIntDef(ModeloCTeToStr(v), 0);
}

void TGeralConfCTe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  const auto* de = dynamic_cast<const TGeralConfCTe*>(&DeGeralConf);
  // A source that is a plain general part has no model or version to give, so the current ones
  // stay.
  if (!de) return;
  SetModeloDF(de->FModeloDF);
  FVersaoDF = de->FVersaoDF;
}

void TGeralConfCTe::GravarIni(TZUReIniFile& AIni) const {
  TGeralConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  // The enum's ordinal is stored, not its name or the 57/64/67 code, so reordering the enum would
  // change the meaning of files already written.
  AIni.WriteInteger(s, "ModeloDF", static_cast<int>(FModeloDF));
  AIni.WriteInteger(s, "VersaoDF", static_cast<int>(FVersaoDF));
}

void TGeralConfCTe::LerIni(const TZUReIniFile& AIni) {
  TGeralConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  // Goes through the setter so that FModeloDFCodigo follows the model read.
  SetModeloDF(LerOrdinalIni(AIni, s, "ModeloDF", FModeloDF));
  FVersaoDF = LerOrdinalIni(AIni, s, "VersaoDF", FVersaoDF);
}

// ---------------------------------------------------------------------------------------------
// TArquivosConfCTe

TArquivosConfCTe::TArquivosConfCTe(TConfiguracoes* AConfiguracoes)
    : TArquivosConfDocumento(AConfiguracoes, {"CTe", "SalvarApenasCTeProcessados"}) {}
TArquivosConfCTe::~TArquivosConfCTe() = default;

std::string TArquivosConfCTe::GetPathCTe(TDateTime Data, const std::string& CNPJ, const std::string& IE,
                                         int Modelo) {
  std::string literal;
  switch (Modelo) {
    // Conhecimento passes 0 when it asks for its folder, so its files follow the component's
    // model, not the document's own.
    case 0:
      literal = fpConfiguracoes->Owner() ? fpConfiguracoes->Owner()->GetNomeModeloDFe() : "CTe";
      break;
    case 57:
      literal = "CTe";
      break;
    case 64:
      literal = "GTVe";
      break;
    case 67:
      literal = "CTeOS";
      break;
    default:
      break;
  }
  // Changing one of the names above sends new files of that model to a different folder from the
  // earlier ones.
  return GetPath(FPathDocumento, literal, CNPJ, IE, Data, literal);
}

std::string TArquivosConfCTe::GetPathInu(TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return GetPath(FPathInu, "Inu", CNPJ, IE, Data, "");
}

// ---------------------------------------------------------------------------------------------
// TConfiguracoesCTe

TConfiguracoesCTe::TConfiguracoesCTe(TZUReDFe* AOwner) : TConfiguracoesDocumento(AOwner, "CTe", "ZUReCTeServicos") {}
TConfiguracoesCTe::~TConfiguracoesCTe() = default;

}  // namespace tarvo::cte
