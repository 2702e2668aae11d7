/*
 * Builds the requests for GeisWeb's sending, queries, PDF link and cancellation of NFS-e, and
 * reads their answers back into the notes. ServicoGeisWeb describes the SOAP side: the operations,
 * the names that change with the environment and the steps an answer goes through before it is
 * read. Configuracao has to agree with that table, as it lists the methods offered and the fields
 * of a message. A request method fills R.ArquivoEnvio, or adds to R.Erros and leaves it alone. The
 * answer methods work in a callback of LerRespostaComMensagens; those that receive notes load them
 * by RPS number through GuardarNota and then save them.
 */
#include "nfse/providers/geisweb/ZUReNFSeProviderGeisWeb.h"

#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/CargaDoRetorno.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/geisweb/NFSeR_GeisWeb.h"
#include "nfse/providers/geisweb/NFSeW_GeisWeb.h"

namespace tarvo::nfse {

namespace {

// The service's path on its host: the environment's part, then the script.
constexpr const char* kServicoGeisWeb = "urn:{BaseURL}/{AmbienteGeisWeb}/webservice/GeisWebServiceImpl.php";

// Texto takes a plain value, while Xml, used for the groups below, takes markup that is already
// built; passing a group through here would turn its tags into text.
std::string ElementoGeisWeb(const std::string& nome, const std::string& valor) {
  return TElementoXml(nome).Texto(valor);
}

// A text that is no XML (an error page's words) as the one "Msg" of an answer, which reads as
// an error.
std::string ErroGeisWeb(const std::string& texto) {
  // The shape is the one Configuracao declares in CamposMensagem: "Erro" is left without a code
  // and the words go to "Status", so they come out as the description of an ordinary error.
  return TElementoXml("Msg").Xml(TElementoXml("Erro").Vazio() + ElementoGeisWeb("Status", texto));
}

// One table serves the three conversions below, so code, value and description cannot drift apart.
// The codes jump from 2 to 4 and from 4 to 6, so they cannot be derived from a position.
constexpr TCodigoDescritoNFSe<TnfseRegimeEspecialTributacao> kRegimesGeisWeb[] = {
    {TnfseRegimeEspecialTributacao::retSimplesNacional, "1", "1 - Simples Nacional"},
    {TnfseRegimeEspecialTributacao::retMicroempresarioIndividual, "2", "2 - Microempresário Individual (MEI)"},
    {TnfseRegimeEspecialTributacao::retImune, "4", "4 - Imune"},
    {TnfseRegimeEspecialTributacao::retOutros, "6", "6 - Outros/Sem Vinculo"},
};

// A date of an answer, day first; 0 for one in no such form (the answer is read all the same).
TDateTime DataGeisWeb(const TZUReXmlNode* pai, const std::string& nome) {
  // Only EConvertError is caught: a malformed date costs the date alone, while other exceptions
  // still reach the caller.
  try {
    return ObterDataHoraFilho(pai, nome, TZUReTipoCampo::tcDatVcto);
  } catch (const EConvertError&) {
    return 0;
  }
}

}  // namespace

// The description is built by the lambda on the first call and kept in a static constant, so later
// calls return the same object and the reference stays valid for the rest of the program.
const TServicoWSNFSe& ServicoGeisWeb() {
  static const TServicoWSNFSe s = [] {
    using M = TMetodo;
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = NameSpacesRpcNFSe();
    // Declares the prefix "geis" that the operation elements below use; the two must change
    // together.
    r.NameSpaces.push_back(std::string("xmlns:geis=\"") + kServicoGeisWeb + "\"");
    // The marker inside kServicoGeisWeb is replaced by environment: with the alias "x", production
    // gives "producao/x", while the test environment has the fixed path "homologacao/modelo" and
    // needs no alias.
    r.NomesPorAmbiente = {{"{AmbienteGeisWeb}", "producao/{Param:AliasCidade}", "homologacao/modelo"}};
    // The production service lives under the city's alias; without it the call would name no
    // service at all.
    r.ParametrosExigidosEmProducao = {"AliasCidade"};
    // The messages' namespace, which the signed RPS carries too, is the city table's.
    r.ExigeXMLNameSpace = true;
    // The range query has no entry here because it travels as tmConsultarNFSe;
    // PrepararConsultarNFSeporNumero changes the method for that reason. An operation added here
    // also has to be listed in Configuracao to be offered.
    const std::pair<M, const char*> operacoes[] = {{M::tmRecepcionarSincrono, "EnviaLoteRps"},
                                                   {M::tmConsultarLote, "ConsultaLoteRps"},
                                                   {M::tmConsultarNFSe, "ConsultaNfse"},
                                                   {M::tmConsultarLinkNFSe, "GeraPDFNFSe"},
                                                   {M::tmCancelarNFSe, "CancelaNfse"}};
    for (const auto& [metodo, nome] : operacoes) {
      TOperacaoWSNFSe o;
      o.Metodo = metodo;
      // For tmCancelarNFSe the action ends in "#CancelaNfse" and the element is
      // "geis:CancelaNfse". One name thus yields the action, the element, the parameter and the
      // answer's tag.
      o.SoapAction = std::string(kServicoGeisWeb) + "#" + nome;
      o.Elemento = std::string("geis:") + nome;
      o.CodificacaoRpc = true;
      // The request travels as the parameter's text, escaped whole: a "&" of a value stays the
      // "&amp;" the message holds once the service has read its parameter.
      o.Parametros = {{nome, ValorDeNFSe(TFonteValorNFSe::fvMensagem), TDadosMsgNFSe::dmTexto, "xsd:string"}};
      // The same tag is given twice because the answer nests two levels under one name, such as
      // "EnviaLoteRpsResposta" for "EnviaLoteRps".
      o.TagsRetorno = {std::string(nome) + "Resposta", std::string(nome) + "Resposta"};
      r.Operacoes.push_back(std::move(o));
    }
    // The steps depend on their order: the escaped content is decoded before its XML declaration
    // is dropped, since that declaration is not markup until then. The ErroGeisWeb wrapper stays
    // last, so that it judges the text the other steps leave.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,        &ExtrairBodyNFSe,
                           &SemAtributosRpcNFSe,            &RemoverPrefixosDesnecessarios,
                           &DecodificarRetornoEscapadoNFSe, &ExcluirDeclaracaoRetornoNFSe,
                           &RemoverIdentacao,               &RemoverCaracteresDesnecessarios,
                           &EscaparEComercialSoltoNFSe,     &RetornoAparadoNFSe,
                           &TextoComoGrupoNFSe<&ErroGeisWeb>};
    return r;
  }();
  return s;
}

TZUReNFSeProviderGeisWeb::~TZUReNFSeProviderGeisWeb() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderGeisWeb::New(TZUReNFSeX* AOwner, const TProvedorNFSeInfo&) {
  return std::make_unique<TZUReNFSeProviderGeisWeb>(AOwner);
}

void TZUReNFSeProviderGeisWeb::Configuracao() {
  // The common settings come first so that the GeisWeb ones below override them; called later, the
  // base would be free to undo them.
  TZUReNFSeProviderProprio::Configuracao();
  // Each "Msg" of the answer is an error, its code in "Erro", its text in "Status" (else its whole text).
  CamposMensagem = {.Codigo = "Erro", .Descricao = "Status", .DescricaoDoConteudo = true};
  TConfigGeral& g = ConfigGeral();
  g.Identificador.clear();
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  // Resets the flags, so that a service is shown as available only if it is switched on below.
  g.ServicosDisponibilizados = {};
  TZUReNFSeXServicosDispobilizados& d = g.ServicosDisponibilizados;
  // The batch is answered at once: what the settings show is the synchronous one it sends.
  d.EnviarLoteSincrono = d.ConsultarLote = d.ConsultarNfse = d.ConsultarLinkNfse = d.CancelarNfse = true;
  using M = TMetodo;
  // The range query is offered although the service has no operation of its own for it, as it is
  // answered by the one NFS-e query.
  g.Oferecidas = {M::tmRecepcionarSincrono, M::tmConsultarLote,     M::tmConsultarNFSe,
                  M::tmConsultarNFSePorFaixa, M::tmConsultarLinkNFSe, M::tmCancelarNFSe};
  // The signature is asked for on each RPS; the batch around it is not marked for signing here.
  ConfigAssinar().Rps = true;
  TConfigMsgDados& m = ConfigMsgDados();
  // The batch is looked up by its number, which PrepararConsultarLoteRps requires.
  m.UsarNumLoteConsLote = true;
  m.XmlRps.DocElemento = m.XmlRps.InfElemento = "Rps";
  SetNomeXSD("***");
  TConfigSchemas& s = ConfigSchemas();
  s.RecepcionarSincrono = "envio_lote_rps.xsd";
  s.ConsultarLote = "consulta_lote_rps.xsd";
  s.ConsultarNFSe = "consulta_nfse.xsd";
  s.CancelarNFSe = "cancela_nfse.xsd";
  s.ConsultarLinkNFSe = "baixa_nfse_pdf.xsd";
  s.Validar = true;
}

std::string TZUReNFSeProviderGeisWeb::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  return CodigoDaTabelaNFSe<TnfseRegimeEspecialTributacao>(t, kRegimesGeisWeb);
}

TnfseRegimeEspecialTributacao TZUReNFSeProviderGeisWeb::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  // The text is trimmed first, so " 4 " is looked up as "4" and gives retImune.
  return ValorDaTabelaNFSe<TnfseRegimeEspecialTributacao>(ok, Trim(s), kRegimesGeisWeb);
}

std::string TZUReNFSeProviderGeisWeb::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  return DescricaoDaTabelaNFSe<TnfseRegimeEspecialTributacao>(t, kRegimesGeisWeb);
}

// -- Requests ----------------------------------------------------------------------------------

std::string TZUReNFSeProviderGeisWeb::CnpjEmitente() const {
  // The settings may hold the CNPJ with its punctuation; the requests carry only its digits, and
  // each of them takes the issuer from here.
  return OnlyNumbers(FAOwner->Configuracoes().Geral().Emitente().CNPJ);
}

// The start tag is replaced, not edited: ComRaizSemAtributos gives a bare "Rps", its tags are cut
// off and a new "Rps" with the batch namespace goes around the content.
std::string TZUReNFSeProviderGeisWeb::PrepararRpsParaLote(const std::string& xml) {
  const std::string simples = ComRaizSemAtributos(xml, "Rps");
  // Text that is not one bare "Rps" element is returned as it came. The check also protects the
  // cut below: the start tag has 5 characters and the end tag 6, and as they cannot overlap the
  // size is at least 11. A text of 15 characters therefore keeps 15 - 11 = 4, counted from
  // position 5.
  if (!simples.starts_with("<Rps>") || !simples.ends_with("</Rps>")) return xml;
  return TElementoXml("Rps")
      .Atributo("xmlns", ConfigMsgDados().LoteRps.xmlns)
      .Xml(std::string_view(simples).substr(5, simples.size() - 11));
}

// Params.Xml holds the RPS as prepared for the batch, so it is joined as markup after the issuer
// and the batch number. The namespace comes ready-made in Params.NameSpace.
void TZUReNFSeProviderGeisWeb::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& Params) {
  R.ArquivoEnvio = TElementoXml("EnviaLoteRps")
                       .AtributosProntos(Params.NameSpace)
                       .Xml(ElementoGeisWeb("CnpjCpf", CnpjEmitente()) + ElementoGeisWeb("NumeroLote", R.NumeroLote) +
                            Params.Xml);
}

void TZUReNFSeProviderGeisWeb::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.NumeroLote.empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  // The issuer goes twice, as the sender in "CnpjCpf" and as the provider whose batch is sought in
  // "CnpjCpfPrestador"; the NFS-e query and the cancellation repeat this pattern.
  R.ArquivoEnvio = TElementoXml("ConsultaLoteRps")
                       .Xml(ElementoGeisWeb("CnpjCpf", CnpjEmitente()) +
                            TElementoXml("Consulta").Xml(ElementoGeisWeb("CnpjCpfPrestador", CnpjEmitente()) +
                                                         ElementoGeisWeb("NumeroLote", R.NumeroLote)));
}

// Turns the request into exactly one of three filters: a number, a range or a period. A date of 0
// means that it was not given.
void TZUReNFSeProviderGeisWeb::PrepararConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  TInfConsultaNFSe& c = R.InfConsultaNFSe;
  // These two are not opposites: with only one of the dates given both are false, and the query
  // ends in the refusal below.
  const bool semDatas = c.DataInicial == 0 && c.DataFinal == 0;
  const bool periodo = c.DataInicial != 0 && c.DataFinal != 0;
  // A query by period names no number: only a query that names nothing at all lacks its number.
  if (c.NumeroIniNFSe.empty() && semDatas) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  // The range query arrives here as well, and the service table has an operation only for
  // tmConsultarNFSe, so the method is set to that one.
  R.Metodo = TMetodo::tmConsultarNFSe;
  // A range from 10 to 10 is a query for the single number 10. The final number is cleared in the
  // response's own data, as c is a reference to it, and the first case below then applies.
  if (OnlyNumbers(c.NumeroIniNFSe) == OnlyNumbers(c.NumeroFinNFSe)) c.NumeroFinNFSe.clear();
  const std::string inicial = OnlyNumbers(c.NumeroIniNFSe);
  const std::string final = OnlyNumbers(c.NumeroFinNFSe);
  std::string filtro;
  // The five filter elements go out in the same order in each case, with the unused ones empty. A
  // new filter should keep both habits.
  if (!inicial.empty() && final.empty() && semDatas) {
    filtro = ElementoGeisWeb("NumeroNfse", inicial) + "<DtInicial/><DtFinal/><NumeroInicial/><NumeroFinal/>";
  } else if (!inicial.empty() && !final.empty() && semDatas) {
    // Numbers 5 and 9 without dates give "NumeroInicial" 5 and "NumeroFinal" 9, with "NumeroNfse"
    // empty.
    filtro = "<NumeroNfse/><DtInicial/><DtFinal/>" + ElementoGeisWeb("NumeroInicial", inicial) +
             ElementoGeisWeb("NumeroFinal", final);
  } else if (inicial.empty() && final.empty() && periodo) {
    // Dates go out year first, as in 2024-03-05, although DataGeisWeb reads those of the answers
    // day first.
    filtro = "<NumeroNfse/>" + ElementoGeisWeb("DtInicial", FormatDateTime("yyyy-mm-dd", c.DataInicial)) +
             ElementoGeisWeb("DtFinal", FormatDateTime("yyyy-mm-dd", c.DataFinal)) + "<NumeroInicial/><NumeroFinal/>";
  } else {
    // Without a filter the system would list every note of the issuer.
    TNFSeEventoCollectionItem& e = *R.Erros.New();
    e.Descricao =
        "A consulta de NFS-e do provedor aceita um número, uma faixa de números (inicial e final) ou um período "
        "(datas inicial e final), um deles apenas: a consulta pedida não é nenhum deles e não foi enviada.";
    return;
  }
  R.ArquivoEnvio = TElementoXml("ConsultaNfse")
                       .Xml(ElementoGeisWeb("CnpjCpf", CnpjEmitente()) +
                            TElementoXml("Consulta").Xml(ElementoGeisWeb("CnpjCpfPrestador", CnpjEmitente()) + filtro +
                                                         ElementoGeisWeb("Pagina", std::to_string(c.Pagina))));
}

void TZUReNFSeProviderGeisWeb::PrepararConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R) {
  PrepararConsultarNFSeporNumero(R);
}

// The checks run in the order issuer, note number, taker, and stop at the first one missing, so a
// single error is reported at a time.
void TZUReNFSeProviderGeisWeb::PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  const TInfConsultaLinkNFSe& c = R.InfConsultaLinkNFSe;
  if (Trim(FAOwner->Configuracoes().Geral().Emitente().CNPJ).empty()) {
    AdicionarMensagem(R.Erros, X130);
    return;
  }
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  if (c.CnpjCpfToma.empty()) {
    AdicionarMensagem(R.Erros, X127);
    return;
  }
  // The system compares the issuer's document as the digits its other messages carry.
  R.ArquivoEnvio = TElementoXml("GeraPDFNFSe")
                       .Xml(ElementoGeisWeb("CnpjCpf", CnpjEmitente()) +
                            TElementoXml("Baixa").Xml(ElementoGeisWeb("NumeroNfse", c.NumeroNFSe) +
                                                      ElementoGeisWeb("Tomador", c.CnpjCpfToma)));
}

// The note is identified by the issuer and its number alone, so the number is the one field
// checked.
void TZUReNFSeProviderGeisWeb::PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  const TInfCancelamento& c = R.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    AdicionarMensagem(R.Erros, X108);
    return;
  }
  R.ArquivoEnvio = TElementoXml("CancelaNfse")
                       .Xml(ElementoGeisWeb("CnpjCpf", CnpjEmitente()) +
                            TElementoXml("Cancela").Xml(ElementoGeisWeb("CnpjCpfPrestador", CnpjEmitente()) +
                                                        ElementoGeisWeb("NumeroNfse", c.NumeroNFSe)));
}

// -- Answers -----------------------------------------------------------------------------------

TNotaFiscal* TZUReNFSeProviderGeisWeb::GuardarNota(const TZUReXmlNode* AElemento, const std::string& ANumeroRps,
                                                   TNFSeWebserviceResponse& R) {
  // An element that names no RPS is a note of its own: an empty number would match any note
  // whose number is no number.
  TNotaFiscal* nota = ANumeroRps.empty() ? nullptr : FAOwner->NotasFiscais().FindByRps(ANumeroRps);
  // Without a matching note a null pointer is passed on, which asks for a new one. The callers
  // test the result before saving, so a null result must stay possible for them.
  return CarregarXmlNfse(nota, AElemento->OuterXml(), R);
}

void TZUReNFSeProviderGeisWeb::GuardarNotas(const TZUReXmlNode* ARaiz, TNFSeWebserviceResponse& R) {
  const TZUReXmlNodeArray notas = ARaiz->Childrens().FindAllAnyNs("Nfse");
  if (notas.empty()) {
    // The answer's messages say why it holds no note.
    if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
    return;
  }
  for (const TZUReXmlNode* nfse : notas) {
    // The RPS number in "IdentificacaoNfse" ties the returned note to the one that was sent.
    const std::string rps = ObterTextoFilho(ObterFilho(nfse, "IdentificacaoNfse"), "NumeroRps");
    if (TNotaFiscal* nota = GuardarNota(nfse, rps, R)) SalvarXmlNfse(*nota);
  }
}

void TZUReNFSeProviderGeisWeb::TratarRetornoEmitir(TNFSeEmiteResponse& R) {
  LerRespostaComMensagens(R, "", "Msg", [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNodeArray notas = raiz->Childrens().FindAllAnyNs("Nfse");
    // X203 is added only if no message has been read; otherwise the service's own reason would be
    // followed by a vaguer error.
    if (notas.empty()) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X203);
      return;
    }
    for (const TZUReXmlNode* nfse : notas) {
      // R has room for one note, so these fields are overwritten on each turn and end up with the
      // values of the last "Nfse" in the answer. The notes themselves are each stored.
      R.Data = DataGeisWeb(nfse, "DataLancamento");
      // The address can still hold an escaped ampersand after the XML has been read; it is turned
      // back so that the parameters of the link are separated properly.
      R.Link = StringReplace(ObterTextoFilho(nfse, "LinkConsulta"), "&amp;", "&");
      const TZUReXmlNode* id = ObterFilho(nfse, "IdentificacaoNfse");
      // Without an identification there is neither a number nor an RPS to go by, so the element is
      // not stored; its date and link are already in R by then.
      if (!id) continue;
      const std::string rps = ObterTextoFilho(id, "NumeroRps");
      R.NumeroNota = ObterTextoFilho(id, "NumeroNfse");
      R.CodigoVerificacao = ObterTextoFilho(id, "CodigoVerificacao");
      TNotaFiscal* nota = GuardarNota(nfse, rps, R);
      if (!nota) continue;
      // The number and the verification code are put on the note before it is saved, so the saving
      // step finds them there.
      nota->NFSe().Numero = R.NumeroNota;
      nota->NFSe().CodigoVerificacao = R.CodigoVerificacao;
      SalvarXmlNfse(*nota);
    }
  });
}

// Here the notes come as "Rps" elements, not "Nfse", which is why GuardarNotas does not serve this
// answer and the empty case has its own code, X208.
void TZUReNFSeProviderGeisWeb::TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerRespostaComMensagens(R, "", "Msg", [&](const TZUReXmlNode* raiz) {
    const TZUReXmlNodeArray lista = raiz->Childrens().FindAllAnyNs("Rps");
    if (lista.empty()) {
      if (R.Erros.Count() == 0) AdicionarMensagem(R.Erros, X208);
      return;
    }
    for (const TZUReXmlNode* rps : lista) {
      std::string numero = ObterTextoFilho(ObterFilho(rps, "IdentificacaoNfse"), "NumeroRps");
      // The NFS-e identification is tried first, and the RPS identification only when the former
      // gives no number. If both are empty, GuardarNota treats the element as a note of its own.
      if (numero.empty()) numero = ObterTextoFilho(ObterFilho(rps, "IdentificacaoRps"), "NumeroRps");
      if (TNotaFiscal* nota = GuardarNota(rps, numero, R)) SalvarXmlNfse(*nota);
    }
  });
}

void TZUReNFSeProviderGeisWeb::TratarRetornoConsultarNFSeporNumero(TNFSeConsultaNFSeResponse& R) {
  LerRespostaComMensagens(R, "", "Msg", [&](const TZUReXmlNode* raiz) { GuardarNotas(raiz, R); });
}

void TZUReNFSeProviderGeisWeb::TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  LerRespostaComMensagens(R, "", "Msg", [&](const TZUReXmlNode* raiz) {
    // Both values stand directly under the root, and no note is loaded or saved by this answer.
    R.NumeroNota = ObterTextoFilho(raiz, "NumeroNfse");
    R.Link = ObterTextoFilho(raiz, "Link");
  });
}

void TZUReNFSeProviderGeisWeb::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRespostaComMensagens(R, "", "Msg", [&](const TZUReXmlNode* raiz) {
    // The answer is read like a query's: the notes it returns are stored again with their new
    // content, and an answer with neither notes nor messages gets X203.
    R.NumeroLote = ObterTextoFilho(raiz, "NumeroLote");
    GuardarNotas(raiz, R);
  });
}

}  // namespace tarvo::nfse
