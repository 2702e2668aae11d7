/*
 * Writes the requests of the ABRASF 2.x messages as text and reads their answers back into the
 * response object and the component's list of notes. On the way out a Preparar method checks the
 * input, fills a TNFSeParamsResponse with prefixes, namespaces and ready pieces, and hands it to
 * its GerarMsgDados method, which leaves the message in ArquivoEnvio. On the way back a
 * TratarRetorno method parses the answer inside LerRetorno, collects the city's messages first and
 * then stores the notes found. Both directions depend on the settings made by Configuracao, so it
 * has to run before them. Input that fails a check adds a coded message to R.Erros and ends the
 * step early, with no request written.
 */
#include "nfse/providers/comum/ZUReNFSeProviderABRASFv2.h"


#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ProvedorNFSeInfo.h"
#include "nfse/framework/ValoresDaResposta.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

// An empty prefix gives the bare name, without a stray colon: "ns1" and "Pedido" give
// "ns1:Pedido", while "" and "Pedido" give "Pedido".
std::string ComPrefixo(const std::string& prefixo, const std::string& nome) {
  return prefixo.empty() ? nome : prefixo + ":" + nome;
}

}  // namespace

TZUReNFSeProviderABRASFv2::TZUReNFSeProviderABRASFv2(TZUReNFSeX* AOwner) : TZUReNFSeXProvider(AOwner) {}

TZUReNFSeProviderABRASFv2::~TZUReNFSeProviderABRASFv2() = default;

// The base's values come first because the lines below replace some of them; a class built on this
// one has to call it before setting its own values, or they are overwritten here.
void TZUReNFSeProviderABRASFv2::Configuracao() {
  TZUReNFSeXProvider::Configuracao();
  TConfigGeral& g = ConfigGeral();
  TConfigMsgDados& m = ConfigMsgDados();
  FpFormatoDataRecebimento = TZUReTipoCampo::tcDatHor;
  FpFormatoDataEmissao = TZUReTipoCampo::tcDatHor;
  FpFormatoDataHora = TZUReTipoCampo::tcDatHor;
  g.Layout = TLayout::loABRASF;
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  g.ConsultaPorFaixa = true;
  // With this off, a range whose two ends are equal goes out with its initial number alone;
  // PrepararConsultarNFSeporFaixa reads the switch.
  g.ConsultaPorFaixaPreencherNumNfseFinal = false;
  TZUReNFSeXServicosDispobilizados& s = g.ServicosDisponibilizados;
  // Starts from a fresh set so that no service switched on by the base survives; a service missing
  // from the lines below keeps the default of the structure.
  s = {};
  s.EnviarLoteAssincrono = true;
  s.EnviarLoteSincrono = true;
  s.EnviarUnitario = true;
  s.ConsultarLote = true;
  s.ConsultarRps = true;
  s.ConsultarFaixaNfse = true;
  s.ConsultarServicoPrestado = true;
  s.ConsultarServicoTomado = true;
  s.CancelarNfse = true;
  s.SubstituirNfse = true;
  // No situation query in 2.x, nor a link, token, event, parameter or sequence operation.
  using M = TMetodo;
  g.Oferecidas = {M::tmRecepcionar,
                  M::tmRecepcionarSincrono,
                  M::tmGerar,
                  M::tmTeste,
                  M::tmConsultarLote,
                  M::tmConsultarNFSePorRps,
                  M::tmConsultarNFSe,
                  M::tmConsultarNFSePorFaixa,
                  M::tmConsultarNFSeServicoPrestado,
                  M::tmConsultarNFSeServicoTomado,
                  M::tmCancelarNFSe,
                  M::tmSubstituirNFSe};
  SetXmlNameSpace(NameSpaceAbrasf2);
  TConfigWebServices& w = ConfigWebServices();
  w.VersaoDados = "2.00";
  w.VersaoAtrib = "2.00";
  w.AtribVerLote = "versao";
  m.XmlRps.InfElemento = "InfDeclaracaoPrestacaoServico";
  m.XmlRps.DocElemento = "Rps";
  // The header text is taken at this moment. A later change to what GetCabecalho draws on does not
  // reach it until this field is assigned again.
  m.DadosCabecalho = GetCabecalho();
  // LoteRps then does not repeat the namespace declaration of the root: PrepararEmitir leaves
  // NameSpace2 empty, and the batch relies on the declaration it inherits.
  m.GerarNSLoteRps = false;
  // Codes containing this text are filed as alerts instead of errors. The list is replaced, not
  // extended, so a class that needs further codes must keep this one in its own list if it still
  // applies.
  g.CodigosAlerta = {"L000"};
  // The declaration of the RPS, the NFS-e, and the version the 2.x NFS-e states.
  g.LeiauteLido = {{"InfDeclaracaoPrestacaoServico", "InfNfse"}, "", "2"};
}

std::string TZUReNFSeProviderABRASFv2::GetSchemaPath() const {
  return PastaSchemasNFSe(ConfigSchemas().Pasta, ConfigGeral(), TZUReNFSeXProvider::GetSchemaPath());
}

TDateTime TZUReNFSeProviderABRASFv2::LerDataRetorno(const TZUReXmlNode* Pai, const std::string& Nome,
                                                   TZUReTipoCampo Formato, TNFSeWebserviceResponse& R) {
  // A date that cannot be converted does not end the reading: it becomes an X803 error naming the
  // element, its text and the order expected, and the rest of the answer is still read. Other
  // kinds of exception pass through to the caller.
  try {
    return ObterDataHoraFilho(Pai, Nome, Formato);
  } catch (const EConvertError&) {
    const char* ordem = Formato == TZUReTipoCampo::tcDatVcto ? "dia/mês/ano"
                        : Formato == TZUReTipoCampo::tcDatUSA ? "mês/dia/ano"
                                                               : "ano-mês-dia";
    AdicionarMensagem(R.Erros, X803,
                      "data inválida em " + Nome + ": \"" + ObterTextoFilho(Pai, Nome) + "\" (esperada " + ordem + ")");
    // Zero stands for "no date". Callers that decide on a date test it with "> 0", so an
    // unreadable cancellation date never counts as a cancellation.
    return 0;
  }
}

// -- Message pieces ---------------------------------------------------------------------------

std::string TZUReNFSeProviderABRASFv2::BlocoEmitente(const std::string& Elemento,
                                                     const TNFSeParamsResponse& P) const {
  // The issuer comes from the component's configuration, not from the response. The outer element
  // takes the first prefix and its content the second; when a system uses two namespaces, mixing
  // them up puts the elements in the wrong one.
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string& T = P.Prefixo2;
  return TElementoXml(P.Prefixo, Elemento)
      .Xml(TElementoXml(T, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, T)) + GetInscMunic(e.InscMun, T));
}

// -- The returned messages --------------------------------------------------------------------

bool TZUReNFSeProviderABRASFv2::CodigoDeAlerta(const std::string& Codigo) const {
  // The configured code is looked for anywhere inside the returned one: with "L000" configured,
  // "L000" and "L0001" are alerts and "E10" is not. Empty entries are skipped because an empty
  // text is found in every code and would turn all errors into alerts.
  for (const std::string& c : ConfigGeral().CodigosAlerta)
    if (!c.empty() && Codigo.find(c) != std::string::npos) return true;
  return false;
}

// Needs a text, either message or correction, besides the code. For the same input this and
// VerificarErro are never both true; with both texts empty neither is, and LerMensagensRetorno
// then files the message nowhere.
bool TZUReNFSeProviderABRASFv2::VerificarAlerta(const std::string& Codigo, const std::string& Mensagem,
                                                const std::string& Correcao) {
  return (!Mensagem.empty() || !Correcao.empty()) && CodigoDeAlerta(Codigo);
}

// The counterpart of VerificarAlerta: the same demand for a text, with the code test reversed. A
// message with text but no code counts as an error, unless a class changes CodigoDeAlerta, since
// an empty code contains none of the configured ones.
bool TZUReNFSeProviderABRASFv2::VerificarErro(const std::string& Codigo, const std::string& Mensagem,
                                              const std::string& Correcao) {
  return (!Mensagem.empty() || !Correcao.empty()) && !CodigoDeAlerta(Codigo);
}

// Appends to R and clears nothing, so the readers of answers may call it twice, once for the root
// and once for an inner element such as ListaNfse or RetCancelamento. A null node is accepted and
// adds nothing.
void TZUReNFSeProviderABRASFv2::LerMensagensRetorno(const TZUReXmlNode* RootNode, TNFSeWebserviceResponse& R,
                                                    const std::string& ListTag, const std::string& MessageTag) {
  if (!RootNode) return;
  // The messages of a list; a list without message children is itself the one message.
  auto mensagens = [&](const TZUReXmlNode* lista) {
    std::vector<const TZUReXmlNode*> v;
    for (const TZUReXmlNode* n : lista->Childrens())
      if (n->LocalName() == MessageTag) v.push_back(n);
    // This also serves the single MensagemRetorno that stands directly under the root: it has no
    // message children and holds Codigo and Mensagem itself, so it is returned as its own only
    // message.
    if (v.empty()) v.push_back(lista);
    return v;
  };
  // The arguments are code, message and correction, in that order; the message text ends up in
  // Descricao.
  auto adicionar = [](TNFSeEventoCollection& l, std::string c, std::string d, std::string k) {
    TNFSeEventoCollectionItem* i = l.New();
    i->Codigo = std::move(c);
    i->Descricao = std::move(d);
    i->Correcao = std::move(k);
  };
  auto lerLista = [&](const TZUReXmlNode* lista) {
    if (!lista) return;
    for (const TZUReXmlNode* msg : mensagens(lista)) {
      const std::string codigo = ObterTextoFilho(msg, "Codigo");
      const std::string mensagem = ObterTextoFilho(msg, "Mensagem");
      const std::string correcao = ObterTextoFilho(msg, "Correcao");
      // An element with neither code nor message is taken for an empty list or a mere container
      // and skipped, even if it has a correction.
      if (codigo.empty() && mensagem.empty()) continue;
      // The two tests exclude each other, so a message enters one list at most. For example, code
      // "L000" with a text goes to Alertas, code "E10" with a text to Erros, and "E10" without
      // message or correction to neither.
      if (VerificarAlerta(codigo, mensagem, correcao))
        adicionar(R.Alertas, codigo, mensagem, correcao);
      else if (VerificarErro(codigo, mensagem, correcao))
        adicionar(R.Erros, codigo, mensagem, correcao);
    }
  };
  const TZUReXmlNode* lista = ObterFilho(RootNode, ListTag);
  // The direct MensagemRetorno is tried only when the named list is absent, so an answer that has
  // both is read from the list.
  lerLista(lista ? lista : ObterFilho(RootNode, "MensagemRetorno"));
  // The batch's list, unless it is the list just read.
  if (const TZUReXmlNode* lote = ObterFilho(RootNode, "ListaMensagemRetornoLote"); lote != lista) lerLista(lote);
  // What the city sends in its own list of alerts goes to Alertas whatever its code, without the
  // code test used above. Here the message text is required: a code or a correction alone is not
  // enough.
  if (const TZUReXmlNode* alertas = ObterFilho(RootNode, "ListaMensagemAlertaRetorno"))
    for (const TZUReXmlNode* msg : mensagens(alertas)) {
      const std::string mensagem = ObterTextoFilho(msg, "Mensagem");
      if (!mensagem.empty())
        adicionar(R.Alertas, ObterTextoFilho(msg, "Codigo"), mensagem, ObterTextoFilho(msg, "Correcao"));
    }
}

// -- Consultations ----------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv2::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // The batch is identified by its protocol, so without one the method stops before writing
  // ArquivoEnvio.
  if (R.Protocolo.empty()) {
    AdicionarMensagem(R.Erros, X101);
    return;
  }
  TNFSeParamsResponse p;
  // Has to precede the generation, which takes Prefixo, NameSpace and the root name TagEnvio from
  // p.
  MontarParametros(ConfigMsgDados().ConsultarLote, p);
  GerarMsgDadosConsultarLoteRps(R, p);
}

void TZUReNFSeProviderABRASFv2::GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R,
                                                              TNFSeParamsResponse& P) {
  std::string corpo = BlocoEmitente("Prestador", P) + TElementoXml(P.Prefixo, "Protocolo").Texto(R.Protocolo);
  // The batch number goes in only for systems that ask for it by this switch, and then after
  // Protocolo. It is not checked here: whatever R.NumeroLote holds is written.
  if (ConfigMsgDados().UsarNumLoteConsLote) corpo += TElementoXml(P.Prefixo, "NumeroLote").Texto(R.NumeroLote);
  R.ArquivoEnvio = TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace).Xml(corpo);
}

void TZUReNFSeProviderABRASFv2::PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  // The number alone is demanded; series and type go into the request as the caller gave them.
  if (R.NumeroRps.empty()) {
    AdicionarMensagem(R.Erros, X102);
    return;
  }
  TNFSeParamsResponse p;
  MontarParametros(ConfigMsgDados().ConsultarNFSeRps, p);
  GerarMsgDadosConsultarNFSeporRps(R, p);
}

void TZUReNFSeProviderABRASFv2::GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                                 TNFSeParamsResponse& P) {
  // Only the IdentificacaoRps element takes the first prefix, its three fields the second. It is
  // placed before Prestador, the opposite of the batch query, where Prestador comes first; a
  // schema that fixes the sequence rejects them swapped.
  const std::string rps = TElementoXml(P.Prefixo, "IdentificacaoRps")
                              .Xml(TElementoXml(P.Prefixo2, "Numero").Texto(R.NumeroRps) +
                                   TElementoXml(P.Prefixo2, "Serie").Texto(R.SerieRps) +
                                   TElementoXml(P.Prefixo2, "Tipo").Texto(R.TipoRps));
  R.ArquivoEnvio =
      TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace).Xml(rps + BlocoEmitente("Prestador", P));
}

// Chooses the operation from the kind of query and records it in R.Metodo. Number, range and
// period share the range operation. The signing and the answer reading repeat this choice in
// switches of their own, so a kind added here needs its case there too.
void TZUReNFSeProviderABRASFv2::PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using C = TtpConsulta;
  switch (R.InfConsultaNFSe.tpConsulta) {
    case C::tcPorNumero:
    case C::tcPorFaixa:
    case C::tcPorPeriodo:
      R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
      PrepararConsultarNFSeporFaixa(R);
      break;
    case C::tcServicoPrestado:
      R.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
      PrepararConsultarNFSeServicoPrestado(R);
      break;
    case C::tcServicoTomado:
      R.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
      PrepararConsultarNFSeServicoTomado(R);
      break;
    default:
      // The method is recorded even for a refused query, so the response still tells which
      // operation was asked for, besides the X001 error.
      R.Metodo = R.InfConsultaNFSe.tpConsulta == C::tcPorChave ? TMetodo::tmConsultarNFSePorChave
                                                                : TMetodo::tmConsultarNFSe;
      AdicionarMensagem(R.Erros, X001);
      break;
  }
}

// PrepararConsultarNFSe does not pass through here: each of its branches ends in the specific
// generator. This choice serves a call that already has the parameters filled, with P.Xml holding
// the filters.
void TZUReNFSeProviderABRASFv2::GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) {
  using C = TtpConsulta;
  switch (R.InfConsultaNFSe.tpConsulta) {
    case C::tcPorFaixa:
    case C::tcPorPeriodo: GerarMsgDadosConsultarNFSeporFaixa(R, P); break;
    case C::tcServicoPrestado: GerarMsgDadosConsultarNFSeServicoPrestado(R, P); break;
    case C::tcServicoTomado: GerarMsgDadosConsultarNFSeServicoTomado(R, P); break;
    default: AdicionarMensagem(R.Erros, X001); break;
  }
}

// Groups the kinds as PrepararConsultarNFSe does, so that a message is signed with the switch and
// elements of the operation it was written for.
void TZUReNFSeProviderABRASFv2::AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using C = TtpConsulta;
  switch (R.InfConsultaNFSe.tpConsulta) {
    case C::tcPorNumero:
    case C::tcPorFaixa:
    case C::tcPorPeriodo: AssinarConsultarNFSeporFaixa(R); break;
    case C::tcServicoPrestado: AssinarConsultarNFSeServicoPrestado(R); break;
    case C::tcServicoTomado: AssinarConsultarNFSeServicoTomado(R); break;
    default: AdicionarMensagem(R.Erros, X001); break;
  }
}

void TZUReNFSeProviderABRASFv2::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  TNFSeParamsResponse p;
  // Fills the prefixes, which the elements below already use; writing them before this call would
  // leave them unprefixed.
  MontarNameSpaces(ConfigMsgDados().ConsultarNFSePorFaixa, ConfigMsgDados().ConsultarNFSePorFaixa, p);
  R.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  // Both ends are reduced to their digits, so "2.024" is sent as "2024". The comparison below is
  // between texts, not numbers: "15" and "015" count as different ends.
  const std::string ini = OnlyNumbers(R.InfConsultaNFSe.NumeroIniNFSe);
  const std::string fin = OnlyNumbers(R.InfConsultaNFSe.NumeroFinNFSe);
  std::string faixa = TElementoXml(p.Prefixo2, "NumeroNfseInicial").Texto(ini);
  // From 10 to 20 both numbers are written. From 10 to 10 only the initial one is, unless the
  // configuration asks for the final number in every case.
  if (fin != ini || ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal)
    faixa += TElementoXml(p.Prefixo2, "NumeroNfseFinal").Texto(fin);
  // The filter travels in p.Xml, the place where MensagemDeBusca expects the part that differs
  // between the searches.
  p.Xml = TElementoXml(p.Prefixo, "Faixa").Xml(faixa);
  GerarMsgDadosConsultarNFSeporFaixa(R, p);
}

void TZUReNFSeProviderABRASFv2::GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R,
                                                                   TNFSeParamsResponse& P) {
  R.ArquivoEnvio = MensagemDeBusca("ConsultarNfseFaixaEnvio", "Prestador", R, P);
}

std::string TZUReNFSeProviderABRASFv2::MensagemDeBusca(const std::string& Raiz, const std::string& Emitente,
                                                       const TNFSeConsultaNFSeResponse& R,
                                                       const TNFSeParamsResponse& P) const {
  // The three searches share this shape: the issuer's block, the filters already in P.Xml, then
  // the page. P.Xml is inserted as it is and must be finished XML. Pagina is always written, with
  // the number given and without correction; a caller walking through several pages changes it
  // between calls.
  return TElementoXml(P.Prefixo, Raiz)
      .AtributosProntos(P.NameSpace)
      .Xml(BlocoEmitente(Emitente, P) + P.Xml +
           TElementoXml(P.Prefixo, "Pagina").Texto(std::to_string(R.InfConsultaNFSe.Pagina)));
}

std::string TZUReNFSeProviderABRASFv2::FiltrosDaBusca(const TInfConsultaNFSe& i, const TNFSeParamsResponse& p,
                                                      bool comPrestador) const {
  // One party of the search, built like the issuer's block but from the document and municipal
  // registration passed in.
  auto parte = [&](const char* elemento, const std::string& doc, const std::string& im) {
    return TElementoXml(p.Prefixo, elemento)
        .Xml(TElementoXml(p.Prefixo2, "CpfCnpj").Xml(GetCpfCnpj(doc, p.Prefixo2)) + GetInscMunic(im, p.Prefixo2));
  };
  std::string xml;
  // A number without any digit becomes empty and leaves the filter out. The filters are added in a
  // fixed order (number, period, parties), and with none given the result is empty, so the search
  // carries just the issuer and the page.
  const std::string numero = OnlyNumbers(i.NumeroIniNFSe);
  if (!numero.empty()) xml += TElementoXml(p.Prefixo, "NumeroNfse").Texto(numero);
  // A period needs both ends; with only one date given, no period filter is sent at all. Any kind
  // of period other than tpCompetencia is sent as PeriodoEmissao.
  if (i.DataInicial > 0 && i.DataFinal > 0)
    xml += TElementoXml(p.Prefixo, i.tpPeriodo == TtpPeriodo::tpCompetencia ? "PeriodoCompetencia" : "PeriodoEmissao")
               .Xml(TElementoXml(p.Prefixo, "DataInicial").Texto(FormatDateTime("yyyy-mm-dd", i.DataInicial)) +
                    TElementoXml(p.Prefixo, "DataFinal").Texto(FormatDateTime("yyyy-mm-dd", i.DataFinal)));
  // A provider filter has a place only in the search for services taken. In the one for services
  // provided the issuer already stands as Prestador in the envelope, and a second block of that
  // name would conflict with it. Each party depends on its document: a registration given without
  // one is ignored.
  if (comPrestador && !i.CNPJPrestador.empty()) xml += parte("Prestador", i.CNPJPrestador, i.IMPrestador);
  if (!i.CNPJTomador.empty()) xml += parte("Tomador", i.CNPJTomador, i.IMTomador);
  if (!i.CNPJInter.empty()) xml += parte("Intermediario", i.CNPJInter, i.IMInter);
  return xml;
}

void TZUReNFSeProviderABRASFv2::PrepararConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  TNFSeParamsResponse p;
  MontarNameSpaces(ConfigMsgDados().ConsultarNFSeServicoPrestado, ConfigMsgDados().ConsultarNFSeServicoPrestado, p);
  // Set again although PrepararConsultarNFSe has done so, which keeps the response right when this
  // method is called directly.
  R.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
  // Depends on the namespaces being in p already, since the filters are written with its prefixes.
  p.Xml = FiltrosDaBusca(R.InfConsultaNFSe, p, false);
  GerarMsgDadosConsultarNFSeServicoPrestado(R, p);
}

void TZUReNFSeProviderABRASFv2::GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R,
                                                                          TNFSeParamsResponse& P) {
  R.ArquivoEnvio = MensagemDeBusca("ConsultarNfseServicoPrestadoEnvio", "Prestador", R, P);
}

void TZUReNFSeProviderABRASFv2::PrepararConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  TNFSeParamsResponse p;
  MontarNameSpaces(ConfigMsgDados().ConsultarNFSeServicoTomado, ConfigMsgDados().ConsultarNFSeServicoTomado, p);
  R.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
  // Here the provider is what is being searched for, so its filter is allowed.
  p.Xml = FiltrosDaBusca(R.InfConsultaNFSe, p, true);
  GerarMsgDadosConsultarNFSeServicoTomado(R, p);
}

void TZUReNFSeProviderABRASFv2::GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R,
                                                                        TNFSeParamsResponse& P) {
  // The issuer asks as Consulente, because in this search Prestador names the party that provided
  // the service to it.
  R.ArquivoEnvio = MensagemDeBusca("ConsultarNfseServicoTomadoEnvio", "Consulente", R, P);
}

// The three searches sign alike and differ just in their switch and element, which the methods
// below supply. The root is named twice on purpose: with its prefix, as it stands in the message,
// and bare.
void TZUReNFSeProviderABRASFv2::AssinarBusca(TNFSeConsultaNFSeResponse& R, bool Assinar, const TDocElement& e) {
  AssinarMensagem(R, Assinar, ComPrefixo(ConfigMsgDados().Prefixo, e.DocElemento), e.InfElemento, e.DocElemento);
}

void TZUReNFSeProviderABRASFv2::AssinarConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  AssinarBusca(R, ConfigAssinar().ConsultarNFSePorFaixa, ConfigMsgDados().ConsultarNFSePorFaixa);
}

void TZUReNFSeProviderABRASFv2::AssinarConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  AssinarBusca(R, ConfigAssinar().ConsultarNFSeServicoPrestado, ConfigMsgDados().ConsultarNFSeServicoPrestado);
}

void TZUReNFSeProviderABRASFv2::AssinarConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  AssinarBusca(R, ConfigAssinar().ConsultarNFSeServicoTomado, ConfigMsgDados().ConsultarNFSeServicoTomado);
}

// The marks belong to the response, not to one note: a container without NfseCancelamento leaves
// them as they are, so in a list they tell of a cancelled note found among the others.
void TZUReNFSeProviderABRASFv2::VerificarNfseCancelada(const TZUReXmlNode* CompNfse, TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* canc = ObterFilho(CompNfse, "NfseCancelamento");
  if (!canc) return;
  const TZUReXmlNode* conf = ObterFilho(canc, "Confirmacao");
  if (!conf) conf = ObterFilho(canc, "ConfirmacaoCancelamento");
  if (conf) {
    // The date is the proof of the cancellation: a confirmation with an unreadable one gives
    // SucessoCanc false and an X803 error.
    R.DataCanc = LerDataRetorno(conf, "DataHora", FpFormatoDataHora, R);
    R.SucessoCanc = R.DataCanc > 0;
  }
  // Cleared before it is decided, so that the description does not outlive a reading whose date
  // turned out unusable.
  R.DescSituacao.clear();
  if (R.DataCanc > 0 && R.SucessoCanc) R.DescSituacao = "Nota Cancelada";
}

// -- Cancellation -----------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv2::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  // Unlike the emission, which gathers its errors, these checks stop at the first one: the note's
  // number (X108), the cancellation code (X109), then what the configuration demands. No request
  // is written after a failure.
  const TInfCancelamento& i = R.InfCancelamento;
  if (i.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (i.CodCancelamento.empty()) {
    AdicionarMensagem(R.Erros, X109);
    return;
  }
  const TDocElement& m = ConfigMsgDados().CancelarNFSe;
  TNFSeParamsResponse p;
  MontarNameSpaces(m, m, p);
  // Only the message's own declaration goes on InfPedidoCancelamento.
  if (!m.xmlns.empty())
    p.NameSpace2 = ConfigMsgDados().Prefixo.empty() ? AtributoXml("xmlns", m.xmlns)
                                                     : AtributoXml("xmlns:" + ConfigMsgDados().Prefixo, m.xmlns);
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  // The issuer's CNPJ and registration are reduced to digits, but the note's number is kept as
  // given. It is escaped because the Id goes into the start tag as ready attribute text, where a
  // quote or an ampersand would break the XML.
  p.IdAttr = GerarIdCancelamento(OnlyNumbers(e.CNPJ), OnlyNumbers(e.InscMun), EscaparValorXml(i.NumeroNFSe));
  const TConfigGeral& g = ConfigGeral();
  // Series, reason and verification code are optional by configuration. A switch that is on makes
  // the value mandatory and its element is built here; one that is off leaves the piece empty, and
  // GerarMsgDadosCancelarNFSe inserts all three without asking again.
  if (g.CancPreencherSerieNfse) {
    if (i.SerieNFSe.empty()) {
      AdicionarMensagem(R.Erros, X112);
      return;
    }
    p.Serie = TElementoXml(p.Prefixo2, "Serie").Texto(Trim(i.SerieNFSe));
  }
  if (g.CancPreencherMotivo) {
    if (i.MotCancelamento.empty()) {
      AdicionarMensagem(R.Erros, X110);
      return;
    }
    p.Motivo = TElementoXml(p.Prefixo, "MotivoCancelamento").Texto(Trim(i.MotCancelamento));
  }
  if (g.CancPreencherCodVerificacao) {
    if (i.CodVerificacao.empty()) {
      AdicionarMensagem(R.Erros, X117);
      return;
    }
    p.CodigoVerificacao = TElementoXml(p.Prefixo, "CodigoVerificacao").Texto(Trim(i.CodVerificacao));
  }
  GerarMsgDadosCancelarNFSe(R, p);
}

void TZUReNFSeProviderABRASFv2::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TInfCancelamento& i = R.InfCancelamento;
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string& p2 = P.Prefixo2;
  using E = TElementoXml;
  // The flag does two things in this method: it takes the city from the configuration instead of
  // the cancellation data, and further down it keeps NameSpace2 off InfPedidoCancelamento.
  const int cidade = FpCancelamentoNaCidadeConfigurada ? FAOwner->Configuracoes().Geral().CodigoMunicipio()
                                                      : i.CodMunicipio;
  // The order is fixed by the concatenation: number, series if any, document, registration, city,
  // and the verification code last. Pieces left empty by PrepararCancelarNFSe vanish without a
  // trace.
  const std::string identificacao =
      E(p2, "IdentificacaoNfse")
          .Xml(E(p2, "Numero").Texto(i.NumeroNFSe) + P.Serie + E(p2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, p2)) +
               GetInscMunic(e.InscMun, p2) + E(p2, "CodigoMunicipio").Texto(std::to_string(cidade)) +
               P.CodigoVerificacao);
  const std::string inf = E(p2, "InfPedidoCancelamento")
                              .AtributosProntos(P.IdAttr + (FpCancelamentoNaCidadeConfigurada ? "" : P.NameSpace2))
                              .Xml(identificacao + E(p2, "CodigoCancelamento").Texto(i.CodCancelamento) + P.Motivo);
  // The root name is written out here rather than taken from P.TagEnvio. AtributosDaRaiz looks for
  // this same name when the proof file is made, so the two must change together.
  R.ArquivoEnvio = E(P.Prefixo, "CancelarNfseEnvio").AtributosProntos(P.NameSpace).Xml(E(p2, "Pedido").Xml(inf));
}

namespace {

// The attributes of the request's root start tag: what follows the name up to the first ">".
std::string AtributosDaRaiz(const std::string& envio) {
  // For a root that declares one namespace this gives just that declaration, without the name or
  // the closing bracket. A request with another root name gives an empty text, and the proof is
  // then written without the declarations.
  const std::size_t nome = envio.find("CancelarNfseEnvio");
  if (nome == std::string::npos) return {};
  const std::size_t ini = nome + std::string("CancelarNfseEnvio").size();
  // Searches from the start of the text, so the request has to begin with its root. A bracket
  // found before the end of the name, as an XML declaration in front would bring, gives an empty
  // result.
  const std::size_t fim = envio.find('>');
  if (fim == std::string::npos || fim < ini) return {};
  return Trim(envio.substr(ini, fim - ini));
}

}  // namespace

void TZUReNFSeProviderABRASFv2::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    // Declared before the nodes read from it and alive until the reading ends, as the node
    // pointers below lead into this document.
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // The city's reasons are collected before the structure is examined, so a refusal that brings
    // only messages still reports them, followed by X209.
    LerMensagensRetorno(raiz, R);
    const TZUReXmlNode* ret = ObterFilho(raiz, "RetCancelamento");
    if (!ret) ret = ObterFilho(raiz, "RetornoCancelamento");
    if (!ret) {
      AdicionarMensagem(R.Erros, X209);
      return;
    }
    // Some messages stand inside the cancellation element instead of the root; those found here
    // are added to the ones already read.
    LerMensagensRetorno(ret, R);
    const TZUReXmlNode* canc = ObterFilho(ret, "NfseCancelamento");
    if (!canc) {
      AdicionarMensagem(R.Erros, X210);
      return;
    }
    const TZUReXmlNode* conf = ObterFilho(canc, "Confirmacao");
    if (!conf) conf = ObterFilho(canc, "ConfirmacaoCancelamento");
    // Confirmation and request may each be missing as a level of their own. The search then goes
    // on from the element above, so InfPedidoCancelamento is found whether it stands inside
    // Pedido, directly in the confirmation or directly in NfseCancelamento.
    if (!conf) conf = canc;
    TRetCancelamento& rc = R.RetCancelamento;
    rc.DataHora = LerDataRetorno(conf, "DataHora", FpFormatoDataHora, R);
    const std::string idAttr = AtributoId();
    const TZUReXmlNode* pedido = ObterFilho(conf, "Pedido");
    if (!pedido) pedido = ObterFilho(conf, "PedidoCancelamento");
    if (!pedido) pedido = conf;
    const TZUReXmlNode* inf = ObterFilho(pedido, "InfPedidoCancelamento");
    // Without the confirmed request the date already read stays in the response, but the
    // cancellation is not registered and no proof is saved.
    if (!inf) return;
    rc.Pedido.InfID.ID = ObterConteudoAtributo(inf->Attributes().Items(idAttr));
    LerPedidoCancelamento(inf, rc.Pedido);
    // Comes last because it decides on the date and names the proof file after the Id, both filled
    // above.
    RegistrarCancelamento(R, "DataHora");
  });
}

// Copies what the city confirmed, not what was asked. The code is kept even if the note's
// identification is missing.
void TZUReNFSeProviderABRASFv2::LerPedidoCancelamento(const TZUReXmlNode* AInf, TPedidoCancelamento& APedido) {
  APedido.CodigoCancelamento = ObterTextoFilho(AInf, "CodigoCancelamento");
  const TZUReXmlNode* id = ObterFilho(AInf, "IdentificacaoNfse");
  if (!id) return;
  TIdentificacaoNfse& in = APedido.IdentificacaoNfse;
  in.Numero = ObterTextoFilho(id, "Numero");
  if (const TZUReXmlNode* cc = ObterFilho(id, "CpfCnpj")) {
    // The field holds whichever document came: the CNPJ, else the CPF. Answers without the CpfCnpj
    // wrapper are read from a Cnpj placed directly in the identification.
    in.Cnpj = ObterTextoFilho(cc, "Cnpj");
    if (in.Cnpj.empty()) in.Cnpj = ObterTextoFilho(cc, "Cpf");
  } else {
    in.Cnpj = ObterTextoFilho(id, "Cnpj");
  }
  in.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
  in.CodigoMunicipio = ObterTextoFilho(id, "CodigoMunicipio");
}

void TZUReNFSeProviderABRASFv2::RegistrarCancelamento(TNFSeCancelaNFSeResponse& R, const std::string& ElementoData) {
  TRetCancelamento& rc = R.RetCancelamento;
  // A valid date is what makes the cancellation a success; the presence of the elements alone does
  // not.
  if (rc.DataHora > 0) {
    rc.Sucesso = "Sim";
    rc.Situacao = "Cancelado";
    // The proof joins the Pedido as it was sent and the date element as it was received, both cut
    // from the raw texts. It repeats the attributes of the request's root because the copied
    // Pedido may use prefixes declared only there. The leading blank parts them from the element's
    // name, since AtributosDaRaiz trims its result.
    const std::string prova = TElementoXml("Cancelamento")
                                  .AtributosProntos(" " + AtributosDaRaiz(R.ArquivoEnvio))
                                  .Xml(ObterConteudoTag(R.ArquivoEnvio, "Pedido", true, true) +
                                       ObterConteudoTag(R.ArquivoRetorno, ElementoData, true, true));
    R.PathNome = SalvarXmlCancelamento(IdDoRetornoComoNome(rc.Pedido.InfID.ID) + "-procCancNFSe", prova);
  } else {
    // Emptied instead of left alone, so that a response used a second time does not keep "Sim"
    // from an earlier cancellation.
    rc.Sucesso.clear();
    rc.Situacao.clear();
  }
}

// R.PedCanc and P.Xml go in unescaped, so both must be finished XML: first the cancellation of the
// old note, then the RPS of the new one.
void TZUReNFSeProviderABRASFv2::GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio =
      TElementoXml(P.Prefixo, P.TagEnvio)
          .AtributosProntos(P.NameSpace)
          .Xml(TElementoXml(P.Prefixo, "SubstituicaoNfse").AtributosProntos(P.IdAttr).Xml(R.PedCanc + P.Xml));
}

// -- Notes ----------------------------------------------------------------------------------

namespace {

// Breaks are removed, not turned into blanks, so two words parted by nothing but a break are
// joined.
std::string SemQuebras(const std::string& texto) { return StringReplace(StringReplace(texto, "\r", ""), "\n", ""); }

}  // namespace

bool TZUReNFSeProviderABRASFv2::GerarRpsDoEnvio(TNFSeWebserviceResponse& R, std::vector<TNotaFiscal*> Notas,
                                                bool Assinar, std::string& Lista) {
  // Kept in the same order as Notas, one text for each note, because the signing receives the two
  // lists side by side. Each text gets its own XML declaration to stand as a document by itself.
  // The breaks go out before the signing: removing them from signed content afterwards would
  // change what the signature covers.
  std::vector<std::string> rps;
  for (TNotaFiscal* n : Notas)
    rps.push_back(SemQuebras(std::string(kDeclaracaoUTF8) + RemoverDeclaracaoXml(n->GerarXML())));
  // On failure Lista is left as the caller passed it, and the callers here give up without writing
  // a request.
  if (!AssinarRpsDasNotas(R, Notas, rps, Assinar)) return false;
  Lista.clear();
  // The declarations come off again because the texts are joined inside one message, and XML
  // allows a declaration only at the very start of a document.
  for (const std::string& x : rps) Lista += PrepararRpsParaLote(RemoverDeclaracaoXml(x));
  Lista = SemQuebras(Lista);
  return true;
}

// Turns one returned container into a summary, the response's fields and a stored note. It answers
// false when InfNfse or the service declaration is missing, before any summary is created, and
// LerCompNfses then reports X203.
bool TZUReNFSeProviderABRASFv2::ProcessarCompNfse(const TZUReXmlNode* Nfse, const TZUReXmlNode* CompNfse,
                                                  TNFSeWebserviceResponse& R) {
  const TZUReXmlNode* inf = ObterFilho(Nfse, "InfNfse");
  if (!inf) return false;
  const std::string numero = NumeroDaResposta(ObterTextoFilho(inf, "Numero"), ConfigGeral().DigitosNumeroNFSe, "Número da NFS-e");
  const std::string codigo = ObterTextoFilho(inf, "CodigoVerificacao");
  const TDateTime data = LerDataRetorno(inf, "DataEmissao", FpFormatoDataEmissao, R);
  // The declaration is looked for under its own name first and then under Rps, as systems differ
  // in the element that wraps it.
  const TZUReXmlNode* decl = ObterFilho(inf, "DeclaracaoPrestacaoServico");
  if (!decl) decl = ObterFilho(inf, "Rps");
  const TZUReXmlNode* infDecl = ObterFilho(decl, "InfDeclaracaoPrestacaoServico");
  if (!infDecl) return false;
  std::string numRps, serieRps;
  // The RPS may be absent, as in a note issued without one. Number and series then stay empty and
  // the note is matched by its NFS-e number.
  if (const TZUReXmlNode* id = ObterFilho(ObterFilho(infDecl, "Rps"), "IdentificacaoRps")) {
    numRps = ObterTextoFilho(id, "Numero");
    serieRps = ObterTextoFilho(id, "Serie");
  }
  // Created only after the checks above have passed, so a container that fails leaves no
  // half-filled summary behind.
  TNFSeResumoCollectionItem* resumo = R.Resumos.New();
  resumo->NumeroNota = numero;
  resumo->Data = data;
  resumo->CodigoVerificacao = codigo;
  resumo->NumeroRps = numRps;
  resumo->SerieRps = serieRps;
  // The response has room for one note, so with several the last one read remains here; the values
  // of each are in Resumos.
  R.NumeroNota = numero;
  R.CodigoVerificacao = codigo;
  R.NumeroRps = numRps;
  R.SerieRps = serieRps;
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  // The RPS number is trusted for the match only if it is a positive integer. For "125" the note
  // is sought by RPS; for "", "0" or "A1" it is sought by its NFS-e number.
  const auto rpsNumerico = TryStrToInt(Trim(numRps));
  TNotaFiscal* nota = rpsNumerico && *rpsNumerico > 0 ? notas.FindByRps(numRps) : notas.FindByNFSe(numero);
  // The container is stored whole, not just its Nfse, so a cancellation that came with the note
  // stays in its XML. The search above may have found no note; the pointer is used right after, so
  // this call must return one in either case.
  nota = CarregarXmlNfse(nota, CompNfse->OuterXml(), R);
  SalvarXmlNfse(*nota);
  // Taken from the note after loading and saving, so that the summary shows the name and link the
  // note ended up with.
  resumo->NomeArq = nota->NomeArq();
  resumo->Link = nota->NFSe().Link;
  R.Link = nota->NFSe().Link;
  return true;
}

// Returns how many notes were stored, not how many containers came. With three containers and the
// second lacking its Nfse, the result is 2, with one X203 among the errors; the batch query uses
// the count to set its Situacao.
int TZUReNFSeProviderABRASFv2::LerCompNfses(const TZUReXmlNodeArray& CompNfses, TNFSeWebserviceResponse& R) {
  int lidas = 0;
  for (const TZUReXmlNode* comp : CompNfses) {
    VerificarNfseCancelada(comp, R);
    LerSubstituicaoNfse(comp, R);
    // Some systems wrap the NFS-e of each CompNfse in a tcCompNfse, as the reader takes it too.
    const TZUReXmlNode* tc = ObterFilho(comp, "tcCompNfse");
    const TZUReXmlNode* nfse = ObterFilho(tc ? tc : comp, "Nfse");
    // One that carries no note is reported; the notes beside it are still stored.
    if (!nfse || !ProcessarCompNfse(nfse, comp, R)) {
      AdicionarMensagem(R.Erros, X203);
      continue;
    }
    ++lidas;
  }
  return lidas;
}

void TZUReNFSeProviderABRASFv2::NotasAusentes(TNFSeWebserviceResponse& R, const TMensagemNFSe& Mensagem) {
  // A city that refuses the request sends its reasons and no notes: those are the errors.
  if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, Mensagem);
}

// -- Emission ---------------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv2::PrepararEmitir(TNFSeEmiteResponse& R) {
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  // All the checks run before the method gives up, so the user sees every problem at once. An
  // empty list with a minimum of 1 gives both X002 and X005 in a batch, but only X002 in the unit
  // mode, which has no minimum.
  const int n = notas.Count();
  if (R.NumeroLote.empty()) AdicionarMensagem(R.Erros, X111);
  if (n == 0) AdicionarMensagem(R.Erros, X002);
  // The limit itself is allowed: with MaxRps 50, 50 notes pass and 51 are refused.
  if (n > R.MaxRps) AdicionarMensagem(R.Erros, X003, DescricaoX003(R.MaxRps, n));
  if (n < R.MinRps && R.ModoEnvio != TmodoEnvio::meUnitario) AdicionarMensagem(R.Erros, X005, DescricaoX005(R.MinRps, n));
  if (R.Erros.Count() > 0) return;

  const TConfigMsgDados& m = ConfigMsgDados();
  // The synchronous and unit modes have roots of their own; every other mode is sent under the
  // root of the asynchronous batch.
  const TDocElement& raiz = R.ModoEnvio == TmodoEnvio::meLoteSincrono ? m.LoteRpsSincrono
                            : R.ModoEnvio == TmodoEnvio::meUnitario   ? m.GerarNFSe
                                                                      : m.LoteRps;
  TNFSeParamsResponse p;
  MontarNameSpaces(raiz, m.LoteRps, p);
  p.TagEnvio = raiz.DocElemento;
  const TConfigAssinar& a = ConfigAssinar();
  const bool lote = R.ModoEnvio == TmodoEnvio::meLoteAssincrono || R.ModoEnvio == TmodoEnvio::meLoteSincrono ||
                    R.ModoEnvio == TmodoEnvio::meTeste;
  // Two separate switches decide the signing of the RPS: one for the batch modes listed above,
  // another for the unit generation. Setting one has no effect on the other.
  const bool assinar = (a.Rps && lote) || (a.RpsGerarNFSe && R.ModoEnvio == TmodoEnvio::meUnitario);
  std::vector<TNotaFiscal*> lista;
  for (int i = 0; i < n; ++i) lista.push_back(notas.Items(i));
  // Generates and signs the notes into p.Xml. A failure ends the emission here, before anything is
  // written to ArquivoEnvio.
  if (!GerarRpsDoEnvio(R, lista, assinar, p.Xml)) return;
  p.NameSpace2 = m.GerarNSLoteRps ? p.NameSpace : "";
  const TConfigWebServices& w = ConfigWebServices();
  // Without an attribute name the batch carries no version. With the family's values it is the
  // attribute versao with 2.00.
  p.Versao = w.AtribVerLote.empty() ? "" : AtributoXml(w.AtribVerLote, w.VersaoDados);
  // Escaped because the batch number becomes part of ready attribute text, which is not escaped
  // again when the element is written.
  p.IdAttr = GerarIdLote(EscaparValorXml(R.NumeroLote));
  GerarMsgDadosEmitir(R, p);
}

void TZUReNFSeProviderABRASFv2::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const TElementoXml raiz = TElementoXml(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace);
  // In these modes the RPS stand directly under the root, without LoteRps, batch number or count.
  if (R.ModoEnvio == TmodoEnvio::meAutomatico || R.ModoEnvio == TmodoEnvio::meUnitario) {
    R.ArquivoEnvio = raiz.Xml(P.Xml);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string& p2 = P.Prefixo2;
  std::string prestador = TElementoXml(p2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, p2)) + GetInscMunic(e.InscMun, p2);
  // Some systems want the issuer's document and registration inside Prestador, others loose in the
  // batch; the content is the same.
  if (ConfigMsgDados().GerarPrestadorLoteRps) prestador = TElementoXml(p2, "Prestador").Xml(prestador);
  // The attribute pieces are joined without separators, so each must bring its own leading blank.
  // QuantidadeRps counts the component's whole list, which agrees with P.Xml because
  // PrepararEmitir puts every note into it; a class that sends only some of them has to change
  // both.
  R.ArquivoEnvio = raiz.Xml(
      TElementoXml(P.Prefixo, "LoteRps")
          .AtributosProntos(P.NameSpace2 + P.IdAttr + P.Versao)
          .Xml(TElementoXml(p2, "NumeroLote").Texto(R.NumeroLote) + prestador +
               TElementoXml(p2, "QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
               TElementoXml(p2, "ListaRps").Xml(P.Xml)));
}

void TZUReNFSeProviderABRASFv2::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    // Date and protocol are read for every mode before the notes are looked for, so they are kept
    // even when the answer brings no notes.
    R.Data = LerDataRetorno(raiz, "DataRecebimento", FpFormatoDataRecebimento, R);
    R.Protocolo = ObterTextoFilho(raiz, "Protocolo");
    // An asynchronous batch gives only its receipt: its NFS-e come by the lot consultation.
    if (R.ModoEnvio != TmodoEnvio::meLoteSincrono && R.ModoEnvio != TmodoEnvio::meUnitario) return;
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse");
    if (!lista) {
      // X202 is added only if no error has been read yet; a refusal explained by the city keeps
      // just its own reasons.
      NotasAusentes(R, X202);
      return;
    }
    LerMensagensRetorno(lista, R);
    const TZUReXmlNodeArray comps = lista->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      NotasAusentes(R, X203);
      return;
    }
    LerCompNfses(comps, R);
    // The batch's date is the issue of its last note.
    if (R.Resumos.Count() > 0) R.Data = R.Resumos.Items(R.Resumos.Count() - 1)->Data;
  });
}

// -- Answers of the consultations -------------------------------------------------------------

void TZUReNFSeProviderABRASFv2::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRetorno(R, [&] {
    // Stands until the answer is parsed. If loading it fails with an exception, this value
    // remains; otherwise the answer's own situation replaces it below.
    R.Situacao = "3";
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    R.Situacao = ObterTextoFilho(raiz, "Situacao");
    // Tried when the first name gives nothing. If both are absent Situacao is left empty, no
    // longer the initial value.
    if (R.Situacao.empty()) R.Situacao = ObterTextoFilho(raiz, "SituacaoLoteRps");
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse");
    if (!lista) {
      NotasAusentes(R, X202);
      return;
    }
    LerMensagensRetorno(lista, R);
    const TZUReXmlNodeArray comps = lista->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      NotasAusentes(R, X203);
      return;
    }
    // One stored note is enough to override the situation the city stated. If every container
    // fails, the stated one is kept and the X203 errors tell why.
    if (LerCompNfses(comps, R) > 0) R.Situacao = "4";
  });
}

void TZUReNFSeProviderABRASFv2::TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse");
    // The container is accepted inside ListaNfse or directly under the root. Only the first one is
    // read, since the query asks for a single RPS.
    const TZUReXmlNode* comp = ObterFilho(lista ? lista : raiz, "CompNfse");
    if (!comp) {
      NotasAusentes(R, X203);
      return;
    }
    VerificarNfseCancelada(comp, R);
    LerSubstituicaoNfse(comp, R);
    const TZUReXmlNode* nfse = ObterFilho(comp, "Nfse");
    if (!nfse) {
      // Added even if there are other errors, unlike NotasAusentes above: a container did come,
      // but it holds no note.
      AdicionarMensagem(R.Erros, X203);
      return;
    }
    const TZUReXmlNode* inf = ObterFilho(nfse, "InfNfse");
    if (!inf) return;
    R.NumeroNota = NumeroDaResposta(ObterTextoFilho(inf, "Numero"), ConfigGeral().DigitosNumeroNFSe, "Número da NFS-e");
    R.CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
    R.Data = LerDataRetorno(inf, "DataEmissao", FpFormatoDataEmissao, R);
    const TZUReXmlNode* decl = ObterFilho(inf, "DeclaracaoPrestacaoServico");
    if (!decl) decl = ObterFilho(inf, "Rps");
    const TZUReXmlNode* infDecl = ObterFilho(decl, "InfDeclaracaoPrestacaoServico");
    const TZUReXmlNode* id = ObterFilho(ObterFilho(infDecl, "Rps"), "IdentificacaoRps");
    // A note of another RPS is not the answer to this query.
    if (id && !NotaDoRpsConsultado(ObterTextoFilho(id, "Numero"), ObterTextoFilho(id, "Serie"), R)) return;
    TNotasFiscais& notas = FAOwner->NotasFiscais();
    // The note is sought first by its NFS-e number, which finds it again if it was loaded before,
    // and only then by its RPS.
    TNotaFiscal* nota = notas.FindByNFSe(R.NumeroNota);
    if (!nota) {
      // With no note in the list and no declaration in the answer there is nothing to match it by,
      // and it is not stored. A declaration without an Rps is different: the container is still
      // loaded, with no existing note to receive it.
      if (!infDecl) return;
      if (ObterFilho(infDecl, "Rps")) {
        if (!id) return;
        nota = notas.FindByRps(ObterTextoFilho(id, "Numero"));
      }
    }
    nota = CarregarXmlNfse(nota, comp->OuterXml(), R);
    SalvarXmlNfse(*nota);
  });
}

void TZUReNFSeProviderABRASFv2::TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& R) {
  using C = TtpConsulta;
  // The same grouping as in PrepararConsultarNFSe, so an answer is read by the method of the
  // operation that was called.
  switch (R.InfConsultaNFSe.tpConsulta) {
    case C::tcPorNumero:
    case C::tcPorFaixa:
    case C::tcPorPeriodo: TratarRetornoConsultarNFSeporFaixa(R); break;
    case C::tcServicoPrestado: TratarRetornoConsultarNFSeServicoPrestado(R); break;
    case C::tcServicoTomado: TratarRetornoConsultarNFSeServicoTomado(R); break;
    default: AdicionarMensagem(R.Erros, X001); break;
  }
}

void TZUReNFSeProviderABRASFv2::TratarRetornoBusca(TNFSeConsultaNFSeResponse& R, bool ListaObrigatoria) {
  // The searches answer with the NFS-e found: they replace the notes of the list.
  FAOwner->NotasFiscais().Clear();
  // The list is already empty at this point, so a failed reading leaves no old notes behind, and
  // the notes read are matched only against others of this same answer.
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    const TZUReXmlNode* lista = ObterFilho(raiz, "ListaNfse");
    // Where the list is optional, its absence is no error yet: the containers are looked for under
    // the root, and X203 is reported if there are none there either.
    if (!lista && ListaObrigatoria) {
      NotasAusentes(R, X202);
      return;
    }
    if (lista) LerMensagensRetorno(lista, R);
    const TZUReXmlNodeArray comps = (lista ? lista : raiz)->Childrens().FindAllAnyNs("CompNfse");
    if (comps.empty()) {
      NotasAusentes(R, X203);
      return;
    }
    LerCompNfses(comps, R);
  });
}

void TZUReNFSeProviderABRASFv2::TratarRetornoConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  TratarRetornoBusca(R, true);
}

void TZUReNFSeProviderABRASFv2::TratarRetornoConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  TratarRetornoBusca(R, true);
}

void TZUReNFSeProviderABRASFv2::TratarRetornoConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  // The one search whose list is optional: containers standing directly under the root are
  // accepted.
  TratarRetornoBusca(R, false);
}

// -- Substitution -----------------------------------------------------------------------------

void TZUReNFSeProviderABRASFv2::PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  // This method does not fill R.PedCanc itself, yet GerarMsgDadosSubstituirNFSe inserts it, so the
  // cancellation part has to be in place by the time that call is made.
  if (!ConferirSubstituicao(R)) return;
  TNotasFiscais& notas = FAOwner->NotasFiscais();
  const TDocElement& m = ConfigMsgDados().SubstituirNFSe;
  TNFSeParamsResponse p;
  MontarParametros(m, p);
  // A substitution replaces one note by one other, so only the first of the list is sent and any
  // others are ignored.
  TNotaFiscal* nota = notas.Items(0);
  if (!GerarRpsDoEnvio(R, {nota}, ConfigAssinar().RpsSubstituirNFSe, p.Xml)) return;
  p.IdAttr = GerarIdSubstituicao(nota->NFSe().IdentificacaoRps.Numero);
  GerarMsgDadosSubstituirNFSe(R, p);
}

// Stores the note of one side of the substitution and returns its number. An empty result has two
// meanings: X203 when CompNfse is missing, or no error at all when only the number is; the caller
// tells them apart by counting the errors.
std::string TZUReNFSeProviderABRASFv2::LerCompNfseSubstituicao(const TZUReXmlNode* No,
                                                               TNFSeSubstituiNFSeResponse& R) {
  const TZUReXmlNode* comp = ObterFilho(No, "CompNfse");
  if (!comp) {
    AdicionarMensagem(R.Erros, X203);
    return {};
  }
  const TZUReXmlNode* numero = ObterFilho(ObterFilho(ObterFilho(comp, "Nfse"), "InfNfse"), "Numero");
  if (!numero) return {};
  const std::string n = Trim(numero->Content());
  TNotaFiscal* nota = CarregarXmlNfse(FAOwner->NotasFiscais().FindByNFSe(n), comp->OuterXml(), R);
  SalvarXmlNfse(*nota);
  return n;
}

void TZUReNFSeProviderABRASFv2::TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    LerMensagensRetorno(raiz, R);
    const TZUReXmlNode* ret = ObterFilho(raiz, "RetSubstituicao");
    if (!ret) {
      AdicionarMensagem(R.Erros, X205);
      return;
    }
    LerMensagensRetorno(ret, R);
    const TZUReXmlNode* substituida = ObterFilho(ret, "NfseSubstituida");
    if (!substituida) {
      AdicionarMensagem(R.Erros, X206);
      return;
    }
    // Counted here because the city's messages may already be in the list. With 2 errors before
    // and 2 after, the reading goes on; with 3, the substituted note failed and it stops.
    const int erros = R.Erros.Count();
    R.NumNotaSubstituida = LerCompNfseSubstituicao(substituida, R);
    if (R.Erros.Count() > erros) return;
    const TZUReXmlNode* nfse = ObterFilho(ObterFilho(substituida, "CompNfse"), "Nfse");
    if (!nfse) return;
    const TZUReXmlNode* inf = ObterFilho(nfse, "InfNfse");
    // Reached because the call above accepts a note without InfNfse silently, returning an empty
    // number. An exception leaves the reading at once, and LerRetorno receives it.
    if (!inf) throw EZUReNFSeException("Nfse sem InfNfse no retorno.");
    R.CodigoVerificacao = ObterTextoFilho(inf, "CodigoVerificacao");
    R.Data = LerDataRetorno(inf, "DataEmissao", FpFormatoDataEmissao, R);
    const TZUReXmlNode* substituidora = ObterFilho(ret, "NfseSubstituidora");
    if (!substituidora) {
      // The substituted note has been stored by now and stays so; only the number of the new one
      // is missing from the response.
      AdicionarMensagem(R.Erros, X207);
      return;
    }
    R.NumNotaSubstituidora = LerCompNfseSubstituicao(substituidora, R);
  });
}

}  // namespace tarvo::nfse
