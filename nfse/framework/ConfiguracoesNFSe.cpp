/*
 * Keeps the settings of the NFS-e component and turns a city's code into an installed provider. A
 * selection copies the city's section out of the component's table, settles provider and version,
 * has the component install the object and then judges whether it can issue in production. The
 * national API replaces it where the rules allow. Reading an INI and copying settings both end in
 * that same selection, so either can raise its exception. The free functions turn the stored
 * verdict into lines for the user. The file settings build folders and hand one flag on to the
 * installed provider.
 */
#include "nfse/framework/ConfiguracoesNFSe.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/RecursosNFSe.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace fs = std::filesystem;

namespace tarvo::nfse {

namespace {

// Files saved under one section name are only found again under the same one, so a change here
// leaves existing settings unread.
constexpr const char* kSessaoNFSe = "NFSe";
constexpr const char* kTabelaCidades = "ZUReNFSeXServicos";

// Reads an enum stored as its ordinal. A missing key gives the current value through the default,
// and a number outside 0 to count - 1 is discarded in its favour, so a damaged file cannot produce
// a value the enum does not have. With three members, 2 is taken while 3 and -1 keep the current
// value.
template <class E>
E LerOrdinal(const TZUReIniFile& AIni, const std::string& sessao, const char* chave, E atual) {
  int v = AIni.ReadInteger(sessao, chave, static_cast<int>(atual));
  return v >= 0 && static_cast<std::size_t>(v) < QuantidadeMembrosNFSe<E>() ? static_cast<E>(v) : atual;
}

// Reads a protected credential. A missing key keeps the current secret. The name passed on is
// section and key, such as "NFSe/Emitente.WSSenha", and has to be spelled as GravarIni spells it
// when it writes the same credential.
std::string LerSegredo(const TZUReIniFile& AIni, const std::string& s, const char* chave, const std::string& atual,
                       const std::string& chaveCrypt) {
  if (!AIni.ValueExists(s, chave)) return atual;
  return LerCredencialIni(s + "/" + chave, AIni.ReadString(s, chave), chaveCrypt, false);
}

// What the installed provider (none: no class serves the pair) can do in production, the
// environment of notes of legal value, whatever the current one.
// The provider and version as the table gives them, to be named to the user.
std::string ProvedorEVersao(const TRotaMunicipalNFSe& r) {
  // An empty version is shown as 1.00 because the selection reads it as that too.
  if (r.Versao.empty()) return r.Provedor + " 1.00";
  if (SameText(r.Versao, "desconhecida")) return r.Provedor + " (versão desconhecida)";
  return r.Provedor + " " + r.Versao;
}

// Sets the verdict, the user's reason and the addresses from the installed provider. The checks go
// from the broadest obstacle to the narrowest and the first one met decides, so a city lacking
// both an address and a parameter is reported as srSemEndereco.
void AvaliarRotaInstalada(const TZUReNFSeXProvider* p, TRotaMunicipalNFSe& r) {
  const std::string pv = ProvedorEVersao(r);
  if (!p) {
    r.Situacao = TSituacaoRotaNFSe::srSemClasse;
    r.Motivo = "O provedor " + pv + " não é atendido pelo programa.";
    return;
  }
  // Missing data and both addresses are stored before any check that can return, so they are
  // available whichever obstacle decides. The boolean chooses the environment: false is
  // production, true is homologation.
  r.Faltantes = p->DadosDaCidadeFaltantes(false);
  r.EnderecoProducao = Trim(p->EnderecoDoMetodo(p->MetodoDeEnvio(), false));
  r.EnderecoHomologacao = Trim(p->EnderecoDoMetodo(p->MetodoDeEnvio(), true));
  const std::string& endereco = r.EnderecoProducao;
  // "*" is text but no address, so testing for an empty string alone would let such a city pass as
  // able to issue.
  if (endereco.empty() || endereco == "*") {
    r.Situacao = TSituacaoRotaNFSe::srSemEndereco;
    r.Motivo = "A tabela de cidades não tem o endereço de produção do envio do provedor " + pv + ".";
    return;
  }
  if (!r.Faltantes.empty()) {
    r.Situacao = TSituacaoRotaNFSe::srSemDadoDaCidade;
    // Only the first missing item becomes the reason; the whole list stays in Faltantes.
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

// Null when the configuration has no owner or one of another type. Callers take that as "no
// component" and leave the selection undone.
TZUReNFSeX* TGeralConfNFSe::Componente() const { return dynamic_cast<TZUReNFSeX*>(fpConfiguracoes->Owner()); }

void TGeralConfNFSe::SetCodigoMunicipio(int v) {
  // The code is stored first because the selection reads it from the field. It therefore stays
  // stored when the selection raises. A code of 0 is only stored: provider, names and route remain
  // those of the previous selection.
  FCodigoMunicipio = v;
  if (v != 0) LerParamsMunicipio();
}

// Works in stages: refresh the table copy, read the city's section, decide on the national route
// where no municipal provider is usable by name, let the layout override the choice, install, then
// judge the installed object. Each stage relies on fields set by the one before, so they cannot be
// reordered freely.
void TGeralConfNFSe::LerParamsMunicipio() {
  TZUReNFSeX* componente = Componente();
  if (!componente) return;

  componente->LerCidades();
  // A fresh copy of the table, unless neither it nor the copy has changed since the last one:
  // a table of thousands of cities costs more to copy than the rest of a selection.
  const TZUReIniFile& tabela = componente->IniParams();
  // Three things are compared: which table was copied, its generation then, and the generation of
  // the copy. The last one matters because PIniParams() hands the copy out for writing; a change
  // made there is dropped at the next selection.
  if (FTabelaCopiada != &tabela || FGeracaoTabelaCopiada != tabela.Geracao() ||
      FGeracaoCopia != FPIniParams.Geracao()) {
    FPIniParams = tabela;
    FTabelaCopiada = &tabela;
    FGeracaoTabelaCopiada = tabela.Geracao();
    // Read after the assignment, since the assignment itself may move the copy's counter. A value
    // taken earlier could differ every time and force a copy at each selection.
    FGeracaoCopia = FPIniParams.Geracao();
  }
  // The section name is the code in plain decimal, so 3550308 looks up "3550308".
  const std::string secao = std::to_string(FCodigoMunicipio);

  FxMunicipio = FPIniParams.ReadString(secao, "Nome", "");
  FxUF = FPIniParams.ReadString(secao, "UF", "");
  FxProvedor = FPIniParams.ReadString(secao, "Provedor", "");
  bool ok = false;
  const std::string versao = FPIniParams.ReadString(secao, "Versao", "");
  // The conversion reports through ok whether the program numbers this version. The table's own
  // text goes unchanged into FRotaMunicipal.Versao, so the user can still be shown it.
  FVersao = StrToVersaoNFSe(ok, versao.empty() ? "1.00" : versao);
  FVersaoConhecida = ok;
  // The whole value has to equal "APIPropria:"; a longer Params value that merely contains it does
  // not count.
  const bool apiPropria = FPIniParams.ReadString(secao, "Params", "") == "APIPropria:";
  FAdesaoNacional = FPIniParams.ReadString(secao, "AdesaoNacional", "");
  FRotaNacionalAutomatica = false;
  // Starts from an empty verdict so that addresses, missing data and reasons of the previously
  // selected city cannot survive into this one.
  FRotaMunicipal = {};
  FRotaMunicipal.Provedor = FxProvedor;
  FRotaMunicipal.Versao = versao;
  FRotaMunicipal.VersaoConhecida = ok;
  FRotaMunicipal.Fonte = FPIniParams.ReadString(secao, "Fonte", "");
  FRotaMunicipal.FonteEnderecos = FPIniParams.ReadString(secao, "FonteEnderecos", "");
  FRotaMunicipal.Decisao = FPIniParams.ReadString(secao, "Decisao", "");
  // An address in the city's own section marks it as the city's; the address itself is asked of
  // the provider later.
  FRotaMunicipal.ProducaoDaCidade = !FPIniParams.ReadString(secao, "ProRecepcionar", "").empty();
  FRotaMunicipal.HomologacaoDaCidade = !FPIniParams.ReadString(secao, "HomRecepcionar", "").empty();
  // True when the municipal system is the one to be used: the layout follows the provider, the
  // city has no "APIPropria:" and the table does not name the national standard. An empty provider
  // name also passes, which lets a national emitter without a provider be routed below.
  const bool peloProvedor = FLayoutNFSe == TLayoutNFSe::lnfsProvedor && !apiPropria &&
                            !SameText(FxProvedor, "PadraoNacional");
  // EmissorNacional() reads FAdesaoNacional, so this has to come after that field is filled from
  // the table.
  const bool rotear = peloProvedor && FRotaNacionalParaEmissores && EmissorNacional();
  // A national emitter goes to the national API whenever its municipal system cannot take notes.
  const auto tomarRotaNacional = [&] {
    FxProvedor = "PadraoNacional";
    FVersao = TVersaoNFSe::ve100;
    FVersaoConhecida = true;
    FProvedor = TnfseProvedor::proPadraoNacional;
    FRotaNacionalAutomatica = true;
  };
  const std::string municipio = FxMunicipio + "/" + FxUF + " (IBGE " + secao + ")";

  FProvedor = StrToProvedor(FxProvedor);
  // Verdicts that can be given from the name alone. For a provider the program knows, the verdict
  // waits until its object is installed.
  if (FxProvedor.empty()) {
    FRotaMunicipal.Situacao = TSituacaoRotaNFSe::srSemProvedor;
    FRotaMunicipal.Motivo = "A tabela de cidades não dá provedor de NFS-e ao município.";
  } else if (FProvedor == TnfseProvedor::proPadraoNacional) {
    FRotaMunicipal.Situacao = TSituacaoRotaNFSe::srSemProvedor;
    FRotaMunicipal.Motivo = "A tabela de cidades dá ao município o padrão nacional, não um sistema municipal.";
  } else if (FProvedor == TnfseProvedor::proNenhum) {
    FRotaMunicipal.Situacao = TSituacaoRotaNFSe::srProvedorDesconhecido;
    FRotaMunicipal.Motivo = "O provedor " + FxProvedor + " da tabela de cidades não é conhecido pelo programa.";
  }

  // A city with a name but no provider gets a message that names it. When the name is empty too,
  // as for a code without a section, this branch is skipped and the check for proNenhum further
  // down deals with it.
  if (!FxMunicipio.empty() && FxProvedor.empty() && FLayoutNFSe == TLayoutNFSe::lnfsProvedor) {
    if (!rotear) {
      componente->LiberarProvider();
      throw EZUReNFSeException("O município " + municipio + " não tem provedor de NFS-e conhecido.");
    }
    tomarRotaNacional();
  } else if (rotear && !FxMunicipio.empty() && FProvedor == TnfseProvedor::proNenhum) {
    tomarRotaNacional();
  }

  if (FLayoutNFSe == TLayoutNFSe::lnfsPadraoNacionalv1) {
    FxProvedor = "PadraoNacional";
    FVersao = TVersaoNFSe::ve100;
    FVersaoConhecida = true;
    FProvedor = TnfseProvedor::proPadraoNacional;
  }
  // Comes after the 1.00 block and wins over it: a city with "APIPropria:" under the
  // lnfsPadraoNacionalv1 layout is first given version 1.00 and then ends with 1.01.
  if (FLayoutNFSe == TLayoutNFSe::lnfsPadraoNacionalv101 || apiPropria) {
    FxProvedor = "PadraoNacional";
    FVersao = TVersaoNFSe::ve101;
    FVersaoConhecida = true;
    FProvedor = TnfseProvedor::proPadraoNacional;
  }

  // The national choices above have already set a provider, so what arrives here as proNenhum has
  // no route left. The old provider is released before raising so that it does not stay installed
  // for the new code.
  if (FProvedor == TnfseProvedor::proNenhum) {
    componente->LiberarProvider();
    throw EZUReNFSeException("Código do Município [" + secao + "] não Encontrado.");
  }

  componente->SetProvider();
  // The verdict comes from the object just installed, so it is sought only when that object is the
  // table's provider. If it cannot issue and the city may be routed, a second SetProvider()
  // replaces it. For example, an "emissor_nacional" city whose production address is "*" gets
  // srSemEndereco and ends on PadraoNacional 1.00.
  if (peloProvedor && !FRotaNacionalAutomatica) {
    AvaliarRotaInstalada(componente->Provider(), FRotaMunicipal);
    if (!FRotaMunicipal.Emite() && rotear) {
      tomarRotaNacional();
      componente->SetProvider();
    }
  }
  // Without an installed provider the previous layout is kept.
  if (TZUReNFSeXProvider* p = componente->Provider()) FLayout = p->ConfigGeral().Layout;
}

bool TGeralConfNFSe::EmissorNacional() const { return SameText(FAdesaoNacional, "emissor_nacional"); }

namespace {

// A source as the table names it ("lista (…)", "configuração (…)", "decisão"), in words.
std::string NomearFonte(const std::string& AFonte) {
  std::string r = AFonte;
  const struct {
    const char* Palavra;
    const char* Nome;
  } nomes[] = {{"lista", "lista pública de provedores por município"},
               {"configuração", "configuração pública dos serviços municipais"},
               {"decisão", "decisão do projeto"}};
  for (const auto& n : nomes) {
    // Each word is replaced wherever it opens a part of the text: "lista (x); decisão" becomes
    // "lista pública de provedores por município (x); decisão do projeto".
    const std::string palavra = n.Palavra;
    for (std::size_t i = r.find(palavra); i != std::string::npos; i = r.find(palavra, i + 1)) {
      // A word of the table's own: at the start, or after "; ", ": " or " e ".
      const std::string antes = i >= 2 ? r.substr(i - 2, 2) : std::string();
      if (i != 0 && antes != "; " && antes != ": " && antes != "e ") continue;
      r.replace(i, palavra.size(), n.Nome);
      // Moves to the last byte of the inserted name, so the next search starts just behind it. The
      // names begin with the very word searched for, and searching from the same place would find
      // it again without end.
      i += std::strlen(n.Nome) - 1;
    }
  }
  return r;
}

// The two special values are handled first, so the origin in brackets is only added to a real
// address.
std::string DescreverEndereco(const std::string& AAmbiente, const std::string& AEndereco, bool ADaCidade,
                              const std::string& AProvedor) {
  if (AEndereco.empty()) return AAmbiente + ": nenhum endereço na tabela de cidades";
  if (AEndereco == "*") return AAmbiente + ": o município não oferece o serviço";
  return AAmbiente + ": " + AEndereco + (ADaCidade ? " (do município)" : " (comum aos municípios do " + AProvedor + ")");
}

}  // namespace

// Describes the table's provider from RotaMunicipal(), not the active one, so a city sent to the
// national API still shows which municipal system it has.
std::vector<std::string> DescreverCidadeNFSe(const TGeralConfNFSe& g) {
  const TRotaMunicipalNFSe& r = g.RotaMunicipal();
  std::vector<std::string> l;
  if (r.Provedor.empty()) {
    l.push_back("Provedor: nenhum conhecido");
  } else if (SameText(r.Provedor, "PadraoNacional")) {
    l.push_back("Provedor: padrão nacional");
  } else {
    const std::string versao = r.Versao.empty()                     ? "1.00"
                               : SameText(r.Versao, "desconhecida") ? "desconhecida"
                                                                    : r.Versao;
    l.push_back("Provedor: " + r.Provedor + ", versão " + versao +
                (r.Fonte.empty() ? std::string() : " (" + NomearFonte(r.Fonte) + ")"));
  }
  if (!r.Decisao.empty()) l.push_back("Decisão: " + r.Decisao);
  // Without a known provider and a class for it, nobody was asked for addresses. Their empty
  // fields would wrongly read as addresses missing from the table, so the lines are left out.
  const bool municipal = !r.Provedor.empty() && !SameText(r.Provedor, "PadraoNacional") &&
                         r.Situacao != TSituacaoRotaNFSe::srProvedorDesconhecido &&
                         r.Situacao != TSituacaoRotaNFSe::srSemClasse;
  if (municipal) {
    l.push_back(DescreverEndereco("Produção", r.EnderecoProducao, r.ProducaoDaCidade, r.Provedor));
    l.push_back(DescreverEndereco("Homologação", r.EnderecoHomologacao, r.HomologacaoDaCidade, r.Provedor));
    if (!r.FonteEnderecos.empty()) l.push_back("Endereços: " + NomearFonte(r.FonteEnderecos));
  }
  // A wider condition than the one for the addresses: an unknown provider, or one without a class,
  // still gets its reason here.
  if (!r.Provedor.empty() && !SameText(r.Provedor, "PadraoNacional"))
    l.push_back(r.Emite() ? std::string("O sistema municipal recebe notas em produção.")
                          : "O sistema municipal não recebe notas: " + r.Motivo);
  const std::string& a = g.AdesaoNacional();
  // Any text other than the two named states is shown as not active; an empty one gives no line.
  if (!a.empty())
    l.push_back("Padrão nacional, pela lista de adesão: " +
                std::string(SameText(a, "emissor_nacional")    ? "emissor nacional (emite pela API nacional)"
                            : SameText(a, "ambiente_nacional") ? "ambiente nacional (emite pelo sistema próprio)"
                                                               : "não ativo"));
  // The two cases exclude each other after a selection, since the automatic route is taken only
  // when the municipal system cannot issue. When neither holds, no route line is added.
  if (g.RotaNacionalAutomatica())
    l.push_back("As notas vão pela API nacional.");
  else if (g.DuasRotas())
    l.push_back("As notas podem ir pelo sistema municipal, o padrão, ou pela API nacional, a que a lista de adesão "
                "nomeia.");
  return l;
}

std::string SemProvedorSelecionado(const TGeralConfNFSe& g) {
  const TRotaMunicipalNFSe& r = g.RotaMunicipal();
  std::string m(NenhumProvedorSelecionado);
  // Once the national route was taken, the municipal reason concerns a provider already set aside
  // and would mislead, so it is left out.
  if (r.Situacao == TSituacaoRotaNFSe::srSemClasse && !g.RotaNacionalAutomatica()) m += ": " + r.Motivo;
  return m;
}

void TGeralConfNFSe::Assign(const TGeralConf& DeGeralConf) {
  TGeralConf::Assign(DeGeralConf);
  const auto* de = dynamic_cast<const TGeralConfNFSe*>(&DeGeralConf);
  // A source of another type contributes only the base settings.
  if (!de) return;
  FVersao = de->FVersao;
  FVersaoConhecida = de->FVersaoConhecida;
  FRotaNacionalAutomatica = de->FRotaNacionalAutomatica;
  FRotaNacionalParaEmissores = de->FRotaNacionalParaEmissores;
  FAdesaoNacional = de->FAdesaoNacional;
  FRotaMunicipal = de->FRotaMunicipal;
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
  // Layout and routing preference must be copied before this call because the selection reads
  // them. It then works out version, names and route again from this object's own component.
  // Without a component, or with code 0, the values copied above stand.
  SetCodigoMunicipio(de->FCodigoMunicipio);
}

void TGeralConfNFSe::GravarIni(TZUReIniFile& AIni) const {
  TGeralConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // With no section name only the base part is written; LerIni has the same rule.
  if (s.empty()) return;
  AIni.WriteInteger(s, "CodigoMunicipio", FCodigoMunicipio);
  AIni.WriteString(s, "CNPJPrefeitura", FCNPJPrefeitura);
  AIni.WriteBool(s, "ConsultaLoteAposEnvio", FConsultaLoteAposEnvio);
  AIni.WriteBool(s, "ConsultaAposCancelar", FConsultaAposCancelar);
  AIni.WriteBool(s, "MontarPathSchema", FMontarPathSchema);
  // Enums are stored as numbers, so reordering their members would change the meaning of files
  // already saved.
  AIni.WriteInteger(s, "LayoutNFSe", static_cast<int>(FLayoutNFSe));
  AIni.WriteInteger(s, "Assinaturas", static_cast<int>(FAssinaturas));
  AIni.WriteInteger(s, "FormatoDiscriminacao", static_cast<int>(FFormatoDiscriminacao));
  const TEmitenteConfNFSe& e = FEmitente;
  AIni.WriteString(s, "Emitente.CNPJ", e.CNPJ);
  AIni.WriteString(s, "Emitente.InscMun", e.InscMun);
  AIni.WriteString(s, "Emitente.CodigoImobiliario", e.CodigoImobiliario);
  AIni.WriteString(s, "Emitente.RazSocial", e.RazSocial);
  AIni.WriteString(s, "Emitente.WSUser", e.WSUser);
  // The credential's name, section included, goes with the value and must match the one LerSegredo
  // builds from the same key.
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
  // Holds a failed city selection until the remaining keys are read. Only EZUReNFSeException is
  // held back; another exception leaves at once.
  std::exception_ptr falhaSelecao;
  try {
    // The default is the current code, so a file without the key selects the current city again.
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
  // By now every key has been applied and the code from the file is stored; only the selection
  // itself failed.
  if (falhaSelecao) std::rethrow_exception(falhaSelecao);
}

// ---------------------------------------------------------------------------------------------
// TArquivosConfNFSe

TArquivosConfNFSe::TArquivosConfNFSe(TConfiguracoes* AConfiguracoes) : TArquivosConf(AConfiguracoes) {}
TArquivosConfNFSe::~TArquivosConfNFSe() = default;

void TArquivosConfNFSe::SetTabServicosExt(bool v) {
  FTabServicosExt = v;
  // Without a component or an installed provider, only the field is set.
  if (auto* componente = dynamic_cast<TZUReNFSeX*>(fpConfiguracoes->Owner()))
    if (TZUReNFSeXProvider* p = componente->Provider()) p->ConfigGeral().TabServicosExt = v;
}

std::string TArquivosConfNFSe::IniTabServicos() const {
  // The default is worked out on first use and kept in a mutable field. Without an owner nothing
  // is stored, so a later call can still fill it. The name is appended directly, so the folder
  // text has to end in a separator.
  if (FIniTabServicos.empty() && fpConfiguracoes->Owner()) FIniTabServicos = PastaDoPrograma() + "TabServicos.ini";
  return FIniTabServicos;
}

// Puts the sub-folder below whatever GetPath makes of the general folder, as its deepest level.
// That new level needs its own CriarPasta call. If GetPath gives "C:\Docs\NFSe", the result for
// "Can" is "C:\Docs\NFSe\Can".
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
  // A folder of its own goes through GetPath with this name as the literal; an empty one falls
  // back to the general folder. The notes, cancellations and events follow the same pattern.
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
  // Goes through the setter so that the provider installed in this object's component receives the
  // flag as well.
  SetTabServicosExt(de->FTabServicosExt);
}

void TArquivosConfNFSe::GravarIni(TZUReIniFile& AIni) const {
  TArquivosConf::GravarIni(AIni);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  AIni.WriteBool(s, "EmissaoPathNFSe", FEmissaoPathNFSe);
  AIni.WriteString(s, "PathGer", FPathGer);
  // The key is spelled "PathRps", unlike the member, and LerIni reads the same spelling.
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

// The resources are registered before the base set-up runs, and the section and table names follow
// it because they are set on parts the set-up creates. Those parts come from the virtual Create
// methods, which a base constructor could not dispatch to this class.
void TConfiguracoesNFSe::Inicializar() {
  RegistrarRecursosNFSe();
  TConfiguracoes::Inicializar();
  SetSessaoIni(kSessaoNFSe);
  WebServices().SetResourceName(kTabelaCidades);
}

const TZUReIniFile& TConfiguracoesNFSe::TabelaDeParams() const {
  const TWebServicesConf& ws = WebServices();
  // The flag covers the first call, when the stored version 0 might equal the current one although
  // nothing was parsed. It is set after the parsing, so a failure there leads to a new attempt.
  // Callers share one table, whose content is replaced when the version changes.
  if (!FTabelaDeParamsLida || FVersaoTabelaDeParams != ws.VersaoParams()) {
    FTabelaDeParams.SetStrings(ws.ParamsCompartilhados());
    FVersaoTabelaDeParams = ws.VersaoParams();
    FTabelaDeParamsLida = true;
  }
  return FTabelaDeParams;
}

// Geral() casts to TGeralConfNFSe without a check, so this has to return that type or one derived
// from it. CreateArquivosConf is bound to Arquivos() in the same way.
std::unique_ptr<TGeralConf> TConfiguracoesNFSe::CreateGeralConf() { return std::make_unique<TGeralConfNFSe>(this); }

std::unique_ptr<TWebServicesConf> TConfiguracoesNFSe::CreateWebServicesConf() {
  return std::make_unique<TWebServicesConfNFSe>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFSe::CreateArquivosConf() {
  return std::make_unique<TArquivosConfNFSe>(this);
}

// The file settings are in place before the general part selects its city. If that selection
// raises, the web services and certificates are not copied.
void TConfiguracoesNFSe::Assign(const TConfiguracoes& DeConfiguracoes) {
  Arquivos().Assign(DeConfiguracoes.Arquivos());
  Geral().Assign(DeConfiguracoes.Geral());
  WebServices().Assign(DeConfiguracoes.WebServices());
  Certificados().Assign(DeConfiguracoes.Certificados());
}

}  // namespace tarvo::nfse
