/*
 * Fills the note model from three kinds of input: the XML of an issued NFS-e, the XML of an RPS
 * and an INI text. Both XML readers locate the Reg20Item record, copy its fields, derive the
 * withholding state and the totals, and then hand the same node to LerReg30 for the taxes and
 * LerReg40 for the additional fields. Amounts and some texts are also stored in Lidos as they were
 * written, so that the writer can repeat them. The XML paths reject malformed mandatory dates,
 * whereas the INI path turns them into zero.
 */
#include "nfse/providers/conam/NFSeR_Conam.h"

#include <string>

#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReIniFile.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/providers/comum/LeituraAbrasf.h"

namespace tarvo::nfse {

namespace {

double DecimalConam(const TZUReXmlNode* pai, const std::string& nome) { return LerDecimal(ObterTextoFilho(pai, nome)); }

// The same, its text kept for the writer under the group while the note's value is the one read.
double DecimalLidoConam(const TZUReXmlNode* pai, const std::string& grupo, const std::string& nome, TTextosLidos& lidos) {
  const double valor = DecimalConam(pai, nome);
  GuardarLido(pai, grupo, nome, lidos, valor);
  return valor;
}

// A day-first date of the record; EConvertError naming the element for a text that is none.
TDateTime DataConam(const std::string& texto, const std::string& elemento) {
  // The parser's own exception doesn't say which element failed, so it is replaced by one carrying
  // the element's name and the offending text. Exceptions of other types pass through unchanged.
  try {
    return LerDataHora(texto, "DD/MM/YYYY");
  } catch (const EConvertError&) {
    throw EConvertError("Data inválida em " + elemento + ": " + texto);
  }
}

// An absent or empty element gets a message of its own, so the user can tell a missing date from a
// malformed one; both arrive as EConvertError.
TDateTime DataObrigatoriaConam(const TZUReXmlNode* pai, const std::string& elemento) {
  const std::string t = ObterTextoFilho(pai, elemento);
  if (t.empty()) throw EConvertError("Data não informada em " + elemento);
  return DataConam(t, elemento);
}

// The lenient counterpart of DataConam for the INI: a blank or malformed date gives 0 instead of
// stopping the load, so a caller can't tell the two cases apart.
TDateTime DataIniConam(const std::string& texto) {
  if (Trim(texto).empty()) return 0;
  try {
    return LerDataHora(texto, "DD/MM/YYYY");
  } catch (const EConvertError&) {
    return 0;
  }
}

// The taker's address, in the same elements in the RPS and in the NFS-e.
void EnderecoTomadorConam(const TZUReXmlNode* no, TEndereco& e) {
  // Leaves TipoLogradouro alone; the RPS reader fills it separately, before calling this.
  e.Endereco = ObterTextoFilho(no, "LogTom");
  e.Numero = ObterTextoFilho(no, "NumEndTom");
  e.Complemento = ObterTextoFilho(no, "ComplEndTom");
  e.Bairro = ObterTextoFilho(no, "BairroTom");
  e.xMunicipio = ObterTextoFilho(no, "MunTom");
  e.UF = ObterTextoFilho(no, "SiglaUFTom");
  e.CEP = ObterTextoFilho(no, "CepTom");
}

}  // namespace

TNFSeR_Conam::TNFSeR_Conam(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_Conam::~TNFSeR_Conam() = default;

// A plain text search, done without parsing. The two forms of the tag cover Reg20 with and without
// attributes, and neither matches the start of Reg20Item. CompNfse is accepted anywhere in the
// text.
bool TNFSeR_Conam::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("<Reg20>") != std::string::npos || AXml.find("<Reg20 ") != std::string::npos ||
         AXml.find("CompNfse") != std::string::npos;
}

// The key under which a tax's original texts are stored, "Reg30/PIS" for PIS. Having the acronym
// in it keeps the rate and value of one tax from colliding with those of another, as their element
// names are the same.
std::string TNFSeR_Conam::GrupoDoTributo(const std::string& Sigla) { return "Reg30/" + Sigla; }

// Called by both XML readers after the main amounts. A record without Reg30 leaves the taxes and
// RetencoesFederais untouched.
void TNFSeR_Conam::LerReg30(const TZUReXmlNode* no) {
  const TZUReXmlNode* reg30 = ObterFilho(no, "Reg30");
  if (!reg30) return;
  TValores& v = NFSe->Servico.Valores;
  for (const TZUReXmlNode* item : reg30->Childrens().FindAllAnyNs("Reg30Item")) {
    const std::string sigla = ObterTextoFilho(item, "TributoSigla");
    const double aliquota = DecimalLidoConam(item, GrupoDoTributo(sigla), "TributoAliquota", NFSe->Lidos);
    const double valor = DecimalLidoConam(item, GrupoDoTributo(sigla), "TributoValor", NFSe->Lidos);
    // The comma operator keeps both assignments inside the one branch. The acronym must match
    // exactly, including case. If one of these five taxes comes twice, the later item replaces the
    // earlier, while an acronym outside them adds an entry each time.
    if (sigla == "IR") v.AliquotaIr = aliquota, v.ValorIr = valor;
    else if (sigla == "PIS") v.AliquotaPis = aliquota, v.ValorPis = valor;
    else if (sigla == "COFINS") v.AliquotaCofins = aliquota, v.ValorCofins = valor;
    else if (sigla == "CSLL") v.AliquotaCsll = aliquota, v.ValorCsll = valor;
    else if (sigla == "INSS") v.AliquotaInss = aliquota, v.ValorInss = valor;
    else {
      // The layout names the tax by a free acronym: one the note has no field for is kept among
      // the service's taxes, by that acronym, and written back so.
      TImpostoCollectionItem& outro = *NFSe->Servico.Imposto.New();
      outro.Descricao = sigla;
      outro.Aliquota = aliquota;
      outro.Valor = valor;
    }
    // Summed again from the fields after each item, so the last pass holds the full figure and a
    // repeated tax isn't counted twice. PIS 6.50, COFINS 30.00 and CSLL 10.00 give 46.50; taxes
    // kept under a free acronym stay out of the sum.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  }
}

// Adds one entry to Genericos for each Reg40Item, in the record's order, with the acronym as title
// and the content as description.
void TNFSeR_Conam::LerReg40(const TZUReXmlNode* no) {
  const TZUReXmlNode* reg40 = ObterFilho(no, "Reg40");
  if (!reg40) return;
  for (const TZUReXmlNode* item : reg40->Childrens().FindAllAnyNs("Reg40Item")) {
    TGenericosCollectionItem& c = *NFSe->Genericos.New();
    c.Titulo = ObterTextoFilho(item, "SiglaCpoAdc");
    c.Descricao = ObterTextoFilho(item, "ConteudoCpoAdc");
  }
}

// Returns true even when no record is found; the note then has just its status set to normal. A
// missing or malformed mandatory date throws instead, leaving the note partly filled.
bool TNFSeR_Conam::LerXmlNfse(const TZUReXmlNode* raiz) {
  TNFSe& n = *NFSe;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  // The caller may pass the record itself or its parent; CompNfse serves as the record when there
  // is no Reg20Item.
  const TZUReXmlNode* no = raiz->LocalName() == "Reg20Item" ? raiz : ObterFilho(raiz, "Reg20Item");
  if (!no) no = ObterFilho(raiz, "CompNfse");
  if (!no) return true;
  TValores& v = n.Servico.Valores;
  n.Numero = ObterTextoFilho(no, "NumNf");
  n.SeriePrestacao = ObterTextoFilho(no, "SerNf");
  if (ObterTextoFilho(no, "SitNf") == "2") n.SituacaoNfse = TStatusNFSe::snCancelado;
  n.MotivoCancelamento = ObterTextoFilho(no, "MotivoCncNf");
  // DtEmi wins when both are present, DtEmiNf being the fallback. The chosen name is kept because
  // DataConam puts it into its error message.
  const char* elementoEmissao = !ObterTextoFilho(no, "DtEmi").empty() ? "DtEmi" : "DtEmiNf";
  const std::string emissao = ObterTextoFilho(no, elementoEmissao);
  // One date feeds both fields. Without it neither is touched, unlike the RPS date below, which is
  // mandatory.
  if (!emissao.empty()) n.Competencia = n.DataEmissao = DataConam(emissao, elementoEmissao);
  n.DataEmissaoRps = DataObrigatoriaConam(no, "DtEmiRps");
  // The time of receipt is not worth refusing a note for: if the text can't be read as a date, the
  // current time takes its place, so two readings of the same XML may differ here.
  try {
    n.dhRecebimento = LerDataHora(ObterTextoFilho(no, "DtHrGerNf"), "DD/MM/YYYY");
  } catch (const EConvertError&) {
    n.dhRecebimento = Now();
  }
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "NumRps");
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "SerRps");
  // The identifier joins the digits of the number to the untouched series: number "12-3" and
  // series "A" give "123A". LerIni builds it by the same rule.
  n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
  n.CodigoVerificacao = ObterTextoFilho(no, "CodVernf");
  // Just the exact text "SN" marks the provider as opting for the Simples Nacional; an absent
  // element counts as no.
  n.OptanteSimplesNacional = ObterTextoFilho(no, "TipoTribPre") == "SN" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  const std::string adesao = ObterTextoFilho(no, "DtAdeSN");
  // "/  /" is an empty date mask, so it is treated like an absent date; other text has to be a
  // valid date or the reading fails.
  if (!adesao.empty() && adesao != "/  /") n.DataOptanteSimplesNacional = DataConam(adesao, "DtAdeSN");

  TDadosPrestador& p = n.Prestador;
  p.RazaoSocial = ObterTextoFilho(no, "RazSocPre");
  p.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(no, "CpfCnpjPre");
  p.IdentificacaoPrestador.InscricaoEstadual = ObterTextoFilho(no, "IEPr");
  p.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "CodCadBic");
  p.Endereco.Endereco = ObterTextoFilho(no, "LogPre");
  p.Endereco.Numero = ObterTextoFilho(no, "NumEndPre");
  p.Endereco.Bairro = ObterTextoFilho(no, "BairroPre");
  p.Endereco.Complemento = ObterTextoFilho(no, "ComplEndPre");
  p.Endereco.xMunicipio = ObterTextoFilho(no, "MunPre");
  p.Endereco.CEP = ObterTextoFilho(no, "CepPre");
  p.Endereco.UF = ObterTextoFilho(no, "SiglaUFPre");

  // The line breaks are restored first, because LerItensDiscriminacao receives the converted text,
  // not the raw one.
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(no, "DiscrSrv"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  n.Servico.ItemListaServico = ObterTextoFilho(no, "CodSrv");
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);

  // VlNFS is the note's gross value: the withheld ISS comes off the net value only.
  const double bruto = DecimalConam(no, "VlNFS");
  const double retido = DecimalConam(no, "VlIssRet");
  // A gross value of 1000.00 with 50.00 withheld gives a net value of 950.00, while ValorServicos
  // stays at 1000.00.
  n.ValoresNfse.ValorLiquidoNfse = retido > 0 ? bruto - retido : bruto;
  v.ValorServicos = bruto;
  v.ValorLiquidoNfse = n.ValoresNfse.ValorLiquidoNfse;
  v.ValorIssRetido = retido;
  n.ValoresNfse.BaseCalculo = v.BaseCalculo = DecimalConam(no, "VlBasCalc");
  n.ValoresNfse.Aliquota = v.Aliquota = DecimalConam(no, "AlqIss");
  n.ValoresNfse.ValorIss = DecimalConam(no, "VlIss");
  // The amount alone decides the withholding here, as this reader takes no separate flag. On
  // withholding, the service's own ValorIss becomes 0, and the tax as stated remains in
  // ValoresNfse.ValorIss.
  if (retido > 0) {
    v.IssRetido = TnfseSituacaoTributaria::stRetencao;
    v.ValorIss = 0;
  } else {
    v.IssRetido = TnfseSituacaoTributaria::stNormal;
    v.ValorIss = n.ValoresNfse.ValorIss;
  }
  v.ValorDeducoes = DecimalConam(no, "VlDed");
  v.JustificativaDeducao = ObterTextoFilho(no, "DiscrDed");

  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(no, "RazSocTom");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "CpfCnpjTom");
  EnderecoTomadorConam(no, t.Endereco);

  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerReg30(no);
  LerReg40(no);
  LerCampoLink();
  return true;
}

// Differs from the NFS-e reader in several elements: DtEmi is the mandatory RPS date, the
// withholding comes from RetFonte, and the taker's document is read from CpfCnpTom. Without a
// Reg20Item it returns true and leaves the note as it was.
bool TNFSeR_Conam::LerXmlRps(const TZUReXmlNode* raiz) {
  TNFSe& n = *NFSe;
  const TZUReXmlNode* no = raiz->LocalName() == "Reg20Item" ? raiz : ObterFilho(raiz, "Reg20Item");
  if (!no) return true;
  TValores& v = n.Servico.Valores;
  // Text other than "RPS" becomes trNone. The original text is stored further down with the key
  // ChaveTipoNFS gives, so that it isn't lost in this reduction.
  n.IdentificacaoRps.Tipo = ObterTextoFilho(no, "TipoNFS") == "RPS" ? TTipoRPS::trRPS : TTipoRPS::trNone;
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "NumRps");
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "SerRps");
  n.DataEmissaoRps = DataObrigatoriaConam(no, "DtEmi");
  // The RPS has a single date, so the issue date and the competence are taken from it.
  n.Competencia = n.DataEmissao = n.DataEmissaoRps;
  n.Servico.ItemListaServico = ObterTextoFilho(no, "CodSrv");
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(no, "DiscrSrv"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  // The writer puts "NAO" for an ISS that is not withheld.
  v.IssRetido = ObterTextoFilho(no, "RetFonte") == "SIM" ? TnfseSituacaoTributaria::stRetencao
                                                    : TnfseSituacaoTributaria::stNormal;
  // The amounts as the record wrote them (with a point or a comma), kept while the note's values
  // are the ones read.
  TTextosLidos& lidos = n.Lidos;
  // ValorServicos and the amounts below go through DecimalLidoConam, which returns the number for
  // the model and stores its text in Lidos under the same element name.
  v.ValorServicos = DecimalLidoConam(no, GrupoRegistro, "VlNFS", lidos);
  v.ValorDeducoes = DecimalLidoConam(no, GrupoRegistro, "VlDed", lidos);
  v.JustificativaDeducao = ComQuebras(ObterTextoFilho(no, "DiscrDed"));
  v.BaseCalculo = DecimalLidoConam(no, GrupoRegistro, "VlBasCalc", lidos);
  v.Aliquota = DecimalLidoConam(no, GrupoRegistro, "AlqIss", lidos);
  v.ValorIss = DecimalLidoConam(no, GrupoRegistro, "VlIss", lidos);
  v.ValorIssRetido = DecimalLidoConam(no, GrupoRegistro, "VlIssRet", lidos);
  TDadosTomador& t = n.Tomador;
  t.RazaoSocial = ObterTextoFilho(no, "RazSocTom");
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "CpfCnpTom");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipal");
  t.Endereco.TipoLogradouro = ObterTextoFilho(no, "TipoLogtom");
  EnderecoTomadorConam(no, t.Endereco);
  t.Contato.Telefone = ObterTextoFilho(no, "Telefone");
  t.Contato.Email = ObterTextoFilho(no, "Email1");
  // The place where the service was performed is kept in the provider's address; the provider's
  // registered data is not read from an RPS.
  TEndereco& e = n.Prestador.Endereco;
  e.Endereco = ObterTextoFilho(no, "LogLocPre");
  // Needs the taker's address, filled above. An empty street, or one equal to the taker's, means
  // the service was performed at the taker's; a different street means the provider's. The street
  // alone is compared, not the number or the city.
  n.LogradouLocalPrestacaoServico = !e.Endereco.empty() && e.Endereco != t.Endereco.Endereco
                                          ? TLogradouroLocalPrestacaoServico::llpPrestador
                                          : TLogradouroLocalPrestacaoServico::llpTomador;
  e.TipoLogradouro = ObterTextoFilho(no, "TipoLogLocPre");
  e.Numero = ObterTextoFilho(no, "NumEndLocPre");
  e.Complemento = ObterTextoFilho(no, "ComplEndLocPre");
  e.Bairro = ObterTextoFilho(no, "BairroLocPre");
  e.xMunicipio = ObterTextoFilho(no, "MunLocPre");
  e.UF = ObterTextoFilho(no, "SiglaUFLocpre");
  e.CEP = ObterTextoFilho(no, "CepLocPre");
  // The first address went to the taker's contact; these become copies. An empty Email2 doesn't
  // keep Email3 from being read, unlike the numbered sections of LerIni.
  for (const char* campo : {"Email2", "Email3"}) {
    const std::string email = ObterTextoFilho(no, campo);
    if (!email.empty()) n.email.New()->emailCC = email;
  }
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerReg30(no);
  LerReg40(no);
  // The texts an issued note's writer makes from the model (a kind, a default series, digits
  // only), kept as the record stated them; and every text as it stood.
  GuardarLido(no, GrupoRegistro, "TipoNFS", lidos, ChaveTipoNFS(n));
  GuardarLido(no, GrupoRegistro, "SerRps", lidos, n.IdentificacaoRps.Serie);
  GuardarLido(no, GrupoRegistro, "CpfCnpTom", lidos, t.IdentificacaoTomador.CpfCnpj);
  GuardarLido(no, GrupoRegistro, "CepTom", lidos, t.Endereco.CEP);
  GuardarLido(no, GrupoRegistro, "Telefone", lidos, t.Contato.Telefone);
  GuardarGrupoLido(no, no, lidos);
  return true;
}

// Reverses the reading of TipoNFS as far as the model allows: trRPS gives "RPS" and other kinds
// give "RPC". A record with some other text is therefore stored under the key "RPC".
std::string TNFSeR_Conam::ChaveTipoNFS(const TNFSe& ANFSe) {
  return ANFSe.IdentificacaoRps.Tipo == TTipoRPS::trRPS ? "RPS" : "RPC";
}



// Each section is optional, and an absent one leaves its fields as they were. Whether the text
// describes an NFS-e or an RPS is settled first, because later sections read more fields for an
// NFS-e.
bool TNFSeR_Conam::LerIni() {
  TZUReIniFile ini;
  ini.SetText(Arquivo());
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  // The comparison is exact, so a missing TipoXML or a different spelling makes the text an RPS.
  const bool nfse = ini.ReadString("IdentificacaoNFSe", "TipoXML", "") == "NFSE";
  tpXML = nfse ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  n.tpXML = tpXML;
  auto texto = [&](const char* secao, const char* chave, const std::string& padrao = {}) {
    return ini.ReadString(secao, chave, padrao);
  };
  auto decimal = [&](const char* secao, const char* chave) { return LerDecimal(texto(secao, chave), 0); };
  if (ini.SectionExists("IdentificacaoNFSe")) {
    n.LogradouLocalPrestacaoServico =
        StrToLogradouroLocalPrestacaoServico(texto("IdentificacaoNFSe", "LogradouLocalPrestacaoServico", "1"));
    if (nfse) {
      n.Numero = texto("IdentificacaoNFSe", "Numero");
      n.SeriePrestacao = texto("IdentificacaoNFSe", "SeriePrestacao");
      bool ok = false;
      n.SituacaoNfse = StrToStatusNFSe(ok, texto("IdentificacaoNFSe", "StatusNFSe"));
      n.MotivoCancelamento = texto("IdentificacaoNFSe", "MotivoCancelamento");
      // The pairs hold the address of each date field. An empty key is skipped, so it doesn't
      // reset a date that the note already has.
      for (const auto& [chave, campo] : {std::pair{"DataEmissao", &n.DataEmissao}, std::pair{"Competencia", &n.Competencia},
                                         std::pair{"dhRecebimento", &n.dhRecebimento}})
        if (!texto("IdentificacaoNFSe", chave).empty()) *campo = DataIniConam(texto("IdentificacaoNFSe", chave));
      n.CodigoVerificacao = texto("IdentificacaoNFSe", "CodigoVerificacao");
    }
  }
  if (ini.SectionExists("IdentificacaoRps")) {
    n.IdentificacaoRps.Numero = texto("IdentificacaoRps", "Numero");
    n.IdentificacaoRps.Serie = texto("IdentificacaoRps", "Serie", "0");
    n.DataEmissao = DataIniConam(texto("IdentificacaoRps", "DataEmissao"));
    const std::string rps = texto("IdentificacaoRps", "DataEmissaoRps");
    // An absent RPS date takes the issue date read just above, hence the order. A date that is
    // present but malformed becomes 0 and doesn't fall back.
    n.DataEmissaoRps = rps.empty() ? n.DataEmissao : DataIniConam(rps);
    if (nfse) n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
  }
  if (ini.SectionExists("Servico")) {
    n.Servico.ItemListaServico = texto("Servico", "ItemListaServico");
    n.Servico.Discriminacao = ComQuebras(texto("Servico", "Discriminacao"));
    if (nfse) n.Servico.xItemListaServico = texto("Servico", "xItemListaServico");
  }
  if (ini.SectionExists("Valores")) {
    // Ties each key to the address of its field in v, so a new amount takes one more row and the
    // loop stays the same. Every listed field is overwritten once the section exists, even where
    // its key is missing.
    const struct {
      const char* Chave;
      double* Campo;
    } valores[] = {{"ValorServicos", &v.ValorServicos}, {"ValorDeducoes", &v.ValorDeducoes},
                   {"BaseCalculo", &v.BaseCalculo},     {"Aliquota", &v.Aliquota},
                   {"ValorIss", &v.ValorIss},           {"ValorIssRetido", &v.ValorIssRetido},
                   {"ValorPis", &v.ValorPis},           {"AliquotaPis", &v.AliquotaPis},
                   {"ValorCofins", &v.ValorCofins},     {"AliquotaCofins", &v.AliquotaCofins},
                   {"ValorCsll", &v.ValorCsll},         {"AliquotaCsll", &v.AliquotaCsll},
                   {"ValorInss", &v.ValorInss},         {"AliquotaInss", &v.AliquotaInss},
                   {"ValorIr", &v.ValorIr},             {"AliquotaIr", &v.AliquotaIr}};
    for (const auto& x : valores) *x.Campo = decimal("Valores", x.Chave);
    v.JustificativaDeducao = texto("Valores", "JustificativaDeducao");
    // For an NFS-e the withheld amount decides the state, as in LerXmlNfse: 50.00 withheld sets
    // stRetencao and clears ValorIss, while 0 sets stNormal and keeps ValorIss as read.
    if (nfse) {
      if (v.ValorIssRetido > 0) {
        v.IssRetido = TnfseSituacaoTributaria::stRetencao;
        v.ValorIss = 0;
      } else {
        v.IssRetido = TnfseSituacaoTributaria::stNormal;
      }
      v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    }
  }
  if (ini.SectionExists("Tomador")) {
    TDadosTomador& t = n.Tomador;
    t.IdentificacaoTomador.CpfCnpj = texto("Tomador", "CNPJCPF");
    t.IdentificacaoTomador.InscricaoMunicipal = texto("Tomador", "InscricaoMunicipal");
    t.IdentificacaoTomador.InscricaoEstadual = texto("Tomador", "InscricaoEstadual");
    t.RazaoSocial = texto("Tomador", "RazaoSocial");
    t.Endereco.TipoLogradouro = texto("Tomador", "TipoLogradouro");
    t.Endereco.Endereco = texto("Tomador", "Logradouro");
    t.Endereco.Numero = texto("Tomador", "Numero");
    t.Endereco.Complemento = texto("Tomador", "Complemento");
    t.Endereco.Bairro = texto("Tomador", "Bairro");
    t.Endereco.CodigoMunicipio = texto("Tomador", "CodigoMunicipio");
    t.Endereco.xMunicipio = texto("Tomador", "xMunicipio");
    t.Endereco.UF = texto("Tomador", "UF");
    t.Endereco.CodigoPais = ini.ReadInteger("Tomador", "CodigoPais", 0);
    t.Endereco.CEP = texto("Tomador", "CEP");
    t.Endereco.xPais = texto("Tomador", "xPais");
    t.Contato.Telefone = texto("Tomador", "Telefone");
    t.Contato.Email = texto("Tomador", "Email");
  }
  if (ini.SectionExists("Prestador")) {
    TDadosPrestador& p = n.Prestador;
    p.Endereco.xMunicipio = texto("Prestador", "xMunicipio");
    p.Endereco.UF = texto("Prestador", "UF");
    p.Endereco.TipoLogradouro = texto("Prestador", "TipoLogradouro");
    p.Endereco.Endereco = texto("Prestador", "Logradouro");
    p.Endereco.Numero = texto("Prestador", "Numero");
    p.Endereco.Complemento = texto("Prestador", "Complemento");
    p.Endereco.CEP = texto("Prestador", "CEP");
    p.Endereco.Bairro = EnsureUtf8(texto("Prestador", "Bairro"));
    // Name, documents and Simples Nacional data are taken for an NFS-e only; for an RPS the
    // section contributes just an address, as in LerXmlRps.
    if (nfse) {
      p.RazaoSocial = texto("Prestador", "RazaoSocial");
      p.IdentificacaoPrestador.CpfCnpj = texto("Prestador", "CNPJ");
      p.IdentificacaoPrestador.InscricaoMunicipal = texto("Prestador", "InscricaoMunicipal");
      p.IdentificacaoPrestador.InscricaoEstadual = texto("Prestador", "InscricaoEstadual");
      bool ok = false;
      n.OptanteSimplesNacional = Provider().StrToSimNao(ok, texto("Prestador", "OptanteSN", "1"));
      n.DataOptanteSimplesNacional = DataIniConam(texto("Prestador", "DataOptanteSimplesNacional"));
    }
  }
  // The sections count up from Email2, and the loop ends at the first one that is missing, empty
  // or "FIM". A gap ends it too: with Email2 and Email4 present, just Email2 is read.
  for (int i = 2;; ++i) {
    const std::string secao = "Email" + std::to_string(i);
    const std::string email = ini.ReadString(secao, "emailCC", "");
    if (email.empty() || email == "FIM") break;
    n.email.New()->emailCC = email;
  }
  if (nfse) {
    if (ini.SectionExists("ValoresNFSe")) {
      n.ValoresNfse.ValorLiquidoNfse = decimal("ValoresNFSe", "ValorLiquidoNfse");
      if (v.ValorIssRetido > 0) n.ValoresNfse.ValorLiquidoNfse -= v.ValorIssRetido;
      n.ValoresNfse.BaseCalculo = decimal("ValoresNFSe", "BaseCalculo");
      n.ValoresNfse.Aliquota = decimal("ValoresNFSe", "Aliquota");
      n.ValoresNfse.ValorIss = decimal("ValoresNFSe", "ValorIss");
      v.ValorServicos = n.ValoresNfse.ValorLiquidoNfse;
      v.BaseCalculo = n.ValoresNfse.BaseCalculo;
      v.Aliquota = n.ValoresNfse.Aliquota;
    }
    // Same sum as in LerReg30, but done once, after the five taxes have been read from the Valores
    // section.
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    if (v.IssRetido == TnfseSituacaoTributaria::stNormal) v.ValorIssRetido = 0;
    // Worked out again because ValorServicos may have changed since the Valores section was read.
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
  return true;
}

}  // namespace tarvo::nfse
