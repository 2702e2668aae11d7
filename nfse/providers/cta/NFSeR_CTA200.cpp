/*
 * Reads CTA XML back into the NFSe model. A document takes the note path or the RPS path; both
 * first pick up the numbers of a returned note, which come in one of two shapes, and only a root
 * "Rps" is then read group by group. The groups mirror what TNFSeW_CTA200 writes, so a tag changed
 * there has to change here too. Totals that the writer computes are worked out again from the
 * values just read and passed to GuardarLido, which is why those values must be read first.
 */
#include "nfse/providers/cta/NFSeR_CTA200.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/LeituraProprio.h"
#include "nfse/providers/cta/NFSeW_CTA200.h"

namespace tarvo::nfse {

namespace {

// Trimming here lets the callers' empty() tests treat a blank element like an empty one.
std::string TextoCTA200(const TZUReXmlNode* pai, const std::string& nome) { return Trim(ObterTextoFilho(pai, nome)); }

}  // namespace

TNFSeR_CTA200::~TNFSeR_CTA200() = default;

// The search is case-sensitive and covers the whole text, so the RPS's own tag "ValorLiquidoNota"
// does not count as a match.
bool TNFSeR_CTA200::VerificarXmlNFSe(const std::string& AXml) const { return AXml.find("NOTA") != std::string::npos; }

bool TNFSeR_CTA200::LerXmlNfse(const TZUReXmlNode* raiz) {
  LerNumeros(raiz);
  // Comes after LerNumeros, which overwrites Link when the document has one of its two shapes; the
  // other way round, a link completed here could be lost.
  LerCampoLink();
  return true;
}

bool TNFSeR_CTA200::LerXmlRps(const TZUReXmlNode* raiz) {
  LerNumeros(raiz);
  // A returned note, with a root such as "Nfse", stops at its numbers. The result is true in
  // either case.
  if (raiz->LocalName() == "Rps") LerRps(raiz);
  return true;
}

// The RPS as the writer writes it: its identification, up to five items, the values, the
// withholdings, the taker and the taker's address. The totals the writer computes from the
// items (the services' total, each item's total, the tax burden's percentage) are not read.
void TNFSeR_CTA200::LerRps(const TZUReXmlNode* raiz) {
  TNFSe& n = *NFSe;
  TZUReNFSeXProvider& p = Provider();
  bool ok = false;
  if (const TZUReXmlNode* id = ObterFilho(raiz, "IdentificacaoRps")) {
    n.IdentificacaoRps.Numero = TextoCTA200(id, "Numero");
    n.DataEmissaoRps = DataOuDataHoraFilho(id, "DataDeEmissao");
    // The layout has a single issue date, which serves both the RPS and the note.
    n.DataEmissao = n.DataEmissaoRps;
    // The competence's month and year, "mm-yyyy": the month's first day.
    const std::string competencia = TextoCTA200(id, "Competencia");
    // "03-2024" gives year 2024 and month 3, so 1 March 2024. A text of another length, or without
    // the dash at index 2, leaves Competencia as it was.
    if (competencia.size() == 7 && competencia[2] == '-')
      TryEncodeDate(StrToIntDef(competencia.substr(3), 0), StrToIntDef(competencia.substr(0, 2), 0), 1, n.Competencia);
    n.Servico.CodigoMunicipio = TextoCTA200(id, "LocalDaPrestacao");
    n.Servico.MunicipioIncidencia = StrToIntDef(TextoCTA200(id, "LocalDoRecolhimento"), 0);
    n.ConstrucaoCivil.CodigoObra = TextoCTA200(id, "CodigoDaObra");
    if (const std::string t = TextoCTA200(id, "TipoDeTributacao"); !t.empty()) {
      // The converted value is taken only when ok is set, so an unknown code does not overwrite
      // the model's type.
      const TTipoTributacaoRPS tipo = p.StrToTipoTributacaoRPS(ok, t);
      if (ok) n.TipoTributacaoRPS = tipo;
    }
  }
  for (int i = 1; i <= TNFSeW_CTA200::kMaxServicos; ++i) {
    const TZUReXmlNode* s = ObterFilho(raiz, "Servico" + std::to_string(i));
    const std::string descricao = s ? TextoCTA200(s, "DescritivoDoItem") : std::string();
    const double quantidade = s ? DecimalFilho(s, "QuantidadeDoItem") : 0;
    const double unitario = s ? DecimalFilho(s, "ValorUnitarioDoItem") : 0;
    // A position the writer padded adds no item: with two items filled, Servico3 to Servico5 are
    // skipped. A missing group yields the same empty description and zeros, so s is not null past
    // this line.
    if (descricao.empty() && quantidade == 0 && unitario == 0) continue;
    TItemServicoCollectionItem& item = *n.Servico.ItemServico.New();
    item.Descricao = descricao;
    item.Quantidade = quantidade;
    item.ValorUnitario = unitario;
    item.ValorTotal = DecimalFilho(s, "ValorTotalDoItem");
  }
  // The totals the writer computes for an issued note (each item's, the services', the tax
  // burden's percentage), kept as stated while what they are computed from is as read.
  double servicos = 0;
  for (int i = 1; i <= TNFSeW_CTA200::kMaxServicos; ++i) {
    const std::string grupo = "Servico" + std::to_string(i);
    const TZUReXmlNode* s = ObterFilho(raiz, grupo);
    if (!s) continue;
    // Computed as the writer does it, 2 x 50.00 = 100.00, and not taken from ValorTotalDoItem, so
    // that GuardarLido gets the stated text together with the value the writer would produce.
    const double total = DecimalFilho(s, "QuantidadeDoItem") * DecimalFilho(s, "ValorUnitarioDoItem");
    servicos += total;
    GuardarLido(s, grupo, "ValorTotalDoItem", n.Lidos, total);
  }
  TValores& v = n.Servico.Valores;
  if (const TZUReXmlNode* x = ObterFilho(raiz, "Valores")) {
    v.ValorDeducoes = DecimalFilho(x, "ValorDeducoes");
    v.DescontoIncondicionado = DecimalFilho(x, "DescontoIncondicionado");
    v.DescontoCondicionado = DecimalFilho(x, "DescontoCondicionado");
    v.BaseCalculo = DecimalFilho(x, "BaseDeCalculoDoISS");
    v.Aliquota = DecimalFilho(x, "Aliquota");
    v.ValorIss = DecimalFilho(x, "ValorIss");
    v.ValorLiquidoNfse = DecimalFilho(x, "ValorLiquidoNota");
    v.ValorTotalTributos = DecimalFilho(x, "ValorCargaTributariaTotal");
    v.ValorServicos = DecimalFilho(x, "ValorTotalDosServicos");
    GuardarLido(x, "Valores", "ValorTotalDosServicos", n.Lidos, servicos);
    // Depends on ValorLiquidoNfse and ValorTotalTributos, both read above. Using the writer's own
    // function keeps the two sides on one formula.
    GuardarLido(x, "Valores", "CargaTributariaTotal", n.Lidos, TNFSeW_CTA200::CargaTributaria(v));
  }
  TDadosServico& s = n.Servico;
  if (const TZUReXmlNode* x = ObterFilho(raiz, "Informacoes")) {
    // A blank or absent indicator leaves the model's value alone; the same holds for the one
    // below.
    if (const std::string t = TextoCTA200(x, "IssRetido"); !t.empty()) v.IssRetido = p.StrToSituacaoTributaria(ok, t);
    if (const std::string t = TextoCTA200(x, "ResponsavelRecolhimento"); !t.empty())
      s.ResponsavelRetencao = p.StrToResponsavelRetencao(ok, t);
    s.ItemListaServico = TextoCTA200(x, "ItemListaServico");
    s.CodigoCnae = TextoCTA200(x, "ClassificacaoCNAE");
    s.CodigoTributacaoMunicipio = TextoCTA200(x, "CodigoTributacaoMunicipio");
  }
  if (const TZUReXmlNode* x = ObterFilho(raiz, "ValoresRetencoes")) {
    v.AliquotaPis = DecimalFilho(x, "AliquotaPIS");
    v.ValorPis = DecimalFilho(x, "ValorPIS");
    v.AliquotaCofins = DecimalFilho(x, "AliquotaCOFINS");
    v.ValorCofins = DecimalFilho(x, "ValorCOFINS");
    v.AliquotaCsll = DecimalFilho(x, "AliquotaCSLL");
    v.ValorCsll = DecimalFilho(x, "ValorCSLL");
    v.BaseCalculoInss = DecimalFilho(x, "BaseCalculoINSS");
    v.AliquotaInss = DecimalFilho(x, "AliquotaINSS");
    v.ValorInss = DecimalFilho(x, "ValorINSS");
    v.AliquotaIr = DecimalFilho(x, "AliquotaIR");
    v.ValorIr = DecimalFilho(x, "ValorIR");
  }
  n.OutrasInformacoes = ComQuebras(TextoCTA200(raiz, "Observacoes"));
  TDadosTomador& t = n.Tomador;
  if (const TZUReXmlNode* x = ObterFilho(raiz, "Tomador")) {
    const std::string tipo = TextoCTA200(x, "Tipo");
    // The writer sends "1" for three kinds of legal person, so whichever was written, it is read
    // back as the one in the municipality. A text other than "1" or "2" leaves the type unchanged.
    if (tipo == "1") t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJdoMunicipio;
    if (tipo == "2") t.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
    t.IdentificacaoTomador.CpfCnpj = TextoCTA200(x, "CpfCnpj");
    t.IdentificacaoTomador.InscricaoMunicipal = TextoCTA200(x, "InscricaoMunicipal");
    t.IdentificacaoTomador.InscricaoEstadual = TextoCTA200(x, "InscricaoEstadual");
    t.RazaoSocial = TextoCTA200(x, "RazaoSocial");
  }
  if (const TZUReXmlNode* x = ObterFilho(raiz, "Endereco")) {
    TEndereco& e = t.Endereco;
    e.TipoLogradouro = TextoCTA200(x, "TipoLogradouro");
    e.Endereco = TextoCTA200(x, "Logradouro");
    e.Numero = TextoCTA200(x, "Numero");
    e.Complemento = TextoCTA200(x, "Complemento");
    e.Bairro = TextoCTA200(x, "Bairro");
    e.CodigoMunicipio = TextoCTA200(x, "CodigoMunicipio");
    e.UF = TextoCTA200(x, "Uf");
    e.CodigoPais = StrToIntDef(TextoCTA200(x, "CodigoPais"), 0);
    e.CEP = TextoCTA200(x, "Cep");
    // The contact data travels inside "Endereco", although the model keeps it in Contato, beside
    // the address.
    t.Contato.Telefone = TextoCTA200(x, "TelefoneContatoTomador");
    t.Contato.Email = TextoCTA200(x, "EmailTomador");
  }
  // The texts as they stood (the amounts' decimals) for the writer.
  GuardarGrupoLido(raiz, raiz, n.Lidos);
}

void TNFSeR_CTA200::LerNumeros(const TZUReXmlNode* raiz) {
  // A note the system returns (the Nfse of a batch's answer, the nfse of a cancellation's) keeps
  // its numbers, so that its file and later lookups find it by them.
  TNFSe& n = *NFSe;
  // In this shape the note's fields sit in "nf" and the RPS number in its sibling "rps"; in the
  // other they hang directly from the root. An "Rps" as the writer makes it has neither "nf" nor
  // "NumeroNFSe", so nothing is changed for it here.
  const TZUReXmlNode* nf = ObterFilho(raiz, "nf");
  if (nf) {
    n.Numero = TextoCTA200(nf, "numero_nfse");
    n.CodigoVerificacao = TextoCTA200(nf, "cod_verificador_autenticidade");
    // Undoes an escape still present in the parsed text: "a=1&amp;b=2" becomes "a=1&b=2".
    n.Link = StringReplace(TextoCTA200(nf, "link_nfse"), "&amp;", "&");
    n.IdentificacaoRps.Numero = TextoCTA200(ObterFilho(raiz, "rps"), "nro_recibo_provisorio");
  } else if (ObterFilho(raiz, "NumeroNFSe")) {
    n.Numero = TextoCTA200(raiz, "NumeroNFSe");
    n.CodigoVerificacao = TextoCTA200(raiz, "CodigoVerificacao");
    n.Link = StringReplace(TextoCTA200(raiz, "LinkNFSe"), "&amp;", "&");
    n.IdentificacaoRps.Numero = TextoCTA200(ObterFilho(raiz, "IdentificacaoRps"), "Numero");
  }
}

}  // namespace tarvo::nfse
