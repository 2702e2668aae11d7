#pragma once

// One municipal service document in memory: an RPS as the issuer sends it, a DPS of the
// national layout, or an NFS-e as the municipality returns it. The model is the union of what
// the municipal layouts carry (most fields serve a few providers only); it holds no layout
// knowledge and validates nothing: readers fill it, writers and the print-out read it.
//
// A copy is deep: two notes share nothing.

#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSeIdentificacao.h"
#include "nfse/model/NFSeNacional.h"
#include "nfse/model/NFSePartes.h"
#include "nfse/model/NFSeServico.h"
#include "nfse/model/TextosLidos.h"

namespace tarvo::nfse {

// What LinkNFSe fills its template with. Empty values are taken from the note (and stay in
// the object); xMunicipio only ever comes from the caller.
struct TLinkNFSeParam {
  int Ambiente = 0;  // 0 production, any other value homologation
  std::string ProLinkURL;
  std::string HomLinkURL;
  std::string NumNFSe;
  std::string CodVerificacao;
  std::string ChaveAcesso;
  std::string ValorServico;
  std::string CNPJ;
  std::string InscMun;
  std::string xMunicipio;
  std::string ID;
};

class TNFSe {
public:
  // Prepares the model for another reading: resets what a later document could take for its
  // own (number, verification code, situation, the cancellation's date and flag, every
  // replacement number) and the lists of the note, and keeps everything else (provider,
  // taker, service values, the RPS number and series, the national groups), so that an answer
  // read into the note that held the RPS keeps what the answer does not carry.
  void Clear();

  // The public link of the note from the city's link template; the empty text without
  // parameters. Placeholders the template holds are replaced; any other text stays.
  std::string LinkNFSe(TLinkNFSeParam* Params) const;

  int Situacao = 0;
  TStatusNFSe SituacaoNfse = TStatusNFSe::snNormal;
  std::string NomeArq;
  TInfID InfID;
  TIdentificacaoRps IdentificacaoRps;
  TDateTime DataEmissao = 0;
  TnfseNaturezaOperacao NaturezaOperacao = TnfseNaturezaOperacao::no1;
  TnfseRegimeEspecialTributacao RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum;
  TnfseSimNao OptanteSimplesNacional = TnfseSimNao::snNao;
  TnfseSimNao OptanteMEISimei = TnfseSimNao::snNao;
  TDateTime DataOptanteSimplesNacional = 0;
  // The system's name keeps its spelling.
  TLogradouroLocalPrestacaoServico LogradouLocalPrestacaoServico = TLogradouroLocalPrestacaoServico::llpTomador;
  TnfseSimNao IncentivadorCultural = TnfseSimNao::snNao;
  TnfseSimNao Producao = TnfseSimNao::snSim;
  TStatusRPS StatusRps = TStatusRPS::srNormal;
  TIdentificacaoRps RpsSubstituido;  // the RPS that this one replaces
  TDateTime DataEmissaoRps = 0;
  std::string SeriePrestacao;
  TDadosServico Servico;
  TQuartoCollection Quartos;
  TDadosPrestador Prestador;
  TDadosTomador Tomador;
  TDadosIntermediario Intermediario;
  TDadosConstrucaoCivil ConstrucaoCivil;
  TnfseSimNao DeducaoMateriais = TnfseSimNao::snSim;
  TCondicaoPagamento CondicaoPagamento;
  TDateTime DataPagamento = 0;
  std::string Numero;
  std::string CodigoVerificacao;
  TDateTime Competencia = 0;
  std::string NfseSubstituida;  // number of the NFS-e this one replaces
  std::string OutrasInformacoes;
  std::string InformacoesComplementares;
  TDeducaoDeclaracaoCollection DeducaoDeclaracao;  // the deductions the declaration documents
  double ValorCredito = 0;
  TIdentificacaoOrgaoGerador OrgaoGerador;
  TValoresNfse ValoresNfse;
  std::string ChaveAcesso;
  std::string Link;
  std::string NumeroLote;
  std::string DescricaoCodigoTributacaoMunicipio;
  TDateTime dhRecebimento = 0;
  TConfirmacaoCancelamento NfseCancelamento;
  // The municipal tax guide the city tied to the note, as its answer states it: its number and
  // the day it was paid (empty and 0 when the answer names none).
  std::string NumeroGuia;
  TDateTime DataQuitacaoGuia = 0;
  std::string NfseSubstituidora;  // number of the NFS-e that replaced this one
  std::string MotivoCancelamento;
  std::string JustificativaCancelamento;
  std::string CodigoCancelamento;
  std::string IdentificacaoRemessa;
  int cNFSe = 0;
  std::string refNF;
  TTipoEmissao TipoEmissao = TTipoEmissao::teNormalNFSe;
  TEmpreitadaGlobal EmpreitadaGlobal = TEmpreitadaGlobal::EgOutros;
  std::string ModeloNFSe;
  TnfseCanhoto Canhoto = TnfseCanhoto::tcNenhum;
  TDadosTransportadora Transportadora;
  TDespesaCollection Despesa;
  TnfseSimNao infAdicAT = TnfseSimNao::snSim;
  std::string TipoRecolhimento;
  TemailCollection email;
  TTipoTributacaoRPS TipoTributacaoRPS = TTipoTributacaoRPS::ttTribnoMun;
  std::string Assinatura;
  TnfseSimNao Transacao = TnfseSimNao::snSim;
  // Whether the note is of an instalment paid before the supply, where a layout asks it.
  TSimNaoInformado PagamentoParceladoAntecipado = TnfseSimNao::snNao;
  TNotaReferenciada NotaReferenciada;
  TRegRec RegRec = TRegRec::regNenhum;
  TFrmRec FrmRec = TFrmRec::frmNenhum;
  double PercentualCargaTributaria = 0;
  double ValorCargaTributaria = 0;
  double PercentualCargaTributariaMunicipal = 0;
  double ValorCargaTributariaMunicipal = 0;
  double PercentualCargaTributariaEstadual = 0;
  double ValorCargaTributariaEstadual = 0;
  int TipoNota = 0;
  std::string SiglaUF;
  int EspecieDocumento = 0;
  int SerieTalonario = 0;
  int FormaPagamento = 0;
  int NumeroParcelas = 0;
  int id_sis_legado = 0;
  TSituacaoTrib SituacaoTrib = TSituacaoTrib::tsTributadaNoPrestador;
  TGenericosCollection Genericos;
  std::string verAplic;
  TtpEmit tpEmit = TtpEmit::tePrestador;
  TOptanteSN OptanteSN = TOptanteSN::osnNaoOptante;
  TRegimeApuracaoSN RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisMunicipalpeloSN;
  // Release 4 of the reform layout: how the Simples Nacional issuer's IBS and CBS are assessed
  // (regApIBSCBSSN: 1 both by the Simples, 2 CBS by the Simples and IBS by the regular regime, 3
  // both by the regular regime) and its activity (cAtvSN: 7 to 14, 90); 0 when not given.
  int RegimeApuracaoIBSCBSSN = 0;
  int AtividadeSN = 0;
  TSubstituicao subst;
  TcMotivoEmisTI cMotivoEmisTI = TcMotivoEmisTI::meNenhum;
  // The access key of the provider's NFS-e that the taker or intermediary rejected and issues
  // this one in its place (cMotivoEmisTI 4).
  std::string chNFSeRej;
  std::string cLocEmi;
  TIBSCBSDPS IBSCBS;
  TDPSLida DPSLida;
  TinfNFSe infNFSe;
  std::string EqptoRecibo;
  TDateTime Vencimento = 0;
  TtpXML tpXML = TtpXML::txmlRPS;
  // The texts of the document the note was read from (empty for a note the program issues).
  TTextosLidos Lidos;
};

}  // namespace tarvo::nfse
