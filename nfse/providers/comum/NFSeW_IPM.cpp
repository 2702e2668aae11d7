/*
 * Builds the XML document of one service note in IPM's layout, from the note the writer holds to
 * the finished root element. GerarXml drives it: it resets the settings, alerts and document, then
 * appends one group after another, each group method returning a new node or null when the group
 * has no place. Values the program computes pass through TextoDeclarado or DecimalDeclarado, which
 * look in the note's Lidos for the text a document read had stated, so a note read and written
 * again keeps its own wording. Layout 1.01 changes settings only, through its Configuracao.
 */
#include "nfse/providers/comum/NFSeW_IPM.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosMunicipio.h"

namespace tarvo::nfse {

namespace {

using enum TZUReTipoCampo;

// Tests the text without converting it, so a long number cannot overflow. "15" and "007" pass; "",
// "000", "-1" and "12A" do not.
bool InteiroPositivoIPM(const std::string& s) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
  return s.find_first_not_of('0') != std::string::npos;
}

}  // namespace

TNFSeW_IPM::~TNFSeW_IPM() = default;
TNFSeW_IPM101::~TNFSeW_IPM101() = default;

// The base goes first so that the values set here win. GerarXml calls this on every run, so a
// value given to one of these settings from outside lasts only until the next document.
void TNFSeW_IPM::Configuracao() {
  TNFSeWClass::Configuracao();
  FpGerarID = false;
  FpNrOcorrTagsTomador = 1;
  FpNrOcorrCodigoAtividade = -1;
  NrOcorrtpOper = -1;
  NrOcorrindDest = -1;
  GerarDest = false;
  GerargReeRepRes = false;
}

// Starts from the 1.00 settings and replaces two of them, so the order of the calls matters. With
// the value "codigo_atividade" in the provider's parameter "GerarTag" the occurrence becomes 1 and
// GerarItens asks for the activity code on each item; otherwise it is -1, which leaves it out.
void TNFSeW_IPM101::Configuracao() {
  TNFSeW_IPM::Configuracao();
  FpGerarID = true;
  FpNrOcorrCodigoAtividade =
      Provider().ConfigGeral().Params().ParamTemValor("GerarTag", "codigo_atividade") ? 1 : -1;
}

// Empty means no code, and the callers write that empty text under their element's occurrence. The
// digit check comes before std::stoi because stoi would read "12a" as 12, and the limit of nine
// digits keeps the value in range: 999999999 fits an int of 32 bits, while 9999999999 would throw.
std::string TNFSeW_IPM::CodigoTOM(const std::string& CodigoIBGE) {
  const std::string t = Trim(CodigoIBGE);
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return {};
  return CodIBGEToCodTOM(std::stoi(t));
}

// One filled field is enough. A property counts by its cCIB, its CEP or its foreign postal code,
// so a property described only by other fields does not bring the group in.
bool TNFSeW_IPM::ComIBSCBS(const TNFSe& ANFSe) {
  const TIBSCBSDPS& i = ANFSe.IBSCBS;
  return !i.dest.xNome.empty() || !i.imovel.cCIB.empty() || !i.imovel.ender.CEP.empty() ||
         !i.imovel.ender.endExt.cEndPost.empty() || i.valores.trib.gIBSCBS.CST != TCSTIBSCBS::cstNenhum;
}

// The index is the item's position from 0, so the first item's texts are under "lista[0]". The
// reader has to use the same keys, or the stated texts are not found.
std::string TNFSeW_IPM::GrupoDoItem(int Indice) { return "lista[" + std::to_string(Indice) + "]"; }
std::string TNFSeW_IPM::GrupoDaParcela(int Indice) { return "parcela[" + std::to_string(Indice) + "]"; }

// The line break keeps number and series apart: number "1" with series "23" and number "12" with
// series "3" would both give "123" if simply joined.
std::string TNFSeW_IPM::ChaveIdentificador(const TNFSe& ANFSe) {
  return ANFSe.IdentificacaoRps.Numero + "\n" + ANFSe.IdentificacaoRps.Serie;
}

TNFSeWClass::TNoXml TNFSeW_IPM::TextoDeclarado(const std::string& Grupo, const std::string& Tag, int Min, int Max,
                                               int Ocorrencia, const std::string& Valor, const std::string& Escrito) {
  // Three cases: no text held, or one held for another Valor, goes on to AddNodeLido; so does a
  // text with content; an empty text means the document left the element out, and null is
  // returned. That last case holds only for occurrence 0, so a required element is still produced.
  // Callers hand the result straight to AppendChild, where null stands for no element.
  if (const std::optional<std::string> lido = NFSe->Lidos.Texto(Grupo + "/" + Tag, Valor);
      lido && lido->empty() && Ocorrencia == 0)
    return nullptr;
  return AddNodeLido(Grupo, "#", Tag, Min, Max, Ocorrencia, Valor, Escrito);
}

TNFSeWClass::TNoXml TNFSeW_IPM::DecimalDeclarado(const std::string& Grupo, TZUReTipoCampo Tipo, const std::string& Tag,
                                                 int Max, int Ocorrencia, double Valor, const std::string& Descricao) {
  return AddNodeLido(Grupo, Tipo, "#", Tag, 1, Max, Ocorrencia, Valor, Descricao);
}

// Only reports. The loops that call it have already written every entry, so twelve items give
// twelve "lista" elements and a call with 12 against the limit of 10.
void TNFSeW_IPM::AlertarMaximo(int Quantidade, const std::string& Tag) {
  AlertarOcorrencias(Quantidade, MaxLinhas, "#", Tag);
}

bool TNFSeW_IPM::GerarXml() {
  // Has to come before any group is built, since the occurrences and flags read below are set
  // here.
  Configuracao();
  ListaDeAlertas.clear();
  Document().Clear();
  // Must be set before the first amount is formatted, or that amount would not carry the comma.
  Opcoes().DecimalChar = ',';
  FpNaoGerarGrupoRps = Provider().ConfigGeral().Params().TemParametro("NaoGerarGrupoRps");
  TNFSe& n = *NFSe;
  // Changes the note itself, not just the document: whatever ID it held is replaced by the RPS
  // number.
  n.InfID.ID = n.IdentificacaoRps.Numero;

  TNoXml raiz = CreateElement("nfse");
  const std::string& identificador = Provider().ConfigGeral().Identificador;
  // The Id of an issued note is its RPS number; a document read keeps the one it stated.
  if (FpGerarID && !identificador.empty()) raiz->SetAttribute(identificador, IdLido(GrupoRaiz).value_or(n.InfID.ID));
  // Both conditions are needed: in homologation with a version other than 1.00 and 1.01 the
  // document is named as in production. For RPS 15 of series 1 the identifier is "nfseh_15.1" when
  // this is true and "nfse_15.1" when it is false.
  const bool teste = Ambiente == TZUReTipoAmbiente::taHomologacao &&
                     (VersaoNFSe == TVersaoNFSe::ve100 || VersaoNFSe == TVersaoNFSe::ve101);
  const std::string rps = n.IdentificacaoRps.Numero + "." + n.IdentificacaoRps.Serie;
  // The identifier and the test mark of an issued note follow the environment; a document read
  // keeps its own (or their absence) while it is that RPS.
  if (!FpNaoGerarGrupoRps)
    raiz->AppendChild(TextoDeclarado(GrupoRaiz, "identificador", 1, 80, 0, ChaveIdentificador(n),
                                     (teste ? "nfseh_" : "nfse_") + rps));
  const std::optional<std::string> testeLido =
      NFSe->Lidos.Texto(std::string(GrupoRaiz) + "/nfse_teste", ChaveIdentificador(n));
  // A text read decides before the environment does: an empty one suppresses the mark even in
  // homologation, and one with content is written as it stood even in production. Only without a
  // text read does the environment choose, and the mark is then "1".
  if (testeLido ? !testeLido->empty() : teste)
    raiz->AppendChild(AddNode(tcStr, "#", "nfse_teste", 1, 1, 1, testeLido ? *testeLido : std::string("1"), ""));
  // The groups are appended in the order they appear in the document, so moving a call moves its
  // element. GerarRps may return null; the groups below it either return a node or are guarded by
  // their own condition.
  raiz->AppendChild(GerarRps());
  raiz->AppendChild(GerarNF());
  raiz->AppendChild(GerarPrestador());
  raiz->AppendChild(GerarTomador());
  raiz->AppendChild(GerarItens());
  if (ComIBSCBS(n)) raiz->AppendChild(GerarIBSCBS(n.IBSCBS));
  if (n.Genericos.Count() > 0) raiz->AppendChild(GerarGenericos());
  // The version set on the writer decides here, not its class. A cancelled note carries no form of
  // payment.
  if (n.SituacaoNfse == TStatusNFSe::snNormal && VersaoNFSe == TVersaoNFSe::ve101)
    raiz->AppendChild(GerarFormaPagamento());
  // The root is moved away, so nothing can be added through it after this line.
  DefinirRaiz(std::move(raiz));
  return true;
}

TNFSeWClass::TNoXml TNFSeW_IPM::GerarRps() {
  const TNFSe& n = *NFSe;
  // A number such as "0" or "A1" gives no group, although the root's identifier is still built
  // from that number. The parameter NaoGerarGrupoRps removes both.
  if (FpNaoGerarGrupoRps || !InteiroPositivoIPM(n.IdentificacaoRps.Numero)) return nullptr;
  TNoXml no = CreateElement("rps");
  no->AppendChild(AddNode(tcStr, "#", "nro_recibo_provisorio", 1, 12, 1, n.IdentificacaoRps.Numero, "Numero do RPS"));
  no->AppendChild(AddNode(tcStr, "#", "serie_recibo_provisorio", 1, 2, 1, n.IdentificacaoRps.Serie, "Serie do RPS"));
  no->AppendChild(AddNode(tcDatVcto, "#", "data_emissao_recibo_provisorio", 1, 10, 1,
                          Variant::FromDateTime(n.DataEmissaoRps), "Data de emissão"));
  // A date of zero counts as not set and gives an empty text; formatting it would state midnight,
  // "00:00:00", as the hour of issue.
  no->AppendChild(AddNode(tcStr, "#", "hora_emissao_recibo_provisorio", 1, 8, 1,
                          n.DataEmissaoRps > 0 ? FormatDateTime("hh:nn:ss", n.DataEmissaoRps) : std::string(),
                          "Hora de emissão"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_IPM::GerarNF() {
  const TNFSe& n = *NFSe;
  const TValores& v = n.Servico.Valores;
  TNoXml no = CreateElement("nf");
  // Only a cancellation names an existing note, by its number and situation "C". Other notes start
  // at the date of the taxable event.
  if (n.SituacaoNfse == TStatusNFSe::snCancelado) {
    no->AppendChild(AddNode(tcStr, "#", "numero", 0, 9, 1, n.Numero, ""));
    no->AppendChild(AddNode(tcStr, "#", "situacao", 1, 1, 1, "C", ""));
  }
  no->AppendChild(
      AddNode(tcDatVcto, "#", "data_fato_gerador", 1, 10, 0, Variant::FromDateTime(n.Competencia), "Data de emissão"));
  no->AppendChild(DecimalDeclarado("nf", tcDe2, "valor_total", 15, 1, v.ValorServicos, "Valor do Serviço"));
  no->AppendChild(DecimalDeclarado("nf", tcDe2, "valor_desconto", 15, 0, v.DescontoIncondicionado, "Valor do desconto"));
  no->AppendChild(DecimalDeclarado("nf", tcDe2, "valor_ir", 15, 1, v.ValorIr));
  no->AppendChild(DecimalDeclarado("nf", tcDe2, "valor_inss", 15, 0, v.ValorInss));
  no->AppendChild(DecimalDeclarado("nf", tcDe2, "valor_contribuicao_social", 15, 0, v.ValorCsll));
  no->AppendChild(DecimalDeclarado("nf", tcDe2, "valor_pis", 15, 0, v.ValorPis, "Valor do PIS"));
  no->AppendChild(DecimalDeclarado("nf", tcDe2, "valor_cofins", 15, 0, v.ValorCofins, "Valor do COFINS"));
  no->AppendChild(
      AddNode(tcStr, "#", "observacao", 1, 1000, 0, ComQuebrasDeLinha(n.OutrasInformacoes), "Outras Informações"));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_IPM::GerarPrestador() {
  const TDadosPrestador& p = NFSe->Prestador;
  TNoXml no = CreateElement("prestador");
  no->AppendChild(AddNode(tcStr, "#", "cpfcnpj", 11, 14, 1, OnlyNumbers(p.IdentificacaoPrestador.CpfCnpj), "CNPJ(MF)"));
  // With occurrence 0 the element is left out when the city has no TOM code.
  no->AppendChild(AddNode(tcStr, "#", "cidade", 1, 9, 0, CodigoTOM(p.Endereco.CodigoMunicipio), ""));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_IPM::GerarTomador() {
  const TDadosTomador& t = NFSe->Tomador;
  const TEndereco& e = t.Endereco;
  // One occurrence shared by most of the taker's fields. At 1, as Configuracao sets it, they are
  // written even when empty; the house number below is an exception and appears only with a value.
  const int T = FpNrOcorrTagsTomador;
  TNoXml no = CreateElement("tomador");
  no->AppendChild(AddNode(tcStr, "#", "endereco_informado", 1, 1, 0, Provider().SimNaoOpcToStr(e.EnderecoInformado), ""));
  const std::string estrangeiro = Trim(t.IdentificacaoTomador.DocEstrangeiro);
  // A foreign document decides the whole shape of the identification: type "E" with state and
  // country, and no CPF, CNPJ or state registration. It is trimmed first, so one made of blanks
  // counts as none.
  if (!estrangeiro.empty()) {
    no->AppendChild(AddNode(tcStr, "#", "tipo", 1, 1, 1, "E", ""));
    no->AppendChild(AddNode(tcStr, "#", "identificador", 1, 20, 1, estrangeiro, ""));
    no->AppendChild(AddNode(tcStr, "#", "estado", 1, 100, 1, e.UF, ""));
    no->AppendChild(AddNode(tcStr, "#", "pais", 1, 100, 1, e.xPais, ""));
  } else {
    const std::string documento = OnlyNumbers(t.IdentificacaoTomador.CpfCnpj);
    const TTipoPessoa tipo = t.IdentificacaoTomador.Tipo;
    // The document's length overrules the stated type: a taker marked as a natural person but
    // holding 14 digits is written as "J". With 11 digits, or with no document, the same mark
    // gives "F".
    const bool fisica = (tipo == TTipoPessoa::tpPFNaoIdentificada || tipo == TTipoPessoa::tpPF) && documento.size() < 14;
    no->AppendChild(AddNode(tcStr, "#", "tipo", 1, 1, 1, fisica ? "F" : "J", ""));
    no->AppendChild(AddNode(tcStr, "#", "cpfcnpj", 1, 14, T, documento, "CNPJ(MF)"));
    no->AppendChild(
        AddNode(tcStr, "#", "ie", 0, 16, T, OnlyNumbers(t.IdentificacaoTomador.InscricaoEstadual), "Inscrição Estadual"));
  }
  no->AppendChild(AddNode(tcStr, "#", "nome_razao_social", 1, 100, T, t.RazaoSocial, "Razão social ou Nome"));
  no->AppendChild(AddNode(tcStr, "#", "sobrenome_nome_fantasia", 1, 100, T, t.NomeFantasia, ""));
  no->AppendChild(AddNode(tcStr, "#", "logradouro", 1, 70, T, e.Endereco, "Logradouro"));
  no->AppendChild(AddNode(tcStr, "#", "email", 1, 100, T, t.Contato.Email, ""));
  no->AppendChild(AddNode(tcStr, "#", "numero_residencia", 1, 8, 0, e.Numero, "Número do Logradouro"));
  no->AppendChild(AddNode(tcStr, "#", "complemento", 1, 50, T, e.Complemento, "Complemento"));
  no->AppendChild(AddNode(tcStr, "#", "ponto_referencia", 1, 100, T, e.PontoReferencia, ""));
  no->AppendChild(AddNode(tcStr, "#", "bairro", 1, 30, T, e.Bairro, "Bairro"));
  // The same element carries two kinds of content: the city's name, up to 100 characters, for a
  // foreign taker and the TOM code, up to 9, for the others.
  if (!estrangeiro.empty())
    no->AppendChild(AddNode(tcStr, "#", "cidade", 1, 100, T, e.xMunicipio, ""));
  else
    no->AppendChild(AddNode(tcStr, "#", "cidade", 1, 9, T, CodigoTOM(e.CodigoMunicipio), ""));
  no->AppendChild(AddNode(tcStr, "#", "cep", 1, 8, T, OnlyNumbers(e.CEP), ""));
  no->AppendChild(AddNode(tcStr, "#", "ddd_fone_comercial", 1, 3, T, t.Contato.DDD, "DDD"));
  no->AppendChild(AddNode(tcStr, "#", "fone_comercial", 1, 9, T, t.Contato.Telefone, ""));
  // The layout has no home or fax telephone of the model: they go empty.
  for (const char* tag : {"ddd_fone_residencial", "fone_residencial", "ddd_fax", "fone_fax"})
    no->AppendChild(AddNode(tcStr, "#", tag, 1, std::string(tag).starts_with("ddd") ? 3 : 9, T, "", ""));
  return no;
}

TNFSeWClass::TNoXml TNFSeW_IPM::GerarItens() {
  const TDadosServico& s = NFSe->Servico;
  TNoXml no = CreateElement("itens");
  for (int i = 0; i < s.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& item = *s.ItemServico.Items(i);
    TNoXml l = CreateElement("lista");
    const std::string g = GrupoDoItem(i);
    // A code the document stated ("S" for yes, "00" for a situation) is written as it stood.
    const std::string tributa = Provider().SimNaoToStr(item.TribMunPrestador);
    l->AppendChild(TextoDeclarado(g, "tributa_municipio_prestador", 1, 1, 1, tributa, tributa));
    l->AppendChild(AddNode(tcStr, "#", "codigo_local_prestacao_servico", 1, 9, 1, CodigoTOM(item.CodMunPrestacao), ""));
    const std::string unidade = UnidadeToStr(item.TipoUnidade);
    l->AppendChild(TextoDeclarado(g, "unidade_codigo", 1, 9, 0, unidade, unidade));
    l->AppendChild(DecimalDeclarado(g, tcDe10, "unidade_quantidade", 15, 0, item.Quantidade));
    l->AppendChild(DecimalDeclarado(g, tcDe10, "unidade_valor_unitario", 15, 0, item.ValorUnitario));
    l->AppendChild(AddNode(tcStr, "#", "codigo_item_lista_servico", 1, 9, 1, OnlyNumbers(item.ItemListaServico), ""));
    // The reader fills the activity code to nine digits; a document's shorter code stays as it was.
    const std::string atividade = OnlyNumbers(item.CodigoCnae);
    l->AppendChild(AddNodeLido(g, "#", "codigo_atividade", 1, 9, FpNrOcorrCodigoAtividade, atividade, atividade));
    // An item without its own description takes the text of the whole service, so several such
    // items repeat it.
    const std::string descricao = item.Descricao.empty() ? s.Discriminacao : item.Descricao;
    l->AppendChild(AddNode(tcStr, "#", "descritivo", 1, 1000, 1, ComQuebrasDeLinha(descricao), ""));
    // Zero on the item means no rate of its own, and the service's rate is used: with 0 on the
    // item and 5 on the service, 5 is written.
    l->AppendChild(DecimalDeclarado(g, tcDe4, "aliquota_item_lista_servico", 15, 1,
                                    item.Aliquota != 0 ? item.Aliquota : s.Valores.Aliquota));
    const std::string situacao = std::to_string(item.SituacaoTributaria);
    l->AppendChild(TextoDeclarado(g, "situacao_tributaria", 1, 4, 1, situacao, situacao));
    l->AppendChild(DecimalDeclarado(g, tcDe2, "valor_tributavel", 15, 0, item.ValorTributavel));
    l->AppendChild(DecimalDeclarado(g, tcDe2, "valor_deducao", 15, 0, item.ValorDeducoes));
    l->AppendChild(DecimalDeclarado(g, tcDe2, "valor_desconto_incondicional", 15, 0, item.DescontoIncondicionado));
    // Situations 3 and 4 make the withheld ISS required, so it appears even at zero; in the others
    // it is written only with a value.
    const int issrf = item.SituacaoTributaria == 3 || item.SituacaoTributaria == 4 ? 1 : 0;
    l->AppendChild(
        DecimalDeclarado(g, tcDe2, "valor_issrf", 15, issrf, item.ValorISSRetido, "Valor do Imposto sobre Serviço"));
    l->AppendChild(AddNode(tcStr, "#", "cno", 1, 15, 0, item.CodCNO, ""));
    no->AppendChild(std::move(l));
  }
  AlertarMaximo(s.ItemServico.Count(), "lista");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_IPM::GerarGenericos() {
  const TGenericosCollection& g = NFSe->Genericos;
  TNoXml no = CreateElement("genericos");
  for (int i = 0; i < g.Count(); ++i) {
    TNoXml l = CreateElement("linha");
    l->AppendChild(AddNode(tcStr, "#", "titulo", 1, 50, 0, g.Items(i)->Titulo, "Título do campo livre"));
    l->AppendChild(AddNode(tcStr, "#", "descricao", 1, 200, 0, g.Items(i)->Descricao, "Conteúdo do campo livre."));
    no->AppendChild(std::move(l));
  }
  AlertarMaximo(g.Count(), "linha");
  return no;
}

TNFSeWClass::TNoXml TNFSeW_IPM::GerarFormaPagamento() {
  const TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  TNoXml no = CreateElement("forma_pagamento");
  no->AppendChild(AddNode(tcStr, "#", "tipo_pagamento", 1, 1, 1, Provider().CondicaoPagToStr(c.Condicao), ""));
  // QtdParcela decides whether the group exists, while the loop counts the entries of Parcelas.
  // Whoever fills the note has to keep the two in step: with QtdParcela at 0, entries in the list
  // are not written.
  if (c.QtdParcela >= 1) {
    TNoXml parcelas = CreateElement("parcelas");
    for (int i = 0; i < c.Parcelas.Count(); ++i) {
      const TParcelasCollectionItem& p = *c.Parcelas.Items(i);
      TNoXml parcela = CreateElement("parcela");
      parcela->AppendChild(AddNode(tcStr, "#", "numero", 1, 2, 1, p.Parcela, ""));
      // Of the instalment's fields only the amount is looked up among the texts read, under a key
      // such as "parcela[0]"; number and due date come from the note.
      parcela->AppendChild(DecimalDeclarado(GrupoDaParcela(i), tcDe2, "valor", 15, 1, p.Valor));
      parcela->AppendChild(AddNode(tcDatVcto, "#", "data_vencimento", 10, 10, 1, Variant::FromDateTime(p.DataVencimento), ""));
      parcelas->AppendChild(std::move(parcela));
    }
    AlertarMaximo(c.Parcelas.Count(), "parcela");
    no->AppendChild(std::move(parcelas));
  }
  return no;
}

}  // namespace tarvo::nfse
