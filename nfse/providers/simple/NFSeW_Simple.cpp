/*
 * Builds the "Nota" document of one RPS from the NFSe object. GerarXml resets the writer, appends
 * the fields in layout order, puts in the groups made by GerarTomador and GerarItens, and hands
 * the finished tree to DefinirRaiz. Values beyond the layout's limits for items and other
 * information raise alerts instead of stopping the generation. EscreverTipoTomadorSimple works
 * apart from the class, on text already serialized.
 */
#include "nfse/providers/simple/NFSeW_Simple.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Passed to the alert check only; GerarItens still writes the items beyond it.
constexpr int kMaximoItensSimple = 99;
constexpr std::size_t kTamanhoObservacaoSimple = 100;
// Ten pieces of 100 characters make the 1000 that the alert text in GerarXml names; change them
// together.
constexpr int kObservacoesSimple = 10;

}  // namespace

std::string EscreverTipoTomadorSimple(const std::string& xml) {
  // The blank goes before the ">" of both the opening and the closing tag. XML permits it there,
  // so a parser reads the same element, but a tree does not keep it: the replacement has to follow
  // serialization. A second run finds nothing to change.
  return StringReplace(StringReplace(xml, "<sTipoTomador>", "<sTipoTomador >"), "</sTipoTomador>",
                       "</sTipoTomador >");
}

TNFSeW_Simple::TNFSeW_Simple(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_Simple::~TNFSeW_Simple() = default;

TNFSeWClass::TNoXml TNFSeW_Simple::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  TNoXml no = CreateElement("tTomador");
  auto texto = [&](const char* tag, int max, const std::string& valor) {
    Campo(*no, tcStr, tag, 1, max, 0, valor);
  };
  texto("sCPFTomador", 14, OnlyNumbers(t.IdentificacaoTomador.CpfCnpj));
  texto("sNomeTomador", 60, t.RazaoSocial);
  texto("sCidadeTomador", 70, t.Endereco.xMunicipio);
  texto("sEnderecoTomador", 80, t.Endereco.Endereco);
  texto("sEmailTomador", 50, t.Contato.Email);
  texto("sUfTomador", 2, t.Endereco.UF);
  // Left out for a domestic taker, which TNFSeR_Simple reads back from the absence.
  if (t.TomadorExterior == TnfseSimNao::snSim) texto("sTipoTomador", 1, "E");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_Simple::GerarItens() {
  const TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  TNoXml no = CreateElement("tItens");
  for (int i = 0; i < itens.Count(); ++i) {
    const TItemServicoCollectionItem& it = *itens.Items(i);
    TNoXml item = CreateElement("Itens");
    item->AppendChild(AddNode(tcInt, "#1", "iSequencia", 1, 2, 1, i + 1));
    // The dots of the service code are dropped: "14.01" is written as "1401".
    item->AppendChild(AddNode(tcStr, "#1", "iServico", 1, 6, 1, OnlyNumbers(it.ItemListaServico)));
    item->AppendChild(AddNode(tcStr, "#1", "sCNAE", 1, 9, 1, it.CodigoCnae));
    item->AppendChild(AddNode(tcDe2, "#1", "nValorServico", 1, 15, 1, it.ValorUnitario));
    item->AppendChild(AddNode(tcStr, "#1", "sDescricao", 1, 140, 1, ComQuebrasDeLinha(it.Descricao)));
    item->AppendChild(AddNode(tcDe2, "#1", "nAliquota", 1, 15, 1, it.Aliquota));
    item->AppendChild(AddNode(tcDe2, "#1", "nValorIss", 1, 15, 1, it.ValorISS));
    item->AppendChild(AddNode(tcDe2, "#1", "nValorTotal", 1, 15, 1, it.ValorTotal));
    no->AppendChild(std::move(item));
  }
  AlertarOcorrencias(itens.Count(), kMaximoItensSimple, "#1", "Itens");
  return no;
}

bool TNFSeW_Simple::GerarXml() {
  Configuracao();
  // Alerts and tree of an earlier run are dropped, so the same writer can generate again.
  ListaDeAlertas.clear();
  Document().Clear();
  TNFSe& n = *NFSe;
  n.InfID.ID = n.IdentificacaoRps.Numero;
  const TValores& v = n.Servico.Valores;

  TNoXml raiz = CreateElement("Nota");
  auto no = [&](TNoXml e) { raiz->AppendChild(std::move(e)); };
  const Variant emissao = Variant::FromDateTime(n.DataEmissao);
  no(AddNode(tcStr, "#1", "sRetorno", 1, 2000, 1, ""));
  no(AddNode(tcStr, "#1", "sContribuinte", 1, 14, 1, OnlyNumbers(n.Prestador.IdentificacaoPrestador.CpfCnpj)));
  no(AddNode(tcInt, "#1", "iRecibo", 1, 8, 1, n.IdentificacaoRps.Numero));
  no(AddNode(tcDat, "#1", "dDataRecibo", 1, 10, 1, emissao));
  // The number 0 here and the empty "sCodigoVerificador" below are what TNFSeR_Simple recognizes
  // an RPS by; a value in either would make it read as an issued note.
  no(AddNode(tcInt, "#1", "iNota", 1, 8, 1, 0));
  no(AddNode(tcStr, "#1", "sSerie", 1, 2, 1, n.IdentificacaoRps.Serie));
  no(AddNode(tcDat, "#1", "dDataEmissao", 1, 10, 1, emissao));
  no(AddNode(tcStr, "#1", "sCodigoVerificador", 1, 2000, 1, ""));
  no(AddNode(tcStr, "#1", "sSituacao", 1, 1, 1,
             n.StatusRps == TStatusRPS::srNormal      ? "N"
             : n.StatusRps == TStatusRPS::srCancelado ? "C"
                                                      : ""));
  no(AddNode(tcStr, "#1", "sSt", 1, 1, 1, "N"));
  no(AddNode(tcStr, "#1", "sTributacao", 1, 1, 1, Provider().TipoTributacaoRPSToStr(n.TipoTributacaoRPS)));
  no(AddNode(tcDe2, "#1", "nValorTotal", 1, 15, 1, v.ValorServicos));
  no(AddNode(tcDe2, "#1", "nValorIss", 1, 15, 1, v.ValorIss));
  no(AddNode(tcDe2, "#1", "nValorBaseCalculo", 1, 15, 1, v.BaseCalculo));
  no(GerarTomador());
  // Taken from the same collection that GerarItens walks, so the count agrees with the "Itens"
  // written.
  no(AddNode(tcInt, "#1", "iLinhas", 2, 2, 1, n.Servico.ItemServico.Count()));
  no(AddNode(tcDe2, "#1", "nIrAliquota", 1, 15, 1, v.AliquotaIr));
  // The order of the pairs is the order of the elements in the document.
  for (const auto& [tag, valor] : {std::pair{"nIrValor", v.ValorIr}, std::pair{"nPisPasep", v.ValorPis},
                                   std::pair{"nCofins", v.ValorCofins}, std::pair{"nInss", v.ValorInss},
                                   std::pair{"nCsll", v.ValorCsll}})
    no(AddNode(tcDe2, "#1", tag, 1, 15, 1, valor));
  no(GerarItens());
  // The other information in pieces of 100 characters (not bytes: a letter is never cut), the
  // first one always written; the layout has no room beyond the tenth.
  const std::string observacao = ComQuebrasDeLinha(n.OutrasInformacoes);
  const std::size_t tamanho = Utf8Length(observacao);
  for (int i = 0; i < kObservacoesSimple; ++i) {
    const std::size_t inicio = static_cast<std::size_t>(i) * kTamanhoObservacaoSimple;
    // With 250 characters the pieces start at 0, 100 and 200, the last one 50 long, and 300 ends
    // the loop. Exactly 200 characters give two pieces and no empty third; an empty text still
    // gives the first.
    if (i > 0 && inicio >= tamanho) break;
    no(AddNode(tcStr, "#1", "sObservacao" + std::to_string(i + 1), 1, 100, 1,
               Utf8Substr(observacao, inicio, kTamanhoObservacaoSimple)));
  }
  // Exactly 1000 characters fit without an alert; from 1001 on the rest is left out and the user
  // is told.
  if (tamanho > kTamanhoObservacaoSimple * kObservacoesSimple)
    wAlerta("#1", "sObservacao10", "", "Tamanho maior que o máximo permitido: o texto além de 1000 caracteres não é enviado");
  // The tree is moved away here, so nothing can be appended through raiz after this.
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
