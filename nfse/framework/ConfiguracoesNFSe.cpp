#include "nfse/framework/ConfiguracoesNFSe.h"

#include <exception>
#include <filesystem>
#include <optional>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace fs = std::filesystem;

namespace tarvo::nfse {

namespace {

constexpr const char* kSessaoNFSe = "NFSe";
constexpr const char* kTabelaCidades = "ZUReNFSeXServicos";

template <class E>
E LerOrdinal(const TZUReIniFile& AIni, const std::string& sessao, const char* chave, E atual) {
  int v = AIni.ReadInteger(sessao, chave, static_cast<int>(atual));
  return v >= 0 && static_cast<std::size_t>(v) < QuantidadeMembrosNFSe<E>() ? static_cast<E>(v) : atual;
}

std::string LerSegredo(const TZUReIniFile& AIni, const std::string& s, const char* chave, const std::string& atual,
                       const std::string& chaveCrypt) {
  if (!AIni.ValueExists(s, chave)) return atual;
  return LerCredencialIni(s + "/" + chave, AIni.ReadString(s, chave), chaveCrypt, false);
}

// What the installed provider (none: no class serves the pair) can do in production, the
// environment of notes of legal value, whatever the current one.
void AvaliarRotaInstalada(const TZUReNFSeXProvider* p, TRotaMunicipalNFSe& r) {
  const std::string pv = r.Provedor + " " + (r.Versao.empty() ? "1.00" : r.Versao);
  if (!p) {
    r.Situacao = TSituacaoRotaNFSe::srSemClasse;
    r.Motivo = "O provedor " + pv + " não é atendido pelo programa.";
    return;
  }
  r.Faltantes = p->DadosDaCidadeFaltantes(false);
  const std::string endereco = Trim(p->EnderecoDoMetodo(p->MetodoDeEnvio(), false));
  if (endereco.empty() || endereco == "*") {
    r.Situacao = TSituacaoRotaNFSe::srSemEndereco;
    r.Motivo = "A tabela de cidades não tem o endereço de produção do envio do provedor " + pv + ".";
    return;
  }
  if (!r.Faltantes.empty()) {
    r.Situacao = TSituacaoRotaNFSe::srSemDadoDaCidade;
    r.Motivo = r.Faltantes.front();
    return;
  }
  r.Situacao = TSituacaoRotaNFSe::srEmite;
  r.Motivo.clear();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGeralConfNFSe

TGeralConfNFSe::TGeralConfNFSe(TConfiguracoes* AConfiguracoes) : TGeralConf(AConfiguracoes) {}
TGeralConfNFSe::~TGeralConfNFSe() = default;

TZUReNFSeX* TGeralConfNFSe::Componente() const { return dynamic_cast<TZUReNFSeX*>(fpConfiguracoes->Owner()); }

void TGeralConfNFSe::SetCodigoMunicipio(int v) {
  FCodigoMunicipio = v;
  if (v != 0) LerParamsMunicipio();
}

void TGeralConfNFSe::LerParamsMunicipio() {
  TZUReNFSeX* componente = Componente();
  if (!componente) return;

  componente->LerCidades();
  // A fresh copy of the table, unless neither it nor the copy has changed since the last one:
  // a table of thousands of cities costs more to copy than the rest of a selection.
  const TZUReIniFile& tabela = componente->IniParams();
  if (FTabelaCopiada != &tabela || FGeracaoTabelaCopiada != tabela.Geracao() ||
      FGeracaoCopia != FPIniParams.Geracao()) {
    FPIniParams = tabela;
    FTabelaCopiada = &tabela;
    FGeracaoTabelaCopiada = tabela.Geracao();
    FGeracaoCopia = FPIniParams.Geracao();
  }
  const std::string secao = std::to_string(FCodigoMunicipio);

  FxMunicipio = FPIniParams.ReadString(secao, "Nome", "");
  FxUF = FPIniParams.ReadString(secao, "UF", "");
  FxProvedor = FPIniParams.ReadString(secao, "Provedor", "");
  bool ok = false;
  FVersao = StrToVersaoNFSe(ok, FPIniParams.ReadString(secao, "Versao", "1.00"));
  const bool apiPropria = FPIniParams.ReadString(secao, "Params", "") == "APIPropria:";
  FAdesaoNacional = FPIniParams.ReadString(secao, "AdesaoNacional", "");
  FRotaMunicipal = {};
  FRotaMunicipal.Provedor = FxProvedor;
  FRotaMunicipal.Versao = FPIniParams.ReadString(secao, "Versao", "");

  if (!FxMunicipio.empty() && FxProvedor.empty() && FLayoutNFSe == TLayoutNFSe::lnfsProvedor) {
    componente->LiberarProvider();
    std::string msg = "CodIBGE/Município: [" + secao + "/" + FxMunicipio + "] não está associado a nenhum Provedor.";
    // The national adhesion list tells which of these cities issue through the national
    // standard: for them the way out is the national layout, not a provider.
    if (SameText(FPIniParams.ReadString(secao, "AdesaoNacional", ""), "emissor_nacional"))
      msg += " O município emite pelo Padrão Nacional: selecione o layout do Padrão Nacional (LayoutNFSe).";
    throw EZUReNFSeException(msg);
  }

  FProvedor = StrToProvedor(FxProvedor);
  if (!FxProvedor.empty() && FProvedor == TnfseProvedor::proNenhum) {
    FRotaMunicipal.Situacao = TSituacaoRotaNFSe::srProvedorDesconhecido;
    FRotaMunicipal.Motivo = "O provedor " + FxProvedor + " da tabela de cidades não é conhecido pelo programa.";
  }

  if (FLayoutNFSe == TLayoutNFSe::lnfsPadraoNacionalv1) {
    FxProvedor = "PadraoNacional";
    FVersao = TVersaoNFSe::ve100;
    FProvedor = TnfseProvedor::proPadraoNacional;
  }
  if (FLayoutNFSe == TLayoutNFSe::lnfsPadraoNacionalv101 || apiPropria) {
    FxProvedor = "PadraoNacional";
    FVersao = TVersaoNFSe::ve101;
    FProvedor = TnfseProvedor::proPadraoNacional;
  }

  if (FProvedor == TnfseProvedor::proNenhum) {
    componente->LiberarProvider();
    throw EZUReNFSeException("Código do Município [" + secao + "] não Encontrado.");
  }

  componente->SetProvider();
  if (FLayoutNFSe == TLayoutNFSe::lnfsProvedor && !apiPropria) AvaliarRotaInstalada(componente->Provider(), FRotaMunicipal);
  if (TZUReNFSeXProvider* p = componente->Provider()) FLayout = p->ConfigGeral().Layout;
}

void TGeralConfNFSe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  const auto* de = dynamic_cast<const TGeralConfNFSe*>(&DeGeralConf);
  if (!de) return;
  FVersao = de->FVersao;
  FxProvedor = de->FxProvedor;
  FxMunicipio = de->FxMunicipio;
  FxUF = de->FxUF;
  FCNPJPrefeitura = de->FCNPJPrefeitura;
  FConsultaLoteAposEnvio = de->FConsultaLoteAposEnvio;
  FConsultaAposCancelar = de->FConsultaAposCancelar;
  FMontarPathSchema = de->FMontarPathSchema;
  FLayout = de->FLayout;
  FLayoutNFSe = de->FLayoutNFSe;
  FAssinaturas = de->FAssinaturas;
  FFormatoDiscriminacao = de->FFormatoDiscriminacao;
  FEmitente = de->FEmitente;
  SetCodigoMunicipio(de->FCodigoMunicipio);
}

void TGeralConfNFSe::GravarIni(TZUReIniFile& AIni) const {
  TGeralConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "CodigoMunicipio", FCodigoMunicipio);
  AIni.WriteString(s, "CNPJPrefeitura", FCNPJPrefeitura);
  AIni.WriteBool(s, "ConsultaLoteAposEnvio", FConsultaLoteAposEnvio);
  AIni.WriteBool(s, "ConsultaAposCancelar", FConsultaAposCancelar);
  AIni.WriteBool(s, "MontarPathSchema", FMontarPathSchema);
  AIni.WriteInteger(s, "LayoutNFSe", static_cast<int>(FLayoutNFSe));
  AIni.WriteInteger(s, "Assinaturas", static_cast<int>(FAssinaturas));
  AIni.WriteInteger(s, "FormatoDiscriminacao", static_cast<int>(FFormatoDiscriminacao));
  const TEmitenteConfNFSe& e = FEmitente;
  AIni.WriteString(s, "Emitente.CNPJ", e.CNPJ);
  AIni.WriteString(s, "Emitente.InscMun", e.InscMun);
  AIni.WriteString(s, "Emitente.CodigoImobiliario", e.CodigoImobiliario);
  AIni.WriteString(s, "Emitente.RazSocial", e.RazSocial);
  AIni.WriteString(s, "Emitente.WSUser", e.WSUser);
  AIni.WriteString(s, "Emitente.WSSenha", GravarCredencialIni(s + "/Emitente.WSSenha", e.WSSenha));
  AIni.WriteString(s, "Emitente.WSFraseSecr", GravarCredencialIni(s + "/Emitente.WSFraseSecr", e.WSFraseSecr));
  AIni.WriteString(s, "Emitente.WSChaveAcesso", GravarCredencialIni(s + "/Emitente.WSChaveAcesso", e.WSChaveAcesso));
  AIni.WriteString(s, "Emitente.WSChaveAutoriz", GravarCredencialIni(s + "/Emitente.WSChaveAutoriz", e.WSChaveAutoriz));
  const TDadosEmitente& d = e.DadosEmitente;
  AIni.WriteString(s, "Emitente.Dados.NomeFantasia", d.NomeFantasia);
  AIni.WriteString(s, "Emitente.Dados.InscricaoEstadual", d.InscricaoEstadual);
  AIni.WriteString(s, "Emitente.Dados.Endereco", d.Endereco);
  AIni.WriteString(s, "Emitente.Dados.Numero", d.Numero);
  AIni.WriteString(s, "Emitente.Dados.CEP", d.CEP);
  AIni.WriteString(s, "Emitente.Dados.Bairro", d.Bairro);
  AIni.WriteString(s, "Emitente.Dados.Complemento", d.Complemento);
  AIni.WriteString(s, "Emitente.Dados.Municipio", d.Municipio);
  AIni.WriteString(s, "Emitente.Dados.UF", d.UF);
  AIni.WriteString(s, "Emitente.Dados.CodigoMunicipio", d.CodigoMunicipio);
  AIni.WriteString(s, "Emitente.Dados.Telefone", d.Telefone);
  AIni.WriteString(s, "Emitente.Dados.Email", d.Email);
}

void TGeralConfNFSe::LerIni(const TZUReIniFile& AIni) {
  TGeralConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  std::exception_ptr falhaSelecao;
  try {
    SetCodigoMunicipio(AIni.ReadInteger(s, "CodigoMunicipio", FCodigoMunicipio));
  } catch (const EZUReNFSeException&) {
    falhaSelecao = std::current_exception();
  }
  FCNPJPrefeitura = AIni.ReadString(s, "CNPJPrefeitura", FCNPJPrefeitura);
  FConsultaLoteAposEnvio = AIni.ReadBool(s, "ConsultaLoteAposEnvio", FConsultaLoteAposEnvio);
  FConsultaAposCancelar = AIni.ReadBool(s, "ConsultaAposCancelar", FConsultaAposCancelar);
  FMontarPathSchema = AIni.ReadBool(s, "MontarPathSchema", FMontarPathSchema);
  FLayoutNFSe = LerOrdinal(AIni, s, "LayoutNFSe", FLayoutNFSe);
  FAssinaturas = LerOrdinal(AIni, s, "Assinaturas", FAssinaturas);
  FFormatoDiscriminacao = LerOrdinal(AIni, s, "FormatoDiscriminacao", FFormatoDiscriminacao);
  TEmitenteConfNFSe& e = FEmitente;
  const std::string& chave = fpConfiguracoes->ChaveCryptINI();
  e.CNPJ = AIni.ReadString(s, "Emitente.CNPJ", e.CNPJ);
  e.InscMun = AIni.ReadString(s, "Emitente.InscMun", e.InscMun);
  e.CodigoImobiliario = AIni.ReadString(s, "Emitente.CodigoImobiliario", e.CodigoImobiliario);
  e.RazSocial = AIni.ReadString(s, "Emitente.RazSocial", e.RazSocial);
  e.WSUser = AIni.ReadString(s, "Emitente.WSUser", e.WSUser);
  e.WSSenha = LerSegredo(AIni, s, "Emitente.WSSenha", e.WSSenha, chave);
  e.WSFraseSecr = LerSegredo(AIni, s, "Emitente.WSFraseSecr", e.WSFraseSecr, chave);
  e.WSChaveAcesso = LerSegredo(AIni, s, "Emitente.WSChaveAcesso", e.WSChaveAcesso, chave);
  e.WSChaveAutoriz = LerSegredo(AIni, s, "Emitente.WSChaveAutoriz", e.WSChaveAutoriz, chave);
  TDadosEmitente& d = e.DadosEmitente;
  d.NomeFantasia = AIni.ReadString(s, "Emitente.Dados.NomeFantasia", d.NomeFantasia);
  d.InscricaoEstadual = AIni.ReadString(s, "Emitente.Dados.InscricaoEstadual", d.InscricaoEstadual);
  d.Endereco = AIni.ReadString(s, "Emitente.Dados.Endereco", d.Endereco);
  d.Numero = AIni.ReadString(s, "Emitente.Dados.Numero", d.Numero);
  d.CEP = AIni.ReadString(s, "Emitente.Dados.CEP", d.CEP);
  d.Bairro = AIni.ReadString(s, "Emitente.Dados.Bairro", d.Bairro);
  d.Complemento = AIni.ReadString(s, "Emitente.Dados.Complemento", d.Complemento);
  d.Municipio = AIni.ReadString(s, "Emitente.Dados.Municipio", d.Municipio);
  d.UF = AIni.ReadString(s, "Emitente.Dados.UF", d.UF);
  d.CodigoMunicipio = AIni.ReadString(s, "Emitente.Dados.CodigoMunicipio", d.CodigoMunicipio);
  d.Telefone = AIni.ReadString(s, "Emitente.Dados.Telefone", d.Telefone);
  d.Email = AIni.ReadString(s, "Emitente.Dados.Email", d.Email);
  if (falhaSelecao) std::rethrow_exception(falhaSelecao);
}

// ---------------------------------------------------------------------------------------------
// TArquivosConfNFSe

TArquivosConfNFSe::TArquivosConfNFSe(TConfiguracoes* AConfiguracoes) : TArquivosConf(AConfiguracoes) {}
TArquivosConfNFSe::~TArquivosConfNFSe() = default;

void TArquivosConfNFSe::SetTabServicosExt(bool v) {
  FTabServicosExt = v;
  if (auto* componente = dynamic_cast<TZUReNFSeX*>(fpConfiguracoes->Owner()))
    if (TZUReNFSeXProvider* p = componente->Provider()) p->ConfigGeral().TabServicosExt = v;
}

std::string TArquivosConfNFSe::IniTabServicos() const {
  if (FIniTabServicos.empty() && fpConfiguracoes->Owner()) FIniTabServicos = PastaDoPrograma() + "TabServicos.ini";
  return FIniTabServicos;
}

std::string TArquivosConfNFSe::PastaEmGer(const std::string& subpasta, const std::string& CNPJ,
                                          const std::string& IE, TDateTime Data) {
  std::string pasta = IncluirSeparador(Trim(GetPath(FPathGer, "NFSe", CNPJ, IE, Data))) + subpasta;
  CriarPasta(pasta);
  return pasta;
}

std::string TArquivosConfNFSe::GetPathGer(const std::string& CNPJ, const std::string& IE, TDateTime Data) {
  return GetPath(FPathGer, "NFSe", CNPJ, IE, Data);
}

std::string TArquivosConfNFSe::GetPathRPS(const std::string& CNPJ, const std::string& IE, TDateTime Data) {
  if (!FPathRPS.empty()) return GetPath(FPathRPS, "Recibos", CNPJ, IE, Data);
  return PastaEmGer("Recibos", CNPJ, IE, Data);
}

std::string TArquivosConfNFSe::GetPathNFSe(const std::string& CNPJ, const std::string& IE, TDateTime Data) {
  if (!FPathNFSe.empty()) return GetPath(FPathNFSe, "Notas", CNPJ, IE, Data);
  return PastaEmGer("Notas", CNPJ, IE, Data);
}

std::string TArquivosConfNFSe::GetPathCan(const std::string& CNPJ, const std::string& IE, TDateTime Data) {
  if (!FPathCan.empty()) return GetPath(FPathCan, "Can", CNPJ, IE, Data);
  return PastaEmGer("Can", CNPJ, IE, Data);
}

std::string TArquivosConfNFSe::GetPathEvento(const std::string& CNPJ, const std::string& IE, TDateTime Data) {
  if (!FPathNFSe.empty()) return GetPath(FPathNFSe, "Eventos", CNPJ, IE, Data);
  return PastaEmGer("Eventos", CNPJ, IE, Data);
}

void TArquivosConfNFSe::Assign(const TArquivosConf& DeArquivosConf) {
  TArquivosConf::Assign(DeArquivosConf);
  const auto* de = dynamic_cast<const TArquivosConfNFSe*>(&DeArquivosConf);
  if (!de) return;
  FEmissaoPathNFSe = de->FEmissaoPathNFSe;
  FPathGer = de->FPathGer;
  FPathRPS = de->FPathRPS;
  FPathNFSe = de->FPathNFSe;
  FPathCan = de->FPathCan;
  FNomeLongoNFSe = de->FNomeLongoNFSe;
  FIniTabServicos = de->FIniTabServicos;
  SetTabServicosExt(de->FTabServicosExt);
}

void TArquivosConfNFSe::GravarIni(TZUReIniFile& AIni) const {
  TArquivosConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteBool(s, "EmissaoPathNFSe", FEmissaoPathNFSe);
  AIni.WriteString(s, "PathGer", FPathGer);
  AIni.WriteString(s, "PathRps", FPathRPS);
  AIni.WriteString(s, "PathNFSe", FPathNFSe);
  AIni.WriteString(s, "PathCan", FPathCan);
  AIni.WriteBool(s, "NomeLongoNFSe", FNomeLongoNFSe);
  AIni.WriteBool(s, "TabServicosExt", FTabServicosExt);
}

void TArquivosConfNFSe::LerIni(const TZUReIniFile& AIni) {
  TArquivosConf::LerIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  FEmissaoPathNFSe = AIni.ReadBool(s, "EmissaoPathNFSe", FEmissaoPathNFSe);
  FPathGer = AIni.ReadString(s, "PathGer", FPathGer);
  FPathRPS = AIni.ReadString(s, "PathRps", FPathRPS);
  FPathNFSe = AIni.ReadString(s, "PathNFSe", FPathNFSe);
  FPathCan = AIni.ReadString(s, "PathCan", FPathCan);
  FNomeLongoNFSe = AIni.ReadBool(s, "NomeLongoNFSe", FNomeLongoNFSe);
  SetTabServicosExt(AIni.ReadBool(s, "TabServicosExt", FTabServicosExt));
}

// ---------------------------------------------------------------------------------------------
// TWebServicesConfNFSe

TWebServicesConfNFSe::~TWebServicesConfNFSe() = default;

std::string TWebServicesConfNFSe::LerParamsIniServicos() {
  return TextoDeArquivo(TWebServicesConf::LerParamsIniServicos());
}

// ---------------------------------------------------------------------------------------------
// TConfiguracoesNFSe

TConfiguracoesNFSe::TConfiguracoesNFSe(TZUReDFe* AOwner) : TConfiguracoes(AOwner) {}
TConfiguracoesNFSe::~TConfiguracoesNFSe() = default;

void TConfiguracoesNFSe::Inicializar() {
  RegistrarRecursosNFSe();
  TConfiguracoes::Inicializar();
  SetSessaoIni(kSessaoNFSe);
  WebServices().SetResourceName(kTabelaCidades);
}

const TZUReIniFile& TConfiguracoesNFSe::TabelaDeParams() const {
  const TWebServicesConf& ws = WebServices();
  if (!FTabelaDeParamsLida || FVersaoTabelaDeParams != ws.VersaoParams()) {
    FTabelaDeParams.SetStrings(ws.Params());
    FVersaoTabelaDeParams = ws.VersaoParams();
    FTabelaDeParamsLida = true;
  }
  return FTabelaDeParams;
}

std::unique_ptr<TGeralConf> TConfiguracoesNFSe::CreateGeralConf() { return std::make_unique<TGeralConfNFSe>(this); }

std::unique_ptr<TWebServicesConf> TConfiguracoesNFSe::CreateWebServicesConf() {
  return std::make_unique<TWebServicesConfNFSe>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFSe::CreateArquivosConf() {
  return std::make_unique<TArquivosConfNFSe>(this);
}

void TConfiguracoesNFSe::Assign(const TConfiguracoes& DeConfiguracoes) {
  Arquivos().Assign(DeConfiguracoes.Arquivos());
  Geral().Assign(DeConfiguracoes.Geral());
  WebServices().Assign(DeConfiguracoes.WebServices());
  Certificados().Assign(DeConfiguracoes.Certificados());
}

}  // namespace tarvo::nfse
