/*
 * Fills the shared NFSe object from the XML of an ABRASF 2.x note or RPS. A note is read in two
 * layers, first InfNfse with its ValoresNfse and then the declaration of service, while an RPS
 * goes straight to the declaration steps. Both layers write to the same fields, so many steps fill
 * a field only while it is zero, empty or stNenhum, and the note's own values stand. NFSe->Lidos
 * records which texts were read, and CalcularValores uses it to work out only the totals left
 * unstated. The cancellation and the substitution come last because they depend on, or override,
 * the situation set before.
 */
#include "nfse/providers/comum/NFSeR_ABRASFv2.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

using No = const TZUReXmlNode*;

// The day of the child's date and time.
TDateTime DataFilho(No p, const std::string& nome) { return DateOf(ObterDataHoraFilho(p, nome)); }

// The value of the declaration's Valores taken only where the note holds none yet; its text is
// kept all the same.
void SeZero(double& campo, double lido) {
  // Zero stands for "none yet": a PIS of 6.50 from the note survives a declared 6.00, while 0
  // takes the 6.00. The second argument is evaluated before the call, which is why its text is
  // recorded even when the value is not used.
  if (campo == 0) campo = lido;
}

}  // namespace

TNFSeR_ABRASFv2::TNFSeR_ABRASFv2(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_ABRASFv2::~TNFSeR_ABRASFv2() = default;

void TNFSeR_ABRASFv2::Configuracao() { TNFSeRClass::Configuracao(); }

std::string TNFSeR_ABRASFv2::TextoComQuebras(No p, const std::string& nome) const {
  return ComQuebras(ObterTextoFilho(p, nome));
}

std::string TNFSeR_ABRASFv2::MunicipioUF(int Codigo) const {
  // A code of zero or less, or one the city table does not know, gives an empty text; a known one
  // gives the form "Campinas/SP".
  if (Codigo <= 0) return {};
  std::string uf;
  const std::string nome = ObterNomeMunicipioUF(Codigo, uf);
  return nome.empty() ? std::string() : nome + "/" + uf;
}

// -- Dates and codes a provider's reader may read otherwise

TDateTime TNFSeR_ABRASFv2::LerDataHoraCancelamento(No n) { return ObterDataHoraFilho(n, "DataHora"); }
TDateTime TNFSeR_ABRASFv2::LerDataHoraConfirmacao(No n) { return ObterDataHoraFilho(n, "DataHora"); }
TDateTime TNFSeR_ABRASFv2::LerDataEmissao(No n) { return ObterDataHoraFilho(n, "DataEmissao"); }
// The node given here is the RPS itself, so its date is plainly DataEmissao, where the 1.x reader
// looks for DataEmissaoRps in the note.
TDateTime TNFSeR_ABRASFv2::LerDataEmissaoRps(No n) { return ObterDataHoraFilho(n, "DataEmissao"); }
TDateTime TNFSeR_ABRASFv2::LerCompetencia(No n) { return DataFilho(n, "Competencia"); }
int TNFSeR_ABRASFv2::LerCodigoPaisServico(No n) { return ObterInteiroFilho(n, "CodigoPais"); }
int TNFSeR_ABRASFv2::LerCodigoPaisTomador(No n) { return ObterInteiroFilho(n, "CodigoPais"); }

// -- NFS-e

bool TNFSeR_ABRASFv2::LerXmlNfse(No raiz) {
  // Goes first because the cancellation looks at StatusRps, which is filled while the declaration
  // is read. The substitution follows the cancellation so that a note with both ends as
  // snSubstituido.
  LerInfNfse(NoDaNfse(raiz));
  LerNfseCancelamento(raiz);
  LerNfseSubstituicao(raiz);
  LerCampoLink();
  return true;
}

void TNFSeR_ABRASFv2::LerInfNfse(No e) {
  No i = ObterFilho(e, "InfNfse");
  if (!i) return;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  NFSe->infNFSe.ID = ObterConteudoAtributo(i->Attributes().Items(p.ConfigGeral().Identificador));
  NFSe->Numero = ObterTextoFilho(i, "Numero");
  NFSe->CodigoVerificacao = ObterTextoFilho(i, "CodigoVerificacao");
  NFSe->DataEmissao = LerDataEmissao(i);
  NFSe->NfseSubstituida = ObterTextoFilho(i, "NfseSubstituida");
  // These two texts, when present here, keep the declaration's texts of the same name from being
  // used.
  NFSe->OutrasInformacoes = TextoComQuebras(i, "OutrasInformacoes");
  NFSe->InformacoesComplementares = TextoComQuebras(i, "InformacoesComplementares");
  NFSe->Link = ObterTextoFilho(i, "UrlNfse");
  NFSe->Competencia = LerCompetencia(i);
  // Read before the service, since LerValores and LerServico look for IssRetido only while it is
  // stNenhum.
  NFSe->Servico.Valores.IssRetido = p.StrToSituacaoTributaria(ok, ObterTextoFilho(i, "IssRetido"));
  // LinkNota is the second choice; the escaped ampersands are undone after the choice, so both are
  // treated alike.
  if (NFSe->Link.empty()) NFSe->Link = ObterTextoFilho(i, "LinkNota");
  NFSe->Link = SemAmpEscapado(NFSe->Link);
  // Must come before the service and the declaration: LerValores compares what it reads with the
  // amounts loaded here.
  LerValoresNfse(i);
  NFSe->DescricaoCodigoTributacaoMunicipio = ObterTextoFilho(i, "DescricaoCodigoTributacaoMunicípio");
  NFSe->ValorCredito = DecimalFilho(i, "ValorCredito");
  LerIdentificacaoRps(i);
  // Service, taker and provider may stand directly in InfNfse as well as in the declaration. These
  // calls find the first kind; the declaration below goes through the same service and taker steps
  // again.
  LerServico(i);
  LerTomador(i);
  LerPrestadorServico(i);
  LerEnderecoPrestador(i, "EnderecoPrestadorServico");
  LerOrgaoGerador(i);
  // Last of the groups, so that its service and party texts replace those read above, while the
  // note's amounts and texts guarded by a zero or empty test remain.
  LerDeclaracaoPrestacaoServico(i);
  NFSe->ChaveAcesso = ObterTextoFilho(i, "ChaveAcesso");
  // A note that states no access key takes the id of its InfNfse as the key.
  if (NFSe->ChaveAcesso.empty()) NFSe->ChaveAcesso = NFSe->infNFSe.ID;
  // Waits for the declaration, which normally carries the RPS's number; NumeroRps serves only when
  // no identification gave one.
  if (NFSe->IdentificacaoRps.Numero.empty()) NFSe->IdentificacaoRps.Numero = ObterTextoFilho(i, "NumeroRps");
}

void TNFSeR_ABRASFv2::LerValoresNfse(No e) {
  No v = ObterFilho(e, "ValoresNfse");
  if (!v) return;
  TValoresNfse& nf = NFSe->ValoresNfse;
  TTextosLidos& lidos = NFSe->Lidos;
  // Recorded under "ValoresNfse/", apart from the declaration's "Valores/", so that
  // CalcularValores can ask about either source.
  nf.BaseCalculo = DecimalLido(v, "ValoresNfse", "BaseCalculo", lidos);
  nf.Aliquota = NormatizarAliquota(DecimalFilho(v, "Aliquota", kCasasAliquota));
  nf.ValorIss = DecimalLido(v, "ValoresNfse", "ValorIss", lidos);
  nf.ValorLiquidoNfse = DecimalLido(v, "ValoresNfse", "ValorLiquidoNfse", lidos);
  TValores& s = NFSe->Servico.Valores;
  // The rates and amounts of these taxes go directly to the service's values, where LerValores
  // later replaces only those that are zero.
  s.AliquotaIr = DecimalFilho(v, "AliquotaIr", kCasasAliquota);
  s.AliquotaInss = DecimalFilho(v, "AliquotaInss", kCasasAliquota);
  s.AliquotaPis = DecimalFilho(v, "AliquotaPis", kCasasAliquota);
  s.AliquotaCofins = DecimalFilho(v, "AliquotaCofins", kCasasAliquota);
  s.AliquotaCsll = DecimalFilho(v, "AliquotaCsll", kCasasAliquota);
  s.AliquotaCpp = DecimalFilho(v, "AliquotaCpp", kCasasAliquota);
  s.ValorIr = DecimalFilho(v, "ValorIr");
  s.ValorInss = DecimalFilho(v, "ValorInss");
  s.ValorPis = DecimalFilho(v, "ValorPis");
  s.ValorCofins = DecimalFilho(v, "ValorCofins");
  s.ValorCsll = DecimalFilho(v, "ValorCsll");
  s.ValorCpp = DecimalFilho(v, "ValorCpp");
  // Copied so that the service has its amounts even when no declaration follows, and so that the
  // zero tests in LerValores see the note's rate and ISS.
  s.BaseCalculo = nf.BaseCalculo;
  s.Aliquota = nf.Aliquota;
  s.ValorIss = nf.ValorIss;
  s.ValorLiquidoNfse = nf.ValorLiquidoNfse;
  // The declaration, read later, replaces it with the declared value.
  s.ValorServicos = nf.ValorLiquidoNfse;
}

void TNFSeR_ABRASFv2::LerNfseCancelamento(No e) { LerConfirmacao(ObterFilho(e, "NfseCancelamento")); }

// Reads a confirmed cancellation. Without a Confirmacao nothing changes, and a situation set from
// the RPS's status stays.
void TNFSeR_ABRASFv2::LerConfirmacao(No e) {
  No c = ObterFilho(e, "Confirmacao");
  if (!c) return;
  TConfirmacaoCancelamento& canc = NFSe->NfseCancelamento;
  canc.ID = ObterConteudoAtributo(c->Attributes().Items("Id"));
  LerPedido(c);
  LerInfConfirmacaoCancelamento(c);
  // The date of the confirmation itself where its inner group gave none.
  if (canc.DataHora == 0) canc.DataHora = LerDataHoraCancelamento(c);
  // Looks at the RPS's status too, because LerInfConfirmacaoCancelamento has just set the
  // situation to snNormal and would otherwise undo the cancellation that LerRps noted.
  if (canc.DataHora > 0 || NFSe->StatusRps == TStatusRPS::srCancelado) NFSe->SituacaoNfse = TStatusNFSe::snCancelado;
}

void TNFSeR_ABRASFv2::LerPedido(No e) { LerInfPedidoCancelamento(ObterFilho(e, "Pedido")); }

void TNFSeR_ABRASFv2::LerInfPedidoCancelamento(No e) {
  No i = ObterFilho(e, "InfPedidoCancelamento");
  if (!i) return;
  LerIdentificacaoNfse(i);
  NFSe->NfseCancelamento.Pedido.CodigoCancelamento = ObterTextoFilho(i, "CodigoCancelamento");
}

void TNFSeR_ABRASFv2::LerIdentificacaoNfse(No e) {
  No i = ObterFilho(e, "IdentificacaoNfse");
  if (!i) return;
  TIdentificacaoNfse& id = NFSe->NfseCancelamento.Pedido.IdentificacaoNfse;
  id.Numero = ObterTextoFilho(i, "Numero");
  id.Cnpj = ObterTextoFilho(i, "Cnpj");
  // The document's number may stand directly in the group or in the form that CpfOuCnpj reads; the
  // direct one wins.
  if (id.Cnpj.empty()) id.Cnpj = CpfOuCnpj(i);
  id.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
  id.CodigoMunicipio = ObterTextoFilho(i, "CodigoMunicipio");
}

void TNFSeR_ABRASFv2::LerInfConfirmacaoCancelamento(No e) {
  // Set even when the inner group is missing. The caller settles the situation afterwards from the
  // confirmation's date or the RPS's status, so the two methods have to be changed together.
  NFSe->SituacaoNfse = TStatusNFSe::snNormal;
  No i = ObterFilho(e, "InfConfirmacaoCancelamento");
  if (!i) return;
  TConfirmacaoCancelamento& canc = NFSe->NfseCancelamento;
  canc.Sucesso = ObterConteudoFilho(i, "Sucesso", TZUReTipoCampo::tcBool).AsBoolean();
  canc.DataHora = LerDataHoraConfirmacao(i);
  if (canc.DataHora > 0) NFSe->SituacaoNfse = TStatusNFSe::snCancelado;
}

void TNFSeR_ABRASFv2::LerNfseSubstituicao(No e) { LerSubstituicaoNfse(ObterFilho(e, "NfseSubstituicao")); }

void TNFSeR_ABRASFv2::LerSubstituicaoNfse(No e) {
  No s = ObterFilho(e, "SubstituicaoNfse");
  if (!s) return;
  NFSe->NfseSubstituidora = ObterTextoFilho(s, "NfseSubstituidora");
  // An empty number leaves the situation as the earlier steps set it.
  if (!NFSe->NfseSubstituidora.empty()) NFSe->SituacaoNfse = TStatusNFSe::snSubstituido;
}

// -- RPS and the declaration

bool TNFSeR_ABRASFv2::LerXmlRps(No raiz) {
  // An RPS has no InfNfse to give a first value, so the field starts as stNenhum, the state in
  // which LerValores and LerServico look for it.
  NFSe->Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNenhum;
  LerInfDeclaracaoPrestacaoServico(raiz);
  return true;
}

void TNFSeR_ABRASFv2::LerDeclaracaoPrestacaoServico(No e) {
  No d = ObterFilho(e, "DeclaracaoPrestacaoServico");
  // The declaration may also come as an Rps element; when both exist, DeclaracaoPrestacaoServico
  // is used alone.
  if (!d) d = ObterFilho(e, "Rps");
  if (d) LerInfDeclaracaoPrestacaoServico(d);
}

void TNFSeR_ABRASFv2::LerInfDeclaracaoPrestacaoServico(No e) {
  No d = ObterFilho(e, "InfDeclaracaoPrestacaoServico");
  // The schemas that name the declaration's type as an element hold it one level down.
  if (!d) d = ObterFilho(ObterFilho(e, "tcDeclaracaoPrestacaoServico"), "InfDeclaracaoPrestacaoServico");
  // With neither wrapper found, the fields are looked for directly in the element received.
  if (!d) d = e;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  // The RPS comes first because the id recording below is handed the identification it fills.
  LerRps(d);
  const std::string& identificador = p.ConfigGeral().Identificador;
  GuardarIdLido(d, identificador, NFSe->Lidos, NFSe->IdentificacaoRps);
  // The id attribute may be on the declaration, on the Rps inside it, or on both, so each place is
  // looked at.
  GuardarIdLido(ObterFilho(d, "Rps"), identificador, NFSe->Lidos, NFSe->IdentificacaoRps);
  GuardarGrupoLido(d, e, NFSe->Lidos);
  // The zero date means that the note gave none; a note's own date is not replaced.
  if (NFSe->Competencia == 0) NFSe->Competencia = LerCompetencia(d);
  // The list goes before the single Servico. A declaration with only the list makes LerServico
  // return at once; with both, the single one has the last word on the service's fields.
  LerListaServicos(d);
  LerServico(d);
  LerPrestador(d);
  LerTomador(d);
  LerIntermediario(d);
  LerConstrucaoCivil(d);
  NFSe->RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, ObterTextoFilho(d, "RegimeEspecialTributacao"));
  // A missing text is given noNenhum here and does not reach the converter, so absence stays
  // distinct from a stated code.
  const std::string natureza = ObterTextoFilho(d, "NaturezaOperacao");
  NFSe->NaturezaOperacao =
      natureza.empty() ? TnfseNaturezaOperacao::noNenhum : StrToNaturezaOperacao(ok, natureza);
  NFSe->OptanteSimplesNacional = p.StrToSimNao(ok, ObterTextoFilho(d, "OptanteSimplesNacional"));
  // The element is IncentivoFiscal in this layout, but it fills the same field as
  // IncentivadorCultural in 1.x.
  NFSe->IncentivadorCultural = p.StrToSimNao(ok, ObterTextoFilho(d, "IncentivoFiscal"));
  NFSe->DataPagamento = DataFilho(d, "DataPagamento");
  if (No evento = ObterFilho(d, "Evento")) {
    // Inside this block e is the event of the note and hides the parameter e.
    TEvento& e = NFSe->Servico.Evento;
    e.idAtvEvt = ObterTextoFilho(evento, "IdentificacaoEvento");
    e.xNome = ObterTextoFilho(evento, "DescricaoEvento");
  }
  // Some cities mark a line break with an escaped HTML break; the parser gives it as "<br>".
  auto livre = [&](const std::string& nome) {
    std::string t = ObterTextoFilho(d, nome);
    // The tags become the configured line break before ComQuebras runs, so that it sees one kind
    // of mark. The escaped form is handled too, for texts that reach here still escaped.
    for (const char* br : {"&lt;br&gt;", "<br>"}) t = StringReplace(t, br, p.ConfigGeral().QuebradeLinha);
    return ComQuebras(t);
  };
  if (NFSe->InformacoesComplementares.empty()) NFSe->InformacoesComplementares = livre("InformacoesComplementares");
  if (NFSe->OutrasInformacoes.empty()) NFSe->OutrasInformacoes = livre("OutrasInformacoes");
  LerDeducoes(d);
}

void TNFSeR_ABRASFv2::LerDeducoes(No d) {
  if (!d) return;
  // Starting from an empty list makes the numbered keys below begin at 1 and follow the order of
  // the document.
  NFSe->DeducaoDeclaracao.Clear();
  for (const TZUReXmlNode* e : d->Childrens()) {
    if (e->NodeType() != TZUReXmlNodeType::ntElement || e->LocalName() != "Deducao") continue;
    TDeducaoDeclaracaoCollectionItem& item = *NFSe->DeducaoDeclaracao.New();
    // The count is taken after New, so the first deduction is "Deducao1" and the second records
    // its amount under "Deducao2/ValorDedutivel". Without the number the deductions would share
    // one key.
    const std::string lido = "Deducao" + std::to_string(NFSe->DeducaoDeclaracao.Count());
    item.TipoDeducao = ObterInteiroFilho(e, "TipoDeducao");
    item.DescricaoDeducao = ObterTextoFilho(e, "DescricaoDeducao");
    No doc = ObterFilho(e, "IdentificacaoDocumentoDeducao");
    TIdentificacaoDocumentoDeducao& id = item.IdentificacaoDocumentoDeducao;
    // The kinds of document are tested one by one, not as alternatives; each group present fills
    // its own part of the item.
    if (No nfse = ObterFilho(doc, "IdentificacaoNfse")) {
      id.IdentificacaoNfse.CodigoMunicipioGerador = ObterTextoFilho(nfse, "CodigoMunicipioGerador");
      id.IdentificacaoNfse.NumeroNfse = ObterTextoFilho(nfse, "NumeroNfse");
      id.IdentificacaoNfse.CodigoVerificacao = ObterTextoFilho(nfse, "CodigoVerificacao");
    }
    if (No nfe = ObterFilho(doc, "IdentificacaoNfe")) {
      id.IdentificacaoNfe.NumeroNfe = ObterTextoFilho(nfe, "NumeroNfe");
      id.IdentificacaoNfe.UfNfe = ObterTextoFilho(nfe, "UfNfe");
      id.IdentificacaoNfe.ChaveAcessoNfe = ObterTextoFilho(nfe, "ChaveAcessoNfe");
    }
    id.IdentificacaoDocumento = ObterTextoFilho(ObterFilho(doc, "OutroDocumento"), "IdentificacaoDocumento");
    No fornecedor = ObterFilho(e, "DadosFornecedor");
    TDadosFornecedor& f = item.DadosFornecedor;
    // A national supplier is known by CPF or CNPJ, a foreign one by its NIF and country. The two
    // groups are read independently.
    if (No nacional = ObterFilho(fornecedor, "IdentificacaoFornecedor")) {
      f.CpfCnpj = CpfOuCnpj(nacional);
      GuardarCpfOuCnpjLido(nacional, lido + "/Fornecedor", NFSe->Lidos, f.CpfCnpj);
    }
    if (No exterior = ObterFilho(fornecedor, "FornecedorExterior")) {
      f.NifFornecedor = ObterTextoFilho(exterior, "NifFornecedor");
      f.CodigoPais = ObterInteiroFilho(exterior, "CodigoPais");
    }
    item.DataEmissao = DataFilho(e, "DataEmissao");
    item.ValorDedutivel = DecimalLido(e, lido, "ValorDedutivel", NFSe->Lidos);
    item.ValorUtilizadoDeducao = DecimalLido(e, lido, "ValorUtilizadoDeducao", NFSe->Lidos);
  }
}

void TNFSeR_ABRASFv2::LerRps(No e) {
  No r = ObterFilho(e, "Rps");
  // When the element has no Rps inside, its own children are read as the RPS's fields.
  if (!r) r = e;
  bool ok = false;
  LerIdentificacaoRps(r);
  NFSe->DataEmissaoRps = LerDataEmissaoRps(r);
  NFSe->StatusRps = Provider().StrToStatusRPS(ok, ObterTextoFilho(r, "Status"));
  // Marks the note before any cancellation group is read; LerConfirmacao tests StatusRps again to
  // keep this mark.
  if (NFSe->StatusRps == TStatusRPS::srCancelado) NFSe->SituacaoNfse = TStatusNFSe::snCancelado;
  LerRpsSubstituido(r);
}

void TNFSeR_ABRASFv2::LerIdentificacaoRps(No e) {
  nfse::LerIdentificacaoRps(e, "IdentificacaoRps", Provider(), NFSe->IdentificacaoRps);
}

void TNFSeR_ABRASFv2::LerRpsSubstituido(No e) {
  nfse::LerIdentificacaoRps(e, "RpsSubstituido", Provider(), NFSe->RpsSubstituido);
}

// -- Service

void TNFSeR_ABRASFv2::LerServico(No e) {
  No s = ObterFilho(e, "Servico");
  if (!s) return;
  // Where the data are wrapped in tcDadosServico, all that follows reads from inside the wrapper.
  if (No dados = ObterFilho(s, "tcDadosServico")) s = dados;
  TZUReNFSeXProvider& p = Provider();
  TDadosServico& sv = NFSe->Servico;
  bool ok = false;
  // Must come before the rest: it may settle IssRetido, tested further down, and it loads the
  // amounts that CalcularValores works with.
  LerValores(s);

  std::string codigo = ObterTextoFilho(s, "ItemListaServico");
  // Without a service code the municipal tax code stands in, by its digits alone: "14.01/001"
  // gives "1401001", which is then normalised like any other code.
  if (codigo.empty()) codigo = OnlyNumbers(ObterTextoFilho(s, "CodigoTributacaoMunicipio"));
  const std::string responsavel = ObterTextoFilho(s, "ResponsavelRetencao");
  sv.ResponsavelRetencao =
      responsavel.empty() ? TnfseResponsavelRetencao::rtNenhum : p.StrToResponsavelRetencao(ok, responsavel);
  // A note without a service code keeps none rather than one it never named.
  sv.ItemListaServico = codigo.empty() ? std::string() : NormatizarItemListaServico(codigo);
  GuardarLido(s, "Servico", "ItemListaServico", NFSe->Lidos, sv.ItemListaServico);
  sv.xItemListaServico = sv.ItemListaServico.empty() ? std::string() : ItemListaServicoDescricao(sv.ItemListaServico);
  sv.CodigoCnae = ObterTextoFilho(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = ObterTextoFilho(s, "CodigoTributacaoMunicipio");
  sv.CodigoNBS = ObterTextoFilho(s, "CodigoNbs");
  sv.Discriminacao = TextoComQuebras(s, "Discriminacao");
  // Takes the description as just stored, with its line breaks already treated.
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = ObterTextoFilho(s, "CodigoMunicipio");
  if (sv.CodigoMunicipio.empty()) sv.CodigoMunicipio = ObterTextoFilho(s, "MunicipioPrestacaoServico");
  sv.MunicipioPrestacaoServico = MunicipioUF(TryStrToInt(sv.CodigoMunicipio).value_or(0));
  sv.CodigoPais = LerCodigoPaisServico(s);
  sv.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, ObterTextoFilho(s, "ExigibilidadeISS"));
  sv.IdentifNaoExigibilidade = ObterTextoFilho(s, "IdentifNaoExigibilidade");
  // Here the place where the tax falls has an element of its own, unlike the 1.x reader, which
  // derives it from the service's city.
  sv.MunicipioIncidencia = ObterInteiroFilho(s, "MunicipioIncidencia");
  sv.xMunicipioIncidencia = MunicipioUF(sv.MunicipioIncidencia);
  sv.NumeroProcesso = ObterTextoFilho(s, "NumeroProcesso");
  // The last place looked at: the note comes first, then the Valores group, then the service
  // itself.
  if (sv.Valores.IssRetido == TnfseSituacaoTributaria::stNenhum)
    sv.Valores.IssRetido = p.StrToSituacaoTributaria(ok, ObterTextoFilho(s, "IssRetido"));
  // Needs the amounts and IssRetido in their final state, so it stays below both.
  CalcularValores(true);
  NFSe->TipoRecolhimento = p.SituacaoTributariaDescricao(sv.Valores.IssRetido);
}

// Works out the totals from the service's values. It can run more than once on a note, since each
// total is assigned anew and does not grow from its earlier value. ISS withheld but not stated
// equals ValorIss when the situation is stRetencao, and is 0 otherwise.
void TNFSeR_ABRASFv2::CalcularValores(bool ComTaxaTurismo) {
  TValores& v = NFSe->Servico.Valores;
  const TTextosLidos& lidos = NFSe->Lidos;
  // What the document states stands; only what it leaves out is worked out from the rest. The
  // ISS withheld by the taker is still the note's ISS: both stay, so the note written again
  // states it.
  if (!lidos.Tem("Valores/ValorIssRetido"))
    v.ValorIssRetido = v.IssRetido == TnfseSituacaoTributaria::stRetencao ? v.ValorIss : 0;
  // Includes the CPP, which the 1.x sum does not have.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll + v.ValorCpp;
  // A net value stated in either group stops the calculation. Otherwise services of 1000.00,
  // federal withholdings of 51.50, withheld ISS of 50.00 and a discount of 10.00 give 888.50.
  if (!lidos.Tem("Valores/ValorLiquidoNfse") && !lidos.Tem("ValoresNfse/ValorLiquidoNfse"))
    v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                         v.DescontoIncondicionado - v.DescontoCondicionado;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // Added to the total only, not to the net value: 1000.00 less a discount of 10.00 plus a tourism
  // tax of 5.00 gives 995.00.
  if (ComTaxaTurismo) v.ValorTotalNotaFiscal += v.ValorTaxaTurismo;
}

void TNFSeR_ABRASFv2::LerListaServicos(No e) {
  if (No l = ObterFilho(e, "ListaServicos")) LerServicos(l);
}

// Turns each Servico of the list into an item. The fields of the service as a whole are assigned
// again on every pass, so those of the last Servico remain.
void TNFSeR_ABRASFv2::LerServicos(No l) {
  TZUReNFSeXProvider& p = Provider();
  TDadosServico& sv = NFSe->Servico;
  bool ok = false;
  for (const TZUReXmlNode* s : l->Childrens()) {
    if (s->NodeType() != TZUReXmlNodeType::ntElement || s->LocalName() != "Servico") continue;
    TItemServicoCollectionItem& item = *sv.ItemServico.New();
    // The quantity is fixed at 1, so the item's total equals its unit value: 1 x 250.00 = 250.00.
    // An item without Valores keeps the amounts it was created with.
    item.Quantidade = 1;
    if (No v = ObterFilho(s, "Valores")) {
      item.ValorUnitario = DecimalFilho(v, "ValorServicos");
      item.ValorDeducoes = DecimalFilho(v, "ValorDeducoes");
      item.ValorISS = DecimalFilho(v, "ValorIss");
      item.Aliquota = NormatizarAliquota(DecimalFilho(v, "Aliquota", kCasasAliquota));
      item.BaseCalculo = DecimalFilho(v, "BaseCalculo");
      item.ValorTotal = item.Quantidade * item.ValorUnitario;
    }
    item.ItemListaServico = NormatizarItemListaServico(ObterTextoFilho(s, "ItemListaServico"));
    item.CodigoCnae = ObterTextoFilho(s, "CodigoCnae");
    item.Descricao = TextoComQuebras(s, "Discriminacao");

    sv.xItemListaServico = ItemListaServicoDescricao(sv.ItemListaServico);
    sv.CodigoTributacaoMunicipio = ObterTextoFilho(s, "CodigoTributacaoMunicipio");
    sv.CodigoNBS = ObterTextoFilho(s, "CodigoNbs");
    sv.CodigoMunicipio = ObterTextoFilho(s, "CodigoMunicipio");
    sv.CodigoPais = ObterInteiroFilho(s, "CodigoPais");
    sv.ExigibilidadeISS = p.StrToExigibilidadeISS(ok, ObterTextoFilho(s, "ExigibilidadeISS"));
    sv.MunicipioIncidencia = ObterInteiroFilho(s, "MunicipioIncidencia");
    sv.NumeroProcesso = ObterTextoFilho(s, "NumeroProcesso");
    sv.InfAdicional = ObterTextoFilho(s, "InfAdicional");
    sv.Valores.IssRetido = p.StrToSituacaoTributaria(ok, ObterTextoFilho(s, "IssRetido"));
    // Repeated for each service because IssRetido, on which the withheld ISS depends, has just
    // been read again. The tourism tax is left out of the total here.
    CalcularValores(false);
  }
}

// Reads the Valores group over what ValoresNfse already gave. Amounts found in the note are kept,
// the remaining ones are taken from here, and the texts recorded let CalcularValores see what was
// stated.
void TNFSeR_ABRASFv2::LerValores(No s) {
  No v = ObterFilho(s, "Valores");
  if (!v) return;
  TZUReNFSeXProvider& p = Provider();
  TValores& vl = NFSe->Servico.Valores;
  TValoresNfse& nf = NFSe->ValoresNfse;
  TTextosLidos& lidos = NFSe->Lidos;
  bool ok = false;
  auto valor = [&](const std::string& nome) { return DecimalLido(v, "Valores", nome, lidos); };
  // Has to be read before the test below, which asks Lidos whether this very text was recorded.
  vl.ValorServicos = valor("ValorServicos");
  // A declaration that leaves its value out is worth the note's net value.
  if (!lidos.Tem("Valores/ValorServicos")) vl.ValorServicos = vl.ValorLiquidoNfse;
  vl.ValorDeducoes = valor("ValorDeducoes");
  // A row ties the tax's element suffix to the fields it fills. The references write straight into
  // the service's values, so a row is good only while those exist.
  struct TTributo {
    const char* Nome;
    double& Aliquota;
    TSimNaoInformado& Retido;
    double& Valor;
  };
  const TTributo tributos[] = {{"Pis", vl.AliquotaPis, vl.RetidoPis, vl.ValorPis},
                               {"Cofins", vl.AliquotaCofins, vl.RetidoCofins, vl.ValorCofins},
                               {"Inss", vl.AliquotaInss, vl.RetidoInss, vl.ValorInss},
                               {"Ir", vl.AliquotaIr, vl.RetidoIr, vl.ValorIr},
                               {"Csll", vl.AliquotaCsll, vl.RetidoCsll, vl.ValorCsll}};
  auto tributo = [&](const TTributo& t) {
    const std::string nome = t.Nome;
    // With the suffix "Pis" this reads AliquotaPis, RetidoPis and ValorPis. Rate and amount
    // respect what the note gave, but Retido is assigned outright.
    SeZero(t.Aliquota, DecimalLido(v, "Valores", "Aliquota" + nome, lidos, kCasasAliquota));
    t.Retido = p.StrToSimNao(ok, ObterTextoFilho(v, "Retido" + nome));
    SeZero(t.Valor, valor("Valor" + nome));
  };
  for (const TTributo& t : tributos) tributo(t);
  SeZero(vl.ValorIss, valor("ValorIss"));
  // The row is a temporary that lives until the call ends, which is long enough because the lambda
  // keeps nothing of it.
  tributo({"Cpp", vl.AliquotaCpp, vl.RetidoCpp, vl.ValorCpp});
  vl.OutrasRetencoes = valor("OutrasRetencoes");
  // The schema and the writer name it ValTotTributos; some cities ValorTotTributos.
  vl.ValorTotalTributos =
      ObterFilho(v, "ValTotTributos") ? valor("ValTotTributos") : DecimalFilho(v, "ValorTotTributos");
  // Read before the test so that the text is recorded even when the note's base is the one kept.
  const double base = valor("BaseCalculo");
  if (nf.BaseCalculo == 0) {
    vl.BaseCalculo = base;
    nf.BaseCalculo = vl.BaseCalculo;
  }
  // Completes the note's group from the declaration; it comes after ValorIss was settled above.
  if (nf.ValorIss == 0) nf.ValorIss = vl.ValorIss;
  // The note's rate wins when it is not zero. The text is recorded below with the normalised rate,
  // as the other values are with theirs.
  if (vl.Aliquota == 0) vl.Aliquota = DecimalFilho(v, "Aliquota", kCasasAliquota);
  vl.Aliquota = NormatizarAliquota(vl.Aliquota);
  GuardarLido(v, "Valores", "Aliquota", lidos, vl.Aliquota);
  const double liquido = valor("ValorLiquidoNfse");
  // The same rule as for the base: a net value of 950.00 from the note stays, and the declared one
  // is used only when the note has none.
  if (nf.ValorLiquidoNfse == 0) {
    vl.ValorLiquidoNfse = liquido;
    nf.ValorLiquidoNfse = vl.ValorLiquidoNfse;
  }
  // Assigned only when the element exists; otherwise the field is left for CalcularValores to
  // derive from IssRetido.
  if (ObterFilho(v, "ValorIssRetido")) vl.ValorIssRetido = valor("ValorIssRetido");
  vl.DescontoCondicionado = valor("DescontoCondicionado");
  vl.DescontoIncondicionado = valor("DescontoIncondicionado");
  if (vl.IssRetido == TnfseSituacaoTributaria::stNenhum)
    vl.IssRetido = p.StrToSituacaoTributaria(ok, ObterTextoFilho(v, "IssRetido"));
  // The tourism tax is written as ValorTTS; CalcularValores adds it to the total when its argument
  // is true.
  SeZero(vl.ValorTaxaTurismo, valor("ValorTTS"));
}

// -- Parties

void TNFSeR_ABRASFv2::LerPrestador(No d) {
  if (No pr = ObterFilho(d, "Prestador")) LerIdentificacaoPrestador(pr);
}

void TNFSeR_ABRASFv2::LerPrestadorServico(No e) {
  No pr = ObterFilho(e, "PrestadorServico");
  // Prestador is tried only when PrestadorServico is missing.
  if (!pr) pr = ObterFilho(e, "Prestador");
  if (!pr) return;
  LerIdentificacaoPrestador(pr);
  NFSe->Prestador.RazaoSocial = SemAmpEscapado(ObterTextoFilho(pr, "RazaoSocial"));
  NFSe->Prestador.NomeFantasia = ObterTextoFilho(pr, "NomeFantasia");
  LerEnderecoPrestador(pr, "Endereco");
  LerContatoPrestador(pr);
}

void TNFSeR_ABRASFv2::LerIdentificacaoPrestador(No pr) {
  No i = ObterFilho(pr, "IdentificacaoPrestador");
  if (!i) i = pr;
  TDadosPrestador& prestador = NFSe->Prestador;
  TIdentificacao& id = prestador.IdentificacaoPrestador;
  // Three places in order of priority: a plain Cnpj, then the Cpf and the Cnpj inside CpfCnpj. The
  // number is kept as read, without the padding to 14 that the 1.x reader does.
  id.CpfCnpj = ObterTextoFilho(i, "Cnpj");
  if (id.CpfCnpj.empty()) id.CpfCnpj = ObterTextoFilho(ObterFilho(i, "CpfCnpj"), "Cpf");
  if (id.CpfCnpj.empty()) id.CpfCnpj = ObterTextoFilho(ObterFilho(i, "CpfCnpj"), "Cnpj");
  GuardarCpfOuCnpjLido(i, "Prestador", NFSe->Lidos, id.CpfCnpj);
  id.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
  // Fills only an empty name, so a name already read from the note is not replaced when the
  // declaration identifies the provider again.
  if (prestador.RazaoSocial.empty()) prestador.RazaoSocial = SemAmpEscapado(ObterTextoFilho(i, "RazaoSocial"));
}

// The name is a parameter because the address may be the provider's own Endereco or the note's
// EnderecoPrestadorServico. The latter is read afterwards and replaces the former; a missing
// element leaves the address as it was.
void TNFSeR_ABRASFv2::LerEnderecoPrestador(No pr, const std::string& ANome) {
  No a = ObterFilho(pr, ANome);
  if (!a) return;
  TEndereco& e = NFSe->Prestador.Endereco;
  LerCamposEndereco(a, e, "Logradouro", "", "");
  e.CodigoPais = ObterInteiroFilho(a, "CodigoPais");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(TryStrToInt(e.CodigoMunicipio).value_or(0), uf);
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_ABRASFv2::LerContatoPrestador(No pr) { LerContato(pr, NFSe->Prestador.Contato); }

void TNFSeR_ABRASFv2::LerTomador(No d) {
  No t = ObterFilho(d, "TomadorServico");
  if (!t) t = ObterFilho(d, "Tomador");
  if (!t) return;
  NFSe->Tomador.RazaoSocial = SemAmpEscapado(ObterTextoFilho(t, "RazaoSocial"));
  NFSe->Tomador.IdentificacaoTomador.Nif = ObterTextoFilho(t, "NifTomador");
  // The identification group may hold an address and contact of its own, which this call reads.
  // The taker's own address is read after it and so prevails.
  LerIdentificacaoTomador(t);
  LerEnderecoTomador(t);
  LerContatoTomador(t);
}

void TNFSeR_ABRASFv2::LerIdentificacaoTomador(No t) {
  No i = ObterFilho(t, "IdentificacaoTomador");
  if (!i) return;
  TIdentificacao& id = NFSe->Tomador.IdentificacaoTomador;
  id.CpfCnpj = CpfOuCnpj(i);
  GuardarCpfOuCnpjLido(i, "Tomador", NFSe->Lidos, id.CpfCnpj);
  id.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
  id.InscricaoEstadual = ObterTextoFilho(i, "InscricaoEstadual");
  // Used only when the taker's element had no name, which is why that one is read before this
  // method is called.
  if (NFSe->Tomador.RazaoSocial.empty()) NFSe->Tomador.RazaoSocial = SemAmpEscapado(ObterTextoFilho(i, "RazaoSocial"));
  LerEnderecoTomador(i);
  LerContatoTomador(i);
}

void TNFSeR_ABRASFv2::LerEnderecoTomador(No t) {
  TEndereco& e = NFSe->Tomador.Endereco;
  if (No a = ObterFilho(t, "Endereco")) {
    LerCamposEndereco(a, e, "Logradouro", "", "");
    std::string uf;
    e.xMunicipio = ObterNomeMunicipioUF(TryStrToInt(e.CodigoMunicipio).value_or(0), uf);
    e.CodigoPais = LerCodigoPaisTomador(a);
    if (e.UF.empty()) e.UF = uf;
  }
  // Comes after the national address, so a foreign one overrides its street text, when not empty,
  // and its country code.
  if (No x = ObterFilho(t, "EnderecoExterior")) {
    if (const std::string completo = ObterTextoFilho(x, "EnderecoCompletoExterior"); !completo.empty())
      e.Endereco = completo;
    e.CodigoPais = ObterInteiroFilho(x, "CodigoPais");
    // With code 2496 the state becomes "EX"; with 0 or 1058 it stays as the address above left it.
    if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
  }
}

void TNFSeR_ABRASFv2::LerContatoTomador(No t) { LerContato(t, NFSe->Tomador.Contato); }

void TNFSeR_ABRASFv2::LerIntermediario(No d) {
  No i = ObterFilho(d, "Intermediario");
  if (!i) return;
  LerIdentificacaoIntermediario(i);
  NFSe->Intermediario.RazaoSocial = ObterTextoFilho(i, "RazaoSocial");
  NFSe->Intermediario.CodigoMunicipio = ObterTextoFilho(i, "CodigoMunicipio");
}

void TNFSeR_ABRASFv2::LerIdentificacaoIntermediario(No e) {
  No i = ObterFilho(e, "IdentificacaoIntermediario");
  // No fallback to the parent element here: without this group the intermediary keeps just the
  // name and city code read by the caller.
  if (!i) return;
  TIdentificacao& id = NFSe->Intermediario.Identificacao;
  id.CpfCnpj = CpfOuCnpj(i);
  GuardarCpfOuCnpjLido(i, "Intermediario", NFSe->Lidos, id.CpfCnpj);
  id.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
}

void TNFSeR_ABRASFv2::LerConstrucaoCivil(No d) {
  No c = ObterFilho(d, "ConstrucaoCivil");
  if (!c) return;
  NFSe->ConstrucaoCivil.CodigoObra = ObterTextoFilho(c, "CodigoObra");
  NFSe->ConstrucaoCivil.Art = ObterTextoFilho(c, "Art");
}

// Called on InfNfse and not on the declaration, as the issuing body belongs to the note.
void TNFSeR_ABRASFv2::LerOrgaoGerador(No e) {
  No o = ObterFilho(e, "OrgaoGerador");
  if (!o) return;
  NFSe->OrgaoGerador.CodigoMunicipio = ObterTextoFilho(o, "CodigoMunicipio");
  NFSe->OrgaoGerador.Uf = ObterTextoFilho(o, "Uf");
}

}  // namespace tarvo::nfse
