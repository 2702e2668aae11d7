/*
 * Fills the shared NFSe object from the XML of an ABRASF 1.x note or RPS. Reading goes down from
 * group to group: each step looks for its element under the node it is given and, where the group
 * is missing, returns with the fields as they were. Texts read on the way are recorded in
 * NFSe->Lidos, which LerValores consults to tell a stated amount from one it must work out. The
 * note comes before its cancellation and its substitution, and the last of these to set
 * SituacaoNfse decides it.
 */
#include "nfse/providers/comum/NFSeR_ABRASFv1.h"

#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

using No = const TZUReXmlNode*;

// A CNPJ of more than 11 characters made exactly 14 long (zeros on the left, or cut); a CPF as
// read.
std::string Documento14(const std::string& s) {
  // Eleven characters or fewer pass untouched, so a CPF keeps its length. Twelve digits such as
  // "123456789012" become "00123456789012", and fifteen lose the last one.
  if (s.size() <= 11) return s;
  std::string t = Trim(s);
  if (t.size() < 14) t.insert(0, 14 - t.size(), '0');
  return t.substr(0, 14);
}

// The first child of the names given.
No Filho(No p, std::initializer_list<const char*> nomes) {
  // The order of the names is the priority, whatever the order of the elements in the document.
  for (const char* nome : nomes)
    if (No n = ObterFilho(p, nome)) return n;
  return nullptr;
}

}  // namespace

TNFSeR_ABRASFv1::TNFSeR_ABRASFv1(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_ABRASFv1::~TNFSeR_ABRASFv1() = default;

std::string TNFSeR_ABRASFv1::TextoComQuebras(No p, const std::string& nome) const {
  return ComQuebras(ObterTextoFilho(p, nome));
}

TDateTime TNFSeR_ABRASFv1::LerDataHoraCancelamento(No n) {
  // The choice rests on which element exists, not on its content: an empty DataHoraCancelamento
  // still hides a filled DataHora.
  No d = Filho(n, {"DataHoraCancelamento", "DataHora", "Datahora"});
  return ObterConteudoNode(d, TZUReTipoCampo::tcDatHor).AsDateTime();
}
TDateTime TNFSeR_ABRASFv1::LerDataHora(No n) { return ObterDataHoraFilho(n, "DataHora"); }
TDateTime TNFSeR_ABRASFv1::LerDataEmissao(No n) { return ObterDataHoraFilho(n, "DataEmissao"); }
TDateTime TNFSeR_ABRASFv1::LerDataEmissaoRps(No n) { return ObterDataHoraFilho(n, "DataEmissaoRps"); }
// DateOf drops the hour, so 2024-03-15T10:30:00 is kept as the day 2024-03-15.
TDateTime TNFSeR_ABRASFv1::LerCompetencia(No n) { return DateOf(ObterDataHoraFilho(n, "Competencia")); }

// -- NFS-e

bool TNFSeR_ABRASFv1::LerXmlNfse(No raiz) {
  // The cancellation and the substitution stand beside the note, not inside it, so they are looked
  // for in the group that holds all three: tcCompNfse where the document has it, otherwise the
  // root itself.
  No comp = ObterFilho(raiz, "tcCompNfse");
  if (!comp) comp = raiz;
  LerInfNfse(NoDaNfse(raiz));
  LerNfseCancelamento(comp);
  // Must follow the cancellation: both set SituacaoNfse, and a note that was cancelled and also
  // replaced has to end as snSubstituido.
  LerNfseSubstituicao(comp);
  LerCampoLink();
  return true;
}

void TNFSeR_ABRASFv1::LerInfNfse(No e) {
  No i = ObterFilho(e, "InfNfse");
  if (!i) return;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  // The name of the id attribute comes from the provider's configuration, as it does for the RPS.
  NFSe->infNFSe.ID = ObterConteudoAtributo(i->Attributes().Items(p.ConfigGeral().Identificador));
  NFSe->Numero = ObterTextoFilho(i, "Numero");
  std::string link = ObterTextoFilho(i, "LinkVisualizacaoNfse");
  // LinkPdf counts only when the first link is empty; the escaped ampersands are then undone once,
  // for whichever was taken.
  if (link.empty()) link = ObterTextoFilho(i, "LinkPdf");
  NFSe->Link = SemAmpEscapado(link);
  NFSe->CodigoVerificacao = ObterTextoFilho(i, "CodigoVerificacao");
  NFSe->DataEmissao = LerDataEmissao(i);
  NFSe->NfseSubstituida = ObterTextoFilho(i, "NfseSubstituida");
  LerIdentificacaoRps(i);
  NFSe->DataEmissaoRps = LerDataEmissaoRps(i);
  NFSe->NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(i, "NaturezaOperacao"));
  NFSe->RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, ObterTextoFilho(i, "RegimeEspecialTributacao"));
  NFSe->OptanteSimplesNacional = p.StrToSimNao(ok, ObterTextoFilho(i, "OptanteSimplesNacional"));
  NFSe->IncentivadorCultural = p.StrToSimNao(ok, ObterTextoFilho(i, "IncentivadorCultural"));
  NFSe->Competencia = LerCompetencia(i);
  NFSe->OutrasInformacoes = TextoComQuebras(i, "OutrasInformacoes");
  LerServico(i);
  NFSe->ValorCredito = DecimalFilho(i, "ValorCredito");
  LerPrestadorServico(i);
  LerTomadorServico(i);
  LerIntermediarioServico(i);
  LerOrgaoGerador(i);
  LerConstrucaoCivil(i);
}

void TNFSeR_ABRASFv1::LerNfseCancelamento(No e) { LerConfirmacao(Filho(e, {"NfseCancelamento", "CancelamentoNfse"})); }

// Reads the request and then the confirmation's inner group, which sets the situation anew. A
// cancellation group without a confirmation returns early and leaves SituacaoNfse alone.
void TNFSeR_ABRASFv1::LerConfirmacao(No e) {
  if (!e) return;
  No c = Filho(e, {"Confirmacao", "ConfirmacaoCancelamento"});
  if (!c) return;
  LerPedido(c);
  LerInfConfirmacaoCancelamento(c);
  TConfirmacaoCancelamento& canc = NFSe->NfseCancelamento;
  // Zero means that the inner group was missing or gave no date. The date is then looked for on
  // the confirmation itself, and a date found there is what marks the note as cancelled.
  if (canc.DataHora == 0) {
    canc.DataHora = LerDataHoraCancelamento(c);
    if (canc.DataHora > 0) NFSe->SituacaoNfse = TStatusNFSe::snCancelado;
  }
}

void TNFSeR_ABRASFv1::LerPedido(No c) {
  No i = ObterFilho(ObterFilho(c, "Pedido"), "InfPedidoCancelamento");
  if (!i) return;
  LerIdentificacaoNfse(i);
  NFSe->NfseCancelamento.Pedido.CodigoCancelamento = ObterTextoFilho(i, "CodigoCancelamento");
}

void TNFSeR_ABRASFv1::LerIdentificacaoNfse(No e) {
  No i = ObterFilho(e, "IdentificacaoNfse");
  if (!i) return;
  TIdentificacaoNfse& id = NFSe->NfseCancelamento.Pedido.IdentificacaoNfse;
  id.Numero = ObterTextoFilho(i, "Numero");
  id.Cnpj = ObterTextoFilho(i, "Cnpj");
  id.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
  id.CodigoMunicipio = ObterTextoFilho(i, "CodigoMunicipio");
}

void TNFSeR_ABRASFv1::LerInfConfirmacaoCancelamento(No c) {
  // Set before the group is looked for, so a confirmation with no date anywhere ends as snNormal.
  // The date decides the cancellation; Sucesso is stored but not tested.
  NFSe->SituacaoNfse = TStatusNFSe::snNormal;
  No i = ObterFilho(c, "InfConfirmacaoCancelamento");
  if (!i) return;
  TConfirmacaoCancelamento& canc = NFSe->NfseCancelamento;
  canc.Sucesso = ObterConteudoFilho(i, "Sucesso", TZUReTipoCampo::tcBool).AsBoolean();
  canc.DataHora = LerDataHora(i);
  if (canc.DataHora > 0) NFSe->SituacaoNfse = TStatusNFSe::snCancelado;
}

void TNFSeR_ABRASFv1::LerNfseSubstituicao(No e) {
  No s = ObterFilho(ObterFilho(e, "NfseSubstituicao"), "SubstituicaoNfse");
  if (!s) return;
  NFSe->NfseSubstituidora = ObterTextoFilho(s, "NfseSubstituidora");
  // An empty number leaves the situation that the cancellation gave.
  if (!NFSe->NfseSubstituidora.empty()) NFSe->SituacaoNfse = TStatusNFSe::snSubstituido;
}

// -- RPS

bool TNFSeR_ABRASFv1::LerXmlRps(No raiz) {
  // An RPS without InfRps still returns true, with nothing read into NFSe.
  No i = ObterFilho(raiz, "InfRps");
  if (!i) return true;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  LerIdentificacaoRps(i);
  // Comes after LerIdentificacaoRps because it is handed the identification which that step fills.
  GuardarIdLido(i, p.ConfigGeral().Identificador, NFSe->Lidos, NFSe->IdentificacaoRps);
  GuardarGrupoLido(i, raiz, NFSe->Lidos);
  // Read directly and not through LerDataEmissao, so a reader that replaces that step changes the
  // note's date but not the RPS's.
  NFSe->DataEmissao = ObterDataHoraFilho(i, "DataEmissao");
  NFSe->NaturezaOperacao = StrToNaturezaOperacao(ok, ObterTextoFilho(i, "NaturezaOperacao"));
  NFSe->RegimeEspecialTributacao = p.StrToRegimeEspecialTributacao(ok, ObterTextoFilho(i, "RegimeEspecialTributacao"));
  NFSe->OptanteSimplesNacional = p.StrToSimNao(ok, ObterTextoFilho(i, "OptanteSimplesNacional"));
  NFSe->IncentivadorCultural = p.StrToSimNao(ok, ObterTextoFilho(i, "IncentivadorCultural"));
  NFSe->StatusRps = p.StrToStatusRPS(ok, ObterTextoFilho(i, "Status"));
  LerRpsSubstituido(i);
  LerServico(i);
  LerPrestador(i);
  LerTomadorServico(i);
  LerIntermediarioServico(i);
  LerConstrucaoCivil(i);
  return true;
}

void TNFSeR_ABRASFv1::LerIdentificacaoRps(No e) {
  // The nfse:: prefix is needed: inside the class the bare name finds this method, which hides the
  // shared function of the same name.
  nfse::LerIdentificacaoRps(e, "IdentificacaoRps", Provider(), NFSe->IdentificacaoRps);
}

void TNFSeR_ABRASFv1::LerRpsSubstituido(No e) {
  nfse::LerIdentificacaoRps(e, "RpsSubstituido", Provider(), NFSe->RpsSubstituido);
}

// -- Service

void TNFSeR_ABRASFv1::LerServico(No e) {
  No s = ObterFilho(e, "Servico");
  if (!s) return;
  TDadosServico& sv = NFSe->Servico;
  LerValores(s);
  // A note without a service code keeps none rather than one it never named.
  const std::string codigo = ObterTextoFilho(s, "ItemListaServico");
  sv.ItemListaServico = codigo.empty() ? std::string() : NormatizarItemListaServico(codigo);
  // Recorded after the code was normalised, since the call takes the final value along with the
  // place of the text.
  GuardarLido(s, "Servico", "ItemListaServico", NFSe->Lidos, sv.ItemListaServico);
  sv.xItemListaServico = sv.ItemListaServico.empty() ? std::string() : ItemListaServicoDescricao(sv.ItemListaServico);
  sv.CodigoCnae = ObterTextoFilho(s, "CodigoCnae");
  sv.CodigoTributacaoMunicipio = ObterTextoFilho(s, "CodigoTributacaoMunicipio");
  sv.Discriminacao = TextoComQuebras(s, "Discriminacao");
  // Works on the text already put through TextoComQuebras, so it must come after that assignment.
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = ObterTextoFilho(s, "CodigoMunicipio");
  if (sv.CodigoMunicipio.empty()) sv.CodigoMunicipio = ObterTextoFilho(s, "MunicipioPrestacaoServico");
  // In this layout the place where the tax falls is taken from the service's own city code:
  // "3550308" gives 3550308, and a text that is not a number gives 0.
  sv.MunicipioIncidencia = TryStrToInt(sv.CodigoMunicipio).value_or(0);
  // Cleared first so that a code of 0, or one the city table does not know, leaves both names
  // empty. A known code gives both the same text, in the form "Campinas/SP".
  sv.MunicipioPrestacaoServico.clear();
  sv.xMunicipioIncidencia.clear();
  if (sv.MunicipioIncidencia > 0) {
    std::string uf;
    const std::string nome = ObterNomeMunicipioUF(sv.MunicipioIncidencia, uf);
    if (!nome.empty()) sv.MunicipioPrestacaoServico = sv.xMunicipioIncidencia = nome + "/" + uf;
  }
  NFSe->InformacoesComplementares = TextoComQuebras(s, "InformacoesComplementares");
  LerItensServico(s);
}

void TNFSeR_ABRASFv1::LerItensServico(No s) {
  for (const TZUReXmlNode* i : s->Childrens()) {
    // Text and other non-element nodes among the children are skipped. Each match is appended to
    // the list, which is not emptied here.
    if (i->NodeType() != TZUReXmlNodeType::ntElement || i->LocalName() != "ItensServico") continue;
    TItemServicoCollectionItem& item = *NFSe->Servico.ItemServico.New();
    item.Descricao = ObterTextoFilho(i, "Descricao");
    // The items are the provider's own group, with as many decimals as its layout gives them.
    item.Quantidade = DecimalFilho(i, "Quantidade", kCasasQuaisquer);
    item.ValorUnitario = DecimalFilho(i, "ValorUnitario", kCasasQuaisquer);
  }
}

void TNFSeR_ABRASFv1::LerValores(No s) {
  No v = ObterFilho(s, "Valores");
  if (!v) return;
  TZUReNFSeXProvider& p = Provider();
  TValores& vl = NFSe->Servico.Valores;
  TTextosLidos& lidos = NFSe->Lidos;
  bool ok = false;
  // Reads an amount and records its text under "Valores/" plus its name, the key that Tem is asked
  // for further down.
  auto valor = [&](const char* nome) { return DecimalLido(v, "Valores", nome, lidos); };
  vl.ValorServicos = valor("ValorServicos");
  vl.ValorDeducoes = valor("ValorDeducoes");
  vl.ValorTotalRecebido = valor("ValorTotalRecebido");
  vl.ValorPis = valor("ValorPis");
  vl.ValorCofins = valor("ValorCofins");
  vl.ValorInss = valor("ValorInss");
  vl.ValorIr = valor("ValorIr");
  vl.ValorCsll = valor("ValorCsll");
  vl.IssRetido = p.StrToSituacaoTributaria(ok, ObterTextoFilho(v, "IssRetido"));
  vl.ValorIss = valor("ValorIss");
  vl.OutrasRetencoes = valor("OutrasRetencoes");
  vl.BaseCalculo = valor("BaseCalculo");
  // Read apart from the amounts because it has its own number of decimals and is normalised; its
  // text is recorded afterwards with the normalised rate.
  vl.Aliquota = NormatizarAliquota(DecimalFilho(v, "Aliquota", kCasasAliquota));
  GuardarLido(v, "Valores", "Aliquota", lidos, vl.Aliquota);
  vl.ValorIssRetido = valor("ValorIssRetido");
  vl.ValorLiquidoNfse = valor("ValorLiquidoNfse");
  vl.DescontoCondicionado = valor("DescontoCondicionado");
  vl.DescontoIncondicionado = valor("DescontoIncondicionado");

  // What the document states stands; only what it leaves out is worked out from the rest.
  vl.RetencoesFederais = vl.ValorPis + vl.ValorCofins + vl.ValorInss + vl.ValorIr + vl.ValorCsll;
  // Must come before the net value, which subtracts it. With the ISS withheld, ValorIss 50.00 and
  // no ValorIssRetido in the document, the withheld amount becomes 50.00. The test is on the
  // recorded text, not on the amount being zero.
  if (!lidos.Tem("Valores/ValorIssRetido") && vl.IssRetido == TnfseSituacaoTributaria::stRetencao)
    vl.ValorIssRetido = vl.ValorIss;
  // For services of 1000.00, PIS 6.50, COFINS 30.00 and withheld ISS 50.00, with nothing else, the
  // net value is 913.50.
  if (!lidos.Tem("Valores/ValorLiquidoNfse"))
    vl.ValorLiquidoNfse = vl.ValorServicos - vl.RetencoesFederais - vl.OutrasRetencoes - vl.ValorIssRetido -
                          vl.DescontoIncondicionado - vl.DescontoCondicionado;
  // Only the discounts come off here, not the taxes: 1000.00 with a discount of 20.00 gives
  // 980.00.
  vl.ValorTotalNotaFiscal = vl.ValorServicos - vl.DescontoCondicionado - vl.DescontoIncondicionado;
  NFSe->TipoRecolhimento = p.SituacaoTributariaDescricao(vl.IssRetido);
}

// -- Parties

void TNFSeR_ABRASFv1::LerPrestador(No e) {
  if (No pr = ObterFilho(e, "Prestador")) LerIdentificacaoPrestador(pr);
}

void TNFSeR_ABRASFv1::LerPrestadorServico(No e) {
  No pr = ObterFilho(e, "PrestadorServico");
  if (!pr) return;
  LerIdentificacaoPrestador(pr);
  NFSe->Prestador.RazaoSocial = SemAmpEscapado(ObterTextoFilho(pr, "RazaoSocial"));
  NFSe->Prestador.NomeFantasia = ObterTextoFilho(pr, "NomeFantasia");
  LerEnderecoPrestador(pr, "Endereco");
  LerContatoPrestador(pr);
}

void TNFSeR_ABRASFv1::LerIdentificacaoPrestador(No pr) {
  No i = ObterFilho(pr, "IdentificacaoPrestador");
  // Some documents put the fields straight into the provider's element, without the identification
  // group.
  if (!i) i = pr;
  TIdentificacao& id = NFSe->Prestador.IdentificacaoPrestador;
  id.CpfCnpj = ObterTextoFilho(i, "Cnpj");
  // A plain Cnpj wins; the CpfCnpj group is tried only when that is empty and the group exists.
  if (id.CpfCnpj.empty() && ObterFilho(i, "CpfCnpj")) id.CpfCnpj = CpfOuCnpj(i);
  id.CpfCnpj = Documento14(id.CpfCnpj);
  GuardarCpfOuCnpjLido(i, "Prestador", NFSe->Lidos, id.CpfCnpj);
  id.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
}

void TNFSeR_ABRASFv1::LerEnderecoPrestador(No pr, const std::string& ANome) {
  No a = ObterFilho(pr, ANome);
  if (!a) return;
  LerEndereco(a, NFSe->Prestador.Endereco);
  // Read here and not in LerEndereco, which the taker's address also goes through.
  NFSe->Prestador.Endereco.CodigoPais = ObterInteiroFilho(a, "CodigoPais");
}

void TNFSeR_ABRASFv1::LerEndereco(No a, TEndereco& e) const {
  LerCamposEndereco(a, e, "EnderecoDescricao", "Cidade", "Estado");
  std::string uf;
  // The city's name comes from the table by its code, with 0 looked up for a code that is not a
  // number. The state written in the document wins over the table's.
  e.xMunicipio = ObterNomeMunicipioUF(TryStrToInt(e.CodigoMunicipio).value_or(0), uf);
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_ABRASFv1::LerContatoPrestador(No pr) { LerContato(pr, NFSe->Prestador.Contato); }

void TNFSeR_ABRASFv1::LerTomadorServico(No e) {
  No t = Filho(e, {"TomadorServico", "Tomador"});
  if (!t) return;
  LerIdentificacaoTomador(t);
  NFSe->Tomador.RazaoSocial = SemAmpEscapado(ObterTextoFilho(t, "RazaoSocial"));
  LerEnderecoTomador(t);
  LerContatoTomador(t);
}

void TNFSeR_ABRASFv1::LerIdentificacaoTomador(No t) {
  No i = ObterFilho(t, "IdentificacaoTomador");
  // Unlike the provider, the taker is not searched for loose document fields when the
  // identification group is missing.
  if (!i) return;
  TIdentificacao& id = NFSe->Tomador.IdentificacaoTomador;
  id.CpfCnpj = Documento14(CpfOuCnpj(i));
  GuardarCpfOuCnpjLido(i, "Tomador", NFSe->Lidos, id.CpfCnpj);
  id.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
  id.InscricaoEstadual = ObterTextoFilho(i, "InscricaoEstadual");
}

void TNFSeR_ABRASFv1::LerEnderecoTomador(No t) {
  if (No a = ObterFilho(t, "Endereco")) LerEndereco(a, NFSe->Tomador.Endereco);
}

void TNFSeR_ABRASFv1::LerContatoTomador(No t) { LerContato(t, NFSe->Tomador.Contato); }

void TNFSeR_ABRASFv1::LerIntermediarioServico(No e) {
  No g = ObterFilho(e, "IntermediarioServico");
  if (!g) return;
  NFSe->Intermediario.RazaoSocial = ObterTextoFilho(g, "RazaoSocial");
  // The layouts that identify the intermediary as the 2.x ones do keep its documents in
  // IdentificacaoIntermediario.
  No i = ObterFilho(g, "IdentificacaoIntermediario");
  if (!i) i = g;
  NFSe->Intermediario.Identificacao.CpfCnpj = Documento14(CpfOuCnpj(i));
  GuardarCpfOuCnpjLido(i, "Intermediario", NFSe->Lidos, NFSe->Intermediario.Identificacao.CpfCnpj);
  NFSe->Intermediario.Identificacao.InscricaoMunicipal = ObterTextoFilho(i, "InscricaoMunicipal");
}

void TNFSeR_ABRASFv1::LerOrgaoGerador(No e) {
  No o = ObterFilho(e, "OrgaoGerador");
  if (!o) return;
  NFSe->OrgaoGerador.CodigoMunicipio = ObterTextoFilho(o, "CodigoMunicipio");
  NFSe->OrgaoGerador.Uf = ObterTextoFilho(o, "Uf");
}

void TNFSeR_ABRASFv1::LerConstrucaoCivil(No e) {
  // The general 1.00 schema spells the group "ContrucaoCivil".
  No c = Filho(e, {"ConstrucaoCivil", "ContrucaoCivil"});
  if (!c) return;
  NFSe->ConstrucaoCivil.CodigoObra = ObterTextoFilho(c, "CodigoObra");
  NFSe->ConstrucaoCivil.Art = ObterTextoFilho(c, "Art");
}

}  // namespace tarvo::nfse
