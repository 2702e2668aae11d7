/*
 * Fills one note (NFSe) from an XML document, either the RPS or the NFS-e the service returns.
 * LerXmlRps and LerXmlNfse each locate their starting node and pass its groups to the same private
 * readers, which skip a null group, so an absent group leaves the note's fields as they were. The
 * order counts in an NFS-e: the taker is read first, its city becomes the default place of the
 * service, and LerDemaisDados may then replace it. Provider codes for person type and tax
 * situation are translated through Provider().
 */
#include "nfse/providers/isscambe/NFSeR_ISSCambe.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// The city code's digits as a number; 0 when it is none.
int CodigoCambe(const std::string& codigo) {
  // Punctuation is dropped before the test. Nine digits are the limit because they always fit an
  // int, while std::stoi would throw on a larger number such as "9999999999".
  const std::string d = OnlyNumbers(codigo);
  return d.empty() || d.size() > 9 ? 0 : std::stoi(d);
}

}  // namespace

TNFSeR_ISSCambe::TNFSeR_ISSCambe(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_ISSCambe::~TNFSeR_ISSCambe() = default;

// The search is case-sensitive, so the inner group "dadosNFSe" does not count as a match.
bool TNFSeR_ISSCambe::VerificarXmlNFSe(const std::string& AXml) const {
  return AXml.find("DadosNFSe") != std::string::npos;
}

// The RPS as the writer writes it: the same groups as the NFS-e's data, the number and date in
// its RPS group.
bool TNFSeR_ISSCambe::LerXmlRps(const TZUReXmlNode* ANode) {
  // The node may be the declaration itself or hold it among its children.
  const TZUReXmlNode* no =
      ANode->LocalName() == "declaracaoPrestacaoServico" ? ANode : ANode->Childrens().FindAnyNs("declaracaoPrestacaoServico");
  // A document without the declaration is not a failure: the note stays unchanged and the result
  // is still true.
  if (!no) return true;
  TNFSe& n = *NFSe;
  if (const TZUReXmlNode* rps = no->Childrens().FindAnyNs("RPS")) {
    n.IdentificacaoRps.Numero = ObterTextoFilho(rps, "RPSNumero");
    n.DataEmissao = DataOuDataHoraFilho(rps, "RPSDataEmissao");
  }
  LerPrestador(no->Childrens().FindAnyNs("dadosPrestador"));
  LerTomador(no->Childrens().FindAnyNs("dadosTomador"));
  LerDemaisDados(no->Childrens().FindAnyNs("demaisDados"), true);
  // Kept for a later rewrite of the same RPS. "tipoDeducao", for one, has no field in this reader,
  // and the writer asks for it by its path in the group read.
  GuardarGrupoLido(no, no, n.Lidos);
  return true;
}

bool TNFSeR_ISSCambe::LerXmlNfse(const TZUReXmlNode* ANode) {
  const TZUReXmlNode* no = ANode;
  // Goes down one level per name, staying put where the node already has that name. The start must
  // therefore be the list or its parent: from a "DadosNFSe" node the first step finds no list, and
  // the note is left untouched.
  for (const char* nivel : {"ListaDadosNFSeInfo", "DadosNFSe", "EspelhoXML", "NFSe"}) {
    if (!no) return true;
    no = no->LocalName() == nivel ? no : no->Childrens().FindAnyNs(nivel);
  }
  if (!no) return true;
  LerIdentificacao(no->Childrens().FindAnyNs("identificacaoNFSe"));
  if (const TZUReXmlNode* s = no->Childrens().FindAnyNs("substituicaoNFSe")) {
    NFSe->NfseSubstituidora = ObterTextoFilho(s, "NFSeSubstituta");
    NFSe->NfseSubstituida = ObterTextoFilho(s, "NFSeSubstituida");
  }
  if (const TZUReXmlNode* dados = no->Childrens().FindAnyNs("dadosNFSe")) {
    LerPrestador(dados->Childrens().FindAnyNs("dadosPrestador"));
    LerTomador(dados->Childrens().FindAnyNs("dadosTomador"));
    // An NFS-e that names no place of the service was rendered at the taker's city.
    NFSe->Servico.CodigoMunicipio = NFSe->Tomador.Endereco.CodigoMunicipio;
  }
  // Must come after the default above: a "municipioPrestacao" in this group replaces the taker's
  // city, and its absence lets the default stand.
  LerDemaisDados(no->Childrens().FindAnyNs("demaisDados"), false);
  return true;
}

void TNFSeR_ISSCambe::LerIdentificacao(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  n.Numero = ObterTextoFilho(no, "numero");
  n.CodigoVerificacao = ObterTextoFilho(no, "codigoVerificacao");
  // An ampersand still escaped in the text is restored: "a=1&amp;b=2" becomes "a=1&b=2".
  n.Link = StringReplace(ObterTextoFilho(no, "linkImpressao"), "&amp;", "&");
  n.DataEmissao = DataOuDataHoraFilho(no, "dataEmissao");
  const std::string ano = OnlyNumbers(ObterTextoFilho(no, "anoCompetencia"));
  const std::string mes = OnlyNumbers(ObterTextoFilho(no, "mesCompetencia"));
  // The length limits keep std::stoi in range, and TryEncodeDate refuses a month such as 13. Year
  // "2024" with month "3" gives 1 March 2024; anything unusable leaves Competencia as it was.
  if (!ano.empty() && !mes.empty() && ano.size() <= 4 && mes.size() <= 2) {
    TDateTime c = 0;
    if (TryEncodeDate(std::stoi(ano), std::stoi(mes), 1, c)) n.Competencia = c;
  }
  // This is the moment of reading, not a date from the document, so reading the same NFS-e again
  // gives another value.
  n.dhRecebimento = Now();
  // Only the exact text "CANCELADA" cancels; a missing or different status reads as normal.
  n.SituacaoNfse = ObterTextoFilho(no, "statusNFSe") == "CANCELADA" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
}

void TNFSeR_ISSCambe::LerPrestador(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosPrestador& p = NFSe->Prestador;
  p.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "prestadorCMC");
  p.IdentificacaoPrestador.CpfCnpj = ObterTextoFilho(no, "prestadorCNPJ");
  p.RazaoSocial = ObterTextoFilho(no, "prestadorRazaoSocial");
  p.NomeFantasia = ObterTextoFilho(no, "prestadorNomeFantasia");
  TEndereco& e = p.Endereco;
  e.Endereco = ObterTextoFilho(no, "prestadorLogradouro");
  e.Numero = ObterTextoFilho(no, "prestadorNumero");
  e.Complemento = ObterTextoFilho(no, "prestadorComplemento");
  e.Bairro = ObterTextoFilho(no, "prestadorBairro");
  e.CEP = ObterTextoFilho(no, "prestadorCEP");
  e.CodigoMunicipio = ObterTextoFilho(no, "prestadorMunicipio");
  e.UF = ObterTextoFilho(no, "prestadorUF");
  std::string uf;
  // The city's name is looked up by its code, not read from the document. The lookup also hands
  // back a state, used only when the document gives none.
  e.xMunicipio = ObterNomeMunicipioUF(CodigoCambe(e.CodigoMunicipio), uf);
  if (e.UF.empty()) e.UF = uf;
  p.Contato.Telefone = ObterTextoFilho(no, "prestadorTelefone");
  p.Contato.Email = ObterTextoFilho(no, "prestadorEmail");
}

void TNFSeR_ISSCambe::LerTomador(const TZUReXmlNode* no) {
  if (!no) return;
  TDadosTomador& t = NFSe->Tomador;
  bool ok = false;
  t.IdentificacaoTomador.Tipo = Provider().StrToTipoPessoa(ok, ObterTextoFilho(no, "tipoTomador"));
  t.IdentificacaoTomador.CpfCnpj = ObterTextoFilho(no, "tomadorCPFCNPJ");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(no, "tomadorInscricaoEstadual");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "tomadorCMC");
  t.RazaoSocial = ObterTextoFilho(no, "tomadorRazaoSocial");
  TEndereco& e = t.Endereco;
  e.Endereco = ObterTextoFilho(no, "tomadorLogradouro");
  e.Numero = ObterTextoFilho(no, "tomadorNumero");
  e.Complemento = ObterTextoFilho(no, "tomadorComplemento");
  e.Bairro = ObterTextoFilho(no, "tomadorBairro");
  e.CEP = ObterTextoFilho(no, "tomadorCEP");
  e.CodigoMunicipio = ObterTextoFilho(no, "tomadorMunicipio");
  e.UF = ObterTextoFilho(no, "tomadorUF");
  e.CodigoPais = ObterInteiroFilho(no, "tomadorPais");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(CodigoCambe(e.CodigoMunicipio), uf);
  if (e.UF.empty()) e.UF = uf;
  t.Contato.Email = ObterTextoFilho(no, "tomadorEmail");
}

// ARps decides three things: the scale of the rate, whether the withholding of the ISS is read,
// and which closing fields are taken.
void TNFSeR_ISSCambe::LerDemaisDados(const TZUReXmlNode* no, bool ARps) {
  if (!no) return;
  TNFSe& n = *NFSe;
  TDadosServico& s = n.Servico;
  TValores& v = s.Valores;
  n.OptanteSimplesNacional =
      ObterTextoFilho(no, "optanteSimplesNacional") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  n.IncentivadorCultural = ObterTextoFilho(no, "incentivoFiscal") == "true" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  // Normalized first, because the description on the next line is looked up by the normalized
  // item.
  s.ItemListaServico = NormatizarItemListaServico(ObterTextoFilho(no, "servicoISS"));
  s.xItemListaServico = ItemListaServicoDescricao(s.ItemListaServico);
  s.Discriminacao = ComQuebras(ObterTextoFilho(no, "servicoDiscriminacao"));
  // Takes the text as ComQuebras left it, so it has to follow that assignment.
  LerItensDiscriminacao(s.Discriminacao);
  v.ValorServicos = DecimalFilho(no, "servicoValor");
  n.ValoresNfse.ValorLiquidoNfse = v.ValorServicos;
  v.BaseCalculo = DecimalFilho(no, "valorBaseCalculo");
  n.ValoresNfse.BaseCalculo = v.BaseCalculo;
  // The service answers the rate as a fraction (0.05): made a percentage here, once. An RPS has
  // it as the writer writes it (a fraction only where the city's parameters divide it).
  v.Aliquota = ARps ? NormatizarAliquota(DecimalFilho(no, "aliquota", kCasasAliquota))
                    : DecimalFilho(no, "aliquota", kCasasAliquota) * 100;
  n.ValoresNfse.Aliquota = v.Aliquota;
  v.ValorIss = DecimalFilho(no, "valorISS");
  n.ValoresNfse.ValorIss = v.ValorIss;
  v.ValorDeducoes = DecimalFilho(no, "valorDeducao");
  v.ValorIr = DecimalFilho(no, "valorIR");
  v.ValorPis = DecimalFilho(no, "valorPIS");
  v.ValorCofins = DecimalFilho(no, "valorCOFINS");
  v.ValorCsll = DecimalFilho(no, "valorCSLL");
  v.ValorInss = DecimalFilho(no, "valorINSS");
  // An RPS does not say it; an NFS-e says "false" when the ISS is not withheld.
  if (!ARps)
    v.IssRetido = ObterTextoFilho(no, "ISSRetido") == "false" ? TnfseSituacaoTributaria::stNormal
                                                         : TnfseSituacaoTributaria::stRetencao;
  // Needs the five amounts read above. The ISS is not part of it: PIS 6.50, COFINS 30.00, INSS
  // 110.00, IR 15.00 and CSLL 10.00 give 171.50.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = DecimalFilho(no, "valorLiquidoNFSe");
  // No discount element is read in this method; with both discounts at zero, a service of 1000.00
  // gives a total of 1000.00.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // The test is for the element's presence, so that a document without it keeps the city already
  // in the note instead of having it blanked.
  if (ObterFilho(no, "municipioPrestacao")) s.CodigoMunicipio = ObterTextoFilho(no, "municipioPrestacao");
  bool ok = false;
  // Despite its name, "ISSDevido" holds a situation code and not an amount: "4" reads as
  // tsOutroMunicipio.
  n.SituacaoTrib = Provider().StrToSituacaoTrib(ok, ObterTextoFilho(no, "ISSDevido"));
  if (ARps) {
    // An RPS states no city of incidence: the system decides it.
    n.ConstrucaoCivil.CodigoObra = ObterTextoFilho(no, "codigoObra");
    n.ConstrucaoCivil.Art = ObterTextoFilho(no, "ART");
    s.CodigoPais = ObterInteiroFilho(no, "paisPrestacao");
    // Leaving here also spares an RPS the alert below, which its missing city of incidence would
    // otherwise raise.
    return;
  }
  const std::string incidencia = ObterTextoFilho(no, "municipioIncidencia");
  const std::string digitos = OnlyNumbers(incidencia);
  // Comparing the digits with the whole text refuses anything mixed: "12345-6" has the digits
  // "123456", differs from them, and so goes to the alert.
  if (!incidencia.empty() && digitos == incidencia && digitos.size() <= 9) {
    s.MunicipioIncidencia = std::stoi(digitos);
  } else {
    // The note is kept whole; only the city of incidence is unknown.
    s.MunicipioIncidencia = 0;
    ListaDeAlertas.push_back("Município de incidência não informado ou inválido: \"" + incidencia + "\"");
  }
  n.OutrasInformacoes = ComQuebras(ObterTextoFilho(no, "outrasInformacoes"));
  n.OrgaoGerador.CodigoMunicipio = ObterTextoFilho(no, "municipioOrgaoGerador");
  n.OrgaoGerador.Uf = ObterTextoFilho(no, "UFOrgaoGerador");
}

}  // namespace tarvo::nfse
