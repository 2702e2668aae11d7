#pragma once

// The service of an NFS-e: its values, items, deductions and tax lines.

#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSeCollection.h"
#include "nfse/model/NFSeIdentificacao.h"
#include "nfse/model/NFSeNacional.h"

namespace tarvo::nfse {

// A yes/no flag that knows whether it was given: a new note's flag reads as its default, and
// only an assignment makes it given (a provider whose file treats an unset flag otherwise asks).
class TSimNaoInformado {
public:
  constexpr TSimNaoInformado(TnfseSimNao APadrao) : FValor(APadrao) {}
  constexpr TSimNaoInformado& operator=(TnfseSimNao AValor) {
    FValor = AValor;
    FInformado = true;
    return *this;
  }
  constexpr operator TnfseSimNao() const { return FValor; }
  constexpr bool Informado() const { return FInformado; }

private:
  TnfseSimNao FValor;
  bool FInformado = false;
};

// Deduction data of one item.
struct TDadosDeducao {
  TTipoDeducao TipoDeducao = TTipoDeducao::tdNenhum;
  std::string CpfCnpj;
  std::string NumeroNotaFiscalReferencia;
  double ValorTotalNotaFiscal = 0;
  double PercentualADeduzir = 0;
  double ValorADeduzir = 0;
};

struct TDadosProfissionalParceiro {
  TIdentificacao IdentificacaoParceiro;
  std::string RazaoSocial;
  double PercentualProfissionalParceiro = 0;
};

struct TItemServicoCollectionItem {
  std::string CodServ;
  std::string CodLCServ;
  std::string ItemListaServico;
  std::string xItemListaServico;
  std::string Descricao;
  std::string Unidade = "UN";
  TUnidade TipoUnidade = TUnidade::tuHora;
  double Quantidade = 0;
  double ValorUnitario = 0;
  double ValorTotal = 0;
  double BaseCalculo = 0;
  double ValorDeducoes = 0;
  std::string xJustDeducao;
  double DescontoCondicionado = 0;
  double DescontoIncondicionado = 0;
  double QtdeDiaria = 0;
  double ValorTaxaTurismo = 0;
  double AliqReducao = 0;
  double ValorReducao = 0;
  double Aliquota = 0;
  double ValorISS = 0;
  double ValorISSRetido = 0;
  double ValorPisRetido = 0;
  double ValorCofinsRetido = 0;
  double ValorInssRetido = 0;
  double ValorIrRetido = 0;
  double ValorCsllRetido = 0;
  double ValorCppRetido = 0;
  double AliqISSST = 0;
  double ValorISSST = 0;
  double ValorBCCSLL = 0;
  double AliqRetCSLL = 0;
  double ValorCSLL = 0;
  double ValorBCPIS = 0;
  double AliqRetPIS = 0;
  double ValorPIS = 0;
  double ValorBCCOFINS = 0;
  double AliqRetCOFINS = 0;
  double ValorCOFINS = 0;
  double ValorBCINSS = 0;
  double AliqRetINSS = 0;
  double ValorINSS = 0;
  double ValorBCRetIRRF = 0;
  double AliqRetIRRF = 0;
  double ValorIRRF = 0;
  TnfseSimNao Tributavel = TnfseSimNao::snSim;
  std::string CodigoCnae;
  TDadosDeducao DadosDeducao;
  TnfseSimNao TribMunPrestador = TnfseSimNao::snSim;
  std::string CodMunPrestacao;
  int SituacaoTributaria = 0;
  std::string CodCNO;
  std::string NumeroAlvara;  // the licence the service is rendered under
  double ValorTributavel = 0;
  TDadosProfissionalParceiro DadosProfissionalParceiro;
  std::string idCnae;
  double totalAproxTribServ = 0;
};
class TItemServicoCollection final : public TNFSeCollection<TItemServicoCollectionItem> {};

struct TDeducaoCollectionItem {
  TDeducaoPor DeducaoPor = TDeducaoPor::dpNenhum;
  TTipoDeducao TipoDeducao = TTipoDeducao::tdNenhum;
  std::string CpfCnpjReferencia;
  std::string NumeroNFReferencia;
  double ValorTotalReferencia = 0;
  double PercentualDeduzir = 0;
  double ValorDeduzir = 0;
};
class TDeducaoCollection final : public TNFSeCollection<TDeducaoCollectionItem> {};

// A deduction the declaration documents (the Deducao group of the ABRASF 2.04 layout), with the
// layout's names. The source document is one of three: a municipal NFS-e (its number stated), an
// NF-e (its number stated), or another document by its identification; the supplier is a CPF or
// CNPJ, or one abroad by its country (and its tax number, when it has one).
struct TIdentificacaoNfseDeducao {
  std::string CodigoMunicipioGerador;
  std::string NumeroNfse;
  std::string CodigoVerificacao;
};
struct TIdentificacaoNfeDeducao {
  std::string NumeroNfe;
  std::string UfNfe;
  std::string ChaveAcessoNfe;
};
struct TIdentificacaoDocumentoDeducao {
  TIdentificacaoNfseDeducao IdentificacaoNfse;
  TIdentificacaoNfeDeducao IdentificacaoNfe;
  std::string IdentificacaoDocumento;  // OutroDocumento
};
struct TDadosFornecedor {
  std::string CpfCnpj;        // IdentificacaoFornecedor
  std::string NifFornecedor;  // FornecedorExterior, with CodigoPais
  int CodigoPais = 0;
};
struct TDeducaoDeclaracaoCollectionItem {
  // The layout's code: 1 materials, 2 labour subcontracting, 3 services, 4 external production,
  // 5 food and drinks, 6 reimbursed expenses, 7 consortium transfer, 8 health plan transfer,
  // 99 other deductions; 0 when not given.
  int TipoDeducao = 0;
  std::string DescricaoDeducao;
  TIdentificacaoDocumentoDeducao IdentificacaoDocumentoDeducao;
  TDadosFornecedor DadosFornecedor;
  TDateTime DataEmissao = 0;
  double ValorDedutivel = 0;
  double ValorUtilizadoDeducao = 0;
};
class TDeducaoDeclaracaoCollection final : public TNFSeCollection<TDeducaoDeclaracaoCollectionItem> {};

struct TImpostoCollectionItem {
  int Codigo = 0;
  std::string Descricao;
  double Aliquota = 0;
  double Valor = 0;
};
class TImpostoCollection final : public TNFSeCollection<TImpostoCollectionItem> {};

struct TValores {
  double ValorServicos = 0;
  double ValorDeducoes = 0;
  double ValorPis = 0;
  double ValorCofins = 0;
  double ValorInss = 0;
  double ValorIr = 0;
  double ValorCsll = 0;
  double ValorCpp = 0;
  TnfseSituacaoTributaria IssRetido = TnfseSituacaoTributaria::stNormal;
  double ValorIss = 0;
  double OutrasRetencoes = 0;
  double BaseCalculo = 0;
  double Aliquota = 0;
  double AliquotaSN = 0;
  double AliquotaPis = 0;
  double AliquotaCofins = 0;
  double AliquotaInss = 0;
  double AliquotaIr = 0;
  double AliquotaCsll = 0;
  double AliquotaCpp = 0;
  // The base of the INSS withheld, where a layout states it apart from the ISS's.
  double BaseCalculoInss = 0;
  double OutrosDescontos = 0;
  double ValorLiquidoNfse = 0;
  double ValorIssRetido = 0;
  double DescontoCondicionado = 0;
  double DescontoIncondicionado = 0;
  std::string JustificativaDeducao;
  std::string dsImpostos;
  double valorOutrasRetencoes = 0;
  std::string DescricaoOutrasRetencoes;
  double ValorRepasse = 0;
  double ValorDespesasNaoTributaveis = 0;
  double ValorTotalRecebido = 0;
  double ValorTotalTributos = 0;
  double IrrfIndenizacao = 0;
  TSimNaoInformado RetidoPis = TnfseSimNao::snSim;
  TSimNaoInformado RetidoCofins = TnfseSimNao::snSim;
  TSimNaoInformado RetidoInss = TnfseSimNao::snSim;
  TSimNaoInformado RetidoIr = TnfseSimNao::snSim;
  TSimNaoInformado RetidoCsll = TnfseSimNao::snSim;
  TSimNaoInformado RetidoCpp = TnfseSimNao::snSim;
  double QtdeDiaria = 0;
  double ValorTaxaTurismo = 0;
  double ValorRecebido = 0;
  // The deductions of the ISSQN base. From the reform layout's release 1 on, they are written as
  // the adjustment of the base (vAjusteBC: AliquotaDeducoes as pAjusteBCISSQN, ValorDeducoes as
  // vAjusteBCISSQN).
  double AliquotaDeducoes = 0;
  TDocDeducaoCollection DocDeducao;
  // The signed adjustment of the IBS/CBS base in foreign trade (release 2).
  double vAjusteBCIBSCBSComExt = 0;
  TtribMun tribMun;
  TtribFed tribFed;
  TtotTrib totTrib;
  TTipoDeducao TipoDeducao = TTipoDeducao::tdNenhum;
  double RetencoesFederais = 0;
  double ValorTotalNotaFiscal = 0;
  double totalAproxTrib = 0;
  double ValorMulta = 0;
  double ValorJuros = 0;
  double ValorIPI = 0;
  // The deduction of the IBS/CBS base, where a layout states it apart from the ISS's.
  double ValorDeducaoIBSCBS = 0;
  // The amount charged, where a layout states it beside the services' value: before the taxes,
  // the fine and the interest, or the final one with them all (0: not stated).
  double ValorInicialCobrado = 0;
  double ValorFinalCobrado = 0;
};

struct TDadosServico {
  TValores Valores;
  std::string ItemListaServico;
  std::string CodigoCnae;
  std::string CodigoTributacaoMunicipio;
  std::string xCodigoTributacaoMunicipio;
  std::string Discriminacao;
  std::string CodigoMunicipio;
  std::string MunicipioPrestacaoServico;
  int CodigoPais = 0;
  std::string xPais;
  TnfseExigibilidadeISS ExigibilidadeISS = TnfseExigibilidadeISS::exiExigivel;
  std::string IdentifNaoExigibilidade;
  int MunicipioIncidencia = 0;
  std::string NumeroProcesso;
  std::string xItemListaServico;
  TItemServicoCollection ItemServico;
  TnfseResponsavelRetencao ResponsavelRetencao = TnfseResponsavelRetencao::rtTomador;
  std::string Descricao;
  std::string xMunicipioIncidencia;
  TDeducaoCollection Deducao;
  TOperacao Operacao = TOperacao::toSemDeducao;
  TTributacao Tributacao = TTributacao::ttIsentaISS;
  std::string UFPrestacao;
  double ValorCargaTributaria = 0;
  double PercentualCargaTributaria = 0;
  std::string FonteCargaTributaria;
  double ValorTotalRecebido = 0;
  std::string CodigoNCM;
  bool PrestadoEmViasPublicas = false;
  TLocalPrestacao LocalPrestacao = TLocalPrestacao::lpMunicipio;
  TTipoLancamento TipoLancamento = TTipoLancamento::tlDevidoNoMunicPrestador;
  std::string CodigoNBS;
  // Whether the service is onerous, where a layout asks it.
  TSimNaoInformado Onerosa = TnfseSimNao::snSim;
  std::string CodigoInterContr;
  TComExterior comExt;
  TLocacao Locacao;
  TEvento Evento;
  TExplRod ExplRod;
  TinfoCompl infoCompl;
  TImpostoCollection Imposto;
  std::string CFPS;
  TEndereco Endereco;
  std::string InfAdicional;
  std::string xFormaPagamento;
};

}  // namespace tarvo::nfse
