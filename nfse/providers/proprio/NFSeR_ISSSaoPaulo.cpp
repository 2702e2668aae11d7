/*
 * Fills the note with São Paulo's own layout, either a returned NFS-e or an RPS that was sent.
 * LerXml takes the root from PrepararLeitura and lets tpXML choose between LerXmlNfse and
 * LerXmlRps, which share the readers of the RPS key and of the addresses. They all write into the
 * one NFSe object, and in the NFS-e reader later steps use fields filled by earlier ones: the net
 * amount needs the taxes, the municipality of incidence needs both addresses. VerificarXmlNFSe
 * works apart from this, on the raw text.
 */
#include "nfse/providers/proprio/NFSeR_ISSSaoPaulo.h"

#include <cctype>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/providers/proprio/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

std::string TextoSP(const TZUReXmlNode* pai, const std::string& nome) { return ObterTextoFilho(pai, nome); }

// The local name of the document's root element, without reading the document.
std::string NomeDaRaiz(const std::string& xml) {
  // Each "<" followed by "?" or "!" is passed over, so a declaration does not count as the root;
  // the first other one ends the search. A text starting with an XML declaration and then the
  // element p:NFe gives "NFe".
  std::size_t p = 0;
  while ((p = xml.find('<', p)) != std::string::npos) {
    if (p + 1 < xml.size() && (xml[p + 1] == '?' || xml[p + 1] == '!')) {
      // Stepping past this "<" is what moves the search on; without it find would return the same
      // position for ever.
      ++p;
      continue;
    }
    std::size_t f = p + 1;
    while (f < xml.size() && !std::isspace(static_cast<unsigned char>(xml[f])) && xml[f] != '>' && xml[f] != '/') ++f;
    // The name ends at a blank, at ">" or at "/", so attributes and a self-closing slash stay out
    // of it.
    std::string nome = xml.substr(p + 1, f - p - 1);
    const std::size_t dois = nome.find(':');
    return dois == std::string::npos ? nome : nome.substr(dois + 1);
  }
  // With no element at all the name is empty, and VerificarXmlNFSe answers false.
  return {};
}

// The CNPJ wins when the node holds both; the CPF is read only when the CNPJ is empty.
std::string CnpjOuCpfSP(const TZUReXmlNode* no) {
  const std::string cnpj = TextoSP(no, "CNPJ");
  return cnpj.empty() ? TextoSP(no, "CPF") : cnpj;
}

}  // namespace

TNFSeR_ISSSaoPaulo::TNFSeR_ISSSaoPaulo(TZUReNFSeXProvider* AOwner) : TNFSeRClass(AOwner) {}
TNFSeR_ISSSaoPaulo::~TNFSeR_ISSSaoPaulo() = default;

// The comparison is exact and ignores the namespace prefix: only a root whose local name is "NFe"
// passes.
bool TNFSeR_ISSSaoPaulo::VerificarXmlNFSe(const std::string& AXml) const { return NomeDaRaiz(AXml) == "NFe"; }

// With no line-break mark configured there is nothing to search for, so the text comes back
// unchanged. Otherwise each mark becomes a CR LF pair.
std::string TNFSeR_ISSSaoPaulo::ComQuebras(const std::string& Texto) const {
  return FpQuebradeLinha.empty() ? Texto : StringReplace(Texto, FpQuebradeLinha, "\r\n");
}

bool TNFSeR_ISSSaoPaulo::LerXml() {
  const TZUReXmlNode* raiz = PrepararLeitura();
  if (tpXML == TtpXML::txmlNFSe)
    LerXmlNfse(raiz);
  else
    LerXmlRps(raiz);
  // Released only after the reader is done with the nodes; the note holds its own strings and raiz
  // is not used again.
  FDocument.reset();
  return true;
}

// An absent key leaves the note's fields as they were.
void TNFSeR_ISSSaoPaulo::LerChaveNFe(const TZUReXmlNode* no) {
  if (!no) return;
  NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = TextoSP(no, "InscricaoPrestador");
  NFSe->Numero = TextoSP(no, "NumeroNFe");
  NFSe->CodigoVerificacao = TextoSP(no, "CodigoVerificacao");
}

// Writes the provider's municipal registration as LerChaveNFe does, so in an NFS-e, where this
// runs second, a ChaveRPS that is present has the last word on it.
void TNFSeR_ISSSaoPaulo::LerChaveRPS(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = TextoSP(no, "InscricaoPrestador");
  n.IdentificacaoRps.Numero = TextoSP(no, "NumeroRPS");
  n.IdentificacaoRps.Serie = TextoSP(no, "SerieRPS");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // An ID already in the note is kept. Otherwise it is made of the number's digits followed by the
  // series: 123 and A give 123A.
  if (n.InfID.ID.empty()) n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
}

void TNFSeR_ISSSaoPaulo::LerEndereco(const TZUReXmlNode* no, TEndereco& e) {
  if (!no) return;
  e.TipoLogradouro = TextoSP(no, "TipoLogradouro");
  e.Endereco = TextoSP(no, "Logradouro");
  e.Numero = TextoSP(no, "NumeroEndereco");
  e.Complemento = TextoSP(no, "ComplementoEndereco");
  e.Bairro = TextoSP(no, "Bairro");
  // "Cidade" holds a numeric city code, not a name; the name is looked up from it below, with 0
  // standing for a code that is not a number.
  e.CodigoMunicipio = TextoSP(no, "Cidade");
  e.UF = TextoSP(no, "UF");
  e.CEP = TextoSP(no, "CEP");
  std::string uf;
  e.xMunicipio = ObterNomeMunicipioUF(StrToIntDef(e.CodigoMunicipio, 0), uf);
  // The state found with the city only fills a gap; one written in the document prevails.
  if (e.UF.empty()) e.UF = uf;
}

void TNFSeR_ISSSaoPaulo::LerXmlNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.NumeroLote = TextoSP(no, "NumeroLote");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissaoNFe");
  // The note was received when the city made it: the answer says when, not this machine's clock.
  n.dhRecebimento = n.DataEmissao;
  // Only the day of the RPS is kept, while the NFS-e's own issue date keeps its time.
  n.DataEmissaoRps = DateOf(DataOuDataHoraFilho(no, "DataEmissaoRPS"));
  n.Competencia = n.DataEmissao;
  if (TextoSP(no, "StatusNFe") == "C") {
    n.SituacaoNfse = TStatusNFSe::snCancelado;
    n.NfseCancelamento.DataHora = DataOuDataHoraFilho(no, "DataCancelamento");
  }
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, TextoSP(no, "TributacaoNFe"));
  // Only "0" means not opting; any other content counts as opting.
  n.OptanteSimplesNacional = TextoSP(no, "OpcaoSimples") == "0" ? TnfseSimNao::snNao : TnfseSimNao::snSim;

  n.Servico.ItemListaServico = NormatizarItemListaServico(TextoSP(no, "CodigoServico"));
  // The description is looked up before the zero is put in front of the code on the next line;
  // swapping the two would search with a different code.
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  n.Servico.ItemListaServico = "0" + n.Servico.ItemListaServico;
  n.Servico.Discriminacao = ComQuebras(TextoSP(no, "Discriminacao"));
  // Gets the text with its line breaks already restored, so it must follow the line above.
  LerItensDiscriminacao(n.Servico.Discriminacao);

  v.ValorServicos = DecimalFilho(no, "ValorServicos");
  v.BaseCalculo = v.ValorServicos;
  v.ValorDeducoes = DecimalFilho(no, "ValorDeducoes");
  v.Aliquota = DecimalFilho(no, "AliquotaServicos", kCasasAliquota) * 100;
  v.ValorIss = DecimalFilho(no, "ValorISS");
  v.ValorPis = DecimalFilho(no, "ValorPIS");
  v.ValorCofins = DecimalFilho(no, "ValorCOFINS");
  v.ValorInss = DecimalFilho(no, "ValorINSS");
  v.ValorIr = DecimalFilho(no, "ValorIR");
  v.ValorCsll = DecimalFilho(no, "ValorCSLL");
  // Only "true" is withheld: an NFS-e that states nothing is the provider's to pay.
  v.IssRetido = TextoSP(no, "ISSRetido") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                    : TnfseSituacaoTributaria::stNormal;
  // Needs both the ISS amount and the withholding flag read above. When the ISS is not withheld
  // the field is left alone, and the net amount below is not reduced by this tax.
  if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) v.ValorIssRetido = v.ValorIss;

  // Services of 1000.00 with PIS 6.50, COFINS 30.00, IR 15.00 and CSLL 10.00 give 61.50 of federal
  // withholdings. With 50.00 of withheld ISS and no deductions or discounts, the net is 1000.00 -
  // 111.50 = 888.50, while the total of the note stays 1000.00. The discounts are not read from
  // this layout, so they count with whatever the note already holds.
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.ValorIssRetido +
                                          v.DescontoCondicionado + v.DescontoIncondicionado);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // Copies, not links: a later change to the service's amounts has to be repeated here.
  n.ValoresNfse.ValorLiquidoNfse = v.ValorLiquidoNfse;
  n.ValoresNfse.BaseCalculo = v.BaseCalculo;
  n.ValoresNfse.Aliquota = v.Aliquota;
  n.ValoresNfse.ValorIss = v.ValorIss;

  n.Prestador.RazaoSocial = TextoSP(no, "RazaoSocialPrestador");
  n.Prestador.Contato.Email = TextoSP(no, "EmailPrestador");
  n.Tomador.RazaoSocial = TextoSP(no, "RazaoSocialTomador");
  n.Tomador.Contato.Email = TextoSP(no, "EmailTomador");
  LerChaveNFe(ObterFilho(no, "ChaveNFe"));
  LerChaveRPS(ObterFilho(no, "ChaveRPS"));
  if (const TZUReXmlNode* p = ObterFilho(no, "CPFCNPJPrestador"))
    n.Prestador.IdentificacaoPrestador.CpfCnpj = CnpjOuCpfSP(p);
  LerEndereco(ObterFilho(no, "EnderecoPrestador"), n.Prestador.Endereco);
  if (const TZUReXmlNode* t = ObterFilho(no, "CPFCNPJTomador")) n.Tomador.IdentificacaoTomador.CpfCnpj = CnpjOuCpfSP(t);
  LerEndereco(ObterFilho(no, "EnderecoTomador"), n.Tomador.Endereco);

  using TT = TTipoTributacaoRPS;
  const TT tt = n.TipoTributacaoRPS;
  // For these four kinds of taxation the tax belongs to the provider's city, for the others to the
  // taker's. Both addresses must have been read by now; an empty city code gives 0.
  const bool noMunicipio =
      tt == TT::ttTribnoMun || tt == TT::ttTribnoMunIsento || tt == TT::ttTribnoMunImune || tt == TT::ttTribnoMunSuspensa;
  n.Servico.MunicipioIncidencia =
      StrToIntDef(noMunicipio ? n.Prestador.Endereco.CodigoMunicipio : n.Tomador.Endereco.CodigoMunicipio, 0);
  n.Servico.CodigoMunicipio = TextoSP(no, "MunicipioPrestacao");
  // A note that names no place of service is taken as served in the provider's city.
  if (n.Servico.CodigoMunicipio.empty()) n.Servico.CodigoMunicipio = n.Prestador.Endereco.CodigoMunicipio;
  n.ConstrucaoCivil.nNumeroEncapsulamento = TextoSP(no, "NumeroEncapsulamento");
  n.Servico.ValorTotalRecebido = DecimalFilho(no, "ValorTotalRecebido");
  LerCampoLink();
}

// Takes the amounts as written: unlike LerXmlNfse, it derives no base, net amount or withheld ISS.
void TNFSeR_ISSSaoPaulo::LerXmlRps(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Assinatura = TextoSP(no, "Assinatura");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissao");
  // Only "C" cancels: an RPS that states no status is a normal one.
  n.StatusRps = TextoSP(no, "StatusRPS") == "C" ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, TextoSP(no, "TributacaoRPS"));
  LerChaveRPS(ObterFilho(no, "ChaveRPS"));
  // Kept as the RPS writes it, without the normalising and leading zero that the NFS-e reader
  // applies.
  n.Servico.ItemListaServico = TextoSP(no, "CodigoServico");
  n.Servico.Discriminacao = ComQuebras(TextoSP(no, "Discriminacao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  n.ValorCargaTributaria = DecimalFilho(no, "ValorCargaTributaria");
  // Read with the decimals of a rate but not multiplied by 100, unlike the ISS rate below.
  n.PercentualCargaTributaria = DecimalFilho(no, "PercentualCargaTributaria", kCasasAliquota);
  n.Servico.FonteCargaTributaria = TextoSP(no, "FonteCargaTributaria");
  // Here the municipality of incidence comes straight from the document; the kind of taxation
  // plays no part.
  n.Servico.MunicipioIncidencia = ObterInteiroFilho(no, "MunicipioPrestacao");
  n.Servico.ValorTotalRecebido = DecimalFilho(no, "ValorTotalRecebido");
  v.ValorServicos = DecimalFilho(no, "ValorServicos");
  v.ValorDeducoes = DecimalFilho(no, "ValorDeducoes");
  v.ValorPis = DecimalFilho(no, "ValorPIS");
  v.ValorCofins = DecimalFilho(no, "ValorCOFINS");
  v.ValorInss = DecimalFilho(no, "ValorINSS");
  v.ValorIr = DecimalFilho(no, "ValorIR");
  v.ValorCsll = DecimalFilho(no, "ValorCSLL");
  // The RPS writes the rate as a fraction, as the NFS-e does: 0.05 is 5 %.
  v.Aliquota = DecimalFilho(no, "AliquotaServicos", kCasasAliquota) * 100;
  v.IssRetido = TextoSP(no, "ISSRetido") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                    : TnfseSituacaoTributaria::stNormal;
  TDadosTomador& t = n.Tomador;
  if (const TZUReXmlNode* c = ObterFilho(no, "CPFCNPJTomador")) t.IdentificacaoTomador.CpfCnpj = ObterCNPJCPF(c);
  t.RazaoSocial = TextoSP(no, "RazaoSocialTomador");
  t.IdentificacaoTomador.InscricaoMunicipal = TextoSP(no, "InscricaoMunicipalTomador");
  t.IdentificacaoTomador.InscricaoEstadual = TextoSP(no, "InscricaoEstadualTomador");
  t.Contato.Email = TextoSP(no, "EmailTomador");
  LerEndereco(ObterFilho(no, "EnderecoTomador"), t.Endereco);
  TDadosIntermediario& i = n.Intermediario;
  if (const TZUReXmlNode* c = ObterFilho(no, "CPFCNPJIntermediario")) i.Identificacao.CpfCnpj = CnpjOuCpfSP(c);
  i.Identificacao.InscricaoMunicipal = TextoSP(no, "InscricaoMunicipalIntermediario");
  i.Contato.Email = TextoSP(no, "EmailIntermediario");
  // The same rule as for the note's own ISS: anything but "true" is not withheld.
  i.IssRetido = TextoSP(no, "ISSRetidoIntermediario") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                                 : TnfseSituacaoTributaria::stNormal;
  n.ConstrucaoCivil.nCei = TextoSP(no, "CodigoCEI");
  n.ConstrucaoCivil.nMatri = TextoSP(no, "MatriculaObra");
  n.ConstrucaoCivil.nNumeroEncapsulamento = TextoSP(no, "NumeroEncapsulamento");
}

}  // namespace tarvo::nfse
