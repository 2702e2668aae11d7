/*
 * Builds the "Rps" document of one note. GerarXml applies the city's settings, settles the Id,
 * appends the groups in the layout's order and hands the finished tree over with DefinirRaiz. The
 * other Gerar methods each return a subtree that passes to its parent, or null where an optional
 * group has nothing to say. Values that an issued note computes go through AddNodeLido, with the
 * group names and keys under which TNFSeR_EL kept the texts of a document it read.
 */
#include "nfse/providers/el/NFSeW_EL.h"

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/el/NFSeR_EL.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

}  // namespace

TNFSeW_EL::~TNFSeW_EL() = default;

// Runs at the start of every GerarXml, so the city's parameters are applied afresh for each
// document. The base comes first, since the settings below replace its own.
void TNFSeW_EL::Configuracao() {
  TNFSeWClass::Configuracao();
  const TZUReNFSeXConfigParams& params = Provider().ConfigGeral().Params();
  // EL takes the service's code as the note holds it, unless the city asks for the dotted form.
  FormatoItemListaServico = params.TemParametro("NaoFormatarItemServico")
                                ? TFormatoItemListaServico::filsComFormatacaoSemZeroEsquerda
                                : TFormatoItemListaServico::filsNaoSeAplica;
  // Rates are divided by 100 unless the city has the parameter "NaoDividir100"; AliquotaEL
  // receives this as Dividir.
  DivAliq100 = !params.TemParametro("NaoDividir100");
}

// The 15 leading zeros guarantee enough characters to cut from. Number "123" with series "A" gives
// 15 zeros followed by "123A", whose last 15 characters are "00000000000123A". A longer number
// loses characters on the left, never the series at the end.
std::string TNFSeW_EL::GerarIdRps(const std::string& Numero, const std::string& Serie) {
  const std::string id = std::string(15, '0') + OnlyNumbers(Numero) + Serie;
  return id.substr(id.size() - 15);
}

// Brings the rate to a percentage first, then divides if asked. 0.05 becomes 5 and 5 stays 5, so
// both are written as 0.05 when dividing and as 5 otherwise. Exactly 1 counts as one percent and
// gives 0.01 when divided.
double TNFSeW_EL::AliquotaEL(double Aliquota, bool Dividir) {
  const double percentual = Aliquota < 1 ? Aliquota * 100 : Aliquota;
  return Dividir ? percentual / 100 : percentual;
}

// Alerts and document are emptied first, so one writer can be used again without carrying over
// anything from the note before.
bool TNFSeW_EL::GerarXml() {
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  const TNFSe& n = *NFSe;
  // A note read from an RPS keeps the Id the RPS stated while it is that RPS; an issued one gets
  // the Id built from its number and series.
  const std::optional<std::string> idLido = IdLido("Rps");
  // Stored in the note itself, so the caller sees the Id that was sent. "n" refers to the same
  // object, which is why the node below already reads the new value.
  NFSe->InfID.ID = idLido ? *idLido : GerarIdRps(n.IdentificacaoRps.Numero, n.IdentificacaoRps.Serie);

  TNoXml raiz = CreateElement("Rps");
  raiz->AppendChild(AddNode(tcStr, "#1", "Id", 1, 15, 1, n.InfID.ID, ""));
  // "1" when the provider's city and the city of the service differ, "2" when they are equal: the
  // computed value, passed beside the key built from the same two codes.
  const std::string local = n.Prestador.Endereco.CodigoMunicipio != n.Servico.CodigoMunicipio ? "1" : "2";
  raiz->AppendChild(AddNodeLido("Rps", "#2", "LocalPrestacao", 1, 1, 1, TNFSeR_EL::ChaveLocalPrestacao(n), local));
  raiz->AppendChild(
      AddNode(tcStr, "#3", "IssRetido", 1, 1, 1, Provider().SituacaoTributariaToStr(n.Servico.Valores.IssRetido), ""));
  raiz->AppendChild(AddNode(tcDatHor, "#4", "DataEmissao", 19, 19, 1, Variant::FromDateTime(n.DataEmissao),
                            "Data e Hora de Emissão"));
  raiz->AppendChild(GerarIdentificacaoRps());
  raiz->AppendChild(GerarPrestador());
  raiz->AppendChild(GerarTomador());
  // May be null, as may the replaced RPS further down: a note without these groups passes no
  // element here.
  raiz->AppendChild(GerarIntermediario());
  raiz->AppendChild(GerarServicos());
  raiz->AppendChild(GerarValores());
  raiz->AppendChild(GerarRpsSubstituido());
  raiz->AppendChild(AddNode(tcStr, "#", "Observacao", 1, 255, 0, ComQuebrasDeLinha(n.OutrasInformacoes), ""));
  // Written from StatusRps and not from the NFS-e's situation; for a note read from an RPS,
  // LerXmlRps has set it to match.
  raiz->AppendChild(AddNode(tcStr, "#", "Status", 1, 1, 1, Provider().StatusRPSToStr(n.StatusRps), ""));
  raiz->AppendChild(
      AddNode(tcStr, "#", "CodigoMunicipioPrestacao", 7, 7, 0, OnlyNumbers(n.Servico.CodigoMunicipio), ""));
  // Comes after the last child has been appended, so that it works on the complete tree, and
  // before the root is given away.
  RestaurarGrupoLido(*raiz);
  // The tree moves to the document here; "raiz" must not be used afterwards.
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_EL::GerarIdentificacaoRps() {
  const TIdentificacaoRps& rps = NFSe->IdentificacaoRps;
  TNoXml no = CreateElement("IdentificacaoRps");
  // Only the digits of the number are written, the same form GerarIdRps puts into the Id.
  no->AppendChild(AddNode(tcStr, "#", "Numero", 1, 15, 1, OnlyNumbers(rps.Numero), "Numero do RPS"));
  no->AppendChild(AddNode(tcStr, "#", "Serie", 1, 5, 1, rps.Serie, "Serie do RPS"));
  no->AppendChild(AddNode(tcStr, "#", "Tipo", 1, 1, 1, Provider().TipoRPSToStr(rps.Tipo), "Tipo do RPS"));
  return no;
}

// Appends to an element that already exists, which lets the intermediary carry these fields
// directly while the other parties wrap them in an element of their own.
void TNFSeW_EL::GerarIdentificacao(TZUReXmlNode& Pai, const std::string& Grupo, const TIdentificacao& Identificacao) {
  const std::string digitos = OnlyNumbers(Identificacao.CpfCnpj);
  Pai.AppendChild(AddNode(tcStr, "#", "CpfCnpj", 11, 14, 1, digitos, ""));
  // The kind follows from the length: 14 digits give "2", 11 give "1". The digits are also the
  // key, matching the one LerIdentificacao keeps the stated kind under.
  Pai.AppendChild(AddNodeLido(Grupo, "#", "IndicacaoCpfCnpj", 1, 1, 1, digitos, digitos.size() > 11 ? "2" : "1"));
  Pai.AppendChild(AddNode(tcStr, "#", "InscricaoMunicipal", 1, 15, 0, Identificacao.InscricaoMunicipal, ""));
}

// Nome is both the element's name and the group of the kept text, so the two cannot drift apart.
TNFSeWClass::TNoXml TNFSeW_EL::GerarIdentificacao(const std::string& Nome, const TIdentificacao& Identificacao) {
  TNoXml no = CreateElement(Nome);
  GerarIdentificacao(*no, Nome, Identificacao);
  return no;
}

// The fiscal choices come from the note and not from the provider's data, but the layout places
// them inside this group; LerPrestador puts them back on the note.
TNFSeWClass::TNoXml TNFSeW_EL::GerarPrestador() {
  const TNFSe& n = *NFSe;
  const TDadosPrestador& p = n.Prestador;
  TNoXml no = CreateElement("DadosPrestador");
  no->AppendChild(GerarIdentificacao("IdentificacaoPrestador", p.IdentificacaoPrestador));
  no->AppendChild(AddNode(tcStr, "#", "RazaoSocial", 1, 115, 0, p.RazaoSocial, ""));
  no->AppendChild(AddNode(tcStr, "#", "NomeFantasia", 1, 115, 0, p.NomeFantasia, ""));
  no->AppendChild(AddNode(tcStr, "#", "IncentivadorCultural", 1, 1, 1, Provider().SimNaoToStr(n.IncentivadorCultural), ""));
  no->AppendChild(
      AddNode(tcStr, "#", "OptanteSimplesNacional", 1, 1, 1, Provider().SimNaoToStr(n.OptanteSimplesNacional), ""));
  no->AppendChild(AddNode(tcStr, "#", "NaturezaOperacao", 1, 1, 1, NaturezaOperacaoToStr(n.NaturezaOperacao), ""));
  // An integer: a regime EL has no code for is written 0, as the layout's "none".
  const std::string regime = Provider().RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao);
  no->AppendChild(AddNode(tcStr, "#", "RegimeEspecialTributacao", 1, 1, 1, regime.empty() ? "0" : regime, ""));
  no->AppendChild(GerarEndereco(p.Endereco));
  no->AppendChild(GerarContato(p.Contato));
  return no;
}

// Same order as the provider's group without the fiscal choices. The group is written even when
// the customer has no data.
TNFSeWClass::TNoXml TNFSeW_EL::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  TNoXml no = CreateElement("DadosTomador");
  no->AppendChild(GerarIdentificacao("IdentificacaoTomador", t.IdentificacaoTomador));
  no->AppendChild(AddNode(tcStr, "#", "RazaoSocial", 1, 115, 0, t.RazaoSocial, ""));
  no->AppendChild(AddNode(tcStr, "#", "NomeFantasia", 1, 115, 0, t.NomeFantasia, ""));
  no->AppendChild(GerarEndereco(t.Endereco));
  no->AppendChild(GerarContato(t.Contato));
  return no;
}

// The schema names the group IdentificacaoIntermediario: the service refuses a batch that names
// it otherwise.
TNFSeWClass::TNoXml TNFSeW_EL::GerarIntermediario() {
  const TDadosIntermediario& i = NFSe->Intermediario;
  // Left out only when both the name and the document number are empty; either one alone is enough
  // to write the group.
  if (i.RazaoSocial.empty() && i.Identificacao.CpfCnpj.empty()) return nullptr;
  TNoXml no = CreateElement("IdentificacaoIntermediario");
  no->AppendChild(AddNode(tcStr, "#", "RazaoSocial", 1, 115, 0, i.RazaoSocial, ""));
  // Written straight into the group, with no nested identification element, which is where
  // LerIntermediario looks for these fields.
  GerarIdentificacao(*no, "IdentificacaoIntermediario", i.Identificacao);
  return no;
}

// The digit-only fields are stripped here, so a postal code typed with a hyphen still fits its
// fixed eight characters.
TNFSeWClass::TNoXml TNFSeW_EL::GerarEndereco(const TEndereco& e) {
  TNoXml no = CreateElement("Endereco");
  no->AppendChild(AddNode(tcStr, "#", "LogradouroTipo", 1, 125, 0, e.TipoLogradouro, ""));
  no->AppendChild(AddNode(tcStr, "#", "Logradouro", 1, 125, 0, e.Endereco, ""));
  no->AppendChild(AddNode(tcStr, "#", "LogradouroNumero", 1, 10, 0, e.Numero, ""));
  no->AppendChild(AddNode(tcStr, "#", "LogradouroComplemento", 1, 60, 0, e.Complemento, ""));
  no->AppendChild(AddNode(tcStr, "#", "Bairro", 1, 60, 0, e.Bairro, ""));
  no->AppendChild(AddNode(tcStr, "#", "CodigoMunicipio", 7, 7, 0, OnlyNumbers(e.CodigoMunicipio), ""));
  no->AppendChild(AddNode(tcStr, "#", "Municipio", 1, 100, 0, e.xMunicipio, ""));
  // The one element of the address marked as required; the others are optional.
  no->AppendChild(AddNode(tcStr, "#", "Uf", 2, 2, 1, e.UF, ""));
  no->AppendChild(AddNode(tcStr, "#", "Cep", 8, 8, 0, OnlyNumbers(e.CEP), ""));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_EL::GerarContato(const TContato& c) {
  TNoXml no = CreateElement("Contato");
  no->AppendChild(AddNode(tcStr, "#", "Telefone", 1, 11, 0, OnlyNumbers(c.Telefone), ""));
  // Required by the layout, unlike the telephone above it.
  no->AppendChild(AddNode(tcStr, "#", "Email", 1, 80, 1, c.Email, ""));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_EL::GerarServicos() {
  const TItemServicoCollection& itens = NFSe->Servico.ItemServico;
  TNoXml no = CreateElement("Servicos");
  for (int i = 0; i < itens.Count(); ++i) {
    const TItemServicoCollectionItem& item = *itens.Items(i);
    // The position must be the one the reader counted. Removing or reordering items after reading
    // makes the remaining ones ask for another item's texts.
    const std::string grupo = TNFSeR_EL::GrupoDoServico(i);
    TNoXml s = CreateElement("Servico");
    s->AppendChild(AddNode(tcStr, "#", "CodigoCnae", 1, 7, 0, item.CodigoCnae, ""));
    // Formats the item's own code as read or entered, in the form Configuracao chose for the city.
    s->AppendChild(AddNode(tcStr, "#", "CodigoServico116", 1, 5, 1,
                           FormatarItemServico(item.CodLCServ, FormatoItemListaServico), ""));
    s->AppendChild(AddNode(tcStr, "#", "CodigoServicoMunicipal", 1, 20, 1, item.CodServ, ""));
    s->AppendChild(AddNode(tcDe2, "#", "Quantidade", 1, 5, 1, item.Quantidade, ""));
    s->AppendChild(AddNode(tcStr, "#", "Unidade", 1, 20, 1, item.Unidade, ""));
    s->AppendChild(AddNode(tcStr, "#", "Descricao", 1, 255, 1, ComQuebrasDeLinha(item.Descricao), ""));
    // The rate a document stated is written as it stood; an issued note's by the city's rule.
    s->AppendChild(
        AddNodeLido(grupo, FormatoAliq, "#", "Aliquota", 1, 5, 1, item.Aliquota, "", AliquotaEL(item.Aliquota, DivAliq100)));
    // The element takes the unit price, the counterpart of ValorUnitario in LerServicos, and not
    // the line's total.
    s->AppendChild(AddNode(tcDe4, "#", "ValorServico", 1, 15, 1, item.ValorUnitario, ""));
    s->AppendChild(AddNode(tcDe4, "#", "ValorIssqn", 1, 15, 1, item.ValorISS, ""));
    // The item's deductions go out as "ValorDesconto", the reverse of the reader's mapping, and
    // under the same kept name.
    s->AppendChild(AddNodeLido(grupo, tcDe2, "#", "ValorDesconto", 1, 15, 0, item.ValorDeducoes));
    s->AppendChild(AddNode(tcStr, "#", "NumeroAlvara", 1, 15, 0, item.NumeroAlvara, ""));
    // The finished item moves into the list; "s" is empty from here on.
    no->AppendChild(std::move(s));
  }
  // Checked after the loop against the count of all items, each of which has already been written
  // by then.
  AlertarOcorrencias(itens.Count(), MaxServicos, "#", "Servico");
  return no;
}

// The tag given to the helper is also the name under which LerValores kept the text, so renaming
// an element means changing both classes.
TNFSeWClass::TNoXml TNFSeW_EL::GerarValores() {
  const TValores& v = NFSe->Servico.Valores;
  TNoXml no = CreateElement("Valores");
  // A zero the document read stated stays; an issued note's optional zero is left out.
  auto valor = [this](const char* tag, int ocorrencia, double x) {
    return AddNodeLido("Valores", tcDe4, "#", tag, 1, 15, ocorrencia, x);
  };
  // The only required amount, so it is passed with occurrence 1; the others are passed with 0.
  no->AppendChild(valor("ValorServicos", 1, v.ValorServicos));
  no->AppendChild(valor("ValorDeducoes", 0, v.ValorDeducoes));
  no->AppendChild(valor("ValorPis", 0, v.ValorPis));
  no->AppendChild(valor("ValorCofins", 0, v.ValorCofins));
  no->AppendChild(valor("ValorInss", 0, v.ValorInss));
  no->AppendChild(valor("ValorIr", 0, v.ValorIr));
  no->AppendChild(valor("ValorCsll", 0, v.ValorCsll));
  no->AppendChild(valor("ValorIss", 0, v.ValorIss));
  // The field is OutrasRetencoes but the element is "ValorOutrasRetencoes", the name the reader
  // tries first.
  no->AppendChild(valor("ValorOutrasRetencoes", 0, v.OutrasRetencoes));
  no->AppendChild(valor("ValorLiquidoNfse", 0, v.ValorLiquidoNfse));
  no->AppendChild(valor("ValorIssRetido", 0, v.ValorIssRetido));
  no->AppendChild(valor("OutrosDescontos", 0, v.OutrosDescontos));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_EL::GerarRpsSubstituido() {
  const TIdentificacaoRps& s = NFSe->RpsSubstituido;
  // The number alone decides whether a note replaces another; a series without a number writes
  // nothing.
  if (s.Numero.empty()) return nullptr;
  std::string id = Trim(OnlyNumbers(s.Numero) + s.Serie);
  // A short Id is filled with zeros on the left: number "12" with series "A" gives "12A", and 12
  // zeros before it make 15 characters. An Id read from a document was kept whole as the number
  // with an empty series, so 15 digits pass through here unchanged.
  id = id.size() < 15 ? std::string(15 - id.size(), '0') + id : id.substr(0, 15);
  TNoXml no = CreateElement("RpsSubstituido");
  // The key is built from number and series exactly as LerGrupos built it, so the stated Id is
  // asked for under the name it was kept by, with the computed one alongside.
  no->AppendChild(AddNodeLido("RpsSubstituido", "#", "Id", 1, 15, 1, TNFSeR_EL::ChaveRpsSubstituido(s), id));
  return no;
}

}  // namespace tarvo::nfse
