#include "core/datamodules/DMMDFe.h"

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/UserControl.h"
#include "core/datamodules/DmNfe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "mdfe/model/MDFe.h"
#include "mdfe/services/Manifestos.h"
#include "mdfe/services/ZUReMDFe.h"
#include "printouts/mdfe/ZUReMDFeDAMDFe.h"

namespace tarvo {

TDMMDFe* DMMDFe = nullptr;

TDMMDFe::TDMMDFe()
    : FDAMDFE(std::make_unique<printouts::TZUReMDFeDAMDFe>()), FZUReMDFe(TZUReDFe::Criar<mdfe::TZUReMDFe>()) {
  AplicarConfiguracaoInicialDFe(FZUReMDFe->Configuracoes());
  FDAMDFE->ZUReMDFe = FZUReMDFe.get();
  FDAMDFE->SetMostraPreview(false);
}

TDMMDFe::~TDMMDFe() {
  if (DMMDFe == this) DMMDFe = nullptr;
}

void TDMMDFe::DataModuleCreate() { ConfigurarMDFe(); }

void TDMMDFe::CarregarMDFe(const std::string& xml) {
  mdfe::TManifestos& lista = FZUReMDFe->Manifestos();
  lista.Clear();
  if (Trim(xml).empty() || !lista.LoadFromString(xml, false) || lista.Count() == 0)
    throw EZUReException("Nenhum MDF-e no texto carregado");
}

const mdfe::TMDFe& TDMMDFe::MDFeCarregado() const {
  mdfe::TManifestos& lista = FZUReMDFe->Manifestos();
  if (lista.Count() == 0) throw EZUReException("Nenhum MDF-e carregado no componente");
  return lista.Items(0)->MDFe();
}

std::optional<TDadosDocumento> TDMMDFe::DocumentoCarregado() const {
  mdfe::TManifestos& lista = FZUReMDFe->Manifestos();
  if (lista.Count() == 0) return std::nullopt;
  const mdfe::Manifesto& item = *lista.Items(0);
  const mdfe::TMDFe& m = item.MDFe();
  TDadosDocumento d;
  d.Id = m.infMDFe.Id;
  d.tpAmb = m.ide.tpAmb == TZUReTipoAmbiente::taProducao ? 1 : 2;
  d.Serie = m.ide.serie;
  d.Numero = m.ide.nMDF;
  d.dEmi = m.ide.dhEmi;
  d.tpEmis = m.ide.tpEmis == mdfe::TTipoEmissaoMDFe::teNormal ? 1 : m.ide.tpEmis == mdfe::TTipoEmissaoMDFe::teContingencia ? 2 : 3;
  d.EmitCNPJCPF = m.emit.CNPJCPF;
  d.EmitxNome = m.emit.xNome;
  // A manifest has no recipient: the row keeps the state where the trip ends.
  d.DestxNome = m.ide.UFFim;
  d.vNF = m.tot.vCarga;
  d.XMLOriginal = item.XMLOriginal();
  return d;
}

std::string TDMMDFe::XMLCarregado() const {
  mdfe::TManifestos& lista = FZUReMDFe->Manifestos();
  return lista.Count() == 0 ? std::string() : lista.Items(0)->XMLOriginal();
}

std::string TDMMDFe::ImprimirDAMDFEPDF(bool cancelado, bool encerrado) {
  printouts::TZUReMDFeDAMDFe& d = *FDAMDFE;
  d.SetLogo(Impressao.Logo);
  if (!Impressao.Sistema.empty()) d.SetSistema(Impressao.Sistema);
  d.SetPathPDF(Impressao.PathPDF);
  d.SetUsuario(LoginUsuarioAtivo());
  d.Cancelado = cancelado;
  d.Encerrado = encerrado;
  return d.GravarPDF(MDFeCarregado());
}

void ConfigurarMDFe() {
  if (!DMMDFe) throw EZUReException("Módulo de dados DMMDFe não criado");
  mdfe::TConfiguracoesMDFe& cfg = DMMDFe->ZUReMDFe().Configuracoes();
  TIniFile ini(ArquivoIni());
  // As the CT-e's: state, environment, archive root, the proxy of the transport documents and
  // the certificate.
  AplicarWebServiceDoPrograma(cfg, ini, "ProxyCTe");
  cfg.Geral().SetSalvar(Geral.BackupGeral == 1);
  cfg.Arquivos().SetSalvar(true);
  // A manifest signed and then refused leaves no file among the issued documents'.
  cfg.Arquivos().SetSalvarApenasMDFeProcessados(true);
  // The folder that holds the packages: the calendar finds mdfe/<package> below it.
  if (const std::string schemas = Trim(ini.ReadString("Geral", "PathSchemas", "")); !schemas.empty())
    cfg.Arquivos().SetPathSchemas(schemas);
  cfg.Arquivos().SetAdicionarLiteral(false);
  // The DAMDFE goes where the DACTE goes, with its logo and system.
  const std::string pastaPDF = DMMDFe->Impressao.PathPDF;
  DMMDFe->Impressao = ConfigurarDACTe();
  if (!pastaPDF.empty()) DMMDFe->Impressao.PathPDF = pastaPDF;
}

}  // namespace tarvo
