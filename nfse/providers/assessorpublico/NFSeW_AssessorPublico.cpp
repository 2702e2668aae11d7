/*
 * Builds the XML of one RPS, in two variants of the NOTA layout, from the note the writer holds in
 * NFSe. Each GerarXml resets the writer with IniciarNota, creates a detached NOTA element and
 * appends the fields in the order the layout wants them, so the order of the calls is the order of
 * the output. GerarCamposComuns fills the block both variants share, at the point where it is
 * called. After the items come the item count check, the restoring of what a document read had
 * carried, and last the handover of the tree to DefinirRaiz.
 */
#include "nfse/providers/assessorpublico/NFSeW_AssessorPublico.h"

#include <string>
#include <tuple>
#include <utility>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/NFSeR_AssessorPublico.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Serves the alert only: the item loops do not stop at it, so a note with 11 items is written with
// 11 SERVICO elements and gets the alert.
constexpr int kMaximoItensNota = 10;

}  // namespace

TNFSeW_AssessorPublico::TNFSeW_AssessorPublico(TZUReNFSeXProvider* AOwner) : TNFSeWClass(AOwner) {}
TNFSeW_AssessorPublico::~TNFSeW_AssessorPublico() = default;
TNFSeW_Smart4::TNFSeW_Smart4(TZUReNFSeXProvider* AOwner) : TNFSeW_AssessorPublico(AOwner) {}
TNFSeW_Smart4::~TNFSeW_Smart4() = default;

// Must run before anything else in a GerarXml. The decimal point is set after Configuracao(), so
// it prevails over whatever that call leaves there, and clearing the alerts and the document lets
// one writer serve several notes without mixing them.
void TNFSeW_AssessorPublico::IniciarNota() {
  Configuracao();
  Opcoes().DecimalChar = '.';
  ListaDeAlertas.clear();
  Document().Clear();
}

// LocalPelaPrestacao says whether the stated place of service may also make the note local; when
// false, only the comparison of the two city codes decides.
void TNFSeW_AssessorPublico::GerarCamposComuns(TZUReXmlNode& r, bool LocalPelaPrestacao) {
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  auto add = [&](TZUReTipoCampo tipo, const char* tag, int min, int max, int ocorrencia, const Variant& valor) {
    Campo(r, tipo, tag, min, max, ocorrencia, valor);
  };
  // The provider's GerarMsgDadosEmitir cuts the month and the year of the lot out of this very
  // text by position, so the tag and the "dd/mm/yyyy" form must change on both sides together. A
  // date of zero gives an empty text.
  add(tcStr, "DATAEMISSAO", 1, 10, 1, n.DataEmissao > 0 ? FormatDateTime("dd/mm/yyyy", n.DataEmissao) : "");
  add(tcHor, "HORAEMISSAO", 1, 10, 1, Variant::FromDateTime(n.DataEmissao));
  // The codes are compared as text: "3550308" matches the number 3550308, while an empty
  // CodigoMunicipio matches nothing, since a zero incidence becomes "0".
  const bool mesmaCidade = s.CodigoMunicipio == std::to_string(s.MunicipioIncidencia);
  const bool dentro = mesmaCidade || (LocalPelaPrestacao && s.LocalPrestacao == TLocalPrestacao::lpMunicipio);
  add(tcStr, "LOCAL", 1, 1, 1, dentro ? "D" : "F");
  // State and city are written only for a service outside ("F"); a local one ("D") goes without
  // both elements.
  if (!dentro) {
    add(tcStr, "UFFORA", 1, 2, 1, s.UFPrestacao);
    add(tcStr, "MUNICIPIOFORA", 1, 7, 1, std::to_string(s.MunicipioIncidencia));
  }
  add(tcInt, "SITUACAO", 1, 4, 1, n.Situacao);
  // Only stRetencao gives "S"; every other situation counts as not withheld.
  add(tcStr, "RETIDO", 1, 1, 1, v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "S" : "N");
  add(tcStr, "ATIVIDADE", 1, 10, 1, s.CodigoCnae);
  add(tcDe2, "ALIQUOTAAPLICADA", 1, 5, 1, v.Aliquota);
  add(tcDe2, "DEDUCAO", 1, 15, 1, v.ValorDeducoes);
  // A note read from a document that stated IMPOSTO apart from OUTRASRETENCOES writes it back as read.
  r.AppendChild(AddNodeLido("NOTA", tcDe2, "#1", "IMPOSTO", 1, 15, 1, v.valorOutrasRetencoes));
  add(tcDe2, "RETENCAO", 1, 15, 1, v.ValorIssRetido);
}

// Counts the items of the note, not the elements written, so its place after the loop does not
// affect the result.
void TNFSeW_AssessorPublico::ConferirQuantidadeItens() {
  AlertarOcorrencias(NFSe->Servico.ItemServico.Count(), kMaximoItensNota, "#54", "SERVICO");
}

// Here the taker and the federal taxes are direct children of NOTA, with no group around them. The
// result is true on every path; a note with too many items shows in the alerts, not in the return
// value.
bool TNFSeW_AssessorPublico::GerarXml() {
  IniciarNota();
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const TDadosTomador& t = n.Tomador;

  TNoXml raiz = CreateElement("NOTA");
  auto add = [this](TZUReXmlNode& pai, TZUReTipoCampo tipo, const char* tag, int min, int max, int ocorrencia,
                    const Variant& valor) { Campo(pai, tipo, tag, min, max, ocorrencia, valor); };
  add(*raiz, tcStr, "LOTE", 1, 15, 1, n.NumeroLote);
  add(*raiz, tcStr, "SEQUENCIA", 1, 15, 1, n.IdentificacaoRps.Numero);
  // With true, a service stated as lent in the municipality is "D" even when the two city codes
  // differ.
  GerarCamposComuns(*raiz, true);
  add(*raiz, tcStr, "OBSERVACAO", 1, 1000, 1, s.Discriminacao);
  add(*raiz, tcStr, "CPFCNPJ", 1, 14, 1, t.IdentificacaoTomador.CpfCnpj);
  add(*raiz, tcStr, "RGIE", 1, 14, 1, t.IdentificacaoTomador.InscricaoEstadual);
  add(*raiz, tcStr, "NOMERAZAO", 1, 60, 1, t.RazaoSocial);
  add(*raiz, tcStr, "NOMEFANTASIA", 1, 60, 1, t.NomeFantasia);
  add(*raiz, tcStr, "MUNICIPIO", 1, 7, 1, t.Endereco.CodigoMunicipio);
  add(*raiz, tcStr, "BAIRRO", 1, 60, 1, t.Endereco.Bairro);
  add(*raiz, tcStr, "CEP", 1, 10, 1, t.Endereco.CEP);
  add(*raiz, tcStr, "PREFIXO", 1, 10, 1, t.Endereco.TipoLogradouro);
  add(*raiz, tcStr, "LOGRADOURO", 1, 60, 1, t.Endereco.Endereco);
  add(*raiz, tcStr, "COMPLEMENTO", 1, 60, 1, t.Endereco.Complemento);
  add(*raiz, tcStr, "NUMERO", 1, 10, 1, t.Endereco.Numero);
  add(*raiz, tcStr, "EMAIL", 1, 100, 1, t.Contato.Email);
  add(*raiz, tcStr, "DENTROPAIS", 1, 1, 1, TextoDoGrupoLido("DENTROPAIS", "S"));
  add(*raiz, tcDatVcto, "DATAVENCIMENTO", 1, 10, 0, Variant::FromDateTime(n.Vencimento));
  // The first row spells out std::tuple so that the type of the list can be deduced; the bare
  // braces that follow convert to it. A new tax needs its tag, its flag and its value in one row.
  for (const auto& [tag, flag, valor] : {std::tuple{"PIS", "RETPIS", v.ValorPis}, {"COFINS", "RETCOFINS", v.ValorCofins},
                                         {"INSS", "RETINSS", v.ValorInss}, {"IR", "RETIR", v.ValorIr},
                                         {"CSLL", "RETCSLL", v.ValorCsll}}) {
    add(*raiz, tcDe2, tag, 1, 15, 1, valor);
    // An issued note's amount above zero is withheld; a document read says which it withheld.
    const std::optional<std::string> lido =
        NFSe->Lidos.Texto(std::string(TNFSeR_AssessorPublico::kGrupoLido) + "/" + flag, valor);
    // A flag read wins over the amount: "N" read is written as "N", and an empty one read leaves
    // the element out even with an amount. With nothing read, 12.50 gives "S" and 0 gives no flag.
    if (lido ? !lido->empty() : valor > 0) add(*raiz, tcStr, flag, 1, 1, 1, lido ? *lido : std::string("S"));
  }
  TZUReXmlNode* servicos = raiz->AppendChild(CreateElement("SERVICOS"));
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& it = *s.ItemServico.Items(i);
    TZUReXmlNode* servico = servicos->AppendChild(CreateElement("SERVICO"));
    add(*servico, tcStr, "DESCRICAO", 1, 60, 1, it.Descricao);
    add(*servico, tcDe2, "VALORUNIT", 1, 15, 1, it.ValorUnitario);
    add(*servico, tcDe2, "QUANTIDADE", 1, 10, 1, it.Quantidade);
    add(*servico, tcDe2, "DESCONTO", 1, 10, 1, it.DescontoIncondicionado);
  }
  ConferirQuantidadeItens();
  // Runs once all the fields are in the tree and while the root is still at hand.
  RestaurarGrupoLido(*raiz);
  // The move gives the root away, so nothing may be added through raiz after this line.
  DefinirRaiz(std::move(raiz));
  return true;
}

// Follows the same steps as the base layout with another order and grouping: RPS comes before
// LOTE, the taker and the taxes have their own parents, the taxes carry no retention flags and the
// items have no discount.
bool TNFSeW_Smart4::GerarXml() {
  IniciarNota();
  const TNFSe& n = *NFSe;
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const TDadosTomador& t = n.Tomador;

  TNoXml raiz = CreateElement("NOTA");
  auto add = [this](TZUReXmlNode& pai, TZUReTipoCampo tipo, const char* tag, int min, int max, int ocorrencia,
                    const Variant& valor) { Campo(pai, tipo, tag, min, max, ocorrencia, valor); };
  add(*raiz, tcStr, "RPS", 1, 15, 1, n.IdentificacaoRps.Numero);
  add(*raiz, tcStr, "LOTE", 1, 15, 1, n.NumeroLote);
  // The place of an issued note follows its cities; a document read states it.
  GerarCamposComuns(*raiz, NotaLida());
  // The description carries the city's line break (CR LF), which the writer's clean-up would
  // otherwise turn into the options' one.
  const std::string observacao = ComQuebrasDeLinha(s.Discriminacao);
  // The option is swapped for this one field and put back right after it, so that the other fields
  // keep the writer's own line break.
  const std::string quebra = Opcoes().QuebraLinha;
  Opcoes().QuebraLinha = Provider().ConfigGeral().QuebradeLinha;
  add(*raiz, tcStr, "OBSERVACAO", 1, 1000, 0, observacao);
  Opcoes().QuebraLinha = quebra;
  add(*raiz, tcStr, "DEDMATERIAIS", 1, 1, 1, TextoDoGrupoLido("DEDMATERIAIS", "S"));

  TZUReXmlNode* tomador = raiz->AppendChild(CreateElement("TOMADOR"));
  const std::string& documento = t.IdentificacaoTomador.CpfCnpj;
  // The letter worked out here is "F" for a document of exactly 11 characters after trimming and
  // "J" for anything else, an empty document included.
  tomador->AppendChild(
      AddNodeLido("TOMADOR", "#1", "NATUREZA", 1, 1, 1, documento, Trim(documento).size() == 11 ? "F" : "J"));
  add(*tomador, tcStr, "CPFCNPJ", 1, 14, 1, t.IdentificacaoTomador.CpfCnpj);
  add(*tomador, tcStr, "NOMERAZAO", 1, 60, 1, t.RazaoSocial);
  add(*tomador, tcStr, "NOMEFANTASIA", 1, 60, 0, t.NomeFantasia);
  add(*tomador, tcStr, "MUNICIPIO", 1, 7, 1, t.Endereco.CodigoMunicipio);
  add(*tomador, tcStr, "BAIRRO", 1, 60, 1, t.Endereco.Bairro);
  add(*tomador, tcStr, "CEP", 1, 10, 1, t.Endereco.CEP);
  add(*tomador, tcStr, "PREFIXO", 1, 10, 1, t.Endereco.TipoLogradouro);
  add(*tomador, tcStr, "LOGRADOURO", 1, 60, 1, t.Endereco.Endereco);
  add(*tomador, tcStr, "COMPLEMENTO", 1, 60, 1, t.Endereco.Complemento);
  add(*tomador, tcStr, "NUMERO", 1, 10, 1, t.Endereco.Numero);
  // The path names the group because DENTROPAIS sits inside TOMADOR here, while the base layout
  // has it directly under NOTA.
  add(*tomador, tcStr, "DENTROPAIS", 1, 1, 1, TextoDoGrupoLido("TOMADOR/DENTROPAIS", "S"));

  TZUReXmlNode* impostos = raiz->AppendChild(CreateElement("IMPOSTOS"));
  add(*impostos, tcStr, "RESPONSAVELIMPOSTO", 1, 1, 1, TextoDoGrupoLido("IMPOSTOS/RESPONSAVELIMPOSTO", "P"));
  // OUTRASRETENCOES comes from the same field that GerarCamposComuns passes for IMPOSTO, so a
  // change to valorOutrasRetencoes reaches both elements.
  for (const auto& [tag, valor] : {std::pair{"PIS", v.ValorPis}, {"COFINS", v.ValorCofins}, {"INSS", v.ValorInss},
                                   {"IR", v.ValorIr}, {"CSLL", v.ValorCsll}, {"OUTRASRETENCOES", v.valorOutrasRetencoes}})
    add(*impostos, tcDe2, tag, 1, 15, 1, valor);

  TZUReXmlNode* servicos = raiz->AppendChild(CreateElement("SERVICOS"));
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& it = *s.ItemServico.Items(i);
    TZUReXmlNode* servico = servicos->AppendChild(CreateElement("SERVICO"));
    add(*servico, tcStr, "SERVDESCRICAO", 1, 60, 1, it.Descricao);
    add(*servico, tcDe2, "SERVVALORUNIT", 1, 15, 1, it.ValorUnitario);
    add(*servico, tcDe2, "SERVQUANTIDADE", 1, 10, 1, it.Quantidade);
  }
  ConferirQuantidadeItens();
  RestaurarGrupoLido(*raiz);
  DefinirRaiz(std::move(raiz));
  return true;
}

}  // namespace tarvo::nfse
