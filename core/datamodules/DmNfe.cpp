/*
 * Sets up the issuing NF-e component from the ini file and the global WebService and Geral
 * records, and shares parts of that set-up with the other document components. Data flows one way:
 * state and environment first, then the archive root that depends on the environment, then the
 * folders and print-outs built on that root, and last the copy made for received documents.
 * Geral.PathAplicativo is the shared state that links these steps. The code also turns a loaded
 * note into the record the persistence routines save, and asks the authority whether its service
 * is running.
 */
#include "core/datamodules/DmNfe.h"

#include "core/base/IniFile.h"
#include "core/base/LeiautesEmVigor.h"
#include "core/base/LogoNfe.h"
#include "core/base/Mensagem.h"
#include "core/base/TipoEmissaoNFE.h"
#include "core/datamodules/DMCTe.h"
#include "core/datamodules/DMMDFe.h"
#include "core/datamodules/DmNfeRec.h"
#include "core/persistence/DmView.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/ssl/DFeSSL.h"
#include "nfe/services/NFeStatusServico.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"

namespace tarvo {

TdmNfe* dmNfe = nullptr;

// Nothing here reads the ini, so a component can take these values before any settings are loaded.
// The state "SP" only holds until the set-up writes the configured one.
void AplicarConfiguracaoInicialDFe(TConfiguracoes& cfg) {
  cfg.Geral().SetSSLLib(libCapicomSoap);
  cfg.Geral().SetSSLCryptLib(cryCapicom);
  cfg.Geral().SetSSLHttpLib(httpIndy);
  cfg.Geral().SetSSLXmlSignLib(xsMsXmlCapicom);
  cfg.Geral().SetFormatoAlerta(TGeralConf::FormatoAlertaPadrao);
  cfg.Geral().SetValidarDigest(false);
  cfg.Arquivos().OrdenacaoPath().Clear();
  cfg.WebServices().SetUF("SP");
  cfg.WebServices().SetAguardarConsultaRet(0);
  cfg.WebServices().SetQuebradeLinha("|");
  cfg.RespTec().SetIdCSRT(0);
}

namespace {

// [Geral] PathArquivos, else the program's folder.
std::string PastaDeDados(const TIniFile& ini) {
  // An entry made only of blanks counts as missing, because the text is trimmed before the test.
  const std::string raiz = Trim(CaminhoLocal(ini.ReadString("Geral", "PathArquivos", "")));
  return raiz.empty() ? PastaPrograma() : raiz;
}

}  // namespace

// A configured PathSalvar is used exactly as given. "Docs" is added only to the fallback: with
// PathArquivos = /dados and no PathSalvar the copies go to /dados/Docs.
std::string PastaDeCopias(const TIniFile& ini) {
  const std::string pasta = Trim(CaminhoLocal(ini.ReadString("Geral", "PathSalvar", "")));
  return pasta.empty() ? IncluirBarra(PastaDeDados(ini)) + "Docs" : pasta;
}

// The environment must already be set in cfg, since it selects the subfolder: with PathArquivos =
// /dados, homologation gives /dados/arqs_homologacao and any other value /dados/arqs_producao. The
// result goes to a global record and not to cfg, so the component configured last decides the root
// that ConfigurarPastas reads.
void AplicarRaizProxyCertificado(TConfiguracoes& cfg, const TIniFile& ini, const std::string& secaoProxy) {
  Geral.PathAplicativo =
      IncluirBarra(PastaDeDados(ini)) +
      (cfg.WebServices().Ambiente() == TZUReTipoAmbiente::taHomologacao ? "arqs_homologacao" : "arqs_producao");
  cfg.Arquivos().SetPathSalvar(PastaDeCopias(ini));
  cfg.WebServices().SetProxyHost(ini.ReadString(secaoProxy, "Host", ""));
  cfg.WebServices().SetProxyPort(ini.ReadString(secaoProxy, "Porta", ""));
  cfg.WebServices().SetProxyUser(ini.ReadString(secaoProxy, "User", ""));
  cfg.WebServices().SetProxyPass(LerSegredoIni(ini, secaoProxy, "Pass"));
  AplicarCertificado(cfg.Certificados(), ini);
  AplicarArquivosCA(cfg, ini);
}

// An empty or blank entry leaves the component's present file untouched. The servers' file needs
// an SSL object and is skipped when there is none, while the signers' file is kept in the
// certificate settings and needs none.
void AplicarArquivosCA(TConfiguracoes& cfg, const TIniFile& ini) {
  // The authorities' servers may answer with chains the system's bundle lacks (ICP-Brasil): a
  // file of those authorities may be named, and so may one of the signers' authorities, which
  // received documents are then checked against.
  if (const std::string ca = Trim(CaminhoLocal(ini.ReadString("DFe", "ArquivoCA", ""))); !ca.empty())
    if (TDFeSSL* ssl = cfg.SSL()) ssl->SetArquivoCA(ca);
  if (const std::string ca = Trim(CaminhoLocal(ini.ReadString("DFe", "ArquivoCAAssinaturas", ""))); !ca.empty())
    cfg.Certificados().SetArquivoCAAssinaturas(ca);
}

// Serial number and token are written even when their keys are missing, so clearing them in the
// ini and running the set-up again also clears them in the component.
void AplicarCertificado(TCertificadosConf& certificados, const TIniFile& ini) {
  certificados.SetNumeroSerie(ini.ReadString("Certificado", "NumSerie", ""));
  certificados.SetModuloPKCS11(CaminhoLocal(ini.ReadString("Certificado", "ModuloPKCS11", "")));
  certificados.SetTokenPKCS11(ini.ReadString("Certificado", "Token", ""));
  certificados.SetSenha(LerSegredoIni(ini, "Certificado", "Senha"));
}

void AplicarWebServiceDoPrograma(TConfiguracoes& cfg, const TIniFile& ini, const std::string& secaoProxy) {
  // The state is normalised before use: " sp " becomes "SP".
  cfg.WebServices().SetUF(UpperCase(Trim(WebService.UF)));
  // Only the value 1 selects production; 0, 2 or anything else falls to homologation. This has to
  // come before AplicarRaizProxyCertificado, which picks the archive folder by it.
  cfg.WebServices().SetAmbiente(WebService.Ambiente == 1 ? TZUReTipoAmbiente::taProducao
                                                         : TZUReTipoAmbiente::taHomologacao);
  cfg.WebServices().SetVisualizar(false);
  AplicarRaizProxyCertificado(cfg, ini, secaoProxy);
}

void AplicarConfiguracaoInicialNFe(nfe::TRAVuZEv& c) { AplicarConfiguracaoInicialDFe(c.Configuracoes()); }

// The component is created before the body runs, because the defaults, the event handler and the
// document callback all refer to it.
TdmNfe::TdmNfe() : FRAVuZEv(TZUReDFe::Criar<nfe::TRAVuZEv>()) {
  AplicarConfiguracaoInicialNFe(*FRAVuZEv);
  nfe::TConfiguracoesNFe& cfg = FRAVuZEv->Configuracoes();
  cfg.Geral().SetAtualizarXMLCancelado(true);
  // This value holds only until ConfigurarNFe, which sets it to false.
  cfg.Arquivos().SetAdicionarLiteral(true);
  cfg.Arquivos().SetEmissaoPathNFe(true);
  cfg.Arquivos().SetSalvarEvento(true);
  cfg.Arquivos().SetSalvarApenasNFeProcessadas(true);
  // The handler captures this. The module owns the component through FRAVuZEv, so the two are tied
  // together and the module cannot be copied.
  FRAVuZEv->SetOnStatusChange([this](TZUReDFe&) { RAVuZEvStatusChange(); });
  // Models 57 and 58 are answered by their own modules, with an empty result when the module does
  // not exist. Every other model number falls through to this component's note list, of which only
  // item 0 is used.
  DocumentoCarregado = [this](int modelo) -> std::optional<TDadosDocumento> {
    if (modelo == 57) return DMCTe ? DMCTe->DocumentoCarregado() : std::nullopt;
    if (modelo == 58) return DMMDFe ? DMMDFe->DocumentoCarregado() : std::nullopt;
    nfe::TNotasFiscais& notas = FRAVuZEv->NotasFiscais();
    if (notas.Count() == 0) return std::nullopt;
    return DocumentoDaNFe(*notas.Items(0));
  };
  // The persistence routines reach the running program's module, whichever it is, through here:
  // given once.
  [[maybe_unused]] static const bool definido = [] {
    // These callbacks capture nothing and look up dmNfe at each call. A single registration
    // therefore keeps working when the module is destroyed and created again, and gives an empty
    // result in between.
    TComponenteEmissor emissor;
    emissor.DocumentoCarregado = [](int modelo) -> std::optional<TDadosDocumento> {
      if (dmNfe && dmNfe->DocumentoCarregado) return dmNfe->DocumentoCarregado(modelo);
      return std::nullopt;
    };
    emissor.Ambiente = []() -> std::optional<int> {
      if (!dmNfe) return std::nullopt;
      return dmNfe->RAVuZEv().Configuracoes().WebServices().Ambiente() == TZUReTipoAmbiente::taProducao ? 1 : 2;
    };
    DefinirComponenteEmissor(std::move(emissor));
    return true;
  }();
  ZUReDANFE.MostraPreview = false;
  RAVuZEvDANFCEFR.MostraPreview = false;
}

TdmNfe::~TdmNfe() {
  // The global is cleared only when it points to this object, so destroying another instance does
  // not detach the active one.
  if (dmNfe == this) dmNfe = nullptr;
}

// The global dmNfe must already point to a module when this runs: ConfigurarNFe calls
// ConfigurarPastas, which goes through the global and raises when it is null. ConfigurarNFe also
// reads WebService and Geral, which must hold their values by then.
void TdmNfe::DataModuleCreate() {
  TConfiguracaoNFe carregada;
  CarregarConfiguracao(carregada);
  ZUReDANFE.TipoDANFE = carregada.TipoDANFE;
  ConfigurarNFe();
  LastStatus = nfe::TStatusRAVuZEv::stIdle;
}

void TdmNfe::ConfigurarNFe() {
  nfe::TConfiguracoesNFe& cfg = FRAVuZEv->Configuracoes();
  TIniFile ini(ArquivoIni());
  // 1-3. State, environment, no message boxes from the component.
  cfg.WebServices().SetUF(UpperCase(Trim(WebService.UF)));
  cfg.WebServices().SetAmbiente(WebService.Ambiente == 1 ? TZUReTipoAmbiente::taProducao
                                                         : TZUReTipoAmbiente::taHomologacao);
  cfg.WebServices().SetVisualizar(false);
  // 4-6. The archive root, the proxy and the certificate.
  AplicarRaizProxyCertificado(cfg, ini, "Proxy");
  // 7. Saving of the exchanged files.
  cfg.Geral().SetSalvar(Geral.BackupGeral == 1);
  cfg.WebServices().SetSalvar(Geral.BackupGeral == 1);
  // 8. Form of emission.
  auto tipoEmissao = TTipoEmissaoNFE::New();
  // The ini number gives the form, except that Geral.FormaEmissao = 3 lets the state decide. That
  // choice reads UFCodigo, so the state has to be set before this step.
  TZUReTipoEmissao forma = tipoEmissao->GetTipoEmissao(ini.ReadInteger("Geral", "FormaEmissao", 0));
  if (Geral.FormaEmissao == 3) forma = tipoEmissao->GetFormaEmissao(cfg.WebServices().UFCodigo());
  cfg.Geral().SetFormaEmissao(forma);
  // 9. Files. The schemas are not carried with the program: the folder of the packages beside
  // it ("Schemas") unless the settings name one.
  cfg.Arquivos().SetSalvar(false);
  if (const std::string schemas = PastaDosSchemas(ini.ReadString("Geral", "PathSchemas", ""),
                                                    ini.ReadString("Geral", "PathSchemasNFe", ""));
      !schemas.empty())
    cfg.Arquivos().SetPathSchemas(schemas);
  cfg.Arquivos().SetEmissaoPathNFe(true);
  cfg.Arquivos().SetAdicionarLiteral(false);
  cfg.Geral().SetRetirarEspacos(false);
  // 10. Folders.
  ConfigurarPastas("nfe_saida");
  // 11. Print-outs. Neither an unknown layout nor an unusable logo stops the start-up.
  try {
    // Assigning the result of ConfigurarDANFE replaces the whole record, including the folder
    // ConfigurarPastas has just written, so the folder is saved and put back. If ConfigurarDANFE
    // raises, the former settings stay whole; if the logo raises, the new layout is already in
    // place.
    const std::string pastaPDF = ZUReDANFE.PathPDF;
    ZUReDANFE = ConfigurarDANFE();
    ZUReDANFE.PathPDF = pastaPDF;
    TLogoNfe::New()->InserirLogoEmitida(ZUReDANFE);
  } catch (const std::exception& e) {
    MostrarMensagem(e.what(), "ATENÇÃO", TIconeMensagem::imAviso);
  }
  {
    // The folder is kept in the same way, but there is no handler here: an error from
    // ConfigurarDANFCe leaves the set-up at this point and the later steps do not run.
    const std::string pastaPDF = RAVuZEvDANFCEFR.PathPDF;
    RAVuZEvDANFCEFR = ConfigurarDANFCe();
    RAVuZEvDANFCEFR.PathPDF = pastaPDF;
  }
  // 12. Copies.
  CopiasDANFE = ini.ReadInteger("DANFE", "Copias", 1);
  // 13. The received-documents component.
  if (dmNfeRec) dmNfeRec->Configurar();
  // 14-16. Model, layout, NFC-e security code and QR code.
  cfg.Geral().SetModeloDF(nfe::TdfeModeloDF::moNFe);
  cfg.Geral().SetVersaoDF(nfe::TdfeVersaoDF::ve400);
  cfg.Geral().SetIdCSC(Geral.IdTokenCSC);
  cfg.Geral().SetCSC(Geral.CSC);
  cfg.Geral().SetVersaoQRCode(nfe::TdfeVersaoQrCode::veqr200);
  // 17. The layouts in force today and the next change, and any package missing, in the log.
  RegistrarLeiautesNoLog(LeiautesEmVigor(cfg.Arquivos().PathSchemas(),
                                         Trim(CaminhoLocal(ini.ReadString("NFS", "NFS_Path_SchemaXML", ""))),
                                         cfg.WebServices().Ambiente(), AgoraNoEstado()));
  // The main window's certificate line follows the configured certificate.
  if (Trim(cfg.Certificados().NumeroSerie()).empty())
    CertDataVenc = nullptr;
  else
    CertDataVenc = [this] { return FRAVuZEv->SSL().CertDataVenc(); };
}

void ConfigurarNFe() {
  if (!dmNfe) throw EZUReException("Módulo de dados dmNfe não criado");
  dmNfe->ConfigurarNFe();
}

// With PathAplicativo = /dados/arqs_producao and "nfe_saida", the notes go to
// /dados/arqs_producao/nfe_saida/xml, the voided ranges to its geral/inu and the PDFs to its
// danfe. The change stays in force for both components until the next call, so a caller that
// switches to the other direction has to switch back.
void ConfigurarPastas(const std::string& direcao) {
  if (!dmNfe) throw EZUReException("Módulo de dados dmNfe não criado");
  const std::string raiz = IncluirBarra(CaminhoLocal(Geral.PathAplicativo)) + direcao;
  nfe::TArquivosConfNFe& arquivos = dmNfe->RAVuZEv().Configuracoes().Arquivos();
  arquivos.SetPathNFe(raiz + "/xml");
  arquivos.SetPathInu(raiz + "/geral/inu");
  dmNfe->ZUReDANFE.PathPDF = raiz + "/danfe";
  dmNfe->RAVuZEvDANFCEFR.PathPDF = raiz + "/danfe";
  if (DMCTe) {
    cte::TArquivosConfCTe& arquivosCTe = DMCTe->ZUReCTe().Configuracoes().Arquivos();
    arquivosCTe.SetPathCTe(arquivos.PathNFe());
    arquivosCTe.SetPathInu(arquivos.PathInu());
    DMCTe->ZUReCTeDACTEFR.PathPDF = dmNfe->ZUReDANFE.PathPDF;
  }
}

TDadosDocumento DocumentoDaNFe(const nfe::NotaFiscal& nota) {
  const nfe::TNFe& n = nota.NFe();
  TDadosDocumento d;
  d.Id = n.infNFe.ID;
  // The record carries the environment as a number, 1 for production and 2 for everything else,
  // the same coding as the Ambiente callback.
  d.tpAmb = n.Ide.tpAmb == TZUReTipoAmbiente::taProducao ? 1 : 2;
  d.Serie = n.Ide.serie;
  d.Numero = n.Ide.nNF;
  d.dEmi = n.Ide.dEmi;
  // The emission type passes through its text code to become a number; a code that is not numeric
  // counts as 1.
  d.tpEmis = StrToIntDef(TpEmisToStr(n.Ide.tpEmis), 1);
  d.EmitCNPJCPF = n.Emit.CNPJCPF;
  d.EmitxNome = n.Emit.xNome;
  d.DestCNPJCPF = n.Dest.CNPJCPF;
  d.DestxNome = n.Dest.xNome;
  d.vNF = n.Total.ICMSTot.vNF;
  d.XMLOriginal = nota.XMLOriginal();
  return d;
}

bool FncStServicoSefaz(TDateTime& momento, std::string& mensagem) {
  momento = Now();
  try {
    if (!dmNfe) throw EZUReException("Módulo de dados dmNfe não criado");
    nfe::TNFeStatusServico& status = dmNfe->RAVuZEv().WebServices().StatusServico();
    status.Executar();
    // Only 107 is a success, and mensagem is then left as the caller passed it.
    if (status.cStat() == 107) {
      momento = status.dhRecbto();
      return true;
    }
    mensagem = "Sefaz: " + status.xMotivo();
    return false;
  } catch (const std::exception& e) {
    // The clock is read again because the call may have taken long before it failed. The new
    // exception keeps only the text, so callers need to handle a single type.
    momento = Now();
    throw EZUReException(e.what());
  }
}

}  // namespace tarvo
