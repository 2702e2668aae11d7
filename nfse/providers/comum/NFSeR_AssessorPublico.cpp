/*
 * Fills the note that NFSe points to from a parsed upper-case NOTA document, with one path for
 * issued notes and another for RPS. TipoDoDocumento tells the two apart; LerXmlNfse and LerXmlRps
 * then each find their NOTA element and copy its children field by field. Both write over whatever
 * the note already holds, so some fields keep their earlier value when the text is missing while
 * others are overwritten. Totals are computed last from the amounts just read. The RPS path also
 * stores raw texts in Lidos, so that a writer can repeat them. Layout differences sit in small
 * virtual methods, not in separate readers.
 */
#include "nfse/providers/comum/NFSeR_AssessorPublico.h"

#include <cctype>
#include <functional>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

// The NOTA element of an NFS-e: the root's child, or the root itself.
const TZUReXmlNode* NotaDaNFSe(const TZUReXmlNode* raiz) {
  // Falling back to the root lets a bare NOTA document work; the result is null only when the root
  // itself is null.
  const TZUReXmlNode* nota = ObterFilho(raiz, "NOTA");
  return nota ? nota : raiz;
}

}  // namespace

TNFSeR_AssessorPublico::TNFSeR_AssessorPublico(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_AssessorPublico::~TNFSeR_AssessorPublico() = default;
// Smart4 has no reading code of its own: it runs the inherited readers with the overrides in its
// header, so a change to either reader affects both layouts.
TNFSeR_Smart4::TNFSeR_Smart4(TZUReNFSeXProvider* AOwner) : TNFSeR_AssessorPublico(AOwner) {}
TNFSeR_Smart4::~TNFSeR_Smart4() = default;

// Tells a filled date or time from an empty mask: "  /  /    " has no digit and counts as absent.
// The loop takes unsigned char because isdigit is undefined for negative values, which accented
// bytes can give.
bool TNFSeR_AssessorPublico::TemDigito(const std::string& t) {
  for (unsigned char c : t)
    if (std::isdigit(c)) return true;
  return false;
}

// Trimming lets callers join date and time with a space even when one side is empty. Only
// EConvertError becomes 0; any other exception goes up to the caller.
TDateTime TNFSeR_AssessorPublico::DataHoraNota(const std::string& Texto) {
  try {
    return LerDataHora(Trim(Texto), "DD/MM/YYYY");
  } catch (const EConvertError&) {
    return 0;
  }
}

// Looks two levels down, NOTAS then its first NOTA; further NOTA elements in the group are not
// read. Without that pair the root itself serves as the note.
const TZUReXmlNode* TNFSeR_AssessorPublico::NotaDoRps(const TZUReXmlNode* raiz) const {
  if (const TZUReXmlNode* notas = ObterFilho(raiz, "NOTAS"))
    if (const TZUReXmlNode* nota = ObterFilho(notas, "NOTA")) return nota;
  return raiz;
}

// Presence alone decides, so an empty COD element still makes an NFS-e. With an RPS wrapped in
// NOTAS, the root has no direct NOTA child and the root's own children are tested.
TtpXML TNFSeR_AssessorPublico::TipoDoDocumento(const TZUReXmlNode* ARaiz) const {
  const TZUReXmlNode* nota = NotaDaNFSe(ARaiz);
  return ObterFilho(nota, "COD") || ObterFilho(nota, "PRESTCPFCNPJ") ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
}

void TNFSeR_AssessorPublico::LerCancelamento(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  std::string data = ObterTextoFilho(no, "DATACANCEL");
  const std::string hora = ObterTextoFilho(no, "HORACANCEL");
  // With a time of "10:20:30" and no date, AssessorPublico drops the time, while Smart4 goes on
  // with " 10:20:30", which then passes the digit test below.
  if (TemDigito(hora) && (HoraSemData() || TemDigito(data))) data += " " + hora;
  if (TemDigito(data)) n.NfseCancelamento.DataHora = DataHoraNota(data);
  n.MotivoCancelamento = ObterTextoFilho(no, "MOTIVOCANCEL");
  n.JustificativaCancelamento = ObterTextoFilho(no, "JUSTCANCEL");
  // Any one of the three marks the cancellation: a converted date, a reason or a justification. A
  // date that fails to convert is 0 and does not count by itself.
  n.NfseCancelamento.Sucesso = n.NfseCancelamento.DataHora > 0 || !Trim(n.MotivoCancelamento).empty() ||
                               !Trim(n.JustificativaCancelamento).empty();
  // SituacaoNfse is touched only for a cancelled note; otherwise it keeps the value it had.
  if (n.NfseCancelamento.Sucesso) n.SituacaoNfse = TStatusNFSe::snCancelado;
}

// Reads an issued note in document order, then derives the totals at the end. A null element is
// not an error: the note stays as it was and the result is still true.
bool TNFSeR_AssessorPublico::LerXmlNfse(const TZUReXmlNode* raiz) {
  const TZUReXmlNode* no = NotaDaNFSe(raiz);
  if (!no) return true;
  TNFSe& n = *NFSe;
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  LerCancelamento(no);
  n.Link = StringReplace(ObterTextoFilho(no, "LINK"), "&amp;", "&");
  n.NumeroLote = ObterTextoFilho(no, "LOTE");
  n.Numero = ObterTextoFilho(no, "COD");
  n.InfID.ID = n.Numero;
  n.Situacao = StrToIntDef(OnlyNumbers(ObterTextoFilho(no, "SITCOD")), 0);
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "SEQUENCIA");
  // In this layout the RPS element carries the verification code, and SEQUENCIA the RPS number.
  // LerXmlRps uses the same RPS element differently, as a fallback for the number.
  n.CodigoVerificacao = ObterTextoFilho(no, "RPS");
  const int mes = StrToIntDef(OnlyNumbers(ObterTextoFilho(no, "MESCOMP")), 0);
  const int ano = StrToIntDef(OnlyNumbers(ObterTextoFilho(no, "ANOCOMP")), 0);
  TDateTime competencia = 0;
  // The competence is the first day of the month: MESCOMP 3 and ANOCOMP 2024 give 1 March 2024. A
  // missing part, or a month such as 13, leaves Competencia unchanged.
  if (mes > 0 && ano > 0 && TryEncodeDate(ano, mes, 1, competencia)) n.Competencia = competencia;
  std::string data = ObterTextoFilho(no, "DATA");
  const std::string hora = ObterTextoFilho(no, "HORA");
  if (TemDigito(hora)) data += " " + hora;
  // Text without digits leaves DataEmissao alone, but text with digits that does not convert sets
  // it to 0.
  if (TemDigito(data)) n.DataEmissao = DataHoraNota(data);
  n.OptanteSimplesNacional = ObterTextoFilho(no, "PRESTSUPERSIMP") == "S" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(no, "OBSSERVICO"));
  s.ItemListaServico = ObterTextoFilho(no, "ATIVCOD");
  s.xItemListaServico = ObterTextoFilho(no, "ATIVDESC");
  s.CodigoMunicipio = ObterTextoFilho(no, "TOMMUNICIPIOCOD");
  s.MunicipioIncidencia = StrToIntDef(OnlyNumbers(s.CodigoMunicipio), 0);
  const std::string retido = ObterTextoFilho(no, "RETIDO");
  // Only "N" and "S" are recognised; any other text keeps the previous IssRetido, whereas
  // LerXmlRps falls back to stNormal.
  if (retido == "N") v.IssRetido = TnfseSituacaoTributaria::stNormal;
  else if (retido == "S") v.IssRetido = TnfseSituacaoTributaria::stRetencao;
  v.BaseCalculo = DecimalFilho(no, "BASECALC");
  v.ValorServicos = DecimalFilho(no, "VALORTOTALSERVICOS");
  v.ValorIss = DecimalFilho(no, "IMPOSTO");
  v.ValorDeducoes = DecimalFilho(no, "DEDUCAO");
  // valorOutrasRetencoes and OutrasRetencoes are two different fields. This one repeats the
  // RETENCAO amount; the other receives the sum of the remaining taxes further down.
  v.valorOutrasRetencoes = v.ValorIssRetido = DecimalFilho(no, "RETENCAO");
  v.ValorPis = DecimalFilho(no, "PIS");
  v.ValorCofins = DecimalFilho(no, "COFINS");
  v.ValorInss = DecimalFilho(no, "INSS");
  v.ValorIr = DecimalFilho(no, "IR");
  v.ValorCsll = DecimalFilho(no, "CSLL");
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // The other taxes are the note's as this document states them: reading it again states the
  // same, never their sum twice.
  double outras = 0;
  for (const char* tag : {"ICMS", "IOF", "CIDE", "OUTROSTRIBUTOS", "OUTRASRETENCOES", "IPI"})
    outras += DecimalFilho(no, tag);
  v.OutrasRetencoes = outras;
  v.Aliquota = DecimalFilho(no, "ALIQUOTA", kCasasAliquota);

  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = p.NomeFantasia = ObterTextoFilho(no, "PRESTNOMERAZAO");
  p.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(no, "PRESTCPFCNPJ");
  // The element name comes from a virtual method: PRESTINSCRICAOMUN here, PRESTCODMOBILIARIO for
  // Smart4.
  p.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, TagInscricaoPrestador());
  // Street type and name are joined in one field here, while LerXmlRps keeps the type apart in
  // TipoLogradouro.
  p.Endereco.Endereco = ObterTextoFilho(no, "PRESTPREFIXODESC") + " " + ObterTextoFilho(no, "PRESTLOGDESC");
  p.Endereco.Numero = ObterTextoFilho(no, "PRESTNUMERO");
  p.Endereco.Bairro = ObterTextoFilho(no, "PRESTBAIRRODESC");
  p.Endereco.CodigoMunicipio = ObterTextoFilho(no, "PRESTMUNICIPIOCOD");
  p.Endereco.xMunicipio = ObterTextoFilho(no, "PRESTMUNICIPIODESC");
  p.Endereco.UF = ObterTextoFilho(no, "PRESTMUNICIPIOUF");
  p.Endereco.CEP = ObterTextoFilho(no, "PRESTCEP");

  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(no, "TOMNOMERAZAO");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "TOMCPFCNPJ");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "TOMINSCRICAOMUN");
  t.Endereco.Endereco = ObterTextoFilho(no, "TOMPREFIXODESC") + " " + ObterTextoFilho(no, "TOMLOGDESC");
  t.Endereco.Numero = ObterTextoFilho(no, "TOMNUMERO");
  t.Endereco.Bairro = ObterTextoFilho(no, "TOMBAIRRODESC");
  t.Endereco.CodigoMunicipio = ObterTextoFilho(no, "TOMMUNICIPIOCOD");
  t.Endereco.xMunicipio = ObterTextoFilho(no, "TOMMUNICIPIODESC");
  t.Endereco.UF = ObterTextoFilho(no, "TOMMUNICIPIOUF");
  t.Endereco.CEP = ObterTextoFilho(no, "TOMCEP");

  if (const TZUReXmlNode* servicos = ObterFilho(no, "SERVICOS")) {
    // Clearing first keeps a second reading from doubling the items. It happens only when SERVICOS
    // exists, so a document without the group leaves the existing items in place.
    s.ItemServico.Clear();
    for (const TZUReXmlNode* sv : servicos->Childrens()) {
      if (sv->LocalName() != "SERVICO") continue;
      TItemServicoCollectionItem& i = *s.ItemServico.New();
      i.CodServ = ObterTextoFilho(sv, "CODIGO");
      i.Descricao = ComQuebras(ObterTextoFilho(sv, "DESCRICAO"));
      i.Quantidade = DecimalFilho(sv, "QUANTIDADE");
      i.ValorUnitario = DecimalFilho(sv, "VALOR");
      i.DescontoIncondicionado = DecimalFilho(sv, "DESCONTO");
      // The item total is before discount: 2 units at 50.00 with a DESCONTO of 10.00 give 100.00,
      // and the discount stays in its own field.
      i.ValorTotal = i.Quantidade * i.ValorUnitario;
      i.Tributavel = TnfseSimNao::snSim;
    }
  }
  // Needs the amounts read above. Services of 1000.00, deductions of 100.00 and withheld ISS of
  // 50.00, with no discounts, give a net of 850.00 and a total of 1000.00. This method does not
  // set the two note-level discounts, so values already in the note take part.
  v.ValorLiquidoNfse =
      v.ValorServicos - (v.ValorDeducoes + v.DescontoCondicionado + v.DescontoIncondicionado + v.ValorIssRetido);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  return true;
}

namespace {

// The items of an RPS, when the document has them: AssessorPublico's names, or Smart4's, each
// prefixed "SERV".
void LerItensRpsNota(const TZUReXmlNode* no, TDadosServico& s, const std::function<std::string(const std::string&)>& quebras,
                     const std::function<double(const TZUReXmlNode*, const std::string&, int)>& decimal) {
  // The text and decimal helpers arrive as function arguments because this free function has no
  // reader object to call them on.
  const TZUReXmlNode* servicos = ObterFilho(no, "SERVICOS");
  if (!servicos) return;
  s.ItemServico.Clear();
  for (const TZUReXmlNode* sv : servicos->Childrens()) {
    if (sv->LocalName() != "SERVICO") continue;
    // The prefix is chosen per item: one with SERVDESCRICAO or SERVVALORUNIT is read through the
    // SERV names, any other through the plain ones. DESCONTO has no prefix in either case.
    const std::string p = ObterFilho(sv, "SERVDESCRICAO") || ObterFilho(sv, "SERVVALORUNIT") ? "SERV" : "";
    TItemServicoCollectionItem& i = *s.ItemServico.New();
    i.Descricao = quebras(ObterTextoFilho(sv, p + "DESCRICAO"));
    i.ValorUnitario = decimal(sv, p + "VALORUNIT", 2);
    i.Quantidade = decimal(sv, p + "QUANTIDADE", 4);
    i.ValorTotal = i.ValorUnitario * i.Quantidade;
    i.DescontoIncondicionado = decimal(sv, "DESCONTO", 2);
  }
}

}  // namespace

// Reads one RPS from the element NotaDoRps picks, which a subclass may change. Unlike the NFS-e
// path, it computes no net or total for the note.
bool TNFSeR_AssessorPublico::LerXmlRps(const TZUReXmlNode* raiz) {
  const TZUReXmlNode* no = NotaDoRps(raiz);
  if (!no) return true;
  TNFSe& n = *NFSe;
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  n.NumeroLote = ObterTextoFilho(no, "LOTE");
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "SEQUENCIA");
  if (n.IdentificacaoRps.Numero.empty()) n.IdentificacaoRps.Numero = ObterTextoFilho(no, "RPS");
  // Assigned without a digit test, so an earlier DataEmissao is always replaced, by 0 when the
  // text does not convert.
  n.DataEmissao = DataHoraNota(ObterTextoFilho(no, "DATAEMISSAO") + " " + ObterTextoFilho(no, "HORAEMISSAO"));
  // Only an exact "D" means inside the municipality; a missing or different LOCAL counts as
  // outside.
  s.LocalPrestacao =
      ObterTextoFilho(no, "LOCAL") == "D" ? TLocalPrestacao::lpMunicipio : TLocalPrestacao::lpForaMunicipio;
  s.UFPrestacao = ObterTextoFilho(no, "UFFORA");
  s.MunicipioIncidencia = StrToIntDef(OnlyNumbers(ObterTextoFilho(no, "MUNICIPIOFORA")), 0);
  // Smart4 writes its activity from the CNAE too.
  s.CodigoCnae = ObterTextoFilho(no, "ATIVIDADE");
  // For AssessorPublico the activity fills CodigoCnae alone and ItemListaServico keeps its value;
  // for Smart4 both receive it.
  if (AtividadeNoItemDaLista()) s.ItemListaServico = s.CodigoCnae;
  n.Situacao = StrToIntDef(OnlyNumbers(ObterTextoFilho(no, "SITUACAO")), 0);
  s.Discriminacao = ComQuebras(ObterTextoFilho(no, "OBSERVACAO"));
  v.IssRetido =
      ObterTextoFilho(no, "RETIDO") == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  v.Aliquota = DecimalFilho(no, "ALIQUOTAAPLICADA");
  v.ValorDeducoes = DecimalFilho(no, "DEDUCAO");
  v.valorOutrasRetencoes = DecimalFilho(no, "IMPOSTO");
  v.ValorIssRetido = DecimalFilho(no, "RETENCAO");
  // Smart4 groups the taxes under IMPOSTOS and the taker under TOMADOR.
  const TZUReXmlNode* impostos = ObterFilho(no, "IMPOSTOS");
  // The five federal taxes come from one place only: once IMPOSTOS exists, amounts standing
  // directly under the note are ignored.
  const TZUReXmlNode* federais = impostos ? impostos : no;
  v.ValorPis = DecimalFilho(federais, "PIS");
  v.ValorCofins = DecimalFilho(federais, "COFINS");
  v.ValorInss = DecimalFilho(federais, "INSS");
  v.ValorIr = DecimalFilho(federais, "IR");
  v.ValorCsll = DecimalFilho(federais, "CSLL");
  // Must follow the IMPOSTO reading above, which it replaces, and precede the Guardar call below,
  // which stores the final amount beside the text.
  if (impostos) v.valorOutrasRetencoes = DecimalFilho(impostos, "OUTRASRETENCOES");
  // A document may state IMPOSTO apart from IMPOSTOS' OUTRASRETENCOES, which the model keeps: its
  // text stays for the writer while the amount is still the one read.
  if (impostos && ObterFilho(no, "IMPOSTO"))
    n.Lidos.Guardar(std::string(kGrupoLido) + "/IMPOSTO", ObterTextoFilho(no, "IMPOSTO"), v.valorOutrasRetencoes);
  // Whether each federal amount was withheld, as the document flagged it.
  for (const auto& [flag, valor] : {std::pair{"RETPIS", v.ValorPis}, {"RETCOFINS", v.ValorCofins},
                                    {"RETINSS", v.ValorInss}, {"RETIR", v.ValorIr}, {"RETCSLL", v.ValorCsll}})
    n.Lidos.Guardar(std::string(kGrupoLido) + "/" + flag, ObterTextoFilho(no, flag), valor);
  const TZUReXmlNode* tomador = ObterFilho(no, "TOMADOR");
  // Without a TOMADOR group the taker's fields are looked up directly in the note, under the same
  // names.
  if (!tomador) tomador = no;
  TDadosTomador& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(tomador, "CPFCNPJ");
  // The taker's document is passed along with NATUREZA, so CpfCnpj has to be read before this
  // call.
  GuardarLido(tomador, "TOMADOR", "NATUREZA", n.Lidos, t.IdentificacaoTomador.CpfCnpj);
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(tomador, "RGIE");
  t.RazaoSocial = ObterTextoFilho(tomador, "NOMERAZAO");
  t.NomeFantasia = ObterTextoFilho(tomador, "NOMEFANTASIA");
  t.Endereco.CodigoMunicipio = ObterTextoFilho(tomador, "MUNICIPIO");
  t.Endereco.Bairro = ObterTextoFilho(tomador, "BAIRRO");
  t.Endereco.CEP = ObterTextoFilho(tomador, "CEP");
  t.Endereco.TipoLogradouro = ObterTextoFilho(tomador, "PREFIXO");
  t.Endereco.Endereco = ObterTextoFilho(tomador, "LOGRADOURO");
  t.Endereco.Complemento = ObterTextoFilho(tomador, "COMPLEMENTO");
  t.Endereco.Numero = ObterTextoFilho(tomador, "NUMERO");
  t.Contato.Email = ObterTextoFilho(tomador, "EMAIL");
  const std::string vencimento = ObterTextoFilho(no, "DATAVENCIMENTO");
  // An empty due date keeps the earlier Vencimento; one that does not convert sets it to 0.
  if (!vencimento.empty()) n.Vencimento = DataHoraNota(vencimento);
  LerItensRpsNota(
      no, s, [this](const std::string& t) { return ComQuebras(t); },
      [this](const TZUReXmlNode* p, const std::string& nome, int casas) { return DecimalFilho(p, nome, casas); });
  // The texts as they stood (amounts' decimals, fixed codes) for the writer.
  GuardarGrupoLido(no, no, n.Lidos);
  return true;
}

}  // namespace tarvo::nfse
