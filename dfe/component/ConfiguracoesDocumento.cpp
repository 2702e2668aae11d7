/*
 * Copies, saves and loads the settings of a document family, each time letting the base class
 * treat the common ones first. The family's names, taken at construction, complete some of the ini
 * keys, so writing and reading have to build the same key for a field. Both work in the section
 * that the owning set of settings gives through SessaoIni, which the family's set fills in
 * Inicializar. Event folders are worked out by the base from the path held here.
 */
#include "dfe/component/ConfiguracoesDocumento.h"

#include <string_view>

#include "dfe/component/ZUReIniFile.h"

namespace tarvo {

TArquivosConfDocumento::TArquivosConfDocumento(TConfiguracoes* AConfiguracoes, const TNomesArquivosConf& ANomes)
    : TArquivosConf(AConfiguracoes), FNomes(ANomes) {}
TArquivosConfDocumento::~TArquivosConfDocumento() = default;

void TArquivosConfDocumento::Assign(const TArquivosConf& DeArquivosConf) {
  TArquivosConf::Assign(DeArquivosConf);
  // Only a part of the same family: another's documents live under other names.
  const auto* de = dynamic_cast<const TArquivosConfDocumento*>(&DeArquivosConf);
  // The views compare characters, not pointers, so two parts with equal names match even when
  // their literals are stored apart. On a mismatch the common settings copied above stay copied.
  if (!de || std::string_view(de->FNomes.Documento) != FNomes.Documento) return;
  FEmissaoPathDocumento = de->FEmissaoPathDocumento;
  FSalvarEvento = de->FSalvarEvento;
  FSalvarApenasProcessados = de->FSalvarApenasProcessados;
  FNormatizarMunicipios = de->FNormatizarMunicipios;
  FPathDocumento = de->FPathDocumento;
  FPathInu = de->FPathInu;
  FPathEvento = de->FPathEvento;
  FPathArquivoMunicipios = de->FPathArquivoMunicipios;
}

void TArquivosConfDocumento::GravarIni(TZUReIniFile& AIni) const {
  TArquivosConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Without a section these keys have nowhere to go, but the base call above has already run.
  if (s.empty()) return;
  const std::string documento = FNomes.Documento;
  AIni.WriteBool(s, "SalvarEvento", FSalvarEvento);
  AIni.WriteBool(s, FNomes.SalvarApenasProcessados, FSalvarApenasProcessados);
  AIni.WriteBool(s, "EmissaoPath" + documento, FEmissaoPathDocumento);
  AIni.WriteBool(s, "NormatizarMunicipios", FNormatizarMunicipios);
  AIni.WriteString(s, "Path" + documento, FPathDocumento);
  AIni.WriteString(s, "PathInu", FPathInu);
  AIni.WriteString(s, "PathEvento", FPathEvento);
  AIni.WriteString(s, "PathArquivoMunicipios", FPathArquivoMunicipios);
}

void TArquivosConfDocumento::LerIni(const TZUReIniFile& AIni) {
  TArquivosConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  const std::string documento = FNomes.Documento;
  // The present value goes in as the default, so loading starts from what the object already holds
  // and not from fixed defaults.
  FSalvarEvento = AIni.ReadBool(s, "SalvarEvento", FSalvarEvento);
  FSalvarApenasProcessados = AIni.ReadBool(s, FNomes.SalvarApenasProcessados, FSalvarApenasProcessados);
  FEmissaoPathDocumento = AIni.ReadBool(s, "EmissaoPath" + documento, FEmissaoPathDocumento);
  FNormatizarMunicipios = AIni.ReadBool(s, "NormatizarMunicipios", FNormatizarMunicipios);
  FPathDocumento = AIni.ReadString(s, "Path" + documento, FPathDocumento);
  FPathInu = AIni.ReadString(s, "PathInu", FPathInu);
  FPathEvento = AIni.ReadString(s, "PathEvento", FPathEvento);
  FPathArquivoMunicipios = AIni.ReadString(s, "PathArquivoMunicipios", FPathArquivoMunicipios);
}

std::string TArquivosConfDocumento::GetPathEvento(TZUReTipoEvento tipoEvento, const std::string& CNPJ,
                                                  const std::string& IE, TDateTime Data) {
  return GetPathEventoEm(FPathEvento, tipoEvento, CNPJ, IE, Data);
}

}  // namespace tarvo
