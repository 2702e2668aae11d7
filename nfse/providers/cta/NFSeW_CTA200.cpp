/*
 * Builds the "Rps" element from the NFSe model, one method per group, appended in a fixed order.
 * The service positions come before the values because each of them adds its total to
 * FpValorTotalDosServicos, which the values group then states. Computed amounts go through
 * AddNodeLido and the finished tree through RestaurarGrupoLido, the counterparts of what
 * TNFSeR_CTA200 stores in Lidos when it reads a document. Enumerated values are turned into codes
 * by the provider, so the same tables serve writing and reading.
 */
#include "nfse/providers/cta/NFSeW_CTA200.h"

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/base/Variant.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"

namespace tarvo::nfse {

namespace {

// The layout's date and time: "yyyy-mm-ddThh:nn:ss", no zone; empty for no date.
std::string DataHoraCTA(TDateTime d) { return d == 0 ? std::string() : FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", d); }

}  // namespace

TNFSeW_CTA200::~TNFSeW_CTA200() = default;

// With taxes of 133.00 on a net value of 950.00 the result is 133 / 950 * 100 = 14. A net value of
// zero or below gives 0, which also avoids the division by zero. The reader calls this too, so a
// change here affects both directions.
double TNFSeW_CTA200::CargaTributaria(const TValores& v) {
  return v.ValorLiquidoNfse > 0 ? v.ValorTotalTributos / v.ValorLiquidoNfse * 100 : 0;
}

bool TNFSeW_CTA200::GerarXml() {
  Configuracao();
  // The decimal separator is set before a node is created, since the amounts are formatted as they
  // are added.
  Opcoes().DecimalChar = '.';
  ListaDeAlertas.clear();
  Document().Clear();
  // The sum is a member and GerarServico only adds to it; without this reset a second call on the
  // same writer would state the totals of both runs.
  FpValorTotalDosServicos = 0;
  NFSe->InfID.ID = OnlyNumbers(NFSe->IdentificacaoRps.Numero);

  TNoXml raiz = CreateElement("Rps");
  raiz->AppendChild(GerarIdentificacaoRps());
  const int itens = NFSe->Servico.ItemServico.Count();
  // Called with the real number of items, not the number written: with seven items the loop below
  // still stops at the fifth, and the alert is what tells the caller.
  AlertarOcorrencias(itens, kMaxServicos, "#1", "Servico");
  // Runs over the positions, not the items, so a note with one item still gets "Servico2" to
  // "Servico5".
  for (int i = 1; i <= kMaxServicos; ++i) raiz->AppendChild(GerarServico(i));
  raiz->AppendChild(GerarValores());
  raiz->AppendChild(GerarInformacoes());
  raiz->AppendChild(GerarValoresRetencoes());
  raiz->AppendChild(AddNode(TZUReTipoCampo::tcStr, "#1", "Observacoes", 1, 190, 1, NFSe->OutrasInformacoes));
  raiz->AppendChild(GerarTomador());
  raiz->AppendChild(GerarEndereco());
  // Works on the complete tree, so it follows the last group and precedes the move below, which
  // leaves raiz empty.
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_CTA200::GerarIdentificacaoRps() {
  using enum TZUReTipoCampo;
  const TNFSe& n = *NFSe;
  TNoXml no = CreateElement("IdentificacaoRps");
  // Digits only, like the InfID.ID set in GerarXml: "RPS-123" becomes "123".
  no->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 15, 1, OnlyNumbers(n.IdentificacaoRps.Numero), "Numero do RPS"));
  // The 19 characters are the exact length of a moment such as "2024-03-05T14:07:09".
  no->AppendChild(AddNode(tcStr, "#2", "DataDeEmissao", 19, 19, 1, DataHoraCTA(n.DataEmissaoRps),
                          "Data e Hora de Emissão"));
  // Month and year of the competence, as "mm-yyyy".
  no->AppendChild(AddNode(tcStr, "#2", "Competencia", 7, 7, 1,
                          n.Competencia == 0 ? std::string() : FormatDateTime("mm-yyyy", n.Competencia)));
  no->AppendChild(AddNode(tcStr, "#2", "LocalDaPrestacao", 7, 7, 1, n.Servico.CodigoMunicipio));
  no->AppendChild(AddNode(tcInt, "#2", "LocalDoRecolhimento", 7, 7, 1, n.Servico.MunicipioIncidencia));
  no->AppendChild(AddNode(tcStr, "#2", "CodigoDaObra", 6, 6, 1, n.ConstrucaoCivil.CodigoObra));
  no->AppendChild(AddNode(tcStr, "#3", "TipoDeTributacao", 1, 1, 1, Provider().TipoTributacaoRPSToStr(n.TipoTributacaoRPS)));
  return no;
}

// APosicao counts from 1 and the collection from 0, so position 3 reads Items(2). Past the last
// item the pointer is null and the group is filled with an empty text and zeros. Each call adds to
// the services' total, so every position must be generated exactly once per document.
TNFSeWClass::TNoXml TNFSeW_CTA200::GerarServico(int APosicao) {
  using enum TZUReTipoCampo;
  const TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  const TItemServicoCollectionItem* item = APosicao <= itens.Count() ? itens.Items(APosicao - 1) : nullptr;
  const double quantidade = item ? item->Quantidade : 0;
  const double unitario = item ? item->ValorUnitario : 0;
  const double total = quantidade * unitario;
  // An absent item adds 0, so the padding positions do not disturb the sum. Items of 2 x 50.00 and
  // 1 x 30.00 leave 130.00 for the values group.
  FpValorTotalDosServicos += total;
  const std::string grupo = "Servico" + std::to_string(APosicao);
  TNoXml no = CreateElement(grupo);
  no->AppendChild(AddNode(tcInt, "#1", "QuantidadeDoItem", 1, 10, 1, static_cast<long long>(quantidade)));
  no->AppendChild(AddNode(tcStr, "#1", "DescritivoDoItem", 1, 60, 1, item ? item->Descricao : std::string()));
  no->AppendChild(AddNode(tcDe2, "#1", "ValorUnitarioDoItem", 1, 15, 1, unitario));
  no->AppendChild(AddNodeLido(grupo, tcDe2, "#1", "ValorTotalDoItem", 1, 15, 1, total));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_CTA200::GerarValores() {
  using enum TZUReTipoCampo;
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("Valores");
  // Takes the sum built by GerarServico and not the model's ValorServicos, so the total stated
  // agrees with the positions in this same document. It is right only after all five have been
  // generated.
  no->AppendChild(AddNodeLido("Valores", tcDe2, "#1", "ValorTotalDosServicos", 1, 15, 1, FpValorTotalDosServicos));
  no->AppendChild(AddNode(tcDe2, "#1", "ValorDeducoes", 1, 15, 1, v.ValorDeducoes));
  no->AppendChild(AddNode(tcDe2, "#1", "DescontoIncondicionado", 1, 15, 1, v.DescontoIncondicionado,
                          "Valor Desconto Incondicionado"));
  no->AppendChild(AddNode(tcDe2, "#1", "DescontoCondicionado", 1, 15, 1, v.DescontoCondicionado,
                          "Valor Desconto Condicionado"));
  no->AppendChild(AddNode(tcDe2, "#1", "BaseDeCalculoDoISS", 1, 15, 1, v.BaseCalculo));
  no->AppendChild(AddNode(tcDe2, "#1", "Aliquota", 1, 5, 1, v.Aliquota, "Alíquota"));
  no->AppendChild(AddNode(tcDe2, "#1", "ValorIss", 1, 15, 1, v.ValorIss, "Valor do Imposto sobre Serviço"));
  no->AppendChild(AddNode(tcDe2, "#1", "ValorLiquidoNota", 1, 15, 1, v.ValorLiquidoNfse));
  // The percentage; the next field, with the similar name, is the amount it derives from. The
  // reader fills ValorTotalTributos from the amount alone.
  no->AppendChild(AddNodeLido("Valores", tcDe2, "#1", "CargaTributariaTotal", 1, 15, 1, CargaTributaria(v)));
  no->AppendChild(AddNode(tcDe2, "#1", "ValorCargaTributariaTotal", 1, 15, 1, v.ValorTotalTributos));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_CTA200::GerarInformacoes() {
  using enum TZUReTipoCampo;
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("Informacoes");
  no->AppendChild(AddNode(tcStr, "#1", "IssRetido", 1, 1, 1, Provider().SituacaoTributariaToStr(s.Valores.IssRetido),
                          "Indicador de ISS Retido"));
  no->AppendChild(AddNode(tcStr, "#1", "ResponsavelRecolhimento", 1, 1, 1,
                          Provider().ResponsavelRetencaoToStr(s.ResponsavelRetencao),
                          "Indicador de Responsável pela Retenção"));
  // The list item is formatted, and its occurrence set, by the writer's configured members, so it
  // can vary without a change here.
  no->AppendChild(AddNode(tcStr, "#1", "ItemListaServico", 1, 8, NrOcorrItemListaServico,
                          FormatarItemServico(s.ItemListaServico, FormatoItemListaServico)));
  no->AppendChild(AddNode(tcStr, "#1", "ClassificacaoCNAE", 1, 9, 1, OnlyNumbers(s.CodigoCnae)));
  no->AppendChild(AddNode(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, 1, s.CodigoTributacaoMunicipio));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_CTA200::GerarValoresRetencoes() {
  using enum TZUReTipoCampo;
  const TValores& v = NFSe->Servico.Valores;
  // The INSS withheld has a base of its own, which may differ from the ISS's.
  const std::pair<const char*, double> campos[] = {
      {"AliquotaPIS", v.AliquotaPis},   {"ValorPIS", v.ValorPis},   {"AliquotaCOFINS", v.AliquotaCofins},
      {"ValorCOFINS", v.ValorCofins},   {"AliquotaCSLL", v.AliquotaCsll}, {"ValorCSLL", v.ValorCsll},
      {"BaseCalculoINSS", v.BaseCalculoInss}, {"AliquotaINSS", v.AliquotaInss}, {"ValorINSS", v.ValorInss},
      {"AliquotaIR", v.AliquotaIr},     {"ValorIR", v.ValorIr},
  };
  TNoXml no = CreateElement("ValoresRetencoes");
  // The elements come out in the order of the table, and the reader finds them by these exact
  // tags, so a row renamed here must be renamed there as well.
  for (const auto& [tag, valor] : campos) no->AppendChild(AddNode(tcDe2, "#1", tag, 1, 15, 1, valor));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_CTA200::GerarTomador() {
  using enum TZUReTipoCampo;
  const TDadosTomador& t = NFSe->Tomador;
  std::string tipo;
  // The layout distinguishes only company and individual, so the three kinds of company share "1".
  // A type not listed leaves the code empty instead of guessing one.
  switch (t.IdentificacaoTomador.Tipo) {
    case TTipoPessoa::tpPJdoMunicipio:
    case TTipoPessoa::tpPJforaMunicipio:
    case TTipoPessoa::tpPJforaPais: tipo = "1"; break;
    case TTipoPessoa::tpPF: tipo = "2"; break;
    default: break;
  }
  TNoXml no = CreateElement("Tomador");
  no->AppendChild(AddNode(tcStr, "#1", "Tipo", 1, 1, 1, tipo));
  no->AppendChild(AddNode(tcStr, "#1", "CpfCnpj", 1, 14, 1, t.IdentificacaoTomador.CpfCnpj));
  no->AppendChild(AddNode(tcStr, "#1", "InscricaoMunicipal", 1, 15, 1, t.IdentificacaoTomador.InscricaoMunicipal));
  no->AppendChild(AddNode(tcStr, "#1", "InscricaoEstadual", 1, 20, 1, t.IdentificacaoTomador.InscricaoEstadual));
  no->AppendChild(AddNode(tcStr, "#1", "RazaoSocial", 1, 115, 0, t.RazaoSocial));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_CTA200::GerarEndereco() {
  using enum TZUReTipoCampo;
  const TDadosTomador& t = NFSe->Tomador;
  const TEndereco& e = t.Endereco;
  TNoXml no = CreateElement("Endereco");
  no->AppendChild(AddNode(tcStr, "#1", "TipoLogradouro", 1, 50, 1, e.TipoLogradouro));
  no->AppendChild(AddNode(tcStr, "#1", "Logradouro", 1, 125, 1, e.Endereco));
  no->AppendChild(AddNode(tcStr, "#1", "Numero", 1, 10, 1, e.Numero));
  no->AppendChild(AddNode(tcStr, "#1", "Complemento", 1, 60, 1, e.Complemento));
  no->AppendChild(AddNode(tcStr, "#1", "Bairro", 1, 60, 1, e.Bairro));
  no->AppendChild(AddNode(tcStr, "#1", "CodigoMunicipio", 7, 7, 1, OnlyNumbers(e.CodigoMunicipio)));
  no->AppendChild(AddNode(tcStr, "#1", "Uf", 2, 2, 1, e.UF));
  no->AppendChild(AddNode(tcInt, "#1", "CodigoPais", 4, 4, 1, e.CodigoPais));
  // Punctuation is dropped so that the value fits the fixed length: "12345-678" becomes the eight
  // digits "12345678".
  no->AppendChild(AddNode(tcStr, "#1", "Cep", 8, 8, 1, OnlyNumbers(e.CEP)));
  // The taker's phone and e-mail are part of this group in the layout, though they come from
  // Contato.
  no->AppendChild(AddNode(tcStr, "#1", "TelefoneContatoTomador", 1, 11, 1, OnlyNumbers(t.Contato.Telefone)));
  no->AppendChild(AddNode(tcStr, "#1", "EmailTomador", 1, 80, 1, t.Contato.Email));
  return no;
}

}  // namespace tarvo::nfse
