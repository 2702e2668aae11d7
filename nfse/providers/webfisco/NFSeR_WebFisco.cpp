/*
 * Fills a TNFSe from WebFisco's two kinds of document: LerXmlNfse reads the issued note and
 * LerXmlRps the EnvNfe that requests one, with VerificarXmlNFSe telling them apart. Both documents
 * are flat, so every value is taken from a child of the node received, and repeated data come in
 * tags numbered from 1. Both readers empty the lists of instalments and services before filling
 * them, so a note can be read again without duplicates. LerXmlRps also keeps in Lidos what the
 * document said, for the time it is written back.
 */
#include "nfse/providers/webfisco/NFSeR_WebFisco.h"

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// A date written year first, with "-" or "/", and a time "hh:nn:ss" beside it; 0 for none.
TDateTime DataHoraWebFisco(const std::string& data, const std::string& hora) {
  // Fields are taken by position, so "2024-03-05" and "2024/03/05" read alike and anything after
  // the tenth character is ignored. The length test must precede the substr calls, which throw
  // when they start past the end; "2024-3-5" is too short and gives 0.
  const std::string d = StringReplace(Trim(data), "-", "/");
  if (d.size() < 10) return 0;
  const int ano = StrToIntDef(d.substr(0, 4), 0);
  const int mes = StrToIntDef(d.substr(5, 2), 0);
  const int dia = StrToIntDef(d.substr(8, 2), 0);
  // A part that is not a number has become 0 and is refused here, as in a date written day first:
  // "05/03/2024" has "05/0" where the year should be.
  if (ano < 1 || mes < 1 || mes > 12 || dia < 1 || dia > 31) return 0;
  TDateTime r = EncodeDate(ano, mes, dia);
  const std::string h = Trim(hora);
  // The time is a fraction of a day added to the date, so 12:00:00 adds 0.5. A text shorter than
  // eight characters, such as "14:30", is ignored and leaves midnight.
  if (h.size() >= 8) r += EncodeTime(StrToIntDef(h.substr(0, 2), 0), StrToIntDef(h.substr(3, 2), 0),
                                     StrToIntDef(h.substr(6, 2), 0));
  return r;
}

}  // namespace

TNFSeR_WebFisco::TNFSeR_WebFisco(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_WebFisco::~TNFSeR_WebFisco() = default;

// A plain text search, not a parse: whatever lacks "<EnvNfe" counts as an issued note, including a
// root written with a namespace prefix.
bool TNFSeR_WebFisco::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("<EnvNfe") == std::string::npos;
}

bool TNFSeR_WebFisco::LerXmlNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Numero = ObterTextoFilho(no, "nfenumero");
  n.DataEmissao = DataHoraWebFisco(ObterTextoFilho(no, "nfedata"), ObterTextoFilho(no, "nfehora"));
  n.CodigoVerificacao = ObterTextoFilho(no, "nfeautenticacao");
  // nfestatus works as a cancellation flag: "SIM" in any case means cancelled, and any other text,
  // or none, means normal.
  n.SituacaoNfse =
      UpperCase(ObterTextoFilho(no, "nfestatus")) == "SIM" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  n.InfID.ID = ObterTextoFilho(no, "nfecontrole");
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(no, "emitentecnpj");
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "nfenumerorps");
  // Parsing has already undone one level of escaping, so an "&amp;" still present comes from a
  // link escaped twice.
  n.Link = StringReplace(ObterTextoFilho(no, "nfelink"), "&amp;", "&");
  // The remarks are stored here whatever the status, so a text in this field does not by itself
  // mean a cancelled note.
  n.MotivoCancelamento = ObterTextoFilho(no, "nfeobservacoes");
  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(no, "destinatariorsocial");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "destinatariocnpj");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(no, "destinatarioinscest");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "destinatarioinscmun");
  t.Endereco.Endereco = ObterTextoFilho(no, "destinatarioendereco");
  t.Endereco.Numero = ObterTextoFilho(no, "destinatarionumero");
  t.Endereco.Complemento = ObterTextoFilho(no, "destinatariocomplemento");
  t.Endereco.Bairro = ObterTextoFilho(no, "destinatariobairro");
  t.Endereco.xMunicipio = ObterTextoFilho(no, "destinatariocidade");
  t.Endereco.UF = ObterTextoFilho(no, "destinatarioestado");
  t.Endereco.CEP = ObterTextoFilho(no, "destinatariocep");
  n.CondicaoPagamento.Parcelas.Clear();
  // The first empty number ends the list: with instalments 1, 2 and 4 present, only 1 and 2 are
  // read. The service loops follow the same rule.
  for (int i = 1; !ObterTextoFilho(no, "nfenumfatura" + std::to_string(i)).empty(); ++i) {
    TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
    const std::string s = std::to_string(i);
    p.Parcela = ObterTextoFilho(no, "nfenumfatura" + s);
    p.DataVencimento = DataHoraWebFisco(ObterTextoFilho(no, "nfedatfatura" + s), "");
    p.Valor = DecimalFilho(no, "nfevalfatura" + s);
  }
  // One element supplies both the gross and the net value, so the net one is not reduced by
  // discounts or withholdings.
  v.ValorServicos = v.ValorLiquidoNfse = DecimalFilho(no, "nfevalor");
  v.ValorIss = DecimalFilho(no, "nfevaliss");
  v.ValorIssRetido = DecimalFilho(no, "nfevalissretido");
  v.DescontoIncondicionado = DecimalFilho(no, "nfevaldescincondicional");
  v.DescontoCondicionado = DecimalFilho(no, "nfevaldescoutros");
  v.AliquotaPis = DecimalFilho(no, "nfealiqpis", kCasasAliquota);
  v.ValorPis = DecimalFilho(no, "nfevalpis");
  v.AliquotaCofins = DecimalFilho(no, "nfealiqcofins", kCasasAliquota);
  v.ValorCofins = DecimalFilho(no, "nfevalcofins");
  v.AliquotaCsll = DecimalFilho(no, "nfealiqcsll", kCasasAliquota);
  v.ValorCsll = DecimalFilho(no, "nfevalcsll");
  v.AliquotaInss = DecimalFilho(no, "nfealiqinss", kCasasAliquota);
  v.ValorInss = DecimalFilho(no, "nfevalinss");
  v.AliquotaIr = DecimalFilho(no, "nfealiqirrf", kCasasAliquota);
  v.ValorIr = DecimalFilho(no, "nfevalirrf");
  // Must follow the five amounts it adds: PIS 6.50, COFINS 30.00, INSS 0, IR 15.00 and CSLL 10.00
  // give 61.50.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // Only the discounts are taken off: 1000.00 of services less 50.00 conditional and 20.00
  // unconditional gives 930.00. The withholdings play no part.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  n.Servico.ItemServico.Clear();
  for (int i = 1; !ObterTextoFilho(no, "nfeitemserv" + std::to_string(i)).empty(); ++i) {
    const std::string s = std::to_string(i);
    TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
    item.ItemListaServico = ObterTextoFilho(no, "nfeitemserv" + s);
    item.Aliquota = DecimalFilho(no, "nfealiqserv" + s, kCasasAliquota);
    item.ValorUnitario = DecimalFilho(no, "nfevalserv" + s);
    // The document gives one amount per service and no quantity, so the unit value and the total
    // are the same.
    item.Quantidade = 1;
    item.ValorTotal = item.ValorUnitario;
    // There is a single description for the whole note; it goes to the first item and the others
    // keep none.
    if (i == 1) item.Descricao = ComQuebras(ObterTextoFilho(no, "nfedescricaoservicos"));
  }
  return true;
}

bool TNFSeR_WebFisco::LerXmlRps(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(no, "usr");
  n.Prestador.ValorReceitaBruta = DecimalFilho(no, "ssrecbr");
  n.Prestador.DataInicioAtividade = ObterDataHoraFilho(no, "ssdtini", TZUReTipoCampo::tcDatVcto);
  n.Prestador.Anexo = ObterTextoFilho(no, "ssanexo");
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "ctr");
  TDadosTomador& t = n.Tomador;
  // The tags are easily confused: "cnpjn" holds the taker's name and "cnpj" the number.
  t.RazaoSocial = ObterTextoFilho(no, "cnpjn");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "cnpj");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(no, "ie");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "im");
  t.Endereco.Endereco = ObterTextoFilho(no, "lgr");
  t.Endereco.Numero = ObterTextoFilho(no, "num");
  t.Endereco.Complemento = ObterTextoFilho(no, "cpl");
  t.Endereco.Bairro = ObterTextoFilho(no, "bai");
  t.Endereco.xMunicipio = ObterTextoFilho(no, "cid");
  t.Endereco.UF = ObterTextoFilho(no, "est");
  t.Endereco.CEP = ObterTextoFilho(no, "cep");
  t.Contato.Telefone = ObterTextoFilho(no, "fon");
  t.Contato.Email = ObterTextoFilho(no, "mail");
  n.DataEmissao = ObterDataHoraFilho(no, "dat", TZUReTipoCampo::tcDatVcto);
  n.CondicaoPagamento.Parcelas.Clear();
  // Each instalment spreads over three tags, such as f1n, f1d and f1v for its number, due date and
  // value. An empty number ends the list.
  for (int i = 1; !ObterTextoFilho(no, "f" + std::to_string(i) + "n").empty(); ++i) {
    const std::string f = "f" + std::to_string(i);
    TParcelasCollectionItem& p = *n.CondicaoPagamento.Parcelas.New();
    p.Parcela = ObterTextoFilho(no, f + "n");
    p.DataVencimento = ObterDataHoraFilho(no, f + "d", TZUReTipoCampo::tcDatVcto);
    p.Valor = DecimalFilho(no, f + "v");
  }
  n.Servico.CodigoMunicipio = ObterTextoFilho(no, "loc");
  n.Servico.ItemListaServico = ObterTextoFilho(no, "iteser1");
  // The description is not in the document; it is looked up from the code just read, so the order
  // of these two lines matters.
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  // Compared as written, so only the upper-case "SIM" sets the withholding.
  v.IssRetido =
      ObterTextoFilho(no, "ret") == "SIM" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  // Has to be read before the GuardarLido calls below, which receive it along with valtrib and
  // valser1.
  v.ValorServicos = DecimalFilho(no, "val");
  v.ValorIss = DecimalFilho(no, "iss");
  v.ValorIssRetido = DecimalFilho(no, "issret");
  v.DescontoIncondicionado = DecimalFilho(no, "desci");
  v.DescontoCondicionado = DecimalFilho(no, "desco");
  v.ValorInss = DecimalFilho(no, "inss");
  v.ValorIr = DecimalFilho(no, "irrf");
  v.ValorCsll = DecimalFilho(no, "csll");
  v.ValorPis = DecimalFilho(no, "pis");
  v.ValorCofins = DecimalFilho(no, "cofins");
  v.AliquotaInss = DecimalFilho(no, "ainss", kCasasAliquota);
  v.AliquotaIr = DecimalFilho(no, "airrf", kCasasAliquota);
  v.AliquotaCsll = DecimalFilho(no, "acsll", kCasasAliquota);
  v.AliquotaPis = DecimalFilho(no, "apis", kCasasAliquota);
  v.AliquotaCofins = DecimalFilho(no, "acofins", kCasasAliquota);
  // Summed here, once the five amounts are in, because no total is read from the document.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.OutrosDescontos = DecimalFilho(no, "descoutros");
  v.Aliquota = DecimalFilho(no, "alqser1", kCasasAliquota);
  // The taxable value and the Simples service value the writer takes from the services.
  GuardarLido(no, "EnvNfe", "valtrib", n.Lidos, v.ValorServicos);
  GuardarLido(no, "EnvNfe", "valser1", n.Lidos, v.ValorServicos);
  n.Servico.ItemServico.Clear();
  for (int i = 1; !ObterTextoFilho(no, "item" + std::to_string(i)).empty(); ++i) {
    const std::string s = std::to_string(i);
    TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
    item.ItemListaServico = ObterTextoFilho(no, "item" + s);
    item.Aliquota = DecimalFilho(no, "aliq" + s, kCasasAliquota);
    // "val1", "val2" and so on are the services' own amounts, distinct from the plain "val" that
    // holds the total.
    item.ValorUnitario = DecimalFilho(no, "val" + s);
    item.Quantidade = 1;
    item.ValorTotal = item.ValorUnitario;
    // "txt" is one text for the whole RPS, so only the first item receives it.
    if (i == 1) item.Descricao = ComQuebras(ObterTextoFilho(no, "txt"));
  }
  // What the document said, so that the EnvNfe written back says the same.
  GuardarGrupoLido(no, no, n.Lidos);
  return true;
}

}  // namespace tarvo::nfse
