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
  FModeloDFCodigo = StrToIntDef(ModeloCTeToStr(v), 0);
}

void TGeralConfCTe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  const auto* de = dynamic_cast<const TGeralConfCTe*>(&DeGeralConf);
  if (!de) return;
  SetModeloDF(de->FModeloDF);
  FVersaoDF = de->FVersaoDF;
}

void TGeralConfCTe::GravarIni(TZUReIniFile& AIni) const {
  TGeralConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "ModeloDF", static_cast<int>(FModeloDF));
  AIni.WriteInteger(s, "VersaoDF", static_cast<int>(FVersaoDF));
}

void TGeralConfCTe::LerIni(const TZUReIniFile& AIni) {
  TGeralConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  SetModeloDF(LerOrdinalIni(AIni, s, "ModeloDF", FModeloDF));
  FVersaoDF = LerOrdinalIni(AIni, s, "VersaoDF", FVersaoDF);
}

// ---------------------------------------------------------------------------------------------
// TArquivosConfCTe

TArquivosConfCTe::TArquivosConfCTe(TConfiguracoes* AConfiguracoes) : TArquivosConf(AConfiguracoes) {}
TArquivosConfCTe::~TArquivosConfCTe() = default;

void TArquivosConfCTe::Assign(const TArquivosConf& DeArquivosConf) {
  TArquivosConf::Assign(DeArquivosConf);
  const auto* de = dynamic_cast<const TArquivosConfCTe*>(&DeArquivosConf);
  if (!de) return;
  FEmissaoPathCTe = de->FEmissaoPathCTe;
  FSalvarEvento = de->FSalvarEvento;
  FSalvarApenasCTeProcessados = de->FSalvarApenasCTeProcessados;
  FNormatizarMunicipios = de->FNormatizarMunicipios;
  FPathCTe = de->FPathCTe;
  FPathInu = de->FPathInu;
  FPathEvento = de->FPathEvento;
  FPathArquivoMunicipios = de->FPathArquivoMunicipios;
}

void TArquivosConfCTe::GravarIni(TZUReIniFile& AIni) const {
  TArquivosConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteBool(s, "SalvarEvento", FSalvarEvento);
  AIni.WriteBool(s, "SalvarApenasCTeProcessados", FSalvarApenasCTeProcessados);
  AIni.WriteBool(s, "EmissaoPathCTe", FEmissaoPathCTe);
  AIni.WriteBool(s, "NormatizarMunicipios", FNormatizarMunicipios);
  AIni.WriteString(s, "PathCTe", FPathCTe);
  AIni.WriteString(s, "PathInu", FPathInu);
  AIni.WriteString(s, "PathEvento", FPathEvento);
  AIni.WriteString(s, "PathArquivoMunicipios", FPathArquivoMunicipios);
}

void TArquivosConfCTe::LerIni(const TZUReIniFile& AIni) {
  TArquivosConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  FSalvarEvento = AIni.ReadBool(s, "SalvarEvento", FSalvarEvento);
  FSalvarApenasCTeProcessados = AIni.ReadBool(s, "SalvarApenasCTeProcessados", FSalvarApenasCTeProcessados);
  FEmissaoPathCTe = AIni.ReadBool(s, "EmissaoPathCTe", FEmissaoPathCTe);
  FNormatizarMunicipios = AIni.ReadBool(s, "NormatizarMunicipios", FNormatizarMunicipios);
  FPathCTe = AIni.ReadString(s, "PathCTe", FPathCTe);
  FPathInu = AIni.ReadString(s, "PathInu", FPathInu);
  FPathEvento = AIni.ReadString(s, "PathEvento", FPathEvento);
  FPathArquivoMunicipios = AIni.ReadString(s, "PathArquivoMunicipios", FPathArquivoMunicipios);
}

std::string TArquivosConfCTe::GetPathCTe(TDateTime Data, const std::string& CNPJ, const std::string& IE,
                                         int Modelo) {
  std::string literal;
  switch (Modelo) {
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
  return GetPath(FPathCTe, literal, CNPJ, IE, Data, literal);
}

std::string TArquivosConfCTe::GetPathInu(TDateTime Data, const std::string& CNPJ, const std::string& IE) {
  return GetPath(FPathInu, "Inu", CNPJ, IE, Data, "");
}

std::string TArquivosConfCTe::GetPathEvento(TZUReTipoEvento tipoEvento, const std::string& CNPJ,
                                            const std::string& IE, TDateTime Data) {
  return GetPathEventoEm(FPathEvento, tipoEvento, CNPJ, IE, Data);
}

// ---------------------------------------------------------------------------------------------
// TConfiguracoesCTe

TConfiguracoesCTe::TConfiguracoesCTe(TZUReDFe* AOwner) : TConfiguracoes(AOwner) {}
TConfiguracoesCTe::~TConfiguracoesCTe() = default;

void TConfiguracoesCTe::Inicializar() {
  TConfiguracoes::Inicializar();
  SetSessaoIni("CTe");
  WebServices().SetResourceName("ZUReCTeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesCTe::CreateGeralConf() { return std::make_unique<TGeralConfCTe>(this); }

std::unique_ptr<TArquivosConf> TConfiguracoesCTe::CreateArquivosConf() {
  return std::make_unique<TArquivosConfCTe>(this);
}

}  // namespace tarvo::cte
