#include "core/datamodules/DMNFSe.h"

#include <QCoreApplication>
#include <QPrinterInfo>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <thread>

#include "core/base/Configuracao.h"
#include "core/base/IniFile.h"
#include "core/base/JanelaStatus.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/Conexao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/ArquivoDuravel.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "printouts/nfe/RAVuZEvFRClass.h"
#include "printouts/nfse/ZUReNFSeXDANFSeFR.h"

namespace fs = std::filesystem;

namespace tarvo {

TDMNFSe* DMNFSe = nullptr;

namespace {

using nfse::TStatusZUReNFSe;

struct TEstadoChamadaNFSe {
  TStatusZUReNFSe Estado;
  const char* Janela;
};

// The calls the window names; any other state leaves it as it is.
constexpr TEstadoChamadaNFSe EstadosChamadaNFSe[] = {
    {TStatusZUReNFSe::stNFSeRecepcao, "Enviando dados da NFSe..."},
    {TStatusZUReNFSe::stNFSeConsulta, "Consultando..."},
    {TStatusZUReNFSe::stNFSeCancelamento, "Enviando cancelamento de NFSe..."},
    {TStatusZUReNFSe::stNFSeEmail, "Enviando Email..."},
};

bool Vazio(TRowSet& rs, const char* campo) {
  TCampo c = rs.FieldByName(campo);
  return c.IsNull() || c.AsInt64() == 0;
}

}  // namespace

TDMNFSe::TDMNFSe(TConexao& conexao)
    : cdsNota(conexao, "cdsNota", "NOTA", {"ID"},
              "SELECT * FROM NOTA WHERE TPAMB = :TPAMB AND NFS_NUMERO_RPS = :NFS_NUMERO_RPS AND SERIE = :SERIE "
              "AND MODELO = 999"),
      cdsNotaLog(conexao, "cdsNotaLog", "NOTALOG", {"SEQ"}, "SELECT * FROM NOTALOG WHERE NOTA_ID = :ID ORDER BY SEQ"),
      cdsEnviar(conexao, "cdsEnviar", "NOTA", {"ID"},
                "SELECT ID, FILE_REC, NFS_NUMERO_RPS, NFS_NUMERO_NFSE, SERIE, NUMERO, MODELO FROM NOTA "
                "WHERE MODELO = 999 AND TPAMB = :TPAMB AND SITUACAO = 'PENDENTE' ORDER BY ID"),
      cdsEnviarEmails(conexao, "cdsEnviarEmails", "NOTA", {"ID"},
                      "SELECT ID, NFS_NUMERO_RPS, SERIE, MODELO FROM NOTA WHERE TPAMB = :TPAMB AND "
                      "EMAIL_ENVIADO IS NULL AND FILE_XML IS NOT NULL AND EMAIL IS NOT NULL AND EMAIL <> '' AND "
                      "MODELO = 999 ORDER BY ID"),
      FDANFSe(std::make_unique<printouts::TZUReNFSeXDANFSeFR>()),
      FZUReNFSeX(TZUReDFe::Criar<nfse::TZUReNFSeX>()) {
  cdsNota.AdicionarDetalhe(cdsNotaLog, "ID", "ID");
  cdsNota.BeforePost = [](TRowSet& rs) {
    if (Vazio(rs, "ID")) rs.FieldByName("ID").SetAsInteger(ProximoGenerator("GEN_NOTA_ID"));
  };
  cdsNota.AfterPost = [this](TRowSet& rs) {
    AplicarOuErro(rs);
    ExportarXML();
  };
  cdsNotaLog.BeforePost = [](TRowSet& rs) {
    if (Vazio(rs, "SEQ")) rs.FieldByName("SEQ").SetAsInteger(ProximoGenerator("GEN_NOTALOG_SEQ"));
  };

  nfse::TConfiguracoesNFSe& cfg = FZUReNFSeX->Configuracoes();
  // No back-end until the set-up chooses the platform's.
  cfg.Geral().SetSSLLib(libNone);
  cfg.Geral().SetSSLCryptLib(cryNone);
  cfg.Geral().SetSSLHttpLib(httpNone);
  cfg.Geral().SetSSLXmlSignLib(xsNone);
  cfg.Geral().SetFormatoAlerta("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  cfg.WebServices().SetUF("SP");
  cfg.WebServices().SetAguardarConsultaRet(0);
  cfg.WebServices().SetQuebradeLinha("|");
  FZUReNFSeX->SetOnStatusChange([this](TZUReDFe&) { ZUReNFSeXStatusChange(); });

  printouts::TZUReNFSeXDANFSeFR& d = *FDANFSe;
  FZUReNFSeX->SetDANFSE(&d);
  d.SetMargemSuperior(8.0);
  d.SetMargemInferior(8.0);
  d.SetMargemEsquerda(6.0);
  d.SetMargemDireita(5.1);
  d.TamanhoFonte = 6;
  d.EspessuraBorda = 1;
  d.FormatarNumeroDocumentoNFSe = true;
  d.Producao = nfse::TnfseSimNao::snSim;
  d.Cancelada = false;
  d.Provedor = nfse::TnfseProvedor::proNenhum;
  d.CasasDecimais().SetqCom(2);
  d.CasasDecimais().SetvUnCom(2);
  d.SetMostraPreview(false);
  d.SetSistema("Tarvo");

  ImprimirNotas = [](nfse::TNotasFiscais& notas) { notas.Imprimir(); };
  HaImpressora = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
  Aguardar = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TDMNFSe::~TDMNFSe() {
  for (TRowSet* rs : {&cdsNota, &cdsEnviar, &cdsEnviarEmails}) rs->Close();
  // The print-out is linked to the component: the link goes before either.
  FZUReNFSeX->SetDANFSE(nullptr);
  if (DMNFSe == this) DMNFSe = nullptr;
}

bool TDMNFSe::AbrirNota(int tpAmb, int numeroRps, int serie) {
  cdsNota.Close();
  cdsNota.SetParametro("TPAMB", tpAmb);
  cdsNota.SetParametro("NFS_NUMERO_RPS", numeroRps);
  cdsNota.SetParametro("SERIE", serie);
  cdsNota.Open();
  return !cdsNota.IsEmpty();
}

void TDMNFSe::ZUReNFSeXStatusChange() {
  const TStatusZUReNFSe estado = FZUReNFSeX->Status();
  if (estado == TStatusZUReNFSe::stNFSeIdle) {
    OcultarJanelaStatus();
  } else {
    for (const TEstadoChamadaNFSe& e : EstadosChamadaNFSe)
      if (e.Estado == estado) MostrarJanelaStatus(e.Janela);
  }
  QCoreApplication::processEvents();
}

void TDMNFSe::GravaLog(const std::string& mensagem, int stscod, int numeroRps) {
  cdsNota.Close();
  cdsNota.SetParametro("NFS_NUMERO_RPS", numeroRps);
  cdsNota.Open();
  if (cdsNota.IsEmpty()) return;
  cdsNota.Edit();
  cdsNotaLog.Append();
  cdsNotaLog.FieldByName("COMPLEMENTO").SetAsString(Utf8Substr(mensagem, 0, 200));
  cdsNotaLog.FieldByName("STSCOD").SetAsInteger(stscod);
  cdsNotaLog.FieldByName("LOG_DH").SetAsDateTime(AgoraNoEstado());
  cdsNotaLog.FieldByName("NOTA_ID").SetAsInteger(cdsNota.FieldByName("ID").AsInt64());
  cdsNotaLog.Post();
  if (cdsNota.State() != TEstadoRowSet::dsBrowse) cdsNota.Post();
}

std::string TDMNFSe::PastaArquivoNFSe(const std::string& tipo, const std::string& cnpjEmitente, TDateTime emissao) {
  const std::string cnpj = Trim(cnpjEmitente);
  // The CNPJ comes from the row and names a folder: letters and digits only.
  if (cnpj.empty() || OnlyAlphaNum(cnpj) != cnpj)
    throw EZUReException("CNPJ do emitente inválido para o arquivo da NFS-e: \"" + cnpj + "\"");
  const std::string direcao = cnpj == Emitente.CNPJCPF ? "nfse_saida" : "nfse_entrada";
  return IncluirBarra(CaminhoLocal(Parametros_NFS.NFS_PathNFSe)) + direcao + "/" + tipo + "/" +
         FormatDateTime("yyyy/mm/dd", emissao) + "/";
}

std::string TDMNFSe::NomeArquivoNFSe(int numero, int serie, const std::string& cnpjEmitente) {
  return "N" + PadLeft(std::to_string(numero), 9, '0') + "S" + PadLeft(std::to_string(serie), 2, '0') + "E" +
         Trim(cnpjEmitente) + "-nfse.xml";
}

void TDMNFSe::ExportarXML() {
  if (cdsNota.FieldByName("FILE_XML").IsNull()) return;
  const std::string pasta = PastaArquivoNFSe("xml", cdsNota.FieldByName("CNPJ_EMITENTE").AsString(),
                                             cdsNota.FieldByName("EMISSAO").AsDateTime());
  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) throw EZUReException("Não foi possível criar a pasta " + pasta + ": " + ec.message());
  // The text is UTF-8 and written as it is: no byte-order mark.
  GravarArquivoDuravel(pasta + NomeArquivoNFSe(cdsNota.FieldByName("NUMERO").AsInteger(),
                                               cdsNota.FieldByName("SERIE").AsInteger(),
                                               cdsNota.FieldByName("CNPJ_EMITENTE").AsString()),
                       cdsNota.FieldByName("FILE_XML").AsString());
}

int AmbienteNFSe() { return WebService.Ambiente == 1 ? 1 : 2; }

void ConfigurarNFSe() {
  if (!DMNFSe) throw EZUReException("Módulo de dados DMNFSe não criado");
  nfse::TZUReNFSeX& c = DMNFSe->ZUReNFSeX();
  nfse::TConfiguracoesNFSe& cfg = c.Configuracoes();
  TIniFile ini(ArquivoIni());
  const std::string pasta = PastaPrograma();
  // 1-2. Schemas, the issuer, the certificate, the platform's back-ends (the certificate store,
  // the HTTPS client and the libxml2 signer), TLS 1.2, the archive's naming.
  cfg.Arquivos().SetPathSchemas(CaminhoLocal(ini.ReadString("NFS", "NFS_Path_SchemaXML", "")));
  cfg.Geral().Emitente().CNPJ = Emitente.CNPJCPF;
  cfg.Geral().Emitente().InscMun = Emitente.IM;
  cfg.Geral().Emitente().RazSocial = Emitente.xNome;
  AplicarCertificado(cfg.Certificados(), ini);
  cfg.Geral().SetSSLLib(libWinCrypt);
  cfg.Geral().SetSSLCryptLib(cryWinCrypt);
  cfg.Geral().SetSSLHttpLib(httpWinHttp);
  cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
  cfg.WebServices().SetSSLType(LT_TLSv1_2);
  cfg.Arquivos().SetAdicionarLiteral(true);
  cfg.Arquivos().SetEmissaoPathNFSe(true);
  // 3. The folders; the NFS-e one is made now.
  cfg.Arquivos().SetPathCan(CaminhoLocal(ini.ReadString("NFS", "PathCan", "")));
  cfg.Arquivos().SetPathNFSe(CaminhoLocal(ini.ReadString("NFS", "PathNFSe", "")));
  cfg.Arquivos().GetPathNFSe();
  // 4. Saving of the exchanged files, into the data folder.
  cfg.Geral().SetSalvar(Geral.BackupGeral == 1);
  cfg.Arquivos().SetPathSalvar(PastaDeCopias(ini));
  // 5-6. The city table, then the city and its provider.
  c.LerCidades();
  const bool habilitado = ini.ReadBool("NFS", "NFS_Habilitado", false);
  cfg.Geral().SetLayoutNFSe(nfse::TLayoutNFSe::lnfsProvedor);
  if (habilitado) cfg.Geral().SetCodigoMunicipio(StrToIntDef(Trim(ini.ReadString("NFS", "NFS_CidadeIBGE", "")), 0));
  // Where both the city's municipal system and the national API take its notes, the settings
  // may choose the national one; anywhere else the choice does not apply.
  if (habilitado && cfg.Geral().DuasRotas() && ini.ReadBool("NFS", "NFS_PadraoNacional", false)) {
    cfg.Geral().SetLayoutNFSe(nfse::TLayoutNFSe::lnfsPadraoNacionalv1);
    cfg.Geral().LerParamsMunicipio();
  }
  // 7. Environment, display, proxy.
  cfg.WebServices().SetAmbiente(AmbienteNFSe() == 1 ? TZUReTipoAmbiente::taProducao
                                                   : TZUReTipoAmbiente::taHomologacao);
  cfg.WebServices().SetVisualizar(ini.ReadBool("NFS", "NFS_VISUALIZAR", false));
  cfg.WebServices().SetProxyHost(ini.ReadString("Proxy", "Host", ""));
  cfg.WebServices().SetProxyPort(ini.ReadString("Proxy", "Porta", ""));
  cfg.WebServices().SetProxyUser(ini.ReadString("Proxy", "User", ""));
  cfg.WebServices().SetProxyPass(LerSegredoIni(ini, "Proxy", "Pass"));
  AplicarArquivosCA(cfg, ini);
  // 8. The print-out's city hall; its logos are set below.
  printouts::TZUReNFSeXDANFSeFR& d = DMNFSe->ZUReNFSeXDANFSeFR();
  d.Prefeitura = "Prefeitura do município de " + Emitente.xMun;
  // 9. The city's parameters once more, now with the environment set.
  if (habilitado && cfg.Geral().CodigoMunicipio() != 0) cfg.Geral().LerParamsMunicipio();
  // 10. The print-out: the program's own template for the city's provider, the archive root
  // and the logos beside the program. The print-out reads a logo that names no file as the
  // image itself, so a missing file leaves no logo; the file system tells the names' cases
  // apart, so the upper-case city-hall logo serves when the lower-case one is not there.
  d.SetPathPDF(CaminhoLocal(Parametros_NFS.NFS_PathNFSe));
  d.FastFile = printouts::ModeloDoPrograma(printouts::ModeloDANFSe(cfg.Geral().Provedor()));
  auto existente = [&pasta](std::initializer_list<const char*> nomes) {
    std::error_code ec;
    for (const char* n : nomes)
      if (fs::is_regular_file(pasta + n, ec)) return pasta + n;
    return std::string();
  };
  d.Prestador().Logo = existente({"Logo.bmp"});
  d.SetLogo(existente({"logo_prefeitura.bmp", "LOGO_PREFEITURA.bmp"}));
}

}  // namespace tarvo
