/*
 * Builds the EloTech requests, reads the cancellation answer, and writes and reads the RPS with
 * its list of service items. The provider's request methods receive prefixes, attributes and ready
 * XML fragments in the Params object, and join them with the issuer's data from the owner's
 * configuration into ArquivoEnvio. ServicoEloTech203 describes the transport and the clean-up of
 * the answer. The writer and the reader mirror each other on ListaItensServico: tags, decimal
 * places and deduction codes have to agree on both sides. They also share NFSe->Lidos, where texts
 * kept at reading are stored under keys, so an item's position links its deduction to its kept
 * text.
 */
#include "nfse/providers/abrasf2/ZUReNFSeProviderEloTech203.h"

#include <string_view>

#include "dfe/base/StrUtils.h"
#include "dfe/base/TextoXml.h"
#include "dfe/component/Configuracoes.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/MensagensNFSe.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeX.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/RetornoAbrasf2.h"
#include "nfse/providers/comum/TabelaCodigosNFSe.h"

namespace tarvo::nfse {

namespace {

using M = TMetodo;
using E = TElementoXml;

// Where the texts of an item's deduction read are kept: "Item1/DadosDeducao".
std::string DeducaoLida(int Indice) { return "Item" + std::to_string(Indice + 1) + "/DadosDeducao"; }

// Fixes the second argument of ExcluirDeclaracaoXml, since the clean-up list below takes functions
// of a single text.
std::string SemDeclaracoes(const std::string& texto) { return ExcluirDeclaracaoXml(texto, true); }

using RE = TnfseRegimeEspecialTributacao;
// One table serves all three conversions of the special regime, so a new regime is one new row. It
// is used in both directions: retCooperativa gives "4", and "4" gives retCooperativa. The row for
// no regime pairs with an empty code.
constexpr TCodigoDescritoNFSe<RE> kRegimesEloTech[] = {
    {RE::retNenhum, "", "Nenhum"},
    {RE::retMicroempresaMunicipal, "1", "1 - Microempresa municipal"},
    {RE::retEstimativa, "2", "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3", "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4", "4 - Cooperativa"},
    {RE::retMicroempresarioIndividual, "5", "5 - Microempresário Individual (MEI)"},
    {RE::retMicroempresarioEmpresaPP, "6", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retSimplesNacional, "7", "7 - Optante pelo Simples Nacional"},
};

// There is no row for tdNenhum, so a missing deduction has no code here. GerarItemServico
// therefore tests for it before it asks for the deduction group.
constexpr TCodigoNFSe<TTipoDeducao> kDeducoesEloTech[] = {
    {TTipoDeducao::tdMateriais, "M"},
    {TTipoDeducao::tdSubEmpreitada, "S"},
    {TTipoDeducao::tdEquipamento, "E"},
};

// The operations that the service offers, each the message itself as the body.
constexpr M kOperacoesEloTech[] = {M::tmRecepcionar,
                                   M::tmRecepcionarSincrono,
                                   M::tmConsultarLote,
                                   M::tmConsultarNFSePorRps,
                                   M::tmConsultarNFSePorFaixa,
                                   M::tmConsultarNFSeServicoPrestado,
                                   M::tmConsultarNFSeServicoTomado,
                                   M::tmCancelarNFSe,
                                   M::tmSubstituirNFSe};

}  // namespace

const TServicoWSNFSe& ServicoEloTech203() {
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid for callers that hold it.
  static const TServicoWSNFSe s = [] {
    TServicoWSNFSe r;
    r.Envelope = TEnvelopeNFSe::enSoap11;
    r.MimeType = "text/xml";
    r.NameSpaces = {std::string("xmlns:nfse=\"") + TZUReNFSeProviderEloTech203::NameSpace + "\""};
    // Only the method is set on each operation: the SOAP action, the wrapping element and the
    // parameters keep their defaults, because the message itself is the body.
    for (M m : kOperacoesEloTech) {
      TOperacaoWSNFSe op;
      op.Metodo = m;
      r.Operacoes.push_back(std::move(op));
    }
    // The order of the steps matters. The body is cut out of the envelope before its content is
    // decoded, and the XML declarations are dropped after that, because a declaration inside an
    // escaped document shows up only once decoded. Prefixes go next, as the reading below looks
    // tags up by their plain names. Turning bare text into a message comes last, when the content
    // has its final form.
    r.TratamentoRetorno = {&PaginaHtmlComoTextoNFSe,      &ExtrairBodyNFSe,
                           &DecodificarRetornoNFSe,       &RemoverIdentacao,
                           &SemDeclaracoes,               &RemoverPrefixosDesnecessarios,
                           &RemoverCaracteresDesnecessarios, &EscaparEComercialSoltoNFSe,
                           &TextoComoMensagemNFSe};
    return r;
  }();
  return s;
}

// -- Provider ---------------------------------------------------------------------------------

TZUReNFSeProviderEloTech203::~TZUReNFSeProviderEloTech203() = default;

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeProviderEloTech203::New(TZUReNFSeX* AOwner,
                                                                     const TProvedorNFSeInfo& Linha) {
  return std::make_unique<TZUReNFSeProviderEloTech203>(AOwner, Linha);
}

void TZUReNFSeProviderEloTech203::Configuracao() {
  // The family's settings come first, so that the two below have the last word.
  TZUReNFSeProviderAbrasf2Linha::Configuracao();
  // Both settings go with TNFSeW_Elotech203, which writes one ItemServico for each service of the
  // note instead of a single summed service.
  ConfigGeral().DetalharServico = true;
  ConfigGeral().Particularidades.PermiteMaisDeUmServico = true;
}

std::string TZUReNFSeProviderEloTech203::RegimeEspecialTributacaoToStr(RE t) {
  return CodigoDaTabelaNFSe<RE>(t, kRegimesEloTech);
}

RE TZUReNFSeProviderEloTech203::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<RE>(ok, s, kRegimesEloTech);
}

std::string TZUReNFSeProviderEloTech203::RegimeEspecialTributacaoDescricao(RE t) {
  return DescricaoDaTabelaNFSe<RE>(t, kRegimesEloTech);
}

std::string TZUReNFSeProviderEloTech203::TipoDeducaoToStr(TTipoDeducao t) {
  return CodigoDaTabelaNFSe<TTipoDeducao>(t, kDeducoesEloTech);
}

TTipoDeducao TZUReNFSeProviderEloTech203::StrToTipoDeducao(bool& ok, const std::string& s) {
  return ValorDaTabelaNFSe<TTipoDeducao>(ok, s, kDeducoesEloTech);
}

// The tags are written without a prefix, so the block is the same text in whichever request it is
// placed. The CNPJ goes as digits only: "11.222.333/0001-81" becomes "11222333000181". Homologa is
// "true" only for environment code 2; another code gives "false". Because the result holds the
// password, so does each ArquivoEnvio built with it.
std::string TZUReNFSeProviderEloTech203::GetIdentificacaoRequerente() const {
  const TConfiguracoesNFSe& c = FAOwner->Configuracoes();
  const TEmitenteConfNFSe& e = c.Geral().Emitente();
  // The system takes the password in clear inside the request; it is escaped, never masked here.
  return E("IdentificacaoRequerente")
      .Xml(E("CpfCnpj").Xml(E("Cnpj").Texto(OnlyNumbers(e.CNPJ))) + E("InscricaoMunicipal").Texto(e.InscMun) +
           E("Senha").Texto(e.WSSenha) +
           E("Homologa").Texto(c.WebServices().AmbienteCodigo() == 2 ? "true" : "false"));
}

void TZUReNFSeProviderEloTech203::PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  // A number made only of blanks counts as missing. The return comes before anything is built, so
  // ArquivoEnvio is left as it was. The test works on a trimmed copy, and R.NumeroLote itself is
  // not changed.
  if (Trim(R.NumeroLote).empty()) {
    AdicionarMensagem(R.Erros, X111);
    return;
  }
  TNFSeParamsResponse p;
  MontarParametros(ConfigMsgDados().ConsultarLote, p);
  GerarMsgDadosConsultarLoteRps(R, p);
}

// Produces two shapes from the same root element: the two batch modes get the requester block and
// a LoteRps around the RPS, the other modes get the prepared XML directly under the root.
void TZUReNFSeProviderEloTech203::GerarMsgDadosEmitir(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const E raiz = E(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace);
  // Outside the batch modes P.Xml is taken as it is, without requester block, batch number or
  // count, so whatever the message needs must already be in it.
  if (R.ModoEnvio != TmodoEnvio::meLoteAssincrono && R.ModoEnvio != TmodoEnvio::meLoteSincrono) {
    R.ArquivoEnvio = raiz.Xml(P.Xml);
    return;
  }
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string& p2 = P.Prefixo2;
  // The identifier and version attributes belong to LoteRps, not to the root. QuantidadeRps is
  // counted from the loaded notes and not from P.Xml, so both must describe the same set: with
  // three notes loaded it says 3, and P.Xml has to hold those three RPS.
  R.ArquivoEnvio = raiz.Xml(
      GetIdentificacaoRequerente() +
      E(P.Prefixo, "LoteRps")
          .AtributosProntos(P.NameSpace2 + P.IdAttr + P.Versao)
          .Xml(E(p2, "NumeroLote").Texto(R.NumeroLote) + E(p2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, p2)) +
               GetInscMunic(e.InscMun, p2) +
               E(p2, "QuantidadeRps").Texto(std::to_string(FAOwner->NotasFiscais().Count())) +
               E(p2, "ListaRps").Xml(P.Xml)));
}

void TZUReNFSeProviderEloTech203::GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& R,
                                                                TNFSeParamsResponse& P) {
  // Trimmed again here because the preparation only tested a trimmed copy: " 15 " is sent as "15".
  R.ArquivoEnvio = E(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(P.NameSpace)
                       .Xml(GetIdentificacaoRequerente() + E(P.Prefixo, "NumeroLote").Texto(Trim(R.NumeroLote)));
}

// The requester block follows the RPS identification here, while the lot query and Busca put it
// first. Bringing them into one common order would change the element sequence of this message.
// The outer tag takes the first prefix and its children the second.
void TZUReNFSeProviderEloTech203::GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                                   TNFSeParamsResponse& P) {
  const std::string rps = E(P.Prefixo, "IdentificacaoRps")
                              .Xml(E(P.Prefixo2, "Numero").Texto(R.NumeroRps) + E(P.Prefixo2, "Serie").Texto(R.SerieRps) +
                                   E(P.Prefixo2, "Tipo").Texto(R.TipoRps));
  R.ArquivoEnvio = E(P.Prefixo, P.TagEnvio).AtributosProntos(P.NameSpace).Xml(rps + GetIdentificacaoRequerente());
}

// Common body of the three note searches, which differ only in the root name passed in Raiz;
// P.TagEnvio is not used. The filters arrive ready in P.Xml and sit between the requester block
// and the page. The page number is written as the caller set it, with no default or range check.
std::string TZUReNFSeProviderEloTech203::Busca(const std::string& Raiz, const TNFSeConsultaNFSeResponse& R,
                                               const TNFSeParamsResponse& P) const {
  return E(P.Prefixo, Raiz)
      .AtributosProntos(P.NameSpace)
      .Xml(GetIdentificacaoRequerente() + P.Xml +
           E(P.Prefixo, "Pagina").Texto(std::to_string(R.InfConsultaNFSe.Pagina)));
}

void TZUReNFSeProviderEloTech203::GerarMsgDadosConsultarNFSeporFaixa(TNFSeConsultaNFSeResponse& R,
                                                                     TNFSeParamsResponse& P) {
  R.ArquivoEnvio = Busca("ConsultarNfseFaixaEnvio", R, P);
}

void TZUReNFSeProviderEloTech203::GerarMsgDadosConsultarNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R,
                                                                            TNFSeParamsResponse& P) {
  R.ArquivoEnvio = Busca("ConsultarNfseServicoPrestadoEnvio", R, P);
}

void TZUReNFSeProviderEloTech203::GerarMsgDadosConsultarNFSeServicoTomado(TNFSeConsultaNFSeResponse& R,
                                                                          TNFSeParamsResponse& P) {
  R.ArquivoEnvio = Busca("ConsultarNfseServicoTomadoEnvio", R, P);
}

void TZUReNFSeProviderEloTech203::GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const TInfCancelamento& i = R.InfCancelamento;
  const TEmitenteConfNFSe& e = FAOwner->Configuracoes().Geral().Emitente();
  const std::string& p2 = P.Prefixo2;
  // P.Serie is joined as markup, so it must arrive as a complete element or empty; the same holds
  // for P.Motivo further down. The note's number, in contrast, is plain text and goes through
  // Texto.
  const std::string identificacao =
      E(p2, "IdentificacaoNfse")
          .Xml(E(p2, "Numero").Texto(i.NumeroNFSe) + P.Serie + E(p2, "CpfCnpj").Xml(GetCpfCnpj(e.CNPJ, p2)) +
               GetInscMunic(e.InscMun, p2) +
               E(p2, "CodigoMunicipio").Texto(std::to_string(FAOwner->Configuracoes().Geral().CodigoMunicipio())));
  // ChaveAcesso is written without the prefix its neighbours take, so the difference shows only
  // when Prefixo2 is not empty. The identifier attribute sits on this element.
  const std::string inf = E(p2, "InfPedidoCancelamento")
                              .AtributosProntos(P.IdAttr + P.NameSpace2)
                              .Xml(identificacao + E("ChaveAcesso").Texto(Trim(i.ChaveNFSe)) +
                                   E(p2, "CodigoCancelamento").Texto(i.CodCancelamento) + P.Motivo);
  // The root name is fixed instead of coming from P.TagEnvio, so the message stays a cancellation
  // whichever tag the parameters carry.
  R.ArquivoEnvio = E(P.Prefixo, "CancelarNfseEnvio")
                       .AtributosProntos(P.NameSpace)
                       .Xml(GetIdentificacaoRequerente() + E(p2, "Pedido").Xml(inf));
}

// Reuses a cancellation request already held in R.PedCanc, which must therefore be filled
// beforehand. The search is for the literal text "<Pedido>", so it relies on that tag having
// neither prefix nor attributes.
void TZUReNFSeProviderEloTech203::GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& R,
                                                              TNFSeParamsResponse& P) {
  // The cancellation part without its own requester block: its Pedido alone.
  const std::string pedido = ExtrairTextoEntre(R.PedCanc, "<Pedido>", "</Pedido>", true);
  // The requester block appears once, at the top. Inside SubstituicaoNfse the cancellation comes
  // first and the replacing RPS from P.Xml after it.
  R.ArquivoEnvio = E(P.Prefixo, P.TagEnvio)
                       .AtributosProntos(P.NameSpace)
                       .Xml(GetIdentificacaoRequerente() +
                            E(P.Prefixo, "SubstituicaoNfse").AtributosProntos(P.IdAttr).Xml(pedido + P.Xml));
}

// Walks down tcRetCancelamento, NfseCancelamento and ConfirmacaoCancelamento, and stops at the
// first one missing. Each level has its own code (X209, X210, X204), so the error tells how far
// the answer went.
void TZUReNFSeProviderEloTech203::TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& R) {
  LerRetorno(R, [&] {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = CarregarRespostaAbrasf(doc, R);
    // Read before the structure is tested, so the service's own messages are collected even when
    // the answer holds no cancellation and one of the codes below is added.
    LerMensagensRetorno(raiz, R);
    const TZUReXmlNode* ret = ObterFilho(raiz, "tcRetCancelamento");
    if (!ret) {
      AdicionarMensagem(R.Erros, X209);
      return;
    }
    const TZUReXmlNode* canc = ObterFilho(ret, "NfseCancelamento");
    if (!canc) {
      AdicionarMensagem(R.Erros, X210);
      return;
    }
    const TZUReXmlNode* conf = ObterFilho(canc, "ConfirmacaoCancelamento");
    if (!conf) {
      AdicionarMensagem(R.Erros, X204);
      return;
    }
    TRetCancelamento& rc = R.RetCancelamento;
    rc.DataHora = ObterDataHoraFilho(conf, "DataHora", FpFormatoDataHora);
    const TZUReXmlNode* inf = ObterFilho(ObterFilho(conf, "Pedido"), "InfPedidoCancelamento");
    // A confirmation that does not echo the request is still accepted: the date read above stays
    // and no error is added.
    if (!inf) return;
    LerPedidoCancelamento(inf, rc.Pedido);
  });
}

// -- Writer -----------------------------------------------------------------------------------

using enum TZUReTipoCampo;

TNFSeW_Elotech203::~TNFSeW_Elotech203() = default;

// Adjusts the family's writer through its occurrence settings: -1 suppresses a field, 1 writes it
// in every case, 0 leaves it to appear only with a value. The base must run first, or its defaults
// would replace these.
void TNFSeW_Elotech203::Configuracao() {
  TNFSeW_ABRASFv2::Configuracao();
  FormatoAliq = TZUReTipoCampo::tcDe4;
  FormatoItemListaServico = TFormatoItemListaServico::filsSemFormatacao;
  // The list item and the CNAE code are suppressed at the service level because each ItemServico
  // carries its own. The loop goes over pointers to the members, so the assignment changes the
  // writer's settings and not copies.
  for (int* nunca : {&NrOcorrItemListaServico, &NrOcorrCodigoCNAE, &NrOcorrCodTribMun_1, &NrOcorrCodigoMunic_1,
                     &NrOcorrRespRetencao, &NrOcorrOptanteSimplesNacional})
    *nunca = -1;
  for (int* sempre : {&NrOcorrCodigoMunic_2, &NrOcorrValorDeducoes, &NrOcorrDescIncond, &NrOcorrDescCond,
                      &NrOcorrOutrasRet, &NrOcorrRetidoPis, &NrOcorrRetidoCofins, &NrOcorrRetidoInss, &NrOcorrRetidoIr,
                      &NrOcorrRetidoCsll})
    *sempre = 1;
  // The federal rates, optional in the schema, only where the note states them (a zero the
  // document read stated is written again).
  for (int* comValor : {&NrOcorrInscEstTomador_2, &NrOcorrValorCpp, &NrOcorrAliquotaCpp, &NrOcorrRetidoCpp,
                        &NrOcorrRetidoOutrasRet, &NrOcorrAliquotaPis, &NrOcorrAliquotaCofins, &NrOcorrAliquotaInss,
                        &NrOcorrAliquotaIr, &NrOcorrAliquotaCsll})
    *comValor = 0;
  GerarIDDeclaracao = false;
}

TNFSeWClass::TNoXml TNFSeW_Elotech203::GerarListaItensServico() {
  // Written even without items: the schema requires the list.
  TNoXml no = CreateElement("ListaItensServico");
  // Each node is moved out of the temporary collection, which lives until the loop ends, and
  // belongs to the list element afterwards.
  for (TNoXml& item : GerarItemServico()) no->AppendChild(std::move(item));
  return no;
}

// Returns one element per item, in the order of the note. That order matters beyond appearance,
// since the position is also what ties a deduction to its kept text.
TNFSeWClass::TNosXml TNFSeW_Elotech203::GerarItemServico() {
  TNFSeWClass::TNosXml itens;
  TZUReNFSeXProvider& p = Provider();
  const auto& lista = NFSe->Servico.ItemServico;
  for (int i = 0; i < lista.Count(); ++i) {
    const TItemServicoCollectionItem& it = *lista.Items(i);
    TNoXml no = CreateElement("ItemServico");
    no->AppendChild(AddNode(tcStr, "#", "ItemListaServico", 1, 6, 1,
                            FormatarItemServico(it.ItemListaServico, FormatoItemListaServico),
                            "Código do Item da Lista Prestação de Serviços"));
    no->AppendChild(AddNode(tcStr, "#", "CodigoCnae", 1, 7, 0, it.CodigoCnae));
    no->AppendChild(AddNode(tcStr, "#", "Descricao", 1, 4000, 0, ComQuebrasDeLinha(it.Descricao)));
    no->AppendChild(AddNode(tcStr, "#", "Tributavel", 1, 1, 0, p.SimNaoToStr(it.Tributavel)));
    // Quantity and unit price carry five decimals, against two for the amounts, and
    // LerItensServico reads them with the same five. A unit price of 1.23456 thus survives writing
    // and reading.
    no->AppendChild(AddNode(tcDe5, "#", "Quantidade", 1, 17, 1, it.Quantidade));
    no->AppendChild(AddNode(tcDe5, "#", "ValorUnitario", 1, 17, 1, it.ValorUnitario));
    no->AppendChild(AddNode(tcDe2, "#", "ValorDesconto", 1, 17, 1, it.DescontoIncondicionado));
    // ValorTotal is written as stored; neither the discount nor quantity times price is worked out
    // here, so the item must arrive with its final amount.
    no->AppendChild(AddNode(tcDe2, "#", "ValorLiquido", 1, 17, 1, it.ValorTotal));
    // The index is passed, not the item, because GerarDadosDeducao also needs it to form the key
    // of the kept text.
    if (it.DadosDeducao.TipoDeducao != TTipoDeducao::tdNenhum) no->AppendChild(GerarDadosDeducao(i));
    itens.push_back(std::move(no));
  }
  // Checked after the loop, so the limit of 10 cuts nothing: with 12 items all 12 are still
  // returned.
  AlertarOcorrencias(lista.Count(), 10, "#54", "ItemServico");
  return itens;
}

// Indice counts from zero and must point to an existing item, as it is used without a check.
TNFSeWClass::TNoXml TNFSeW_Elotech203::GerarDadosDeducao(int Indice) {
  const TDadosDeducao& d = NFSe->Servico.ItemServico.Items(Indice)->DadosDeducao;
  TNoXml no = CreateElement("DadosDeducao");
  no->AppendChild(AddNode(tcStr, "#", "TipoDeducao", 1, 1, 1, Provider().TipoDeducaoToStr(d.TipoDeducao)));
  // DeducaoLida gives the same key that LerDadosDeducao stores under, "Item1/DadosDeducao" for
  // index 0. If one side formed it differently, the document kept at reading would no longer be
  // found.
  no->AppendChild(GerarCNPJ(d.CpfCnpj, DeducaoLida(Indice)));
  no->AppendChild(AddNode(tcStr, "#", "NumeroNotaFiscalReferencia", 1, 15, 0, d.NumeroNotaFiscalReferencia));
  no->AppendChild(AddNode(tcDe2, "#", "ValorTotalNotaFiscal", 1, 15, 1, d.ValorTotalNotaFiscal));
  // The percentage and the amount to deduct are both optional, unlike the total of the referenced
  // note above. Both can be written, as nothing here chooses between them.
  no->AppendChild(AddNode(tcDe2, "#", "PercentualADeduzir", 1, 15, 0, d.PercentualADeduzir));
  no->AppendChild(AddNode(tcDe2, "#", "ValorADeduzir", 1, 15, 0, d.ValorADeduzir));
  return no;
}

// -- Reader -----------------------------------------------------------------------------------

TNFSeR_EloTech203::~TNFSeR_EloTech203() = default;

void TNFSeR_EloTech203::LerListaServicos(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* servico = ObterFilho(ANode, "Servico");
  // The note holds no field for the flag: its text is kept for the writer to give back.
  GuardarLido(ObterFilho(servico, "Valores"), "Valores", "RetidoOutrasRetencoes", NFSe->Lidos, std::string());
  // The check is needed because LerItensServico uses its node at once. Without a list the note
  // simply gains no items.
  if (const TZUReXmlNode* lista = ObterFilho(servico, "ListaItensServico")) LerItensServico(lista);
}

// The family's reading runs first, and a registration found directly under the taker then replaces
// what it stored. When that tag is absent, the earlier value stands. The test on the node's name
// keeps the registration of another party from landing in the taker.
void TNFSeR_EloTech203::LerEnderecoTomador(const TZUReXmlNode* ANode) {
  TNFSeR_ABRASFv2::LerEnderecoTomador(ANode);
  // The taker's state registration follows its contact, outside its identification.
  if (ANode && (ANode->LocalName() == "Tomador" || ANode->LocalName() == "TomadorServico"))
    if (ObterFilho(ANode, "InscricaoEstadual"))
      NFSe->Tomador.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(ANode, "InscricaoEstadual");
}

void TNFSeR_EloTech203::LerItensServico(const TZUReXmlNode* ANode) {
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  for (const TZUReXmlNode* n : ANode->Childrens().FindAllAnyNs("ItemServico")) {
    // New adds the item to the note and returns it, so from here on it is the last one in the
    // collection. LerDadosDeducao depends on that.
    TItemServicoCollectionItem& item = *NFSe->Servico.ItemServico.New();
    item.ItemListaServico = NormatizarItemListaServico(ObterTextoFilho(n, "ItemListaServico"));
    // The description is looked up with the normalized code, so this has to follow the line above.
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
    item.CodigoCnae = ObterTextoFilho(n, "CodigoCnae");
    item.Descricao = ComQuebras(ObterTextoFilho(n, "Descricao"));
    item.Tributavel = p.StrToSimNao(ok, ObterTextoFilho(n, "Tributavel"));
    item.Quantidade = DecimalFilho(n, "Quantidade", 5);
    item.ValorUnitario = DecimalFilho(n, "ValorUnitario", 5);
    item.DescontoIncondicionado = DecimalFilho(n, "ValorDesconto");
    item.ValorTotal = DecimalFilho(n, "ValorLiquido");
    // The index comes from the collection and not from a loop counter, so it stays right even if
    // the note already had items. For the first item of an empty note it is 0.
    LerDadosDeducao(n, NFSe->Servico.ItemServico.Count() - 1);
  }
}

void TNFSeR_EloTech203::LerDadosDeducao(const TZUReXmlNode* ANode, int Indice) {
  const TZUReXmlNode* d = ObterFilho(ANode, "DadosDeducao");
  // The deduction group is optional: without it the item keeps the deduction it was created with,
  // and no text is kept.
  if (!d) return;
  TDadosDeducao& dd = NFSe->Servico.ItemServico.Items(Indice)->DadosDeducao;
  bool ok = false;
  dd.TipoDeducao = Provider().StrToTipoDeducao(ok, ObterTextoFilho(d, "TipoDeducao"));
  dd.CpfCnpj = ObterTextoFilho(d, "Cnpj");
  // The CPF is tried only when no CNPJ was found, since both share one field. This must be settled
  // before the next call, which receives the result along with the node.
  if (dd.CpfCnpj.empty()) dd.CpfCnpj = ObterTextoFilho(d, "Cpf");
  GuardarCpfOuCnpjLido(d, DeducaoLida(Indice), NFSe->Lidos, dd.CpfCnpj);
  dd.NumeroNotaFiscalReferencia = ObterTextoFilho(d, "NumeroNotaFiscalReferencia");
  dd.ValorTotalNotaFiscal = DecimalFilho(d, "ValorTotalNotaFiscal");
  dd.PercentualADeduzir = DecimalFilho(d, "PercentualADeduzir");
  dd.ValorADeduzir = DecimalFilho(d, "ValorADeduzir");
}

}  // namespace tarvo::nfse
