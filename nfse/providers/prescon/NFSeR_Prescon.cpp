/*
 * Fills the note object NFSe from one of two kinds of text. LerXml looks at the first character:
 * JSON goes to LerRpsJson, which rebuilds the RPS from the invoice TNFSeW_Prescon writes, while
 * other text goes to the base reader, for which LerXmlNfse serves as both note and RPS reader. The
 * two forms differ in names, dates and numbers, so the small helpers at the top turn unreadable
 * values into 0 or empty text instead of failing. LerRpsJson relies on the member names and letter
 * codes of the writer's GerarJson, so a change to either must be made in both.
 */
#include "nfse/providers/prescon/NFSeR_Prescon.h"

#include <nlohmann/json.hpp>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/prescon/NFSeW_Prescon.h"

namespace tarvo::nfse {

namespace {

// The rate as the service writes it ("5.00%", "5,00"): the percent sign gone and a comma or a
// point as the decimal mark; 0 when it does not read.
double AliquotaPrescon(const std::string& texto) {
  // "5,00 %" becomes "5.00 " here, which is why the text is trimmed a second time before it is
  // converted.
  std::string t = StringReplace(StringReplace(Trim(texto), "%", ""), ",", ".");
  t = Trim(t);
  if (t.empty()) return 0;
  std::size_t usados = 0;
  try {
    const double d = std::stod(t, &usados);
    // std::stod stops at the first character it can't use, so the count of characters read must
    // match the whole text. "1.234,5" has become "1.234.5", of which only "1.234" is read, and the
    // result is 0 rather than a wrong rate.
    return usados == t.size() ? d : 0;
  } catch (const std::exception&) {
    // std::stod throws when the text has no number or one out of range; both count as an
    // unreadable rate.
    return 0;
  }
}

// A date as the service writes it, day/month/year; 0 for an empty or unreadable text.
TDateTime DataPrescon(const std::string& texto) {
  const std::string t = Trim(texto);
  // Only the first ten characters matter, so a time after the date is ignored: "05/03/2024 10:20"
  // gives day 05, month 03, year 2024. The length test also keeps the index and substr calls below
  // within the text.
  if (t.size() < 10 || t[2] != '/' || t[5] != '/') return 0;
  const std::string d = t.substr(0, 2), m = t.substr(3, 2), a = t.substr(6, 4);
  // The separators' places don't prove that the rest are digits. This check does, and so keeps
  // std::stoi below from throwing on something like "ab/03/2024".
  if (OnlyNumbers(d + m + a) != d + m + a) return 0;
  TDateTime r = 0;
  return TryEncodeDate(std::stoi(a), std::stoi(m), std::stoi(d), r) ? r : 0;
}

// A member as text: a string as it is, a number in its JSON form; empty when missing or null.
std::string TextoPrescon(const nlohmann::json& o, const char* nome) {
  const auto it = o.find(nome);
  if (it == o.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Only a real JSON number counts. A missing member, a null or an amount in quotes ("10.50") gives
// 0, so the writer has to keep its amounts unquoted.
double ValorPrescon(const nlohmann::json& o, const char* nome) {
  const auto it = o.find(nome);
  return it != o.end() && it->is_number() ? it->get<double>() : 0;
}

// A date as the writer writes it, year-month-day; 0 for an empty or unreadable text.
TDateTime DataIsoPrescon(const std::string& texto) {
  const std::string t = Trim(texto);
  // Unlike DataPrescon, this takes exactly ten characters, so a date followed by a time gives 0.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return 0;
  // Reorders "2024-03-05" into "05/03/2024", so that the digit and calendar checks of DataPrescon
  // serve both formats.
  return DataPrescon(t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4));
}

}  // namespace

// Empty text and text that starts with neither bracket take the base class's XML path; the trim
// lets a JSON file begin with blanks or line breaks.
bool TNFSeR_Prescon::LerXml() {
  const std::string t = Trim(Arquivo());
  if (t.empty() || (t.front() != '[' && t.front() != '{')) return TNFSeRPorTipo::LerXml();
  return LerRpsJson(t);
}

// The invoice the writer writes: an array of one flat object.
bool TNFSeR_Prescon::LerRpsJson(const std::string& ATexto) {
  nlohmann::json j;
  try {
    // A syntax error becomes the framework's own exception, carrying the byte position the parser
    // reports. This happens before the note is cleared, so text that fails to parse leaves the
    // note's earlier contents in place.
    j = nlohmann::json::parse(ATexto);
  } catch (const nlohmann::json::parse_error& e) {
    throw EZUReNFSeException("Arquivo Json inválido: erro na posição " + std::to_string(e.byte));
  }
  // A bare object is accepted as well as the writer's array, of which only the first element is
  // read. An empty array stays as it is and fails the object test that follows. The reference
  // points into j, so j must outlive it.
  const nlohmann::json& o = j.is_array() && !j.empty() ? j.front() : j;
  if (!o.is_object() || !o.contains("documentoTomador"))
    RecusarLeiaute(o.is_object() ? "um objeto JSON sem \"documentoTomador\"" : "um texto JSON sem objeto");
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  ListaDeAlertas.clear();
  tpXML = TtpXML::txmlRPS;
  TNFSe& n = *NFSe;
  n.Clear();
  // Set after Clear, so that clearing the note can't undo the mark.
  n.tpXML = tpXML;
  TDadosTomador& tom = n.Tomador;
  TEndereco& et = tom.Endereco;
  TEndereco& eo = n.ConstrucaoCivil.Endereco;
  TValores& v = n.Servico.Valores;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = TextoPrescon(o, "im");
  n.Numero = TextoPrescon(o, "NumeroNota");
  n.DataEmissao = DataIsoPrescon(TextoPrescon(o, "DataEmissao"));
  tom.RazaoSocial = TextoPrescon(o, "NomeTomador");
  const std::string tipo = TextoPrescon(o, "tipoDocTomador");
  // The writer uses "J" for every type other than these two, so "J" doesn't tell which one it was;
  // the type then stays as Clear left it.
  if (tipo == "F") tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPF;
  else if (tipo == "E") tom.IdentificacaoTomador.Tipo = TTipoPessoa::tpPJforaPais;
  tom.IdentificacaoTomador.CpfCnpj = TextoPrescon(o, "documentoTomador");
  tom.IdentificacaoTomador.InscricaoEstadual = TextoPrescon(o, "InscricaoEstadualTomador");
  // The writer joins the street's kind and name: the text is the street.
  et.Endereco = TextoPrescon(o, "logradouroTomador");
  et.Numero = TextoPrescon(o, "numeroTomador");
  et.Complemento = TextoPrescon(o, "complementoTomador");
  et.Bairro = TextoPrescon(o, "bairroTomador");
  et.xMunicipio = TextoPrescon(o, "cidadeTomador");
  et.UF = TextoPrescon(o, "ufTomador");
  et.xPais = TextoPrescon(o, "PAISTomador");
  et.CEP = TextoPrescon(o, "CEPTomador");
  tom.Contato.Email = TextoPrescon(o, "emailTomador");
  eo.Endereco = TextoPrescon(o, "logradouroServico");
  eo.Numero = TextoPrescon(o, "numeroServico");
  eo.Complemento = TextoPrescon(o, "complementoServico");
  eo.Bairro = TextoPrescon(o, "bairroServico");
  eo.xMunicipio = TextoPrescon(o, "cidadeServico");
  eo.UF = TextoPrescon(o, "ufServico");
  eo.CEP = TextoPrescon(o, "CEPServico");
  eo.xPais = TextoPrescon(o, "PAISServico");
  const std::string retido = TextoPrescon(o, "issRetido");
  // The comparison is on text, and TextoPrescon renders the number 1 as "1", so both the quoted
  // and the bare form mean withheld. Any other value, or none, means normal taxation.
  v.IssRetido = retido == "1" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  // Where the tax is due, as the invoice stated it while it withholds as it did.
  if (o.contains("devidoNoLocal"))
    n.Lidos.Guardar(TNFSeW_Prescon::kDevidoNoLocal, TextoPrescon(o, "devidoNoLocal"), retido == "1" ? "1" : "0");
  n.OutrasInformacoes = ComQuebras(TextoPrescon(o, "observacao"));
  v.ValorInss = ValorPrescon(o, "INSS");
  v.ValorIr = ValorPrescon(o, "IRPJ");
  v.ValorCsll = ValorPrescon(o, "CSLL");
  v.ValorCofins = ValorPrescon(o, "COFINS");
  v.ValorPis = ValorPrescon(o, "PISPASEP");
  n.Servico.Discriminacao = ComQuebras(TextoPrescon(o, "descricao"));
  n.Servico.ItemListaServico = TextoPrescon(o, "atividade");
  // The activity as stated (its leading zero) while the note's code is the one read.
  if (o.contains("atividade"))
    n.Lidos.Guardar(TNFSeW_Prescon::kAtividade, n.Servico.ItemListaServico, n.Servico.ItemListaServico);
  v.ValorServicos = ValorPrescon(o, "valor");
  v.Aliquota = ValorPrescon(o, "aliquota");
  // A nonzero amount becomes one deduction item of the materials type. DeducaoMateriais must be
  // set along with it, because GerarJson looks at the deduction items only when that flag is
  // snSim.
  if (const double material = ValorPrescon(o, "deducaoMaterial"); material != 0) {
    n.DeducaoMateriais = TnfseSimNao::snSim;
    TDeducaoCollectionItem& d = *n.Servico.Deducao.New();
    d.TipoDeducao = TTipoDeducao::tdMateriais;
    d.ValorDeduzir = material;
  }
  v.DescontoCondicionado = ValorPrescon(o, "descontoCondicional");
  v.DescontoIncondicionado = ValorPrescon(o, "descontoIncondicional");
  v.ValorDeducoes = ValorPrescon(o, "valorDeducao");
  v.BaseCalculo = ValorPrescon(o, "baseCalculo");
  v.ValorIss = ValorPrescon(o, "valorIss");
  v.ValorLiquidoNfse = ValorPrescon(o, "valorTotalNota");
  const std::string enquadramento = TextoPrescon(o, "tipoEnquadramento");
  // Reverses the writer's letters: "N" sets only the Simples Nacional flag, "E" only the MEI flag,
  // and anything else sets both to no. A note that had both flags was written as "N", so it reads
  // back without the MEI flag.
  n.OptanteSimplesNacional = enquadramento == "N" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.OptanteMEISimei = enquadramento == "E" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  // The writer's "F" covers every form other than the fixed monthly one, so it can't be turned
  // back into a particular value and the field keeps what it had.
  n.FrmRec = TextoPrescon(o, "tipoIss") == "M" ? TFrmRec::frmFixoMensal : n.FrmRec;
  return true;
}

TNFSeR_Prescon::TNFSeR_Prescon(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Prescon::~TNFSeR_Prescon() = default;

bool TNFSeR_Prescon::VerificarXmlNFSe(const std::string&) const { return true; }

// ANode is used without a check, so it must not be null. Without a header under either spelling
// the method still returns true, but it stops before any field is set. Each later section is
// optional: when its element is absent, the fields it would fill are left alone.
bool TNFSeR_Prescon::LerXmlNfse(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* cab = ANode->Childrens().FindAnyNs("NfeCabecario");
  if (!cab) cab = ANode->Childrens().FindAnyNs("NfeCabecalho");
  if (!cab) return true;
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Numero = ObterTextoFilho(cab, "numeroNota");
  n.DataEmissao = DataPrescon(ObterTextoFilho(cab, "dataEmissao"));
  // The competence is taken from the issue date, so an unreadable date leaves both at 0.
  n.Competencia = n.DataEmissao;
  n.CodigoVerificacao = ObterTextoFilho(cab, "codigoAutenticacao");
  // Only "1" marks the note as cancelled; any other value leaves the status untouched.
  if (ObterTextoFilho(cab, "notacancelada") == "1") n.SituacaoNfse = TStatusNFSe::snCancelado;

  if (const TZUReXmlNode* p = ANode->Childrens().FindAnyNs("DadosPrestador")) {
    TDadosPrestador& pr = n.Prestador;
    // The one name in the document fills both the legal and the trade name, as it does for the
    // taker below.
    pr.RazaoSocial = pr.NomeFantasia = ObterTextoFilho(p, "razaoSocial");
    pr.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(p, "documento");
    pr.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(p, "im");
    TEndereco& e = pr.Endereco;
    e.Endereco = ObterTextoFilho(p, "endereco");
    e.Numero = ObterTextoFilho(p, "numero");
    e.Complemento = ObterTextoFilho(p, "complemento");
    e.Bairro = ObterTextoFilho(p, "bairro");
    e.xMunicipio = ObterTextoFilho(p, "municipio");
    e.UF = ObterTextoFilho(p, "uf");
    e.CEP = ObterTextoFilho(p, "cep");
    pr.Contato.Telefone = ObterTextoFilho(p, "tel");
  }
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("DadosTomador")) {
    TDadosTomador& tom = n.Tomador;
    tom.RazaoSocial = tom.NomeFantasia = ObterTextoFilho(t, "razaoSocial");
    tom.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(t, "documento");
    tom.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(t, "ie");
    TEndereco& e = tom.Endereco;
    e.Endereco = ObterTextoFilho(t, "logradouro");
    e.Numero = ObterTextoFilho(t, "numero");
    e.Complemento = ObterTextoFilho(t, "complemento");
    e.Bairro = ObterTextoFilho(t, "bairro");
    e.xMunicipio = ObterTextoFilho(t, "cidade");
    e.UF = ObterTextoFilho(t, "uf");
    e.CEP = ObterTextoFilho(t, "cep");
    tom.Contato.Email = ObterTextoFilho(t, "email");
  }
  if (const TZUReXmlNode* p = ANode->Childrens().FindAnyNs("DadosPrestador")) {
    TEndereco& e = n.ConstrucaoCivil.Endereco;
    e.Endereco = ObterTextoFilho(p, "logradouro");
    e.Numero = ObterTextoFilho(p, "numero");
    e.Complemento = ObterTextoFilho(p, "complemento");
    e.Bairro = ObterTextoFilho(p, "bairro");
    e.xMunicipio = ObterTextoFilho(p, "cidade");
    e.UF = ObterTextoFilho(p, "uf");
    e.CEP = ObterTextoFilho(p, "cep");
    e.xPais = ObterTextoFilho(p, "pais");
  }
  if (const TZUReXmlNode* s = ANode->Childrens().FindAnyNs("DetalhesServico")) {
    n.Servico.ItemListaServico = ObterTextoFilho(s, "codigo");
    // The description is looked up from the code read on the line before, so the two must stay in
    // this order.
    n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
    n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(s, "descricao"));
    // Works on the description after ComQuebras has processed it, not on the raw text of the
    // element.
    LerItensDiscriminacao(n.Servico.Discriminacao);
    v.ValorServicos = DecimalFilho(s, "valorServico");
    // The rate can carry a percent sign or a decimal comma, so it goes through AliquotaPrescon
    // instead of DecimalFilho like the amounts around it.
    v.Aliquota = AliquotaPrescon(ObterTextoFilho(s, "aliquota"));
    v.ValorInss = DecimalFilho(s, "inss");
    v.ValorIr = DecimalFilho(s, "ir");
    v.ValorCsll = DecimalFilho(s, "csll");
    v.ValorCofins = DecimalFilho(s, "cofins");
    v.ValorPis = DecimalFilho(s, "pispasep");
    // The total is computed here, so the five amounts must be read first: 11.00 + 1.50 + 1.00 +
    // 3.00 + 0.65 gives 17.15.
    v.RetencoesFederais = v.ValorInss + v.ValorIr + v.ValorCsll + v.ValorCofins + v.ValorPis;
    // Only "0" means not withheld; any other text counts as withheld. The JSON reader tests the
    // opposite way, for "1".
    v.IssRetido = ObterTextoFilho(s, "issretido") == "0" ? TnfseSituacaoTributaria::stNormal
                                                      : TnfseSituacaoTributaria::stRetencao;
    n.OutrasInformacoes = ComQuebras(ObterTextoFilho(s, "obs"));
  }
  if (const TZUReXmlNode* t = ANode->Childrens().FindAnyNs("Totais")) {
    v.DescontoCondicionado = DecimalFilho(t, "descontoCondicional");
    v.DescontoIncondicionado = DecimalFilho(t, "descontoIncondicional");
    v.ValorDeducoes = DecimalFilho(t, "valorDeducao");
    v.BaseCalculo = DecimalFilho(t, "BaseCalculo");
    v.ValorIss = DecimalFilho(t, "valorIss");
    if (ObterFilho(t, "valorLiquidoNota")) v.ValorServicos = DecimalFilho(t, "valorLiquidoNota");
    const double material = DecimalFilho(t, "deducaoMaterial");
    // Zero or a negative amount adds no deduction item.
    if (material > 0) {
      TDeducaoCollectionItem& d = *n.Servico.Deducao.New();
      d.TipoDeducao = TTipoDeducao::tdMateriais;
      d.ValorDeduzir = material;
    }
  }
  LerCampoLink();
  return true;
}

}  // namespace tarvo::nfse
