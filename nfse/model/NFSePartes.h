#pragma once

// The parties of an NFS-e and the groups around the service: civil construction, payment,
// cancellation, carrier, expenses, hotel rooms, copy addresses and free pairs.

#include <string>

#include "dfe/base/DateTime.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSeCollection.h"
#include "nfse/model/NFSeIdentificacao.h"

namespace tarvo::nfse {

// The provider (issuer).
struct TDadosPrestador {
  TIdentificacao IdentificacaoPrestador;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
  int cUF = 0;
  std::string crc;
  std::string crc_estado;
  double ValorReceitaBruta = 0;
  std::string Anexo;
  TDateTime DataInicioAtividade = 0;
};

struct TDadosTomador {
  TIdentificacao IdentificacaoTomador;
  std::string RazaoSocial;
  std::string NomeFantasia;
  TEndereco Endereco;
  TContato Contato;
  TnfseSimNao AtualizaTomador = TnfseSimNao::snSim;
  TnfseSimNao TomadorExterior = TnfseSimNao::snNao;
};

struct TDadosIntermediario {
  TIdentificacao Identificacao;
  std::string RazaoSocial;
  // The enumeration's first value, unlike Servico.Valores.IssRetido.
  TnfseSituacaoTributaria IssRetido = TnfseSituacaoTributaria::stRetencao;
  TEndereco Endereco;
  TContato Contato;
  std::string CodigoMunicipio;
};

struct TDadosConstrucaoCivil {
  std::string CodigoObra;
  std::string Art;
  TEndereco Endereco;
  std::string nCei;
  std::string nProj;
  std::string nMatri;
  std::string nNumeroEncapsulamento;
  std::string inscImobFisc;
  // The national layout's code of the property in the real-estate register (CIB), one of the
  // ways the work is named besides its code and its address.
  std::string cCIB;
};

struct TParcelasCollectionItem {
  TnfseCondicaoPagamento Condicao = TnfseCondicaoPagamento::cpAVista;
  std::string Parcela;
  TDateTime DataVencimento = 0;
  double Valor = 0;
};
class TParcelasCollection final : public TNFSeCollection<TParcelasCollectionItem> {};

struct TCondicaoPagamento {
  TnfseCondicaoPagamento Condicao = TnfseCondicaoPagamento::cpAVista;
  int QtdParcela = 0;
  TParcelasCollection Parcelas;
  TDateTime DataCriacao = 0;
  TDateTime DataVencimento = 0;
  std::string InstrucaoPagamento;
  int CodigoVencimento = 0;
};

struct TemailCollectionItem {
  std::string emailCC;
};
class TemailCollection final : public TNFSeCollection<TemailCollectionItem> {};

struct TDadosTransportadora {
  std::string xNomeTrans;
  std::string xCpfCnpjTrans;
  std::string xInscEstTrans;
  std::string xPlacaTrans;
  std::string xEndTrans;
  int cMunTrans = 0;
  std::string xMunTrans;
  std::string xUFTrans;
  int cPaisTrans = 0;
  std::string xPaisTrans;
  TnfseFrete vTipoFreteTrans = TnfseFrete::tfPrestador;
};

struct TDespesaCollectionItem {
  std::string nItemDesp;
  std::string xDesp;
  TDateTime dDesp = 0;
  double vDesp = 0;
};
class TDespesaCollection final : public TNFSeCollection<TDespesaCollectionItem> {};

struct TQuartoCollectionItem {
  int CodigoInternoQuarto = 0;
  int QtdHospedes = 0;
  TDateTime CheckIn = 0;
  int QtdDiarias = 0;
  double ValorDiaria = 0;
};
class TQuartoCollection final : public TNFSeCollection<TQuartoCollectionItem> {};

struct TGenericosCollectionItem {
  std::string Titulo;
  std::string Descricao;
};
class TGenericosCollection final : public TNFSeCollection<TGenericosCollectionItem> {};

struct TPedidoCancelamento {
  TInfID InfID;
  TIdentificacaoNfse IdentificacaoNfse;
  std::string CodigoCancelamento;
};

// The note another refers to, where a layout carries it: the one whose fine and interest it
// charges ("0") or the one of an instalment paid ahead ("1"), an NFS-e ("0") or a note of a
// service taken (NFTS, "1"). Its number empty: none.
struct TNotaReferenciada {
  std::string TipoReferencia;
  std::string TipoNotaReferenciada;
  std::string NumeroNFe;
  std::string CodigoVerificacao;
};

struct TConfirmacaoCancelamento {
  std::string ID;
  TInfID InfID;
  TPedidoCancelamento Pedido;
  bool Sucesso = false;
  TDateTime DataHora = 0;  // the cancellation date-time
};

}  // namespace tarvo::nfse
