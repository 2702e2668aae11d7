/*
 * Turns the sections of an ini table into the settings a provider works with: the parameter text,
 * the addresses and namespaces of each environment, and the switches for services and signatures.
 * The parameter text is cut into name=value entries once, and each query then scans them in order,
 * so the first entry of a name wins. The address and namespace loaders write into the two
 * environment records that TConfigWebServices owns, production under "Pro" keys and homologation
 * under "Hom" keys. The service and signature switches are driven by tables of member pointers, so
 * a new switch needs a row there and no new branch.
 */
#include "nfse/framework/ConfigProvedorNFSe.h"

#include <iterator>
#include <utility>

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"

namespace tarvo::nfse {

namespace {

// The name of an entry: the text before its first "="; an entry without one has no name.
std::string_view NomeEntrada(std::string_view entrada) {
  // An entry such as "=x" also yields an empty name, which is why the callers skip empty names.
  // The result is a view into the entry and is valid only as long as that string is.
  std::size_t igual = entrada.find('=');
  return igual == std::string_view::npos ? std::string_view() : entrada.substr(0, igual);
}

// Fills the operation addresses of one environment. The link, the namespaces and the SOAP action
// are left alone, as they have loaders of their own.
void LerEnderecos(const TZUReIniFile& AIni, const std::string& ASection, const std::string& prefixo,
                  TWebserviceInfo& info) {
  auto ler = [&](const char* operacao, const std::string& padrao) {
    return AIni.ReadString(ASection, prefixo + operacao, padrao);
  };
  // Must be read first, since its value is the default of all the reads below. With
  // ProRecepcionar=A and ProCancelarNFSe=B, cancelling uses B and the other operations use A. Its
  // own default is empty, so a section without it leaves empty each address it does not name.
  info.Recepcionar = ler("Recepcionar", "");
  const std::string& r = info.Recepcionar;
  info.ConsultarSituacao = ler("ConsultarSituacao", r);
  info.ConsultarLote = ler("ConsultarLote", r);
  info.ConsultarNFSeRps = ler("ConsultarNFSeRps", r);
  info.ConsultarNFSe = ler("ConsultarNFSe", r);
  info.ConsultarLinkNFSe = ler("ConsultarLinkNFSe", r);
  info.CancelarNFSe = ler("CancelarNFSe", r);
  info.GerarNFSe = ler("GerarNFSe", r);
  info.RecepcionarSincrono = ler("RecepcionarSincrono", r);
  info.SubstituirNFSe = ler("SubstituirNFSe", r);
  info.AbrirSessao = ler("AbrirSessao", r);
  info.FecharSessao = ler("FecharSessao", r);
  info.GerarToken = ler("GerarToken", r);
  info.EnviarEvento = ler("EnviarEvento", r);
  info.ConsultarEvento = ler("ConsultarEvento", r);
  info.ConsultarDFe = ler("ConsultarDFe", r);
  info.ConsultarParam = ler("ConsultarParam", r);
  info.ObterDANFSE = ler("ObterDANFSE", r);
  info.ConsultarNFSePorChave = ler("ConsultarNFSePorChave", r);
  info.ConsultarNFSePorFaixa = ler("ConsultarNFSePorFaixa", r);
  info.ConsultarNFSeServicoPrestado = ler("ConsultarNFSeServicoPrestado", r);
  info.ConsultarNFSeServicoTomado = ler("ConsultarNFSeServicoTomado", r);
  info.TesteEnvio = ler("TesteEnvio", r);
  info.ConsultarSeqRps = ler("ConsultarSeqRps", r);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TZUReNFSeXConfigParams

TZUReNFSeXConfigParams::TZUReNFSeXConfigParams() = default;
TZUReNFSeXConfigParams::~TZUReNFSeXConfigParams() = default;

void TZUReNFSeXConfigParams::SetAsString(const std::string& Value) {
  // A new text replaces the entries of the one before.
  FAsString = Trim(Value);
  // Lookups stop at the first match, so entries left from the former text would hide the new ones.
  FEntradas.clear();
  // An empty text ends with no entries at all, which is how the parameters are cleared.
  if (FAsString.empty()) return;
  // The table's texts separate a key from its values with ":"; the entries are name=value.
  for (std::string& peca : Split(StringReplace(FAsString, ":", "="), '|')) FEntradas.push_back(std::move(peca));
}

// Tells whether the key is present, not whether it has a value: "Dividir100:" is stored as
// "Dividir100=" and counts as present.
bool TZUReNFSeXConfigParams::TemParametro(std::string_view AParam) const {
  const std::string nome = Trim(AParam);
  for (const std::string& e : FEntradas) {
    std::string_view n = NomeEntrada(e);
    if (!n.empty() && SameText(n, nome)) return true;
  }
  return false;
}

// An absent key and a key without a value both give an empty text; TemParametro tells them apart.
// AParam is not trimmed here, as it is there.
std::string TZUReNFSeXConfigParams::ValorParametro(std::string_view AParam) const {
  for (const std::string& e : FEntradas) {
    std::string_view n = NomeEntrada(e);
    // The added 1 skips the "=": for "Assinar=AssRps" the name has 7 characters and the value
    // starts at 8. For "Dividir100=" the start equals the length, which substr accepts and answers
    // with an empty text.
    if (!n.empty() && SameText(n, AParam)) return e.substr(n.size() + 1);
  }
  return {};
}

bool TZUReNFSeXConfigParams::ParamTemValor(std::string_view AParam, std::string_view AValor) const {
  // Without this, an empty AValor could match the empty value of a key that is absent or has none.
  if (AValor.empty()) return false;
  // Blanks around the commas do not count, so "AssRps, AssLote" holds both values. Only the first
  // entry of the key is searched; the values of a repeated key are not merged.
  for (const std::string& v : Split(ValorParametro(AParam), ','))
    if (SameText(Trim(v), AValor)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The services the settings show

namespace {

using S = TZUReNFSeXServicosDispobilizados;
using M = TMetodo;

// Pairs each switch, as a member pointer, with the method of its operation. Both the public list
// and RestringirAoOferecido read this table, so what is shown and what is restricted cannot drift
// apart.
constexpr TServicoDaOperacaoNFSe kServicosDasOperacoes[] = {
    {&S::EnviarLoteAssincrono, M::tmRecepcionar},
    {&S::EnviarLoteSincrono, M::tmRecepcionarSincrono},
    {&S::EnviarUnitario, M::tmGerar},
    {&S::ConsultarSituacao, M::tmConsultarSituacao},
    {&S::ConsultarLote, M::tmConsultarLote},
    {&S::ConsultarRps, M::tmConsultarNFSePorRps},
    {&S::ConsultarNfse, M::tmConsultarNFSe},
    {&S::ConsultarFaixaNfse, M::tmConsultarNFSePorFaixa},
    {&S::ConsultarServicoPrestado, M::tmConsultarNFSeServicoPrestado},
    {&S::ConsultarServicoTomado, M::tmConsultarNFSeServicoTomado},
    {&S::CancelarNfse, M::tmCancelarNFSe},
    {&S::SubstituirNfse, M::tmSubstituirNFSe},
    {&S::GerarToken, M::tmGerarToken},
    {&S::EnviarEvento, M::tmEnviarEvento},
    {&S::ConsultarEvento, M::tmConsultarEvento},
    {&S::ConsultarDFe, M::tmConsultarDFe},
    {&S::ConsultarParam, M::tmConsultarParam},
    {&S::ConsultarSeqRps, M::tmConsultarSeqRps},
    {&S::ConsultarLinkNfse, M::tmConsultarLinkNFSe},
    {&S::ConsultarNfseChave, M::tmConsultarNFSePorChave},
    {&S::TestarEnvio, M::tmTeste},
    {&S::ObterDANFSE, M::tmObterDANFSE},
};
// A switch added to the settings without its operation here would be shown whatever the
// provider offers.
static_assert(sizeof(S) == std::size(kServicosDasOperacoes) * sizeof(bool));

}  // namespace

// The span refers to a constant table of static lifetime, so callers may keep it.
std::span<const TServicoDaOperacaoNFSe> ServicosDasOperacoesNFSe() { return kServicosDasOperacoes; }

// It only turns switches off. With a set of tmGerar alone, EnviarUnitario keeps its value and all
// the others become false; a switch already off stays off even when its operation is offered. The
// switches must therefore be set before this call.
void RestringirAoOferecido(TZUReNFSeXServicosDispobilizados& AServicos, TOperacoesNFSe AOferecidas) {
  for (const TServicoDaOperacaoNFSe& s : kServicosDasOperacoes)
    if (!AOferecidas.Contem(s.Metodo)) AServicos.*s.Servico = false;
}

// ---------------------------------------------------------------------------------------------
// TConfigGeral

TConfigGeral::TConfigGeral() = default;
TConfigGeral::~TConfigGeral() = default;

// A section without the key clears the parameters loaded before, because the empty default goes
// through SetAsString too.
void TConfigGeral::LoadParams(const TZUReIniFile& AIni, const std::string& ASection) {
  FParams.SetAsString(AIni.ReadString(ASection, "Params", ""));
}

// ---------------------------------------------------------------------------------------------
// TConfigWebServices

TConfigWebServices::TConfigWebServices()
    : FProducao(std::make_unique<TWebserviceInfo>()), FHomologacao(std::make_unique<TWebserviceInfo>()) {}
TConfigWebServices::~TConfigWebServices() = default;

void TConfigWebServices::LoadUrlProducao(const TZUReIniFile& AIni, const std::string& ASection) {
  LerEnderecos(AIni, ASection, "Pro", *FProducao);
}

void TConfigWebServices::LoadUrlHomologacao(const TZUReIniFile& AIni, const std::string& ASection) {
  LerEnderecos(AIni, ASection, "Hom", *FHomologacao);
}

// This and the other single-key loaders below store an empty text when the key is absent. Neither
// the other environment nor Recepcionar serves as a fallback.
void TConfigWebServices::LoadLinkUrlProducao(const TZUReIniFile& AIni, const std::string& ASection) {
  FProducao->LinkURL = AIni.ReadString(ASection, "ProLinkURL", "");
}

void TConfigWebServices::LoadLinkUrlHomologacao(const TZUReIniFile& AIni, const std::string& ASection) {
  FHomologacao->LinkURL = AIni.ReadString(ASection, "HomLinkURL", "");
}

void TConfigWebServices::LoadNameSpaceProducao(const TZUReIniFile& AIni, const std::string& ASection) {
  FProducao->NameSpace = AIni.ReadString(ASection, "ProNameSpace", "");
}

void TConfigWebServices::LoadNameSpaceHomologacao(const TZUReIniFile& AIni, const std::string& ASection) {
  FHomologacao->NameSpace = AIni.ReadString(ASection, "HomNameSpace", "");
}

void TConfigWebServices::LoadXMLNameSpaceProducao(const TZUReIniFile& AIni, const std::string& ASection) {
  FProducao->XMLNameSpace = AIni.ReadString(ASection, "ProXMLNameSpace", "");
}

void TConfigWebServices::LoadXMLNameSpaceHomologacao(const TZUReIniFile& AIni, const std::string& ASection) {
  FHomologacao->XMLNameSpace = AIni.ReadString(ASection, "HomXMLNameSpace", "");
}

// One SOAP action is kept for the whole environment, unlike the addresses, which are kept per
// operation.
void TConfigWebServices::LoadSoapActionProducao(const TZUReIniFile& AIni, const std::string& ASection) {
  FProducao->SoapAction = AIni.ReadString(ASection, "ProSoapAction", "");
}

void TConfigWebServices::LoadSoapActionHomologacao(const TZUReIniFile& AIni, const std::string& ASection) {
  FHomologacao->SoapAction = AIni.ReadString(ASection, "HomSoapAction", "");
}

// The names are not known beforehand, so all keys of the section are listed and matched against
// the two prefixes.
void TConfigWebServices::LoadNameSpacesNomeados(const TZUReIniFile& AIni, const std::string& ASection) {
  for (const std::string& chave : AIni.ReadSection(ASection)) {
    for (const auto& [ambiente, info] : {std::pair{"ProNameSpace.", FProducao.get()}, std::pair{"HomNameSpace.", FHomologacao.get()}}) {
      const std::string prefixo = ambiente;
      // The size test refuses a bare "ProNameSpace.", which would give an empty name, and the
      // comparison minds letter case. The dot in the prefix keeps the plain "ProNameSpace" key
      // out.
      if (chave.size() <= prefixo.size() || chave.compare(0, prefixo.size(), prefixo) != 0) continue;
      // "ProNameSpace.tem" is stored for production under "tem". As emplace does not overwrite,
      // the section loaded first wins when two define the same name, so the order of the loads
      // matters here.
      info->NameSpacesNomeados.emplace(chave.substr(prefixo.size()), AIni.ReadString(ASection, chave, ""));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TConfigAssinar

void TConfigAssinar::DefinirMensagens(unsigned ABits) {
  using A = TAssinarNFSe;
  // Ties each message switch to its bit. A bit without a row would have no effect, so a new
  // message needs its field, its bit and its row together.
  const std::pair<bool TConfigAssinar::*, unsigned> chaves[] = {
      {&TConfigAssinar::Rps, A::Rps},
      {&TConfigAssinar::LoteRps, A::LoteRps},
      {&TConfigAssinar::ConsultarSituacao, A::ConsultarSituacao},
      {&TConfigAssinar::ConsultarLote, A::ConsultarLote},
      {&TConfigAssinar::ConsultarNFSeRps, A::ConsultarNFSeRps},
      {&TConfigAssinar::ConsultarNFSe, A::ConsultarNFSe},
      {&TConfigAssinar::ConsultarNFSePorChave, A::ConsultarNFSePorChave},
      {&TConfigAssinar::ConsultarNFSePorFaixa, A::ConsultarNFSePorFaixa},
      {&TConfigAssinar::ConsultarNFSeServicoPrestado, A::ConsultarNFSeServicoPrestado},
      {&TConfigAssinar::ConsultarNFSeServicoTomado, A::ConsultarNFSeServicoTomado},
      {&TConfigAssinar::ConsultarLinkNFSe, A::ConsultarLinkNFSe},
      {&TConfigAssinar::CancelarNFSe, A::CancelarNFSe},
      {&TConfigAssinar::RpsGerarNFSe, A::RpsGerarNFSe},
      {&TConfigAssinar::LoteGerarNFSe, A::LoteGerarNFSe},
      {&TConfigAssinar::RpsSubstituirNFSe, A::RpsSubstituirNFSe},
      {&TConfigAssinar::SubstituirNFSe, A::SubstituirNFSe},
      {&TConfigAssinar::AbrirSessao, A::AbrirSessao},
      {&TConfigAssinar::FecharSessao, A::FecharSessao},
      {&TConfigAssinar::GerarToken, A::GerarToken},
      {&TConfigAssinar::EnviarEvento, A::EnviarEvento},
      {&TConfigAssinar::ConsultarEvento, A::ConsultarEvento},
      {&TConfigAssinar::ConsultarDFe, A::ConsultarDFe},
      {&TConfigAssinar::ConsultarParam, A::ConsultarParam},
      {&TConfigAssinar::ConsultarSeqRps, A::ConsultarSeqRps},
      {&TConfigAssinar::ObterDANFSE, A::ObterDANFSE},
  };
  // Clear bits write false, so a call replaces the former choice rather than adding to it. Rps |
  // LoteRps (1 | 2 = 3) turns those two on and all the other message switches off, and Nada turns
  // off every one; a caller must join all its bits in a single call.
  for (const auto& [campo, bit] : chaves) this->*campo = (ABits & bit) != 0;
}

}  // namespace tarvo::nfse
