// The provider's base set-up: the base values of the five groups, the city's addresses and
// parameters from the city and provider table, and the small message pieces the families'
// Preparar… steps share.

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ElementoXml.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

// Fills the provider's configuration groups with base values, lays the city's and its provider's
// entries from the parameter table over them, and builds message fragments from the result.
// Configuracao starts from a reset and ends with CarregarURL, so anything that departs from the
// base has to be set after it returns. That holds for SetXmlNameSpace too, because the reset
// empties the namespaces it writes. GetCabecalho, MontarParametros, MontarNameSpaces and
// AtributoId read these groups when called, so their output follows whatever was set last.
void TZUReNFSeXProvider::Configuracao() {
  const TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TGeralConfNFSe& geral = cfg.Geral();

  TConfigGeral& g = ConfigGeral();
  g.UseCertificateHTTP = true;
  g.UseAuthorizationHeader = false;
  g.NumMaxRpsGerar = 1;
  g.NumMaxRpsEnviar = 50;
  g.NumMinRpsEnviar = 1;
  g.ModoEnvio = TmodoEnvio::meAutomatico;
  g.TabServicosExt = false;
  g.Identificador = "Id";
  g.PrefixoIdLote = "Lote_";
  g.ConsultaSitLote = false;
  g.ConsultaLote = true;
  g.ConsultaNFSe = true;
  g.QuebradeLinha = ";";
  g.CancPreencherMotivo = false;
  g.CancPreencherSerieNfse = false;
  g.CancPreencherCodVerificacao = false;
  g.DetalharServico = false;
  // The Recibo, Nota and Evento formats also steer the Salvar… methods: a value other than tfaXml
  // makes them drop the XML declaration and take that format's extension.
  for (TFormatoArq* f : {&g.FormatoArqEnvio, &g.FormatoArqRetorno, &g.FormatoArqEnvioSoap, &g.FormatoArqRetornoSoap,
                         &g.FormatoArqRecibo, &g.FormatoArqNota, &g.FormatoArqEvento})
    *f = TFormatoArq::tfaXml;
  g.ImprimirOptanteSN = true;
  // A fresh object clears flags left by an earlier run, so RequerCertificado has to be set after
  // it.
  g.Autenticacao = TZUReNFSeXAutenticacao{};
  g.Autenticacao.RequerCertificado = true;
  g.ServicosDisponibilizados = TZUReNFSeXServicosDispobilizados{};
  g.Particularidades = TZUReNFSeXParticularidades{};
  g.Oferecidas = TOperacoesNFSe::Todas();
  g.RecusadasComX001 = {};
  g.Provedor = geral.Provedor();
  g.Versao = geral.Versao();
  g.xMunicipio = geral.xMunicipio();
  // Only code 1 selects production. Any other value, 2 or an unexpected one, falls to
  // homologation, so a bad setting does not issue real notes.
  g.Ambiente = cfg.WebServices().AmbienteCodigo() == 1 ? TZUReTipoAmbiente::taProducao
                                                       : TZUReTipoAmbiente::taHomologacao;
  g.CodIBGE = std::to_string(geral.CodigoMunicipio());
  g.IniTabServicos = cfg.Arquivos().IniTabServicos();

  TConfigMsgDados& m = ConfigMsgDados();
  m.Prefixo.clear();
  m.PrefixoTS.clear();
  m.UsarNumLoteConsLote = false;
  // Also empties the namespace. While XmlRps has none, MontarNameSpaces declares no types
  // namespace and leaves Prefixo2 empty.
  auto elemento = [](TDocElement& e, const char* inf, const char* doc) {
    e.xmlns.clear();
    e.InfElemento = inf;
    e.DocElemento = doc;
  };
  elemento(m.XmlRps, "InfRps", "Rps");
  elemento(m.LoteRps, "LoteRps", "EnviarLoteRpsEnvio");
  elemento(m.LoteRpsSincrono, "LoteRps", "EnviarLoteRpsSincronoEnvio");
  elemento(m.CancelarNFSe, "InfPedidoCancelamento", "Pedido");
  elemento(m.SubstituirNFSe, "SubstituicaoNfse", "SubstituirNfseEnvio");
  // Queries have no inner element to name. The last argument is the root element's name, which
  // MontarParametros hands on as TagEnvio.
  elemento(m.ConsultarSituacao, "", "ConsultarSituacaoLoteRpsEnvio");
  elemento(m.ConsultarLote, "", "ConsultarLoteRpsEnvio");
  elemento(m.ConsultarNFSeRps, "", "ConsultarNfseRpsEnvio");
  elemento(m.ConsultarNFSe, "", "ConsultarNfseEnvio");
  elemento(m.ConsultarNFSePorFaixa, "", "ConsultarNfseFaixaEnvio");
  elemento(m.ConsultarNFSeServicoPrestado, "", "ConsultarNfseServicoPrestadoEnvio");
  elemento(m.ConsultarNFSeServicoTomado, "", "ConsultarNfseServicoTomadoEnvio");
  elemento(m.GerarNFSe, "", "GerarNfseEnvio");
  // These operations have no common root name, so TagEnvio stays empty for them until DocElemento
  // is set.
  for (TDocElement* e : {&m.ConsultarNFSePorChave, &m.AbrirSessao, &m.FecharSessao, &m.GerarToken, &m.EnviarEvento,
                         &m.ConsultarEvento, &m.ConsultarDFe, &m.ConsultarParam, &m.ConsultarSeqRps,
                         &m.ConsultarLinkNFSe, &m.ObterDANFSE})
    elemento(*e, "", "");

  TConfigAssinar& a = ConfigAssinar();
  const TAssinaturas assinaturas = geral.Assinaturas();
  // The reset comes before the two assignments below, which it would otherwise wipe.
  a = TConfigAssinar{};
  a.IncluirURI = true;
  a.Assinaturas = assinaturas;

  SetNomeXSD("nfse.xsd");
  ConfigWebServices().AtribVerLote.clear();
  CarregarURL();
}

// Reads the table in two passes: the city's section first, then the provider's for what is still
// empty. Each environment and kind of value is tested alone, so a city that gives only its
// production address still gets the homologation one from the provider.
void TZUReNFSeXProvider::CarregarURL() {
  const TConfiguracoesNFSe& cfg = FAOwner->Configuracoes();
  const TZUReIniFile& ini = cfg.TabelaDeParams();

  TConfigWebServices& ws = ConfigWebServices();
  TConfigGeral& g = ConfigGeral();
  auto carregar = [&](const std::string& secao) {
    ws.LoadUrlProducao(ini, secao);
    ws.LoadUrlHomologacao(ini, secao);
    ws.LoadLinkUrlProducao(ini, secao);
    ws.LoadLinkUrlHomologacao(ini, secao);
    ws.LoadXMLNameSpaceProducao(ini, secao);
    ws.LoadXMLNameSpaceHomologacao(ini, secao);
    ws.LoadNameSpaceProducao(ini, secao);
    ws.LoadNameSpaceHomologacao(ini, secao);
    ws.LoadSoapActionProducao(ini, secao);
    ws.LoadSoapActionHomologacao(ini, secao);
  };

  const std::string cidade = std::to_string(cfg.Geral().CodigoMunicipio());
  // Exactly this text, letter for letter: a national-standard city with an API of its own.
  const bool apiPropria = ini.ReadString(cidade, "Params", "") == "APIPropria:";
  carregar(cidade);
  ws.LoadNameSpacesNomeados(ini, cidade);
  g.LoadParams(ini, cidade);

  // What the city does not say comes from its provider's section; a national-standard city
  // without an API of its own always speaks to the national addresses.
  const std::string provedor = cfg.Geral().xProvedor();
  // Forces the provider's service and link addresses even over filled ones. Namespaces and SOAP
  // actions keep the plain rule and are replaced only when empty.
  const bool nacional = cfg.Geral().Provedor() == TnfseProvedor::proPadraoNacional && !apiPropria;
  // Recepcionar stands for the whole address set: once the city fills it, the provider's addresses
  // are not loaded, even if the city left other operations empty.
  if (ws.Producao().Recepcionar.empty() || nacional) ws.LoadUrlProducao(ini, provedor);
  if (ws.Homologacao().Recepcionar.empty() || nacional) ws.LoadUrlHomologacao(ini, provedor);
  if (ws.Producao().LinkURL.empty() || nacional) ws.LoadLinkUrlProducao(ini, provedor);
  if (ws.Homologacao().LinkURL.empty() || nacional) ws.LoadLinkUrlHomologacao(ini, provedor);
  if (ws.Producao().XMLNameSpace.empty()) ws.LoadXMLNameSpaceProducao(ini, provedor);
  if (ws.Homologacao().XMLNameSpace.empty()) ws.LoadXMLNameSpaceHomologacao(ini, provedor);
  if (ws.Producao().NameSpace.empty()) ws.LoadNameSpaceProducao(ini, provedor);
  if (ws.Homologacao().NameSpace.empty()) ws.LoadNameSpaceHomologacao(ini, provedor);
  if (ws.Producao().SoapAction.empty()) ws.LoadSoapActionProducao(ini, provedor);
  if (ws.Homologacao().SoapAction.empty()) ws.LoadSoapActionHomologacao(ini, provedor);
  ws.LoadNameSpacesNomeados(ini, provedor);
  // All or nothing: a city with a single parameter of its own gets none of the provider's.
  if (g.Params().AsString().empty()) g.LoadParams(ini, provedor);
}

// Overwrites the schema name of each listed operation, so one with a different file must be
// assigned after this call.
void TZUReNFSeXProvider::SetNomeXSD(const std::string& ANome) {
  TConfigSchemas& s = ConfigSchemas();
  for (std::string* n : {&s.Recepcionar, &s.ConsultarSituacao, &s.ConsultarLote, &s.ConsultarNFSeRps,
                         &s.ConsultarNFSe, &s.ConsultarNFSePorChave, &s.ConsultarNFSePorFaixa,
                         &s.ConsultarNFSeServicoPrestado, &s.ConsultarNFSeServicoTomado, &s.CancelarNFSe,
                         &s.GerarNFSe, &s.RecepcionarSincrono, &s.SubstituirNFSe, &s.AbrirSessao, &s.FecharSessao,
                         &s.Teste, &s.GerarToken, &s.EnviarEvento, &s.ConsultarEvento, &s.ConsultarDFe,
                         &s.ConsultarParam, &s.ConsultarSeqRps, &s.ConsultarLinkNFSe, &s.ObterDANFSE})
    *n = ANome;
  // Switches validation on as a side effect; a caller that wants it off must say so afterwards.
  s.Validar = true;
}

// Gives messages and RPS the same namespace. MontarNameSpaces then finds them equal and adds a
// second declaration only when the types have a prefix of their own.
void TZUReNFSeXProvider::SetXmlNameSpace(const std::string& ANameSpace) {
  TConfigMsgDados& m = ConfigMsgDados();
  for (TDocElement* e : {&m.XmlRps,
                         &m.LoteRps,
                         &m.LoteRpsSincrono,
                         &m.ConsultarSituacao,
                         &m.ConsultarLote,
                         &m.ConsultarNFSeRps,
                         &m.ConsultarNFSe,
                         &m.ConsultarNFSePorChave,
                         &m.ConsultarNFSePorFaixa,
                         &m.ConsultarNFSeServicoPrestado,
                         &m.ConsultarNFSeServicoTomado,
                         &m.CancelarNFSe,
                         &m.GerarNFSe,
                         &m.SubstituirNFSe,
                         &m.AbrirSessao,
                         &m.FecharSessao,
                         &m.GerarToken,
                         &m.EnviarEvento,
                         &m.ConsultarEvento,
                         &m.ConsultarDFe,
                         &m.ConsultarParam,
                         &m.ConsultarSeqRps,
                         &m.ConsultarLinkNFSe,
                         &m.ObterDANFSE})
    e->xmlns = ANameSpace;
  DefaultNameSpaceURI = ANameSpace;
}

// An empty argument falls back to the RPS namespace, which is itself empty until set after
// Configuracao. The version attribute and the versaoDados element come from separate settings and
// may differ.
std::string TZUReNFSeXProvider::GetCabecalho(const std::string& ANameSpace) const {
  const std::string& ns = ANameSpace.empty() ? ConfigMsgDados().XmlRps.xmlns : ANameSpace;
  return TElementoXml("cabecalho")
      .Atributo("versao", ConfigWebServices().VersaoAtrib)
      .Atributo("xmlns", ns)
      .Xml(TElementoXml("versaoDados").Texto(ConfigWebServices().VersaoDados));
}

namespace {

// The declaration of a namespace under a prefix, or as the default one without.
std::string DeclaracaoNameSpace(const std::string& prefixo, const std::string& uri) {
  return AtributoXml(prefixo.empty() ? "xmlns" : "xmlns:" + prefixo, uri);
}

}  // namespace

// The message serves as its own reference, so the RPS namespace is compared with the one declared
// here.
void TZUReNFSeXProvider::MontarParametros(const TDocElement& M, TNFSeParamsResponse& P) const {
  MontarNameSpaces(M, M, P);
  P.TagEnvio = M.DocElemento;
}

// M supplies the namespace to declare; Referencia is only compared with the RPS namespace to
// decide whether the types need a declaration too.
void TZUReNFSeXProvider::MontarNameSpaces(const TDocElement& M, const TDocElement& Referencia,
                                          TNFSeParamsResponse& P) const {
  const TConfigMsgDados& m = ConfigMsgDados();
  // P may hold an earlier message's values, and NameSpace is appended to below.
  P.NameSpace.clear();
  P.Prefixo.clear();
  P.Prefixo2.clear();
  if (!M.xmlns.empty()) {
    P.NameSpace = DeclaracaoNameSpace(m.Prefixo, M.xmlns);
    if (!m.Prefixo.empty()) P.Prefixo = m.Prefixo + ":";
  }
  if (m.XmlRps.xmlns.empty()) return;
  // A types prefix of its own is declared even for the message's namespace: the elements it
  // prefixes would name an undeclared one.
  const bool prefixoProprio = !m.PrefixoTS.empty() && m.PrefixoTS != m.Prefixo;
  // With Prefixo "a" and PrefixoTS "b", both xmlns:a and xmlns:b are declared, even for one URI,
  // and Prefixo2 becomes "b:". With "a" and no types prefix, a differing RPS namespace becomes the
  // default one. With neither prefix nothing is added, since two default declarations on one
  // element are not well-formed XML.
  if ((m.XmlRps.xmlns != Referencia.xmlns || prefixoProprio) && (!m.Prefixo.empty() || !m.PrefixoTS.empty())) {
    P.NameSpace += DeclaracaoNameSpace(m.PrefixoTS, m.XmlRps.xmlns);
    if (!m.PrefixoTS.empty()) P.Prefixo2 = m.PrefixoTS + ":";
  } else if (!m.PrefixoTS.empty()) {
    // Reached only when both prefixes are equal and the namespaces match, so a second declaration
    // would repeat the same attribute.
    P.Prefixo2 = m.PrefixoTS + ":";
  }
}

// XML names are case-sensitive: the base setting gives "Id", while IncluirURI off gives "ID" and
// ignores Identificador.
std::string TZUReNFSeXProvider::AtributoId() const {
  return ConfigAssinar().IncluirURI ? ConfigGeral().Identificador : "ID";
}

std::string TZUReNFSeXProvider::GetCpfCnpj(const std::string& ACpfCnpj, const std::string& APrefixo) const {
  const std::string digitos = OnlyNumbers(ACpfCnpj);
  if (digitos.empty()) return {};
  // Punctuation is already gone, so a formatted CNPJ counts 14 digits and becomes Cnpj; any other
  // length is written as Cpf. Input without digits produced no element at all.
  return TElementoXml(APrefixo, digitos.size() == 14 ? "Cnpj" : "Cpf").Texto(digitos);
}

// Passes the registration on as given, not reduced to digits as in GetCpfCnpj. An empty one yields
// no element instead of an empty one.
std::string TZUReNFSeXProvider::GetInscMunic(const std::string& AInscMunic, const std::string& APrefixo) const {
  if (AInscMunic.empty()) return {};
  return TElementoXml(APrefixo, "InscricaoMunicipal").Texto(AInscMunic);
}

}  // namespace tarvo::nfse
