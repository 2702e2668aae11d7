#include "core/datamodules/DMCTe.h"

#include <filesystem>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/datamodules/CTeRecebido.h"
#include "core/datamodules/DmNfe.h"
#include "core/datamodules/DmNfeRec.h"
#include "cte/model/CTe.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/EmailDocumento.h"
#include "dfe/enums/DFeConversao.h"
#include "printouts/cte/ZUReCTeDACTEFR.h"
#include "printouts/nfe/RAVuZEvFRClass.h"

namespace tarvo {

TDMCTe* DMCTe = nullptr;

TDMCTe::TDMCTe()
    : FDACTE(std::make_unique<printouts::TZUReCTeDACTEFR>()), FZUReCTe(TZUReDFe::Criar<cte::TZUReCTe>()) {
  AplicarConfiguracaoInicialDFe(FZUReCTe->Configuracoes());
  FZUReCTe->SetDACTE(FDACTE.get());
  FZUReCTe->SetOnStatusChange([this](TZUReDFe&) { ZUReCTeStatusChange(); });
  ZUReCTeDACTEFR.TipoDANFE = TZUReTipoImpressao::tiSemGeracao;
  FDACTE->SetTipoDACTE(TZUReTipoImpressao::tiSemGeracao);
  // The module's margins are kept in centimetres; the print-out takes millimetres.
  FDACTE->SetMargemInferior(8.0);
  FDACTE->SetMargemSuperior(8.0);
  FDACTE->SetMargemEsquerda(6.0);
  FDACTE->SetMargemDireita(5.1);
  FDACTE->SetMostraPreview(false);
}

TDMCTe::~TDMCTe() {
  if (DMCTe == this) DMCTe = nullptr;
}

void TDMCTe::DataModuleCreate() {
  ConfigurarCTe();
  LastStatus = cte::TStatusZUReCTe::stCTeIdle;
}

void TDMCTe::CarregarCTe(const std::string& xml) {
  cte::TConhecimentos& lista = FZUReCTe->Conhecimentos();
  lista.Clear();
  if (Trim(xml).empty() || !lista.LoadFromString(xml, false) || lista.Count() == 0)
    throw EZUReException("Nenhum CT-e no texto carregado");
}

std::optional<TDadosDocumento> TDMCTe::DocumentoCarregado() const {
  cte::TConhecimentos& lista = FZUReCTe->Conhecimentos();
  if (lista.Count() == 0) return std::nullopt;
  const cte::Conhecimento& c = *lista.Items(0);
  return DadosDoCTe(c.CTe(), c.XMLOriginal());
}

std::string TDMCTe::XMLCarregado() const {
  cte::TConhecimentos& lista = FZUReCTe->Conhecimentos();
  return lista.Count() == 0 ? std::string() : lista.Items(0)->XMLOriginal();
}

void TDMCTe::PrepararDACTE(const TConfiguracaoDANFE& c, const std::string& impressora) {
  if (FZUReCTe->Conhecimentos().Count() == 0) throw EZUReException("Nenhum CT-e carregado no componente");
  printouts::TZUReCTeDACTEFR& d = *FDACTE;
  d.SetExpandeLogoMarca(c.ExpandeLogoMarca);
  d.SetLogo(c.Logo);
  d.SetSistema(c.Sistema);
  d.SetMostraStatus(c.MostraStatus);
  d.SetTipoDACTE(c.TipoDANFE);
  d.CasasDecimais().SetqCom(c.CasasDecimais.qCom);
  d.CasasDecimais().SetvUnCom(c.CasasDecimais.vUnCom);
  d.ImprimeDescPorc = c.ImprimeDescPorPercentual;
  d.Cancelada = c.NFeCancelada;
  d.SetPathPDF(c.PathPDF);
  d.SetImpressora(impressora);
  d.SetNumCopias(1);
  d.SetMostraPreview(c.MostraPreview);
  d.SetMostraSetup(c.MostraSetup);
  std::error_code ec;
  // A template beside the program replaces the one the program carries.
  d.FastFile = std::filesystem::is_regular_file(DACTETemplate, ec) ? DACTETemplate : printouts::ModeloDoPrograma("DACTe.xml");
  d.FastFileEvento = printouts::ModeloDoPrograma("EventoCTe.xml");
  // The only document printed is the loaded one.
  d.Conhecimentos.clear();
}

void TDMCTe::ImprimirDACTE(const TConfiguracaoDANFE& impressao, const std::string& impressora) {
  PrepararDACTE(impressao, impressora);
  FZUReCTe->Conhecimentos().Items(0)->Imprimir();
}

std::string TDMCTe::ImprimirDACTEPDF(const TConfiguracaoDANFE& impressao) {
  TConfiguracaoDANFE c = impressao;
  c.MostraPreview = false;
  PrepararDACTE(c, c.Impressora);
  FZUReCTe->Conhecimentos().Items(0)->ImprimirPDF();
  return FDACTE->ArquivoPDF();
}

void TDMCTe::EnviarEmailCTe(const std::shared_ptr<TZUReMail>& mail, const std::string& para, const std::string& xml,
                            bool comDACTE) {
  cte::TConhecimentos& lista = FZUReCTe->Conhecimentos();
  if (lista.Count() == 0) throw EZUReException("Nenhum CT-e carregado no componente");
  const std::string pdf = comDACTE ? ImprimirDACTEPDF(ZUReCTeDACTEFR) : std::string();
  FZUReCTe->SetMAIL(mail);
  struct TSemMail {
    cte::TZUReCTe& c;
    ~TSemMail() { c.SetMAIL(nullptr); }
  } semMail{*FZUReCTe};
  // The recipient receives the document as it is stored, byte for byte: its signature must
  // still verify.
  EnviarEmailDocumento(*FZUReCTe, para, "", {}, {}, {}, xml, lista.Items(0)->NumID() + "-cte.xml", pdf, true, {}, {});
}

int AmbienteCTe() {
  if (DMCTe)
    return DMCTe->ZUReCTe().Configuracoes().WebServices().Ambiente() == TZUReTipoAmbiente::taProducao ? 1 : 2;
  return WebService.Ambiente == 1 ? 1 : 2;
}

void ConfigurarCTe() {
  if (!DMCTe) throw EZUReException("Módulo de dados DMCTe não criado");
  cte::TConfiguracoesCTe& cfg = DMCTe->ZUReCTe().Configuracoes();
  TIniFile ini(ArquivoIni());
  // 1-4. State, environment, no message boxes; the archive root by the CT-e environment, the
  // CT-e proxy (in both environments) and the certificate.
  AplicarWebServiceDoPrograma(cfg, ini, "ProxyCTe");
  // 5-6. Saving, form of emission (an unknown code is normal emission).
  cfg.Geral().SetSalvar(Geral.BackupGeral == 1);
  bool ok = false;
  TZUReTipoEmissao forma = StrToTpEmis(ok, std::to_string(Geral.FormaEmissao));
  cfg.Geral().SetFormaEmissao(ok ? forma : TZUReTipoEmissao::teNormal);
  // 7. The DACTE template.
  DMCTe->DACTETemplate = PastaPrograma() + "DACTE_RETRATO.fr3";
  // 8. Files; the schemas as for the NF-e, from a folder of their own. Only what the authority
  // authorised goes among the issued documents' files: a CT-e signed and then refused (a
  // schema fault, a business rule) leaves none there, as a note does.
  cfg.Arquivos().SetSalvar(true);
  cfg.Arquivos().SetSalvarApenasCTeProcessados(true);
  if (const std::string schemas = PastaDosSchemas(ini.ReadString("Geral", "PathSchemas", ""),
                                                    ini.ReadString("Geral", "PathSchemasCTe", ""));
      !schemas.empty())
    cfg.Arquivos().SetPathSchemas(schemas);
  cfg.Arquivos().SetEmissaoPathCTe(true);
  cfg.Arquivos().SetAdicionarLiteral(false);
  // 9. Folders (when the NF-e module exists; it makes them for both).
  if (dmNfe) ConfigurarPastas("nfe_saida");
  // 10. The DACTE.
  const std::string pastaPDF = DMCTe->ZUReCTeDACTEFR.PathPDF;
  DMCTe->ZUReCTeDACTEFR = ConfigurarDACTe();
  DMCTe->ZUReCTeDACTEFR.PathPDF = pastaPDF;
}

}  // namespace tarvo
