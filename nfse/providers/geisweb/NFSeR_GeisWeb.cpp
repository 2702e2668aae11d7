/*
 * Fills the shared NFSe record from GeisWeb XML along two routes: LerXmlNfse for an issued note
 * and LerXmlRps for an RPS, both built on the same group readers. A group reader looks its group
 * up under the root and leaves the record as it was when the group is absent. LerServico and
 * LerOutrosImpostos must run before CompletarValores, which derives the totals from the amounts
 * they store. A date that cannot be converted becomes an entry in ListaDeAlertas, and the reading
 * goes on.
 */
#include "nfse/providers/geisweb/NFSeR_GeisWeb.h"

#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/geisweb/NFSeW_GeisWeb.h"

namespace tarvo::nfse {

namespace {

// Takes a null parent and gives null back, so a missing group and a missing element inside it are
// handled by the same test in the callers. The lookup states no namespace.
const TZUReXmlNode* FilhoGeisWeb(const TZUReXmlNode* pai, const std::string& nome) {
  return pai ? pai->Childrens().FindAnyNs(nome) : nullptr;
}

}  // namespace

TNFSeR_GeisWeb::TNFSeR_GeisWeb(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_GeisWeb::~TNFSeR_GeisWeb() = default;

// The text decides, not the root element: an "Rps" root that holds "IdentificacaoNfse" counts as a
// note. The search heeds letter case, so "NFSe" alone does not match.
bool TNFSeR_GeisWeb::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("Nfse") != std::string::npos; }

// Only the conversion error is caught here; any other exception reaches the caller. A
// "Competencia" holding "abc" yields 0 and the alert "Competencia: data inválida [abc]", while the
// other fields are still read.
TDateTime TNFSeR_GeisWeb::LerData(const TZUReXmlNode* APai, const std::string& ANome) {
  try {
    return ObterDataHoraFilho(APai, ANome, TZUReTipoCampo::tcDatVcto);
  } catch (const EConvertError&) {
    ListaDeAlertas.push_back(ANome + ": data inválida [" + ObterTextoFilho(APai, ANome) + "]");
    return 0;
  }
}

void TNFSeR_GeisWeb::LerIdentificacaoNfse(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* id = FilhoGeisWeb(ARaiz, "IdentificacaoNfse");
  if (!id) return;
  NFSe->Numero = ObterTextoFilho(id, "Numero");
  // The note's number may stand under either name; "NumeroNfse" is consulted only when "Numero"
  // gave nothing.
  if (NFSe->Numero.empty()) NFSe->Numero = ObterTextoFilho(id, "NumeroNfse");
  NFSe->CodigoVerificacao = ObterTextoFilho(id, "CodigoVerificacao");
  NFSe->IdentificacaoRps.Numero = ObterTextoFilho(id, "NumeroRps");
}

void TNFSeR_GeisWeb::LerIdentificacaoRps(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* id = FilhoGeisWeb(ARaiz, "IdentificacaoRps");
  if (id) NFSe->IdentificacaoRps.Numero = ObterTextoFilho(id, "NumeroRps");
}

void TNFSeR_GeisWeb::LerServico(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* s = FilhoGeisWeb(ARaiz, "Servico");
  if (!s) return;
  TDadosServico& sv = NFSe->Servico;
  // GerarServico writes only the first three of these amounts; the two ISS amounts have no
  // counterpart in the writer.
  if (const TZUReXmlNode* v = FilhoGeisWeb(s, "Valores")) {
    sv.Valores.ValorServicos = DecimalFilho(v, "ValorServicos");
    sv.Valores.BaseCalculo = DecimalFilho(v, "BaseCalculo");
    sv.Valores.Aliquota = DecimalFilho(v, "Aliquota");
    sv.Valores.ValorIss = DecimalFilho(v, "IssDevido");
    sv.Valores.ValorIssRetido = DecimalFilho(v, "IssRetido");
  }
  // The code is kept as it stands. The writer strips punctuation, so an item "14.01" written to an
  // RPS comes back as "1401".
  sv.ItemListaServico = ObterTextoFilho(s, "CodigoServico");
  sv.xItemListaServico = ItemListaServicoDescricao(sv.ItemListaServico);
  // The replacement runs only when a line-break mark is configured. With ";" as the mark, "Item
  // A;Item B" becomes two lines, and LerItensDiscriminacao below receives the text with its breaks
  // restored.
  sv.Discriminacao = FpQuebradeLinha.empty()
                         ? ObterTextoFilho(s, "Discriminacao")
                         : StringReplace(ObterTextoFilho(s, "Discriminacao"), FpQuebradeLinha, "\r\n");
  LerItensDiscriminacao(sv.Discriminacao);
  sv.CodigoMunicipio = ObterTextoFilho(s, "MunicipioPrestacaoServico");
  // Where the writer takes it from.
  sv.MunicipioPrestacaoServico = sv.CodigoMunicipio;
  // The layout has a single service code, so it serves as the municipal taxation code too, with
  // the same description.
  sv.CodigoTributacaoMunicipio = sv.ItemListaServico;
  sv.xCodigoTributacaoMunicipio = sv.xItemListaServico;
  bool ok = false;
  sv.TipoLancamento = StrToTipoLancamentoGeisWeb(ok, ObterTextoFilho(s, "TipoLancamento"));
  // The launch code also carries the cancellation: "C" gives snCancelado. A missing or unknown
  // code falls back to tlDevidoNoMunicPrestador and therefore gives snNormal.
  NFSe->SituacaoNfse =
      sv.TipoLancamento == TTipoLancamento::tlCancelado ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
}

// The address here has the city's name but no city code; for an RPS, LerXmlRps supplies the code
// from the issuing body. The regime is left to the two callers, because a note and an RPS hold it
// in different places.
void TNFSeR_GeisWeb::LerPrestador(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* p = FilhoGeisWeb(ARaiz, "PrestadorServico");
  if (!p) return;
  TDadosPrestador& pr = NFSe->Prestador;
  if (const TZUReXmlNode* id = FilhoGeisWeb(p, "IdentificacaoPrestador")) {
    pr.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(id, "CnpjCpf");
    pr.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(id, "InscricaoMunicipal");
  }
  pr.RazaoSocial = ObterTextoFilho(p, "RazaoSocial");
  if (const TZUReXmlNode* e = FilhoGeisWeb(p, "Endereco")) {
    pr.Endereco.Endereco = ObterTextoFilho(e, "Rua");
    pr.Endereco.Numero = ObterTextoFilho(e, "Numero");
    pr.Endereco.Bairro = ObterTextoFilho(e, "Bairro");
    pr.Endereco.xMunicipio = ObterTextoFilho(e, "Cidade");
    pr.Endereco.UF = ObterTextoFilho(e, "Estado");
    pr.Endereco.CEP = ObterTextoFilho(e, "Cep");
  }
  if (const TZUReXmlNode* c = FilhoGeisWeb(p, "Contato")) {
    pr.Contato.Telefone = ObterTextoFilho(c, "Telefone");
    pr.Contato.Email = ObterTextoFilho(c, "Email");
  }
}

void TNFSeR_GeisWeb::LerTomador(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* t = FilhoGeisWeb(ARaiz, "TomadorServico");
  if (!t) return;
  TDadosTomador& tom = NFSe->Tomador;
  if (const TZUReXmlNode* id = FilhoGeisWeb(t, "IdentificacaoTomador"))
    tom.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(id, "CnpjCpf");
  tom.RazaoSocial = ObterTextoFilho(t, "RazaoSocial");
  if (const TZUReXmlNode* e = FilhoGeisWeb(t, "Endereco")) {
    tom.Endereco.Endereco = ObterTextoFilho(e, "Rua");
    tom.Endereco.Numero = ObterTextoFilho(e, "Numero");
    tom.Endereco.Bairro = ObterTextoFilho(e, "Bairro");
    // The city's code, as the writer writes it; its name is the city table's (none when the
    // table does not know the code). A text without digits is the city's name.
    tom.Endereco.CodigoMunicipio = ObterTextoFilho(e, "Cidade");
    const std::string digitos = OnlyNumbers(tom.Endereco.CodigoMunicipio);
    std::string uf;
    // Digits too long for an integer are looked up as code 0 instead of raising an error. The
    // state that the table returns in uf is dropped, since the address states its own in "Estado".
    tom.Endereco.xMunicipio = digitos.empty() ? tom.Endereco.CodigoMunicipio
                                              : ObterNomeMunicipioUF(TryStrToInt(digitos).value_or(0), uf);
    tom.Endereco.UF = ObterTextoFilho(e, "Estado");
    tom.Endereco.CEP = ObterTextoFilho(e, "Cep");
  }
}

void TNFSeR_GeisWeb::LerOrgaoGerador(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* o = FilhoGeisWeb(ARaiz, "OrgaoGerador");
  if (!o) return;
  NFSe->OrgaoGerador.CodigoMunicipio = ObterTextoFilho(o, "CodigoMunicipio");
  NFSe->OrgaoGerador.Uf = ObterTextoFilho(o, "Uf");
}

void TNFSeR_GeisWeb::LerOutrosImpostos(const TZUReXmlNode* ARaiz) {
  const TZUReXmlNode* o = FilhoGeisWeb(ARaiz, "OutrosImpostos");
  if (!o) return;
  TValores& v = NFSe->Servico.Valores;
  v.ValorPis = DecimalFilho(o, "Pis");
  v.ValorCofins = DecimalFilho(o, "Cofins");
  v.ValorCsll = DecimalFilho(o, "Csll");
  v.ValorIr = DecimalFilho(o, "Irrf");
  v.ValorInss = DecimalFilho(o, "Inss");
  // The sum of the five taxes just read: 6.50 + 30.00 + 10.00 + 15.00 + 110.00 gives 171.50. It is
  // derived here and has no element of its own in the writer's "OutrosImpostos".
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorCsll + v.ValorIr + v.ValorInss;
}

// Services of 1000.00 with INSS of 110.00 and withheld ISS of 50.00 give a net value of 840.00.
// The total starts again from the services and takes off the discounts, which none of the group
// readers here fill.
void TNFSeR_GeisWeb::CompletarValores() {
  TValores& v = NFSe->Servico.Valores;
  v.ValorLiquidoNfse = v.ValorServicos - v.ValorInss - v.ValorIssRetido;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

bool TNFSeR_GeisWeb::LerXmlNfse(const TZUReXmlNode* ARaiz) {
  LerIdentificacaoNfse(ARaiz);
  // Comes after LerIdentificacaoNfse so that, when both groups are present, the RPS number of
  // "IdentificacaoRps" is the one that stays.
  LerIdentificacaoRps(ARaiz);
  NFSe->DataEmissao = LerData(ARaiz, "DataEmissao");
  NFSe->dhRecebimento = LerData(ARaiz, "DataLancamento");
  NFSe->Competencia = LerData(ARaiz, "Competencia");
  // In a note the regime stands directly under the root. Without the element the record keeps the
  // regime it already had.
  if (FilhoGeisWeb(ARaiz, "Regime")) {
    bool ok = false;
    NFSe->RegimeEspecialTributacao = Provider().StrToRegimeEspecialTributacao(ok, ObterTextoFilho(ARaiz, "Regime"));
  }
  LerServico(ARaiz);
  LerPrestador(ARaiz);
  LerTomador(ARaiz);
  LerOrgaoGerador(ARaiz);
  LerOutrosImpostos(ARaiz);
  // A link whose text still holds the entity is restored: "?a=1&amp;b=2" becomes "?a=1&b=2".
  NFSe->Link = StringReplace(ObterTextoFilho(ARaiz, "LinkConsulta"), "&amp;", "&");
  CompletarValores();
  return true;
}

bool TNFSeR_GeisWeb::LerXmlRps(const TZUReXmlNode* ARaiz) {
  NFSe->DataEmissao = LerData(ARaiz, "DataEmissao");
  LerIdentificacaoRps(ARaiz);
  LerServico(ARaiz);
  LerPrestador(ARaiz);
  // The RPS states the regime with the provider's identification, where the writer puts it.
  const TZUReXmlNode* id = ObterFilho(ObterFilho(ARaiz, "PrestadorServico"), "IdentificacaoPrestador");
  if (const TZUReXmlNode* regime = ObterFilho(id, "Regime")) {
    bool ok = false;
    const TnfseRegimeEspecialTributacao r = Provider().StrToRegimeEspecialTributacao(ok, regime->ContentAparado());
    // A code the provider does not recognise leaves the record's regime unchanged.
    if (ok) NFSe->RegimeEspecialTributacao = r;
  }
  LerTomador(ARaiz);
  LerOrgaoGerador(ARaiz);
  // The writer writes the issuing city from the provider's address.
  TEndereco& e = NFSe->Prestador.Endereco;
  // Needs LerPrestador and LerOrgaoGerador to have run. Only empty fields are filled, so a state
  // given in the provider's own address wins over the issuing body's. Without this copy, writing
  // the RPS again would lose the city of "OrgaoGerador".
  if (e.CodigoMunicipio.empty()) e.CodigoMunicipio = NFSe->OrgaoGerador.CodigoMunicipio;
  if (e.UF.empty()) e.UF = NFSe->OrgaoGerador.Uf;
  LerOutrosImpostos(ARaiz);
  CompletarValores();
  // Of the two routes only this one stores into NFSe->Lidos; GerarXml in the writer makes the
  // corresponding RestaurarGrupoLido call.
  GuardarGrupoLido(ARaiz, ARaiz, NFSe->Lidos);
  return true;
}

}  // namespace tarvo::nfse
