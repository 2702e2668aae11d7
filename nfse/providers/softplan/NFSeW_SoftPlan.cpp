/*
 * Writes the note as a SoftPlan request, either a new RPS or, when Substituta is set, one that
 * replaces an issued note. GerarXml picks the root name and one of two lists of element names, and
 * GerarCampo turns each name into its element, so the lists alone decide which elements are asked
 * for and in what order. The items come from GerarItens, which writes a shorter form for a
 * replacement. Rates of a note that was read are written from the text the reader kept.
 */
#include "nfse/providers/softplan/NFSeW_SoftPlan.h"

#include <string>

#include "dfe/base/StrUtils.h"
#include "dfe/base/Variant.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/softplan/NFSeR_SoftPlan.h"

namespace tarvo::nfse {

namespace {

// The elements of each document, in the alphabetical order the system reads them in.
constexpr std::string_view kCamposRpsSoftPlan[] = {
    "bairroTomador",   "baseCalculo",       "cfps",                  "codigoMunicipioTomador",
    "codigoPostalTomador", "complementoEnderecoTomador", "dadosAdicionais", "dataEmissao",
    "emailTomador",    "identificacao",     "identificacaoTomador",  "inscricaoMunicipalTomador",
    "itensServico",    "logradouroTomador", "nomeMunicipioTomador",  "numeroAEDF",
    "numeroEnderecoTomador", "paisTomador", "razaoSocialTomador",    "telefoneTomador",
    "ufTomador",       "valorISSQN",        "valorTotalServicos"};
// A replacement names the note it replaces in "nuNotaFiscal" and leaves out the totals, the issue
// date, the CFPS and the taker's CPF or CNPJ. The order ignores case, so "numeroEnderecoTomador"
// comes before "nuNotaFiscal". A new element needs its place here or in the list above and also a
// branch in GerarCampo.
constexpr std::string_view kCamposSubstitutaSoftPlan[] = {
    "bairroTomador",     "codigoPostalTomador", "complementoEnderecoTomador", "dadosAdicionais",
    "emailTomador",      "identificacao",       "inscricaoMunicipalTomador",  "itensServico",
    "logradouroTomador", "numeroAEDF",          "numeroEnderecoTomador",      "nuNotaFiscal",
    "razaoSocialTomador", "telefoneTomador"};

}  // namespace

TNFSeW_SoftPlan::~TNFSeW_SoftPlan() = default;

// The options are set after Configuracao so that this layout's values prevail. Alerts and document
// are emptied before building, so the same writer can be run again without carrying over an
// earlier result.
bool TNFSeW_SoftPlan::GerarXml() {
  Configuracao();
  Opcoes().DecimalChar = '.';
  // The system reads ";" as a line break of its texts, as its answers write them.
  Opcoes().QuebraLinha = Provider().ConfigGeral().QuebradeLinha;
  ListaDeAlertas.clear();
  Document().Clear();
  // Must be set before the elements are built, since "identificacao" is written from InfID.ID and
  // not from the RPS number directly.
  NFSe->InfID.ID = NFSe->IdentificacaoRps.Numero;
  TNoXml raiz = CreateElement(Substituta ? "xmlProcessamentoNfpseSubstituta" : "xmlProcessamentoNfpse");
  if (Substituta)
    for (std::string_view tag : kCamposSubstitutaSoftPlan) raiz->AppendChild(GerarCampo(tag));
  else
    for (std::string_view tag : kCamposRpsSoftPlan) raiz->AppendChild(GerarCampo(tag));
  DefinirRaiz(std::move(raiz));
  return true;
}

// Maps one element name to its value in the note. The helpers texto and valor use the name asked
// for as the element's name, so a branch only states its limits and its source.
TNFSeWClass::TNoXml TNFSeW_SoftPlan::GerarCampo(std::string_view ATag) {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  const TDadosTomador& t = n.Tomador;
  const TEndereco& e = t.Endereco;
  const TValores& v = n.Servico.Valores;
  const std::string tag(ATag);
  auto texto = [&](int min, int max, int ocorrencia, const std::string& valor) {
    return AddNode(tcStr, "#1", tag, min, max, ocorrencia, valor);
  };
  auto valor = [&](double d) { return AddNode(tcDe2, "#1", tag, 1, 15, 1, d); };
  if (tag == "bairroTomador") return texto(0, 60, 1, e.Bairro);
  if (tag == "baseCalculo") return valor(v.BaseCalculo);
  if (tag == "cfps") return texto(4, 4, 1, n.Servico.CFPS);
  if (tag == "codigoMunicipioTomador") return texto(7, 7, 0, e.CodigoMunicipio);
  if (tag == "codigoPostalTomador") return texto(8, 8, 1, e.CEP);
  if (tag == "complementoEnderecoTomador") return texto(1, 30, 0, e.Complemento);
  if (tag == "dadosAdicionais") return texto(0, 600, 0, n.OutrasInformacoes);
  if (tag == "dataEmissao") return AddNode(tcDat, "#1", tag, 1, 10, 1, Variant::FromDateTime(n.DataEmissao));
  if (tag == "emailTomador") return texto(6, 500, 1, t.Contato.Email);
  if (tag == "identificacao") return texto(1, 10, 1, n.InfID.ID);
  // The taker's CPF or CNPJ is reduced to digits, so 123.456.789-09 goes out as 12345678909; the
  // telephone is treated the same way. The postal code is written as the note holds it.
  if (tag == "identificacaoTomador") return texto(0, 20, 1, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj));
  if (tag == "inscricaoMunicipalTomador") return texto(0, 30, 0, t.IdentificacaoTomador.InscricaoMunicipal);
  if (tag == "itensServico") return GerarItens();
  if (tag == "logradouroTomador") return texto(0, 60, 1, e.Endereco);
  if (tag == "nomeMunicipioTomador") return texto(0, 60, 0, e.xMunicipio);
  if (tag == "numeroAEDF") return texto(6, 7, 1, ChaveAutoriz);
  if (tag == "numeroEnderecoTomador") return texto(0, 9, 0, e.Numero);
  if (tag == "nuNotaFiscal") return AddNode(tcInt, "#1", tag, 0, 9, 1, n.NfseSubstituida);
  if (tag == "paisTomador") return AddNode(tcInt, "#1", tag, 0, 9, 0, e.CodigoPais);
  if (tag == "razaoSocialTomador") return texto(0, 80, 1, t.RazaoSocial);
  if (tag == "telefoneTomador") return texto(0, 10, 0, OnlyNumbers(t.Contato.Telefone));
  if (tag == "ufTomador") return texto(2, 2, 0, e.UF);
  if (tag == "valorISSQN") return valor(v.ValorIss);
  if (tag == "valorTotalServicos") return valor(v.ValorServicos);
  // Reached only by a name without a branch above. All names of both lists have one, so this
  // matters when a list grows.
  return nullptr;
}

// The container is returned even when the note has no items. Within an item the elements keep the
// alphabetical order, which is why the description stands between two blocks that a replacement
// skips: there it is the only element of the item.
TNFSeWClass::TNoXml TNFSeW_SoftPlan::GerarItens() {
  using enum TZUReTipoCampo;
  TNoXml itens = CreateElement("itensServico");
  const TItemServicoCollection& lista = NFSe->Servico.ItemServico;
  // The index is also the key of the rate text the reader kept. Items of a note that was read must
  // therefore stay in the order they were read in, or a rate would be looked up under another
  // item's key.
  for (int i = 0; i < lista.Count(); ++i) {
    const TItemServicoCollectionItem& it = *lista.Items(i);
    TNoXml item = CreateElement("itemServico");
    if (!Substituta) {
      // The system takes the rate as a fraction: 5 % is 0.0500. An item read states it so
      // already: its text again.
      item->AppendChild(AddNodeLido(GrupoItemSoftPlan(i), tcDe4, "#1", "aliquota", 1, 6, 1, it.Aliquota, {},
                                    it.Aliquota / 100));
      item->AppendChild(AddNode(tcDe4, "#1", "baseCalculo", 1, 15, 1, it.BaseCalculo));
      item->AppendChild(AddNode(tcStr, "#1", "cst", 1, 5, 1, it.CodServ));
    }
    // For a note that was read, this text already opens with the CNAE the reader put there; the
    // reader recognises it and does not add it a second time.
    item->AppendChild(AddNode(tcStr, "#1", "descricaoServico", 0, 1500, 1, it.Descricao));
    if (!Substituta) {
      // The item's own CNAE id has priority, and its CNAE code is written when there is none. The
      // reader keeps the two in separate fields.
      item->AppendChild(AddNode(tcStr, "#1", "idCNAE", 0, 5, 1, it.idCnae.empty() ? it.CodigoCnae : it.idCnae));
      // The quantity has two decimals where the amounts around it have four, so a quantity of
      // 1.255 cannot be written in full.
      item->AppendChild(AddNode(tcDe2, "#1", "quantidade", 1, 8, 1, it.Quantidade));
      item->AppendChild(AddNode(tcDe4, "#1", "valorTotal", 1, 15, 1, it.ValorTotal));
      item->AppendChild(AddNode(tcDe4, "#1", "valorUnitario", 1, 15, 1, it.ValorUnitario));
    }
    itens->AppendChild(std::move(item));
  }
  return itens;
}

}  // namespace tarvo::nfse
