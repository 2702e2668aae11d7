/*
 * Builds the GeisWeb "Rps" tree from the NFSe record and hands it over as the document's root.
 * GerarXml drives the work: it resets the state of an earlier run, then appends the
 * identification, the date and the five groups in the order they appear in the XML. Each group
 * method returns a detached node whose ownership moves into the root. The launch-code table and
 * its two conversions are shared with the reader, so both directions use the same codes.
 */
#include "nfse/providers/geisweb/NFSeW_GeisWeb.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Read in both directions. The first entry is also the fallback for an unknown text, so changing
// the order of the rows changes that default.
constexpr std::pair<TTipoLancamento, const char*> kLancamentosGeisWeb[] = {
    {TTipoLancamento::tlDevidoNoMunicPrestador, "N"}, {TTipoLancamento::tlDevidoNoMunicTomador, "T"},
    {TTipoLancamento::tlSimplesNacional, "P"},        {TTipoLancamento::tlIsentoImune, "R"},
    {TTipoLancamento::tlCancelado, "C"}};

}  // namespace

// A launch type without a row in the table gives an empty text.
std::string TipoLancamentoGeisWeb(TTipoLancamento t) {
  for (const auto& [v, c] : kLancamentosGeisWeb)
    if (v == t) return c;
  return {};
}

// Surrounding blanks are ignored as well: " c " gives tlCancelado. ok is set on both exits, so the
// caller's initial value does not matter.
TTipoLancamento StrToTipoLancamentoGeisWeb(bool& ok, const std::string& s) {
  for (const auto& [v, c] : kLancamentosGeisWeb)
    if (SameText(Trim(s), c)) {
      ok = true;
      return v;
    }
  ok = false;
  return kLancamentosGeisWeb[0].first;
}

TNFSeW_GeisWeb::TNFSeW_GeisWeb(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_GeisWeb::~TNFSeW_GeisWeb() = default;

TNFSeWClass::TNoXml TNFSeW_GeisWeb::GerarServico() {
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("Servico");
  TNoXml valores = CreateElement("Valores");
  valores->AppendChild(AddNode(tcDe2, "#1", "ValorServicos", 1, 13, 1, s.Valores.ValorServicos));
  valores->AppendChild(AddNode(tcDe2, "#1", "BaseCalculo", 1, 13, 1, s.Valores.BaseCalculo));
  valores->AppendChild(AddNode(tcDe2, "#1", "Aliquota", 1, 13, 1, s.Valores.Aliquota));
  no->AppendChild(std::move(valores));
  // The punctuation of the list item is dropped: "14.01" goes out as "1401".
  no->AppendChild(AddNode(tcStr, "#1", "CodigoServico", 1, 4, 1, OnlyNumbers(s.ItemListaServico)));
  no->AppendChild(AddNode(tcStr, "#1", "TipoLancamento", 1, 1, 1, TipoLancamentoGeisWeb(s.TipoLancamento)));
  no->AppendChild(AddNode(tcStr, "#1", "Discriminacao", 1, 1500, 1, ComQuebrasDeLinha(s.Discriminacao)));
  // Taken from MunicipioPrestacaoServico, not from CodigoMunicipio: a caller that fills only the
  // latter sends no city here. LerServico sets both.
  no->AppendChild(AddNode(tcStr, "#1", "MunicipioPrestacaoServico", 1, 100, 1, s.MunicipioPrestacaoServico));
  return no;
}

// The regime goes inside the identification, which is where LerXmlRps looks for it. No address is
// written in this group; the provider's city and state leave through GerarOrgaoGerador.
TNFSeWClass::TNoXml TNFSeW_GeisWeb::GerarPrestador() {
  const TIdentificacao& id = NFSe->Prestador.IdentificacaoPrestador;
  TNoXml no = CreateElement("PrestadorServico");
  TNoXml ident = CreateElement("IdentificacaoPrestador");
  ident->AppendChild(AddNode(tcStr, "#1", "CnpjCpf", 1, 14, 1, id.CpfCnpj));
  ident->AppendChild(AddNode(tcStr, "#1", "InscricaoMunicipal", 1, 16, 1, id.InscricaoMunicipal));
  ident->AppendChild(
      AddNode(tcStr, "#1", "Regime", 1, 1, 1, Provider().RegimeEspecialTributacaoToStr(NFSe->RegimeEspecialTributacao)));
  no->AppendChild(std::move(ident));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_GeisWeb::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  TNoXml no = CreateElement("TomadorServico");
  TNoXml ident = CreateElement("IdentificacaoTomador");
  ident->AppendChild(AddNode(tcStr, "#1", "CnpjCpf", 1, 14, 1, t.IdentificacaoTomador.CpfCnpj));
  no->AppendChild(std::move(ident));
  no->AppendChild(AddNode(tcStr, "#1", "RazaoSocial", 1, 100, 1, t.RazaoSocial));
  TNoXml e = CreateElement("Endereco");
  e->AppendChild(AddNode(tcStr, "#1", "Rua", 1, 60, 1, t.Endereco.Endereco));
  e->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 10, 1, t.Endereco.Numero));
  e->AppendChild(AddNode(tcStr, "#1", "Bairro", 1, 50, 1, t.Endereco.Bairro));
  // "Cidade" carries the city's code, not its name, and LerTomador finds the name again from the
  // code.
  e->AppendChild(AddNode(tcStr, "#1", "Cidade", 1, 40, 1, t.Endereco.CodigoMunicipio));
  e->AppendChild(AddNode(tcStr, "#1", "Estado", 1, 2, 1, t.Endereco.UF));
  e->AppendChild(AddNode(tcStr, "#1", "Cep", 1, 11, 1, t.Endereco.CEP));
  no->AppendChild(std::move(e));
  return no;
}

// The source is the provider's address, not NFSe->OrgaoGerador, so a record with only the latter
// filled writes an empty issuing city.
TNFSeWClass::TNoXml TNFSeW_GeisWeb::GerarOrgaoGerador() {
  const TEndereco& e = NFSe->Prestador.Endereco;
  TNoXml no = CreateElement("OrgaoGerador");
  no->AppendChild(AddNode(tcStr, "#1", "CodigoMunicipio", 1, 10, 1, e.CodigoMunicipio));
  no->AppendChild(AddNode(tcStr, "#1", "Uf", 1, 2, 1, e.UF));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_GeisWeb::GerarOutrosImpostos() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("OutrosImpostos");
  // The pairs fix both the tag and the order of the elements; "Irrf" takes ValorIr. Their amounts
  // must share one type, or the list in the loop would not compile. A zero amount is passed on
  // like the others.
  for (const auto& [tag, valor] : {std::pair{"Pis", v.ValorPis}, std::pair{"Cofins", v.ValorCofins},
                                   std::pair{"Csll", v.ValorCsll}, std::pair{"Irrf", v.ValorIr},
                                   std::pair{"Inss", v.ValorInss}})
    no->AppendChild(AddNode(tcDe2, "#1", tag, 1, 13, 1, valor));
  return no;
}

bool TNFSeW_GeisWeb::GerarXml() {
  Configuracao();
  // Alerts and document are emptied first, so the same writer can generate again without keeping
  // anything from the previous RPS.
  ListaDeAlertas.clear();
  Document().Clear();
  DefinirIDRps();
  const TNFSe& n = *NFSe;

  TNoXml raiz = CreateElement("Rps");
  // A blank batch namespace leaves the root without one; otherwise it is set with an empty prefix.
  if (const std::string ns = Provider().ConfigMsgDados().LoteRps.xmlns; !Trim(ns).empty()) raiz->SetNamespace(ns, "");
  TNoXml id = CreateElement("IdentificacaoRps");
  id->AppendChild(AddNode(tcInt, "#1", "NumeroRps", 1, 8, 1, n.IdentificacaoRps.Numero));
  raiz->AppendChild(std::move(id));
  // A date of 0 stands for no date and goes out as empty text instead of a formatted day zero. 5
  // March 2024 becomes "05/03/2024", the form LerData reads.
  raiz->AppendChild(AddNode(tcStr, "#1", "DataEmissao", 1, 10, 1,
                            n.DataEmissao == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", n.DataEmissao)));
  raiz->AppendChild(GerarServico());
  raiz->AppendChild(GerarPrestador());
  raiz->AppendChild(GerarTomador());
  raiz->AppendChild(GerarOrgaoGerador());
  raiz->AppendChild(GerarOutrosImpostos());
  // Runs once the groups are in place and before the root is moved into the document, after which
  // raiz no longer holds the tree.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
