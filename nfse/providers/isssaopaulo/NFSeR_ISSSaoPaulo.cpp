/*
 * Reads the city's NFS-e and RPS documents into the note that all methods share through NFSe.
 * VerificarXmlNFSe recognises an issued note by its root element; LerXmlNfse and LerXmlRps then
 * read one kind each and lean on the same helpers for keys, addresses, tax burden and the groups
 * of version 2. The order of the calls matters, because later steps complete or replace what
 * earlier ones set: the kind of RPS follows its key, and the places named in version 2 follow the
 * city read from the root. Only the NFS-e has its net value and withholdings computed.
 */
#include "nfse/providers/isssaopaulo/NFSeR_ISSSaoPaulo.h"

#include <cctype>

#include "dfe/base/DateTime.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/CodigosPais.h"
#include "nfse/providers/comum/LeituraAbrasf.h"
#include "nfse/providers/comum/LeituraProprio.h"

namespace tarvo::nfse {

namespace {

// The local name of the document's root element, without reading the document.
std::string NomeDaRaiz(const std::string& xml) {
  std::size_t p = 0;
  while ((p = xml.find('<', p)) != std::string::npos) {
    // Passes over the XML declaration, comments and a DOCTYPE, which open with "<?" or "<!".
    // Moving p one step past the "<" is what lets the next search go forward.
    if (p + 1 < xml.size() && (xml[p + 1] == '?' || xml[p + 1] == '!')) {
      ++p;
      continue;
    }
    // The name ends at a space, ">" or "/", so "<NFe>", "<NFe/>" and "<NFe xmlns=...>" all give
    // "NFe". The cast to unsigned char is needed because isspace is undefined for negative values,
    // which the bytes of accented letters may be.
    std::size_t f = p + 1;
    while (f < xml.size() && !std::isspace(static_cast<unsigned char>(xml[f])) && xml[f] != '>' && xml[f] != '/') ++f;
    std::string nome = xml.substr(p + 1, f - p - 1);
    // Drops a namespace prefix, so "ns:NFe" is recognised as "NFe" too.
    const std::size_t dois = nome.find(':');
    return dois == std::string::npos ? nome : nome.substr(dois + 1);
  }
  // Reached when the text holds no element at all; the empty name matches no root.
  return {};
}

// The CNPJ wins when the group holds both numbers; with neither, the result is empty.
std::string CnpjOuCpfSP(const TZUReXmlNode* no) {
  const std::string cnpj = ObterTextoFilho(no, "CNPJ");
  return cnpj.empty() ? ObterTextoFilho(no, "CPF") : cnpj;
}

// The kind the document states; a document that states none keeps the note's.
void LerTipoRps(const TZUReXmlNode* no, TIdentificacaoRps& rps) {
  // Has to run after LerChaveRPS, which sets the kind to trRPS; in the reverse order "RPS-M" and
  // "RPS-C" would be lost.
  const std::string tipo = ObterTextoFilho(no, "TipoRPS");
  if (tipo == "RPS") rps.Tipo = TTipoRPS::trRPS;
  else if (tipo == "RPS-M") rps.Tipo = TTipoRPS::trNFConjugada;
  else if (tipo == "RPS-C") rps.Tipo = TTipoRPS::trCupom;
}

void LerIntermediario(const TZUReXmlNode* no, TDadosIntermediario& i) {
  // The number is replaced only when its group is there, while registration and e-mail are
  // assigned even if absent. LerXmlNfse calls this only when the group exists; LerXmlRps calls it
  // for every RPS, so one without an intermediary ends with stNenhum.
  if (const TZUReXmlNode* c = ObterFilho(no, "CPFCNPJIntermediario")) i.Identificacao.CpfCnpj = CnpjOuCpfSP(c);
  i.Identificacao.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalIntermediario");
  i.Contato.Email = ObterTextoFilho(no, "EmailIntermediario");
  // A document that states nothing of the intermediary's withholding says nothing of it.
  if (ObterFilho(no, "ISSRetidoIntermediario"))
    i.IssRetido = ObterTextoFilho(no, "ISSRetidoIntermediario") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                                   : TnfseSituacaoTributaria::stNormal;
  else
    i.IssRetido = TnfseSituacaoTributaria::stNenhum;
}

}  // namespace

TNFSeR_ISSSaoPaulo::TNFSeR_ISSSaoPaulo(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_ISSSaoPaulo::~TNFSeR_ISSSaoPaulo() = default;

// Looks at the root's name alone and compares it exactly, upper and lower case included.
bool TNFSeR_ISSSaoPaulo::VerificarXmlNFSe(const std::string& AXml) const { return NomeDaRaiz(AXml) == "NFe"; }

void TNFSeR_ISSSaoPaulo::LerChaveNFe(const TZUReXmlNode* no) {
  // The callers pass the result of their search for the group directly; without the group the note
  // keeps what it had.
  if (!no) return;
  NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoPrestador");
  NFSe->Numero = ObterTextoFilho(no, "NumeroNFe");
  NFSe->CodigoVerificacao = ObterTextoFilho(no, "CodigoVerificacao");
}

void TNFSeR_ISSSaoPaulo::LerChaveRPS(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  // LerXmlNfse calls this after LerChaveNFe, so when both keys are present the registration stated
  // here is the one that stays.
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoPrestador");
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "NumeroRPS");
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "SerieRPS");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  // An identifier already set is kept. Otherwise it is the digits of the number followed by the
  // series: number "123" and series "A1" give "123A1".
  if (n.InfID.ID.empty()) n.InfID.ID = OnlyNumbers(n.IdentificacaoRps.Numero) + n.IdentificacaoRps.Serie;
}

void TNFSeR_ISSSaoPaulo::LerEndereco(const TZUReXmlNode* no, TEndereco& e) {
  if (!no) return;
  e.TipoLogradouro = ObterTextoFilho(no, "TipoLogradouro");
  e.Endereco = ObterTextoFilho(no, "Logradouro");
  e.Numero = ObterTextoFilho(no, "NumeroEndereco");
  e.Complemento = ObterTextoFilho(no, "ComplementoEndereco");
  e.Bairro = ObterTextoFilho(no, "Bairro");
  e.CodigoMunicipio = ObterTextoFilho(no, "Cidade");
  e.UF = ObterTextoFilho(no, "UF");
  e.CEP = ObterTextoFilho(no, "CEP");
  std::string uf;
  // The address carries the city's code, so its name is looked up; a missing or non-numeric code
  // is looked up as 0. The state stated in the document takes precedence, and the one found with
  // the city only fills an empty field.
  e.xMunicipio = ObterNomeMunicipioUF(StrToIntDef(e.CodigoMunicipio, 0), uf);
  if (e.UF.empty()) e.UF = uf;
  // An address abroad (version 2): its postcode, city and region where the model keeps them.
  if (const TZUReXmlNode* ext = ObterFilho(no, "EnderecoExterior")) {
    // These replace the domestic values just read, since the model has one set of fields for both
    // kinds of address. The country's letters are turned into the model's country code.
    e.CodigoPais = SiglaISOToCodPais(ObterTextoFilho(ext, "cPais"));
    e.CEP = ObterTextoFilho(ext, "cEndPost");
    e.xMunicipio = ObterTextoFilho(ext, "xCidade");
    e.UF = ObterTextoFilho(ext, "xEstProvReg");
  }
}

// Unlike LerEndereco, this model keeps the domestic and the foreign address in separate parts,
// endNac and endExt, so reading one does not overwrite the other. Street, number, district and
// state are outside both.
void TNFSeR_ISSSaoPaulo::LerPessoa(const TZUReXmlNode* no, TDadosdaPessoa& p) {
  if (!no) return;
  p.CNPJCPF = ObterCNPJCPFNode(no);
  p.NIF = ObterTextoFilho(no, "NIF");
  // Converted only when the element is there, so its absence leaves the field alone and is not
  // taken for a stated reason.
  if (ObterFilho(no, "NaoNIF")) {
    bool ok = false;
    p.cNaoNIF = StrToNaoNIF(ok, ObterTextoFilho(no, "NaoNIF"));
  }
  p.xNome = ObterTextoFilho(no, "xNome");
  p.email = ObterTextoFilho(no, "email");
  const TZUReXmlNode* end = ObterFilho(no, "end");
  // Without an address the person's other data, already assigned, still count.
  if (!end) return;
  Tender& e = p.ender;
  e.TipoLogradouro = ObterTextoFilho(end, "TipoLogradouro");
  e.xLgr = ObterTextoFilho(end, "Logradouro");
  e.nro = ObterTextoFilho(end, "NumeroEndereco");
  e.xCpl = ObterTextoFilho(end, "ComplementoEndereco");
  e.xBairro = ObterTextoFilho(end, "Bairro");
  e.endNac.cMun = StrToIntDef(ObterTextoFilho(end, "Cidade"), 0);
  e.UF = ObterTextoFilho(end, "UF");
  e.endNac.CEP = ObterTextoFilho(end, "CEP");
  if (const TZUReXmlNode* ext = ObterFilho(end, "EnderecoExterior")) {
    e.endExt.cPais = SiglaISOToCodPais(ObterTextoFilho(ext, "cPais"));
    e.endExt.cEndPost = ObterTextoFilho(ext, "cEndPost");
    e.endExt.xCidade = ObterTextoFilho(ext, "xCidade");
    e.endExt.xEstProvReg = ObterTextoFilho(ext, "xEstProvReg");
  }
}

void TNFSeR_ISSSaoPaulo::LerGrupoIBSCBS(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  TIBSCBSDPS& g = n.IBSCBS;
  const TZUReXmlNode* serv = ObterFilho(no, "serv");
  // The child "serv" tells the two layouts apart: without it the group is left whole to the common
  // reader LerIBSCBS, with it the fields are picked one by one below.
  if (!serv) {
    LerIBSCBS(no, g);
    return;
  }
  LerPessoa(ObterFilho(no, "dest"), g.dest);
  LerPessoa(ObterFilho(no, "adq"), g.adq);
  g.modoPrestServ = ObterTextoFilho(serv, "modoPrestServ");
  // A place stated in this group replaces the one read from the document's root; an empty one must
  // not erase it. The city of incidence is not touched here.
  if (const std::string local = ObterTextoFilho(serv, "clocalPrestServ"); !local.empty())
    n.Servico.CodigoMunicipio = local;
  if (const std::string pais = ObterTextoFilho(serv, "cPaisPrestServ"); !pais.empty())
    n.Servico.CodigoPais = SiglaISOToCodPais(pais);
  g.imovel.cCIB = ObterTextoFilho(serv, "cCIB");
  g.tpEnteGov = StrTotpEnteGov(ObterTextoFilho(serv, "tpEnteGov"));
  const TZUReXmlNode* trib = ObterFilho(ObterFilho(ObterFilho(no, "valores"), "trib"), "gIBSCBS");
  g.valores.trib.gIBSCBS.cClassTrib = ObterTextoFilho(trib, "cClassTribIBSCBS");
  g.valores.trib.gIBSCBS.gTribRegular.cClassTribReg = ObterTextoFilho(trib, "CClassTribReg");
}

// Has to run after the caller has read the services' value and the city, because it fills in the
// first when its element is missing and may replace the second.
void TNFSeR_ISSSaoPaulo::LerVersao2(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  // Both charged amounts are read first, as one of them stands in for a missing ValorServicos. The
  // final amount is preferred: with an initial 100.00 and a final 120.00 the services are worth
  // 120.00, and with the initial alone 100.00.
  v.ValorInicialCobrado = DecimalFilho(no, "ValorInicialCobrado");
  v.ValorFinalCobrado = DecimalFilho(no, "ValorFinalCobrado");
  // An RPS of an earlier edition of the writer held the services' value in the amount charged.
  if (!ObterFilho(no, "ValorServicos"))
    v.ValorServicos = ObterFilho(no, "ValorFinalCobrado") ? v.ValorFinalCobrado : v.ValorInicialCobrado;
  v.ValorMulta = DecimalFilho(no, "ValorMulta");
  v.ValorJuros = DecimalFilho(no, "ValorJuros");
  v.ValorDeducaoIBSCBS = DecimalFilho(no, "ValorDeducaoCIBS");
  v.ValorIPI = DecimalFilho(no, "ValorIPI");
  // Only "1" changes the enforceability; any other text, or none, leaves what the note had.
  if (ObterTextoFilho(no, "ExigibilidadeSuspensa") == "1")
    n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo;
  // Keeps three states apart: "1" is yes, "0" is no, and anything else leaves the field as it was,
  // so a missing element is not read as a no.
  auto zeroUm = [&](const char* tag, TSimNaoInformado& campo) {
    const std::string s = ObterTextoFilho(no, tag);
    if (s == "0" || s == "1") campo = s == "1" ? TnfseSimNao::snSim : TnfseSimNao::snNao;
  };
  zeroUm("Onerosidade", n.Servico.Onerosa);
  zeroUm("PagamentoParceladoAntecipado", n.PagamentoParceladoAntecipado);
  n.Servico.CodigoNCM = ObterTextoFilho(no, "NCM");
  n.Servico.CodigoNBS = ObterTextoFilho(no, "NBS");
  if (const TZUReXmlNode* r = ObterFilho(no, "NotaReferenciada")) {
    TNotaReferenciada& nr = n.NotaReferenciada;
    nr.TipoReferencia = ObterTextoFilho(r, "TipoReferencia");
    nr.TipoNotaReferenciada = ObterTextoFilho(r, "TipoNotaReferenciada");
    nr.NumeroNFe = ObterTextoFilho(r, "NumeroNFe");
    nr.CodigoVerificacao = ObterTextoFilho(r, "CodigoVerificacao");
  }
  // The place of the service at the RPS's root, as an earlier edition of the writer put it.
  if (const std::string local = ObterTextoFilho(no, "cLocPrestacao"); !local.empty()) {
    // Sets the place of the service and the city of incidence together, over what the caller
    // derived from MunicipioPrestacao or from the addresses.
    n.Servico.CodigoMunicipio = local;
    n.Servico.MunicipioIncidencia = StrToIntDef(local, 0);
  }
  if (const std::string pais = ObterTextoFilho(no, "cPaisPrestacao"); !pais.empty())
    n.Servico.CodigoPais = SiglaISOToCodPais(pais);
  // Comes last so that a place of service named inside the group prevails over the one at the
  // root.
  LerGrupoIBSCBS(ObterFilho(no, "IBSCBS"));
}

void TNFSeR_ISSSaoPaulo::LerCargaEObra(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  // The tax burden where the writer takes it from.
  n.Servico.ValorCargaTributaria = DecimalFilho(no, "ValorCargaTributaria");
  // Stored as written, without the factor of 100 that turns AliquotaServicos from a fraction into
  // a percentage.
  n.Servico.PercentualCargaTributaria = DecimalFilho(no, "PercentualCargaTributaria", kCasasAliquota);
  n.Servico.FonteCargaTributaria = ObterTextoFilho(no, "FonteCargaTributaria");
  n.ConstrucaoCivil.nCei = ObterTextoFilho(no, "CodigoCEI");
  n.ConstrucaoCivil.nMatri = ObterTextoFilho(no, "MatriculaObra");
}

bool TNFSeR_ISSSaoPaulo::LerXmlNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  // Set before the status is read, so that a note object used again does not keep an earlier
  // cancellation.
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.NumeroLote = ObterTextoFilho(no, "NumeroLote");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissaoNFe");
  // The note was received when the city made it: the answer says when, not this machine's clock.
  n.dhRecebimento = n.DataEmissao;
  // DateOf drops the time, so only the day of the RPS is kept.
  n.DataEmissaoRps = DateOf(DataOuDataHoraFilho(no, "DataEmissaoRPS"));
  // Version 2 states the taxable event's date; version 1's note has its issue's.
  n.Competencia = ObterFilho(no, "DataFatoGeradorNFe") ? DataOuDataHoraFilho(no, "DataFatoGeradorNFe") : n.DataEmissao;
  // The cancellation's date is read only for a note with status "C".
  if (ObterTextoFilho(no, "StatusNFe") == "C") {
    n.SituacaoNfse = TStatusNFSe::snCancelado;
    n.NfseCancelamento.DataHora = DataOuDataHoraFilho(no, "DataCancelamento");
  }
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, ObterTextoFilho(no, "TributacaoNFe"));
  // Only "0" means outside the Simples Nacional; every other text, and a missing element too,
  // gives snSim.
  n.OptanteSimplesNacional = ObterTextoFilho(no, "OpcaoSimples") == "0" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  n.NumeroGuia = ObterTextoFilho(no, "NumeroGuia");
  n.DataQuitacaoGuia = DataOuDataHoraFilho(no, "DataQuitacaoGuia");

  // The order counts: the code is normalised, its description is looked up with that form, and
  // only then is the leading zero added. Looking it up afterwards would search for a different
  // code. LerXmlRps keeps the code as written.
  n.Servico.ItemListaServico = NormatizarItemListaServico(ObterTextoFilho(no, "CodigoServico"));
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  n.Servico.ItemListaServico = "0" + n.Servico.ItemListaServico;
  // The line breaks are restored before the items are read out of the description.
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(no, "Discriminacao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);

  v.ValorServicos = DecimalFilho(no, "ValorServicos");
  // The base is the full value of the services; deductions lower only the net value computed
  // further down.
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
  v.IssRetido = ObterTextoFilho(no, "ISSRetido") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                    : TnfseSituacaoTributaria::stNormal;
  // Tax withheld is the whole ISS amount, so this needs ValorIss already read and has to precede
  // the net value, which subtracts it.
  if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) v.ValorIssRetido = v.ValorIss;

  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  // With services of 1000.00, deductions of 100.00, PIS 6.50, COFINS 30.00, withheld ISS 50.00 and
  // no discounts, the federal part is 36.50 and the net value 813.50. The total of the note, next,
  // subtracts the discounts alone and stays 1000.00.
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.ValorIssRetido +
                                          v.DescontoCondicionado + v.DescontoIncondicionado);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  // Copied after the computations above, so that the note's own totals agree with those of the
  // service.
  n.ValoresNfse.ValorLiquidoNfse = v.ValorLiquidoNfse;
  n.ValoresNfse.BaseCalculo = v.BaseCalculo;
  n.ValoresNfse.Aliquota = v.Aliquota;
  n.ValoresNfse.ValorIss = v.ValorIss;

  n.ValorCredito = DecimalFilho(no, "ValorCredito");

  n.Prestador.RazaoSocial = ObterTextoFilho(no, "RazaoSocialPrestador");
  n.Prestador.Contato.Email = ObterTextoFilho(no, "EmailPrestador");
  n.Tomador.RazaoSocial = ObterTextoFilho(no, "RazaoSocialTomador");
  n.Tomador.Contato.Email = ObterTextoFilho(no, "EmailTomador");
  n.Tomador.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalTomador");
  n.Tomador.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(no, "InscricaoEstadualTomador");
  LerChaveNFe(ObterFilho(no, "ChaveNFe"));
  LerChaveRPS(ObterFilho(no, "ChaveRPS"));
  LerTipoRps(no, n.IdentificacaoRps);
  // Guarded so that a document without the group does not blank a number the note already holds.
  if (const TZUReXmlNode* p = ObterFilho(no, "CPFCNPJPrestador"))
    n.Prestador.IdentificacaoPrestador.CpfCnpj = CnpjOuCpfSP(p);
  LerEndereco(ObterFilho(no, "EnderecoPrestador"), n.Prestador.Endereco);
  if (const TZUReXmlNode* t = ObterFilho(no, "CPFCNPJTomador")) n.Tomador.IdentificacaoTomador.CpfCnpj = CnpjOuCpfSP(t);
  LerEndereco(ObterFilho(no, "EnderecoTomador"), n.Tomador.Endereco);

  using TT = TTipoTributacaoRPS;
  const TT tt = n.TipoTributacaoRPS;
  // For these four kinds of taxation the tax falls to the provider's city, for the others to the
  // taker's. Both addresses and TributacaoNFe therefore have to be read before this point.
  const bool noMunicipio =
      tt == TT::ttTribnoMun || tt == TT::ttTribnoMunIsento || tt == TT::ttTribnoMunImune || tt == TT::ttTribnoMunSuspensa;
  n.Servico.MunicipioIncidencia =
      StrToIntDef(noMunicipio ? n.Prestador.Endereco.CodigoMunicipio : n.Tomador.Endereco.CodigoMunicipio, 0);
  n.Servico.CodigoMunicipio = ObterTextoFilho(no, "MunicipioPrestacao");
  // A note that names no city for the service is taken as rendered in the provider's; LerVersao2
  // below may still replace it.
  if (n.Servico.CodigoMunicipio.empty()) n.Servico.CodigoMunicipio = n.Prestador.Endereco.CodigoMunicipio;
  n.ConstrucaoCivil.nNumeroEncapsulamento = ObterTextoFilho(no, "NumeroEncapsulamento");
  n.Servico.ValorTotalRecebido = DecimalFilho(no, "ValorTotalRecebido");
  if (ObterFilho(no, "CPFCNPJIntermediario")) LerIntermediario(no, n.Intermediario);
  LerCargaEObra(no);
  LerVersao2(no);
  LerCampoLink();
  return true;
}

// Fills the note from an RPS. The amounts are taken as stated: no ISS amount, federal total or net
// value is worked out here, as LerXmlNfse does.
bool TNFSeR_ISSSaoPaulo::LerXmlRps(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Assinatura = ObterTextoFilho(no, "Assinatura");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissao");
  // Only "C" cancels: an RPS that states no status is a normal one.
  n.StatusRps = ObterTextoFilho(no, "StatusRPS") == "C" ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, ObterTextoFilho(no, "TributacaoRPS"));
  // The key sets the plain kind first and the document's TipoRPS then refines it.
  LerChaveRPS(ObterFilho(no, "ChaveRPS"));
  LerTipoRps(no, n.IdentificacaoRps);
  n.Servico.ItemListaServico = ObterTextoFilho(no, "CodigoServico");
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(no, "Discriminacao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  LerCargaEObra(no);
  // The service's city where the writer takes it from.
  n.Servico.CodigoMunicipio = ObterTextoFilho(no, "MunicipioPrestacao");
  // Gives 0 when the RPS names no city; that zero is what the test after LerVersao2 looks for, to
  // take the city from a place found in the meantime.
  n.Servico.MunicipioIncidencia = StrToIntDef(n.Servico.CodigoMunicipio, 0);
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
  v.IssRetido = ObterTextoFilho(no, "ISSRetido") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                    : TnfseSituacaoTributaria::stNormal;
  TDadosTomador& t = n.Tomador;
  // The number is replaced only if its group exists, whereas the taker's other fields become empty
  // when their elements are missing.
  if (const TZUReXmlNode* c = ObterFilho(no, "CPFCNPJTomador")) t.IdentificacaoTomador.CpfCnpj = ObterCNPJCPF(c);
  t.RazaoSocial = ObterTextoFilho(no, "RazaoSocialTomador");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalTomador");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(no, "InscricaoEstadualTomador");
  t.Contato.Email = ObterTextoFilho(no, "EmailTomador");
  LerEndereco(ObterFilho(no, "EnderecoTomador"), t.Endereco);
  LerIntermediario(no, n.Intermediario);
  LerVersao2(no);
  // An RPS taxed in the city names the place of the service only in the reform's group.
  if (n.Servico.MunicipioIncidencia == 0) n.Servico.MunicipioIncidencia = StrToIntDef(n.Servico.CodigoMunicipio, 0);
  n.ConstrucaoCivil.nNumeroEncapsulamento = ObterTextoFilho(no, "NumeroEncapsulamento");
  // Passes the RPS to the note's Lidos, the store where a writer such as ISSMap's looks up values
  // in the text an earlier read found.
  GuardarGrupoLido(no, no, n.Lidos);
  return true;
}

}  // namespace tarvo::nfse
