#include "core/startup/DMCTe.h"

#include "core/startup/Configuracao.h"
#include "core/startup/DmNfe.h"
#include "core/startup/DmNfeRec.h"
#include "core/startup/IniFile.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"

namespace tarvo {

TDMCTe* DMCTe = nullptr;

TDMCTe::TDMCTe() {
  ZUReCTeDACTEFR.TipoDANFE = TZUReTipoImpressao::tiSemGeracao;
}

TDMCTe::~TDMCTe() {
  if (DMCTe == this) DMCTe = nullptr;
}

void TDMCTe::DataModuleCreate() { ConfigurarCTe(); }

void ConfigurarCTe() {
  if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
  TConfiguracaoCTe& c = DMCTe->ZUReCTe;
  TIniFile ini(ArquivoIni());
  // 1. State, environment, no message boxes.
  c.UF = UpperCase(Trim(WebService.UF));
  c.Ambiente = WebService.Ambiente == 1 ? TZUReTipoAmbiente::taProducao : TZUReTipoAmbiente::taHomologacao;
  c.Visualizar = false;
  // 2. The archive root, by the CT-e environment.
  std::string raiz = Trim(CaminhoLocal(ini.ReadString("Geral", "PathArquivos", "")));
  if (raiz.empty()) raiz = PastaPrograma();
  Geral.PathAplicativo =
      IncluirBarra(raiz) + (c.Ambiente == TZUReTipoAmbiente::taHomologacao ? "arqs_homologacao" : "arqs_producao");
  // 3. The CT-e proxy, in both environments.
  c.ProxyHost = ini.ReadString("ProxyCTe", "Host", "");
  c.ProxyPort = ini.ReadString("ProxyCTe", "Porta", "");
  c.ProxyUser = ini.ReadString("ProxyCTe", "User", "");
  c.ProxyPass = LerSegredoIni(ini, "ProxyCTe", "Pass");
  // 4-6. Certificate, saving, form of emission (an unknown code is normal emission).
  c.NumeroSerie = UpperCase(OnlyAlphaNum(ini.ReadString("Certificado", "NumSerie", "")));
  c.Salvar = Geral.BackupGeral == 1;
  bool ok = false;
  c.FormaEmissao = StrToTpEmis(ok, std::to_string(Geral.FormaEmissao));
  if (!ok) c.FormaEmissao = TZUReTipoEmissao::teNormal;
  // 7. The DACTE template.
  DMCTe->DACTETemplate = PastaPrograma() + "DACTE_RETRATO.fr3";
  // 8. Files.
  c.ArquivosSalvar = true;
  c.EmissaoPathCTe = true;
  c.AdicionarLiteral = false;
  // 9. Folders (when the NF-e module exists; it makes them for both).
  if (dmNfe) ConfigurarPastas("nfe_saida");
  // 10. The DACTE.
  const std::string pastaPDF = DMCTe->ZUReCTeDACTEFR.PathPDF;
  DMCTe->ZUReCTeDACTEFR = ConfigurarDACTe();
  DMCTe->ZUReCTeDACTEFR.PathPDF = pastaPDF;
}

}  // namespace tarvo
