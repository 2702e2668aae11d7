/*
 * Reads one note of the layout into NFSe, a helper for each group of the document. LerXml first
 * trims the text and hands it to the base class, and LerXmlNfse then walks the groups in an order
 * that later helpers rely on, since they all fill the same note: the taker's city serves the
 * items, and the items' retained ISS serves the totals. A group that is absent leaves its part of
 * the note untouched. Beside the values, many texts go to NFSe->Lidos under group names given by
 * TNFSeW_IPM, so that the writer finds them under the same keys.
 */
#include "nfse/providers/ipm/NFSeR_IPM.h"

#include "dfe/base/StrUtils.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosMunicipio.h"
#include "nfse/providers/comum/NFSeW_IPM.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

// The IBGE code of a TOM code; empty for a code without one.
std::string CodigoIBGEIPM(const std::string& TOM) {
  // A blank code never reaches the table. The lookup's "-1" also becomes an empty string, so
  // callers have a single form for "no city".
  if (Trim(TOM).empty()) return {};
  const std::string ibge = CodTOMToCodIBGE(Trim(TOM));
  return ibge == "-1" ? std::string() : ibge;
}

// Text that is no integer gives 0, which the callers treat as "no municipality" or as situation 0.
int InteiroIPM(const std::string& s) {
  const auto v = TryStrToInt(Trim(s));
  return v ? *v : 0;
}

// The result has exactly n characters: shorter text is padded on the left and longer text loses
// its tail. With n = 4, "105" gives "0105" and "010501" gives "0105". Empty text comes out as n
// zeros, so a caller that must keep "absent" apart has to test for it first.
std::string ZerosEsquerdaIPM(const std::string& s, std::size_t n) {
  if (s.size() >= n) return s.substr(0, n);
  return std::string(n - s.size(), '0') + s;
}

// A date and a time of the layout ("dd/mm/yyyy", "hh:mm:ss", the time's zone offset dropped).
TDateTime DataHoraIPM(const std::string& data, std::string hora) {
  // Without a date the hour alone means nothing, and 0 stands for no date.
  if (Trim(data).empty()) return 0;
  // The offset starts at the first hyphen: "10:20:30-03:00" is cut to "10:20:30".
  if (const std::size_t traco = hora.find('-'); traco != std::string::npos) hora.erase(traco);
  hora = Trim(hora);
  // The blank is added only when an hour is left, so a lone date is parsed without a trailing
  // space.
  return LerDataHora(Trim(data) + (hora.empty() ? "" : " " + hora), "DD/MM/YYYY");
}

}  // namespace

TNFSeR_IPM::~TNFSeR_IPM() = default;
TNFSeR_IPM101::~TNFSeR_IPM101() = default;

// The marks carry no "<", so they match whatever namespace prefix the tag has, and an end tag as
// well as a start tag. A self-closed "numero_nfse/" does not match, which keeps an RPS with such
// an empty element an RPS.
bool TNFSeR_IPM::VerificarXmlNFSe(const std::string& AXml) const {
  for (const char* marca : {"numero_nfse>", "cod_verificador_autenticidade>", "codigo_autenticidade>"})
    if (AXml.find(marca) != std::string::npos) return true;
  return false;
}

// The separator is chosen anew for each value, because one document's amounts may come as
// "1234,56" and another's as "1234.56". SeparadorDecimal belongs to the reader and keeps the last
// choice after the call, so it must be set before DecimalDoTexto runs.
double TNFSeR_IPM::Decimal(const TZUReXmlNode* ANo, const char* ANome) {
  const std::string t = ObterTextoFilho(ANo, ANome);
  SeparadorDecimal = t.find(',') != std::string::npos ? TSeparadorDecimal::sdVirgula : TSeparadorDecimal::sdPonto;
  return DecimalDoTexto(t, ANome, kCasasQuaisquer);
}

// The amount goes into the note and into NFSe->Lidos in one step, so the two cannot drift apart.
// Use plain Decimal for an amount the writer need not find again, as LerItens does for an item's
// INSS.
double TNFSeR_IPM::DecimalDeclarado(const TZUReXmlNode* ANo, const std::string& AGrupo, const char* ANome) {
  const double valor = Decimal(ANo, ANome);
  GuardarLido(ANo, AGrupo, ANome, NFSe->Lidos, valor);
  return valor;
}

// Both branches leave an entry. An absent element is stored under "group/name" with an empty text
// beside the note's value, which tells "left out" apart from "never read".
void TNFSeR_IPM::GuardarDeclarado(const TZUReXmlNode* ANo, const std::string& AGrupo, const char* ANome,
                                  const std::string& AValor) {
  if (ObterFilho(ANo, ANome))
    GuardarLido(ANo, AGrupo, ANome, NFSe->Lidos, AValor);
  else
    NFSe->Lidos.Guardar(AGrupo + "/" + ANome, "", AValor);
}

bool TNFSeR_IPM::LerXml() {
  // An HTML page the system appends to its answer is no part of the note.
  if (const std::size_t html = FArquivo.find("<codigo_html>"); html != std::string::npos)
    FArquivo = FArquivo.substr(0, html) + "</retorno>";
  // The cut has to be done by now, since the base class works on FArquivo. The end tag put back
  // closes the answer's root, which the cut took away along with the page.
  return TNFSeRPorTipo::LerXml();
}

bool TNFSeR_IPM::LerXmlNfse(const TZUReXmlNode* raiz) {
  // An answer may wrap the note in "nfse" under its root; a bare note has its groups directly
  // under the root.
  const TZUReXmlNode* no = ObterFilho(raiz, "nfse");
  if (!no) no = raiz;
  // Keep this order. LerItens takes the municipality of incidence from the taker's city, so
  // LerTomador comes first. LerNF comes after LerRps because it may replace the emission date, and
  // after LerItens because it replaces the summed INSS and subtracts the summed retained ISS.
  LerRps(ObterFilho(no, "rps"));
  LerTomador(ObterFilho(no, "tomador"));
  LerPrestador(ObterFilho(no, "prestador"));
  LerItens(ObterFilho(no, "itens"));
  LerNF(ObterFilho(no, "nf"));
  LerFormaPagamento(ObterFilho(no, "forma_pagamento"));
  // The IBS/CBS group the writer writes after the items.
  if (const TZUReXmlNode* ibscbs = ObterFilho(no, "IBSCBS")) LerIBSCBS(ibscbs, NFSe->IBSCBS);
  if (const TZUReXmlNode* genericos = ObterFilho(no, "genericos"))
    for (const TZUReXmlNode* l : genericos->Childrens().FindAllAnyNs("linha")) {
      TGenericosCollectionItem& g = *NFSe->Genericos.New();
      g.Titulo = ObterTextoFilho(l, "titulo");
      g.Descricao = ObterTextoFilho(l, "descricao");
    }
  // The identifier and the test mark the document stated, or that it had none: an issued note's
  // follow the environment.
  const std::string chave = TNFSeW_IPM::ChaveIdentificador(*NFSe);
  // The key is computed from the note as filled above, so these lines have to stay after the
  // groups. Both elements are stored with that same key as their value.
  GuardarDeclarado(no, TNFSeW_IPM::GrupoRaiz, "identificador", chave);
  GuardarDeclarado(no, TNFSeW_IPM::GrupoRaiz, "nfse_teste", chave);
  GuardarIdLido(no, Provider().ConfigGeral().Identificador, NFSe->Lidos, NFSe->IdentificacaoRps);
  return true;
}

void TNFSeR_IPM::LerRps(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = *NFSe;
  n.DataEmissao = DataHoraIPM(ObterTextoFilho(ANo, "data_emissao_recibo_provisorio"),
                              ObterTextoFilho(ANo, "hora_emissao_recibo_provisorio"));
  // LerNF may later move DataEmissao to the date of the NFS-e; this copy keeps the date of the
  // provisional receipt.
  n.DataEmissaoRps = n.DataEmissao;
  n.IdentificacaoRps.Numero = ObterTextoFilho(ANo, "nro_recibo_provisorio");
  n.IdentificacaoRps.Serie = ObterTextoFilho(ANo, "serie_recibo_provisorio");
}

void TNFSeR_IPM::LerTomador(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TDadosTomador& t = NFSe->Tomador;
  TEndereco& e = t.Endereco;
  bool ok = false;
  t.RazaoSocial = ObterTextoFilho(ANo, "nome_razao_social");
  t.NomeFantasia = ObterTextoFilho(ANo, "sobrenome_nome_fantasia");
  e.EnderecoInformado = Provider().StrToSimNaoOpc(ok, ObterTextoFilho(ANo, "endereco_informado"));
  e.Endereco = ObterTextoFilho(ANo, "logradouro");
  e.Numero = ObterTextoFilho(ANo, "numero_residencia");
  e.Complemento = ObterTextoFilho(ANo, "complemento");
  e.PontoReferencia = ObterTextoFilho(ANo, "ponto_referencia");
  e.Bairro = ObterTextoFilho(ANo, "bairro");
  TIdentificacao& id = t.IdentificacaoTomador;
  // Punctuation goes before the zeros are added below, as the padding counts characters.
  id.CpfCnpj = OnlyNumbers(ObterTextoFilho(ANo, "cpfcnpj"));
  const std::string tipo = ObterTextoFilho(ANo, "tipo");
  // A foreign taker's postcode is written as a national one's.
  e.CEP = ObterTextoFilho(ANo, "cep");
  // Type "E" is a foreign taker. Every other type, an empty one included, is read as national,
  // with the city given as a TOM code.
  if (tipo != "E") {
    e.CodigoMunicipio = CodigoIBGEIPM(ObterTextoFilho(ANo, "cidade"));
    std::string uf;
    e.xMunicipio = ObterNomeMunicipioUF(InteiroIPM(e.CodigoMunicipio), uf);
    // A state already in the note wins over the one derived from the city.
    if (e.UF.empty()) e.UF = uf;
    // Only "J" and "2" are companies; an empty or unknown type falls to a person with an 11-digit
    // document. The padding restores leading zeros lost on the way: "1234567890" becomes
    // "01234567890".
    if (tipo != "J" && tipo != "2") {
      id.CpfCnpj = ZerosEsquerdaIPM(id.CpfCnpj, 11);
      id.Tipo = TTipoPessoa::tpPF;
    } else {
      id.CpfCnpj = ZerosEsquerdaIPM(id.CpfCnpj, 14);
      id.Tipo = e.CodigoMunicipio != NFSe->Prestador.Endereco.CodigoMunicipio ? TTipoPessoa::tpPJforaMunicipio
                                                                              : TTipoPessoa::tpPJdoMunicipio;
    }
    id.InscricaoEstadual = ObterTextoFilho(ANo, "ie");
  } else {
    id.DocEstrangeiro = ObterTextoFilho(ANo, "identificador");
    e.UF = ObterTextoFilho(ANo, "estado");
    e.xPais = ObterTextoFilho(ANo, "pais");
    // For a foreign taker the same "cidade" element holds the city's name, so it is stored as text
    // and not looked up as a code.
    e.xMunicipio = ObterTextoFilho(ANo, "cidade");
  }
  t.Contato.DDD = ObterTextoFilho(ANo, "ddd_fone_comercial");
  t.Contato.Telefone = ObterTextoFilho(ANo, "fone_comercial");
  t.Contato.Email = ObterTextoFilho(ANo, "email");
}

void TNFSeR_IPM::LerPrestador(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TDadosPrestador& p = NFSe->Prestador;
  // The provider's document is always brought to the 14 digits of a CNPJ.
  p.IdentificacaoPrestador.CpfCnpj = ZerosEsquerdaIPM(OnlyNumbers(ObterTextoFilho(ANo, "cpfcnpj")), 14);
  p.Endereco.CodigoMunicipio = CodigoIBGEIPM(ObterTextoFilho(ANo, "cidade"));
  std::string uf;
  p.Endereco.xMunicipio = ObterNomeMunicipioUF(InteiroIPM(p.Endereco.CodigoMunicipio), uf);
  if (p.Endereco.UF.empty()) p.Endereco.UF = uf;
}

void TNFSeR_IPM::LerItens(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TDadosServico& s = NFSe->Servico;
  TValores& v = s.Valores;
  // These totals are summed or overwritten in the loop, so they start from zero; otherwise a value
  // already in the note would be counted in.
  v.ValorIssRetido = 0;
  v.BaseCalculo = 0;
  v.ValorIss = 0;
  v.ValorInss = 0;
  v.Aliquota = 0;
  TZUReXmlNodeArray itens = ANo->Childrens().FindAllAnyNs("lista");
  // The items are named "lista" or "item"; the second name is tried only when there is none of the
  // first, so the two are not mixed.
  if (itens.empty()) itens = ANo->Childrens().FindAllAnyNs("item");
  bool ok = false;
  for (const TZUReXmlNode* l : itens) {
    // The group is named before New() adds the item, so the count is still this item's zero-based
    // index. After New() each key would be one too high.
    const std::string g = TNFSeW_IPM::GrupoDoItem(s.ItemServico.Count());
    TItemServicoCollectionItem& item = *s.ItemServico.New();
    item.TribMunPrestador = Provider().StrToSimNao(ok, ObterTextoFilho(l, "tributa_municipio_prestador"));
    // The text is kept together with the code of the value as it was understood, so an unknown
    // text is stored beside the code of the value it fell back to.
    GuardarDeclarado(l, g, "tributa_municipio_prestador", Provider().SimNaoToStr(item.TribMunPrestador));
    item.CodMunPrestacao = CodigoIBGEIPM(ObterTextoFilho(l, "codigo_local_prestacao_servico"));
    item.ItemListaServico = ZerosEsquerdaIPM(ObterTextoFilho(l, "codigo_item_lista_servico"), 4);
    item.xItemListaServico = ItemListaServicoDescricao(item.ItemListaServico);
    item.TipoUnidade = StrToUnidade(ok, ObterTextoFilho(l, "unidade_codigo"));
    GuardarDeclarado(l, g, "unidade_codigo", UnidadeToStr(item.TipoUnidade));
    const std::string atividade = ObterTextoFilho(l, "codigo_atividade");
    // The test keeps an absent activity empty; the padding alone would turn it into nine zeros.
    item.CodigoCnae = atividade.empty() ? std::string() : ZerosEsquerdaIPM(atividade, 9);
    GuardarLido(l, g, "codigo_atividade", NFSe->Lidos, OnlyNumbers(item.CodigoCnae));
    item.Quantidade = DecimalDeclarado(l, g, "unidade_quantidade");
    item.ValorUnitario = DecimalDeclarado(l, g, "unidade_valor_unitario");
    item.Descricao = ComQuebras(ObterTextoFilho(l, "descritivo"));
    item.Aliquota = DecimalDeclarado(l, g, "aliquota_item_lista_servico");
    item.SituacaoTributaria = InteiroIPM(ObterTextoFilho(l, "situacao_tributaria"));
    GuardarDeclarado(l, g, "situacao_tributaria", std::to_string(item.SituacaoTributaria));
    item.ValorTributavel = DecimalDeclarado(l, g, "valor_tributavel");
    // The layout states one taxable amount, and it serves as the item's base without subtracting
    // the deduction read next.
    item.BaseCalculo = item.ValorTributavel;
    item.ValorDeducoes = DecimalDeclarado(l, g, "valor_deducao");
    item.ValorISSRetido = DecimalDeclarado(l, g, "valor_issrf");
    item.DescontoIncondicionado = DecimalDeclarado(l, g, "valor_desconto_incondicional");
    item.CodCNO = ObterTextoFilho(l, "cno");
    if (item.ValorTotal == 0) item.ValorTotal = item.ValorUnitario * item.Quantidade;
    // The ISS is computed and not read: a rate of 2 over a base of 1000 gives 20. No rounding is
    // applied here.
    item.ValorISS = item.Aliquota * item.BaseCalculo / 100;
    // The rate is assigned and not summed, so with several items the note keeps the last one's,
    // while the amounts below add up.
    v.Aliquota = item.Aliquota;
    v.ValorIssRetido += item.ValorISSRetido;
    v.BaseCalculo += item.BaseCalculo;
    v.ValorIss += item.ValorISS;
    // This sum stands only for a document without an "nf" group; LerNF replaces it with the note's
    // own figure.
    v.ValorInss += Decimal(l, "valor_inss");
  }
  if (v.ValorIssRetido > 0) v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  // Items(0) below needs at least one item.
  if (itens.empty()) return;
  const TItemServicoCollectionItem& primeiro = *s.ItemServico.Items(0);
  s.CodigoMunicipio = primeiro.CodMunPrestacao;
  // The first item decides for the whole note. When it is not taxed in the provider's
  // municipality, the incidence is the taker's city, otherwise the place where the service was
  // rendered.
  s.MunicipioIncidencia = InteiroIPM(primeiro.TribMunPrestador == TnfseSimNao::snNao ? NFSe->Tomador.Endereco.CodigoMunicipio
                                                                                 : s.CodigoMunicipio);
  s.MunicipioPrestacaoServico.clear();
  s.xMunicipioIncidencia.clear();
  // Zero is what InteiroIPM gives for a missing code; both names then stay empty instead of
  // becoming a lone "/".
  if (s.MunicipioIncidencia > 0) {
    std::string uf;
    const std::string nome = ObterNomeMunicipioUF(s.MunicipioIncidencia, uf);
    s.MunicipioPrestacaoServico = nome + "/" + uf;
    s.xMunicipioIncidencia = s.MunicipioPrestacaoServico;
  }
}

void TNFSeR_IPM::LerNF(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TNFSe& n = *NFSe;
  bool ok = false;
  n.Numero = ObterTextoFilho(ANo, "numero");
  n.CodigoVerificacao = ObterTextoFilho(ANo, "codigo_autenticidade");
  if (Trim(n.CodigoVerificacao).empty()) n.CodigoVerificacao = ObterTextoFilho(ANo, "cod_verificador_autenticidade");
  n.Link = SemAmpEscapado(ObterTextoFilho(ANo, "link_nfse"));
  const std::string fato = ObterTextoFilho(ANo, "data_fato_gerador");
  n.Competencia = fato.empty() ? 0 : LerDataHora(fato, "DD/MM/YYYY");
  // "data_fato" is tried only when "data_fato_gerador" is absent or yields no date.
  if (n.Competencia == 0 && !ObterTextoFilho(ANo, "data_fato").empty())
    n.Competencia = LerDataHora(ObterTextoFilho(ANo, "data_fato"), "DD/MM/YYYY");
  // "numero" has precedence. Only without it are the number, the series and the date taken from
  // the "_nfse" elements.
  if (n.Numero.empty()) {
    n.Numero = ObterTextoFilho(ANo, "numero_nfse");
    n.SeriePrestacao = ObterTextoFilho(ANo, "serie_nfse");
    // An RPS has no NFS-e date: its emission stays the one of its rps group.
    if (const TDateTime data = DataHoraIPM(ObterTextoFilho(ANo, "data_nfse"), ObterTextoFilho(ANo, "hora_nfse"));
        data > 0)
      n.DataEmissao = data;
  }
  // A "C" in "situacao" means cancelled whatever the situation code says; the code is looked at
  // only otherwise.
  n.SituacaoNfse = ObterTextoFilho(ANo, "situacao") == "C" ? TStatusNFSe::snCancelado
                                                 : StrToStatusNFSe(ok, ObterTextoFilho(ANo, "situacao_codigo_nfse"));
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(ANo, "observacao"));
  TValores& v = n.Servico.Valores;
  v.ValorServicos = DecimalDeclarado(ANo, "nf", "valor_total");
  v.ValorIr = DecimalDeclarado(ANo, "nf", "valor_ir");
  v.ValorInss = DecimalDeclarado(ANo, "nf", "valor_inss");
  v.ValorCsll = DecimalDeclarado(ANo, "nf", "valor_contribuicao_social");
  v.ValorPis = DecimalDeclarado(ANo, "nf", "valor_pis");
  v.ValorCofins = DecimalDeclarado(ANo, "nf", "valor_cofins");
  v.DescontoIncondicionado = DecimalDeclarado(ANo, "nf", "valor_desconto");
  // The ISS is municipal and stays out of this sum; the net value subtracts it on its own when
  // retained.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Needs the sums above and the retained ISS from LerItens. With services of 1000, federal
  // retentions of 60, retained ISS of 20 and nothing else, the net is 920.
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.DescontoCondicionado +
                                          v.DescontoIncondicionado + v.ValorIssRetido);
  // Retentions do not lower this total, only discounts do: 1000 with an unconditional discount of
  // 50 gives 950.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

void TNFSeR_IPM::LerFormaPagamento(const TZUReXmlNode* ANo) {
  if (!ANo) return;
  TCondicaoPagamento& c = NFSe->CondicaoPagamento;
  bool ok = false;
  c.Condicao = Provider().StrToCondicaoPag(ok, ObterTextoFilho(ANo, "tipo_pagamento"));
  if (const TZUReXmlNode* parcelas = ObterFilho(ANo, "parcelas"))
    for (const TZUReXmlNode* p : parcelas->Childrens().FindAllAnyNs("parcela")) {
      // As with the items, the group takes the index the instalment is about to get, so it is
      // named before New().
      const std::string g = TNFSeW_IPM::GrupoDaParcela(c.Parcelas.Count());
      TParcelasCollectionItem& item = *c.Parcelas.New();
      item.Parcela = ObterTextoFilho(p, "numero");
      item.Valor = DecimalDeclarado(p, g, "valor");
      const std::string vencimento = ObterTextoFilho(p, "data_vencimento");
      item.DataVencimento = vencimento.empty() ? 0 : LerDataHora(vencimento, "DD/MM/YYYY");
    }
  // The number of instalments is counted from the list, not read from the document, so it always
  // agrees with the entries held.
  c.QtdParcela = c.Parcelas.Count();
}

}  // namespace tarvo::nfse
