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
    if (p + 1 < xml.size() && (xml[p + 1] == '?' || xml[p + 1] == '!')) {
      ++p;
      continue;
    }
    std::size_t f = p + 1;
    while (f < xml.size() && !std::isspace(static_cast<unsigned char>(xml[f])) && xml[f] != '>' && xml[f] != '/') ++f;
    std::string nome = xml.substr(p + 1, f - p - 1);
    const std::size_t dois = nome.find(':');
    return dois == std::string::npos ? nome : nome.substr(dois + 1);
  }
  return {};
}

std::string CnpjOuCpfSP(const TZUReXmlNode* no) {
  const std::string cnpj = ObterTextoFilho(no, "CNPJ");
  return cnpj.empty() ? ObterTextoFilho(no, "CPF") : cnpj;
}

}  // namespace

TNFSeR_ISSSaoPaulo::TNFSeR_ISSSaoPaulo(TZUReNFSeXProvider* AOwner) : TNFSeRPorTipo(AOwner) {}
TNFSeR_ISSSaoPaulo::~TNFSeR_ISSSaoPaulo() = default;

bool TNFSeR_ISSSaoPaulo::VerificarXmlNFSe(const std::string& AXml) const { return NomeDaRaiz(AXml) == "NFe"; }

void TNFSeR_ISSSaoPaulo::LerChaveNFe(const TZUReXmlNode* no) {
  if (!no) return;
  NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoPrestador");
  NFSe->Numero = ObterTextoFilho(no, "NumeroNFe");
  NFSe->CodigoVerificacao = ObterTextoFilho(no, "CodigoVerificacao");
}

void TNFSeR_ISSSaoPaulo::LerChaveRPS(const TZUReXmlNode* no) {
  if (!no) return;
  TNFSe& n = *NFSe;
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoPrestador");
  n.IdentificacaoRps.Numero = ObterTextoFilho(no, "NumeroRPS");
  n.IdentificacaoRps.Serie = ObterTextoFilho(no, "SerieRPS");
  n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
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
  e.xMunicipio = ObterNomeMunicipioUF(StrToIntDef(e.CodigoMunicipio, 0), uf);
  if (e.UF.empty()) e.UF = uf;
}

bool TNFSeR_ISSSaoPaulo::LerXmlNfse(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.NumeroLote = ObterTextoFilho(no, "NumeroLote");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissaoNFe");
  // The note was received when the city made it: the answer says when, not this machine's clock.
  n.dhRecebimento = n.DataEmissao;
  n.DataEmissaoRps = DateOf(DataOuDataHoraFilho(no, "DataEmissaoRPS"));
  n.Competencia = n.DataEmissao;
  if (ObterTextoFilho(no, "StatusNFe") == "C") {
    n.SituacaoNfse = TStatusNFSe::snCancelado;
    n.NfseCancelamento.DataHora = DataOuDataHoraFilho(no, "DataCancelamento");
  }
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, ObterTextoFilho(no, "TributacaoNFe"));
  n.OptanteSimplesNacional = ObterTextoFilho(no, "OpcaoSimples") == "0" ? TnfseSimNao::snNao : TnfseSimNao::snSim;

  n.Servico.ItemListaServico = NormatizarItemListaServico(ObterTextoFilho(no, "CodigoServico"));
  n.Servico.xItemListaServico = ItemListaServicoDescricao(n.Servico.ItemListaServico);
  n.Servico.ItemListaServico = "0" + n.Servico.ItemListaServico;
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(no, "Discriminacao"));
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
  v.IssRetido = ObterTextoFilho(no, "ISSRetido") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                    : TnfseSituacaoTributaria::stNormal;
  if (v.IssRetido == TnfseSituacaoTributaria::stRetencao) v.ValorIssRetido = v.ValorIss;

  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.ValorIssRetido +
                                          v.DescontoCondicionado + v.DescontoIncondicionado);
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  n.ValoresNfse.ValorLiquidoNfse = v.ValorLiquidoNfse;
  n.ValoresNfse.BaseCalculo = v.BaseCalculo;
  n.ValoresNfse.Aliquota = v.Aliquota;
  n.ValoresNfse.ValorIss = v.ValorIss;

  n.Prestador.RazaoSocial = ObterTextoFilho(no, "RazaoSocialPrestador");
  n.Prestador.Contato.Email = ObterTextoFilho(no, "EmailPrestador");
  n.Tomador.RazaoSocial = ObterTextoFilho(no, "RazaoSocialTomador");
  n.Tomador.Contato.Email = ObterTextoFilho(no, "EmailTomador");
  LerChaveNFe(ObterFilho(no, "ChaveNFe"));
  LerChaveRPS(ObterFilho(no, "ChaveRPS"));
  if (const TZUReXmlNode* p = ObterFilho(no, "CPFCNPJPrestador"))
    n.Prestador.IdentificacaoPrestador.CpfCnpj = CnpjOuCpfSP(p);
  LerEndereco(ObterFilho(no, "EnderecoPrestador"), n.Prestador.Endereco);
  if (const TZUReXmlNode* t = ObterFilho(no, "CPFCNPJTomador")) n.Tomador.IdentificacaoTomador.CpfCnpj = CnpjOuCpfSP(t);
  LerEndereco(ObterFilho(no, "EnderecoTomador"), n.Tomador.Endereco);

  using TT = TTipoTributacaoRPS;
  const TT tt = n.TipoTributacaoRPS;
  const bool noMunicipio =
      tt == TT::ttTribnoMun || tt == TT::ttTribnoMunIsento || tt == TT::ttTribnoMunImune || tt == TT::ttTribnoMunSuspensa;
  n.Servico.MunicipioIncidencia =
      StrToIntDef(noMunicipio ? n.Prestador.Endereco.CodigoMunicipio : n.Tomador.Endereco.CodigoMunicipio, 0);
  n.Servico.CodigoMunicipio = ObterTextoFilho(no, "MunicipioPrestacao");
  if (n.Servico.CodigoMunicipio.empty()) n.Servico.CodigoMunicipio = n.Prestador.Endereco.CodigoMunicipio;
  n.ConstrucaoCivil.nNumeroEncapsulamento = ObterTextoFilho(no, "NumeroEncapsulamento");
  n.Servico.ValorTotalRecebido = DecimalFilho(no, "ValorTotalRecebido");
  LerCampoLink();
  return true;
}

bool TNFSeR_ISSSaoPaulo::LerXmlRps(const TZUReXmlNode* no) {
  TNFSe& n = *NFSe;
  TValores& v = n.Servico.Valores;
  n.Assinatura = ObterTextoFilho(no, "Assinatura");
  n.DataEmissao = DataOuDataHoraFilho(no, "DataEmissao");
  // Only "C" cancels: an RPS that states no status is a normal one.
  n.StatusRps = ObterTextoFilho(no, "StatusRPS") == "C" ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, ObterTextoFilho(no, "TributacaoRPS"));
  LerChaveRPS(ObterFilho(no, "ChaveRPS"));
  const std::string tipo = ObterTextoFilho(no, "TipoRPS");
  if (tipo == "RPS-M") n.IdentificacaoRps.Tipo = TTipoRPS::trNFConjugada;
  else if (tipo == "RPS-C") n.IdentificacaoRps.Tipo = TTipoRPS::trCupom;
  n.Servico.ItemListaServico = ObterTextoFilho(no, "CodigoServico");
  n.Servico.Discriminacao = ComQuebras(ObterTextoFilho(no, "Discriminacao"));
  LerItensDiscriminacao(n.Servico.Discriminacao);
  // The tax burden and the service's city where the writer takes them from.
  n.Servico.ValorCargaTributaria = DecimalFilho(no, "ValorCargaTributaria");
  n.Servico.PercentualCargaTributaria = DecimalFilho(no, "PercentualCargaTributaria", kCasasAliquota);
  n.Servico.FonteCargaTributaria = ObterTextoFilho(no, "FonteCargaTributaria");
  n.Servico.CodigoMunicipio = ObterTextoFilho(no, "MunicipioPrestacao");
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
  if (const TZUReXmlNode* c = ObterFilho(no, "CPFCNPJTomador")) t.IdentificacaoTomador.CpfCnpj = ObterCNPJCPF(c);
  t.RazaoSocial = ObterTextoFilho(no, "RazaoSocialTomador");
  t.IdentificacaoTomador.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalTomador");
  t.IdentificacaoTomador.InscricaoEstadual = ObterTextoFilho(no, "InscricaoEstadualTomador");
  t.Contato.Email = ObterTextoFilho(no, "EmailTomador");
  LerEndereco(ObterFilho(no, "EnderecoTomador"), t.Endereco);
  TDadosIntermediario& i = n.Intermediario;
  if (const TZUReXmlNode* c = ObterFilho(no, "CPFCNPJIntermediario")) i.Identificacao.CpfCnpj = CnpjOuCpfSP(c);
  i.Identificacao.InscricaoMunicipal = ObterTextoFilho(no, "InscricaoMunicipalIntermediario");
  i.Contato.Email = ObterTextoFilho(no, "EmailIntermediario");
  // An RPS that states nothing of the intermediary's withholding says nothing of it.
  if (ObterFilho(no, "ISSRetidoIntermediario"))
    i.IssRetido = ObterTextoFilho(no, "ISSRetidoIntermediario") == "true" ? TnfseSituacaoTributaria::stRetencao
                                                                   : TnfseSituacaoTributaria::stNormal;
  else
    i.IssRetido = TnfseSituacaoTributaria::stNenhum;
  // The elements of version 2: the amount charged (which holds the services' value there), the
  // fine, the interest, the IPI, the suspended liability, the NCM and NBS codes, the place of
  // the service by city or by country and the tax reform's group.
  if (!ObterFilho(no, "ValorServicos"))
    for (const char* cobrado : {"ValorInicialCobrado", "ValorFinalCobrado"})
      if (ObterFilho(no, cobrado)) v.ValorServicos = DecimalFilho(no, cobrado);
  v.ValorMulta = DecimalFilho(no, "ValorMulta");
  v.ValorJuros = DecimalFilho(no, "ValorJuros");
  v.ValorIPI = DecimalFilho(no, "ValorIPI");
  if (ObterTextoFilho(no, "ExigibilidadeSuspensa") == "1")
    n.Servico.ExigibilidadeISS = TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo;
  n.Servico.CodigoNCM = ObterTextoFilho(no, "NCM");
  n.Servico.CodigoNBS = ObterTextoFilho(no, "NBS");
  if (const std::string local = ObterTextoFilho(no, "cLocPrestacao"); !local.empty()) {
    n.Servico.CodigoMunicipio = local;
    n.Servico.MunicipioIncidencia = StrToIntDef(local, 0);
  }
  if (const std::string pais = ObterTextoFilho(no, "cPaisPrestacao"); !pais.empty())
    n.Servico.CodigoPais = SiglaISOToCodPais(pais);
  if (const TZUReXmlNode* g = ObterFilho(no, "IBSCBS")) LerIBSCBS(g, n.IBSCBS);
  n.ConstrucaoCivil.nCei = ObterTextoFilho(no, "CodigoCEI");
  n.ConstrucaoCivil.nMatri = ObterTextoFilho(no, "MatriculaObra");
  n.ConstrucaoCivil.nNumeroEncapsulamento = ObterTextoFilho(no, "NumeroEncapsulamento");
  GuardarGrupoLido(no, no, n.Lidos);
  return true;
}

}  // namespace tarvo::nfse
