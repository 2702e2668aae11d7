#pragma once

// The outcome of every NFS-e operation, and the requests it carries. The component owns one
// response per operation (TWebServices) for its whole life; before an operation it clears the
// response and writes the operation's inputs into it, the provider fills the rest, and the
// caller reads it afterwards. A rejection by the municipal system is never an exception: it is
// Sucesso false with entries in Erros.
//
// Each value has one field: a descendant never declares again a field that its base has, so a
// value written through a descendant is the value read through the base (a family's shared
// answer reader holds the base type).
//
// The request objects are held by value: Clear puts a new one (all defaults) in its place, and
// a reference taken before stays valid and shows the new one.

#include <string>
#include <utility>
#include <vector>

#include "dfe/base/DateTime.h"
#include "nfse/model/ConversaoNFSe.h"
#include "nfse/model/NFSeCollection.h"
#include "nfse/model/NFSePartes.h"

namespace tarvo::nfse {

// One message of Erros or Alertas.
struct TNFSeEventoCollectionItem {
  std::string Codigo;  // "X999" of the framework's table, or the municipal system's own code
  std::string Descricao;
  std::string Correcao;  // the correction the municipal system suggests
};
class TNFSeEventoCollection final : public TNFSeCollection<TNFSeEventoCollectionItem> {};

// The summary of one note of an answer.
struct TNFSeResumoCollectionItem {
  std::string NumeroNota;
  std::string CodigoVerificacao;
  std::string NumeroRps;
  std::string SerieRps;
  std::string Situacao;
  std::string DescSituacao;
  std::string Link;
  std::string Protocolo;
  std::string SerieNota;
  TDateTime Data = 0;
  int NSU = 0;  // sequence number of a distributed document
  std::string ChaveDFe;
  std::string TipoDoc;
  std::string TipoEvento;
  std::string idNota;
  std::string idRps;
  std::string NomeArq;
  int nSeqEvento = 0;
  std::string idEvento;
  TtpEvento tpEvento = TtpEvento::teCancelamento;
};
class TNFSeResumoCollection final : public TNFSeCollection<TNFSeResumoCollectionItem> {};

// Cancellation data of a note found by a query by RPS.
struct TNFSeCancelamento {
  TDateTime DataHora = 0;
  std::string Motivo;
  // A date and a reason that is not only blanks.
  bool Cancelada() const;
};

struct TNotasCanceladasCollectionItem {
  std::string NumeroNota;
  std::string CodigoVerficacao;  // the system's spelling
  std::string InscricaoMunicipalPrestador;
};
class TNotasCanceladasCollection final : public TNFSeCollection<TNotasCanceladasCollectionItem> {};

// The answer to a cancellation.
struct TRetCancelamento {
  std::string NumeroLote;
  std::string Situacao;
  TDateTime DataHora = 0;
  std::string MsgCanc;
  std::string Sucesso;  // the municipal system's text as answered, not a flag
  std::string Link;
  std::string NumeroNota;
  TPedidoCancelamento Pedido;
  TNotasCanceladasCollection NotasCanceladas;
};

// ---------------------------------------------------------------------------------------------
// Requests, written by the component before the call and read by the provider's message

struct TInfConsultaNFSe {
  TtpConsulta tpConsulta = TtpConsulta::tcPorNumero;
  TtpPeriodo tpPeriodo = TtpPeriodo::tpEmissao;
  TtpRetorno tpRetorno = TtpRetorno::trXml;
  std::string NumeroIniNFSe;
  std::string NumeroFinNFSe;
  std::string SerieNFSe;
  std::string NumeroLote;
  TDateTime DataInicial = 0;
  TDateTime DataFinal = 0;
  std::string CNPJPrestador;
  std::string IMPrestador;
  std::string CNPJTomador;
  std::string IMTomador;
  std::string CNPJInter;
  std::string IMInter;
  std::string RazaoInter;
  std::string CadEconomico;
  std::string CodServ;
  std::string CodVerificacao;
  std::string ChaveNFSe;
  int Pagina = 1;
  std::string NumeroRps;
  TDateTime DataRecibo = 0;
};

struct TInfCancelamento {
  std::string NumeroNFSe;
  std::string SerieNFSe;
  std::string ChaveNFSe;
  TDateTime DataEmissaoNFSe = 0;
  std::string CodCancelamento;
  std::string MotCancelamento;
  std::string NumeroLote;
  int NumeroRps = 0;
  std::string SerieRps;
  double ValorNFSe = 0;
  std::string CodVerificacao;
  std::string email;
  std::string NumeroNFSeSubst;
  std::string SerieNFSeSubst;
  std::string CodServ;
  int CodMunicipio = 0;
  std::string CNPJCPFTomador;
};

struct TInfConsultaLinkNFSe {
  TDateTime Competencia = 0;
  TDateTime DtEmissao = 0;
  std::string NumeroNFSe;
  std::string SerieNFSe;
  int NumeroRps = 0;
  std::string SerieRps;
  std::string TipoRps;
  int Pagina = 0;  // unlike the note query's, which starts at 1
  std::string CnpjCpfToma;
};

struct TpedRegEvento {
  std::string ID;
  int tpAmb = 0;
  std::string verAplic;
  TDateTime dhEvento = 0;
  std::string chNFSe;
  int nPedRegEvento = 0;
  TtpEvento tpEvento = TtpEvento::teCancelamento;
  int cMotivo = 0;
  std::string xMotivo;
  std::string chSubstituta;
};

// An event of an NFS-e.
struct TInfEvento {
  std::string ID;
  std::string verAplic;
  int ambGer = 0;
  int nSeqEvento = 0;
  TDateTime dhProc = 0;
  std::string nDFe;
  TpedRegEvento pedRegEvento;
};

// What a provider's preparation step hands to its message-building step.
struct TNFSeParamsResponse {
  std::string Xml;
  std::string TagEnvio;
  std::string Prefixo;
  std::string Prefixo2;
  std::string NameSpace;
  std::string NameSpace2;
  std::string IdAttr;
  std::string Versao;
  std::string Serie;
  std::string Motivo;
  std::string CodigoVerificacao;

  void Clear();
};

// ---------------------------------------------------------------------------------------------
// Responses

class TNFSeWebserviceResponse {
public:
  TNFSeWebserviceResponse() = default;
  TNFSeWebserviceResponse(const TNFSeWebserviceResponse&) = delete;
  TNFSeWebserviceResponse& operator=(const TNFSeWebserviceResponse&) = delete;
  virtual ~TNFSeWebserviceResponse();

  // Resets the outcome of the previous operation; DataCanc, CodigoVerificacao,
  // NumNotaSubstituidora and PathNome keep their values (descendants reset some of them).
  virtual void Clear();

  // The data message and the extracted answer under their other names: the same two fields.
  const std::string& XmlEnvio() const { return ArquivoEnvio; }
  void SetXmlEnvio(std::string valor) { ArquivoEnvio = std::move(valor); }
  const std::string& XmlRetorno() const { return ArquivoRetorno; }
  void SetXmlRetorno(std::string valor) { ArquivoRetorno = std::move(valor); }

  std::string Situacao;  // as the provider reports it; the component reads it as a number
  std::string DescSituacao;
  std::string NumeroLote;
  bool Sucesso = false;  // sent, answered and no entry in Erros
  std::string NumeroNota;
  std::string SerieNota;
  TDateTime Data = 0;
  TDateTime DataCanc = 0;
  bool SucessoCanc = false;
  std::string idNota;
  std::string idRps;
  std::string Link;
  std::string Protocolo;
  std::string NumeroRps;
  std::string SerieRps;
  std::string CodigoVerificacao;
  std::string idEvento;
  TtpEvento tpEvento = TtpEvento::teCancelamento;
  int nSeqEvento = 0;
  std::string NumNotaSubstituidora;
  std::string PathNome;  // the file an operation saved (providers that save an event document)
  TNFSeEventoCollection Alertas;
  TNFSeEventoCollection Erros;
  TNFSeResumoCollection Resumos;  // one per note of the answer
  std::string EnvelopeEnvio;      // the request exactly as transmitted
  std::string EnvelopeRetorno;    // the answer exactly as received
  std::string ArquivoEnvio;       // the data message before any envelope
  std::string ArquivoRetorno;     // the part of the answer extracted for the operation
  std::string HtmlRetorno;
};

class TNFSeEmiteResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  int MaxRps = 0;  // the RPS count limits applied to the batch
  int MinRps = 0;
  TmodoEnvio ModoEnvio = TmodoEnvio::meAutomatico;
  std::string NomeArq;  // the file saved for the note
};

class TNFSeConsultaSituacaoResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;
};

class TNFSeConsultaLoteRpsResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;
};

class TNFSeConsultaNFSeporRpsResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  std::string TipoRps;
  TNFSeCancelamento Cancelamento;
  std::string CNPJCPFTomador;
  TInfConsultaNFSe InfConsultaNFSe;
};

class TNFSeConsultaNFSeResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  TMetodo Metodo = TMetodo::tmConsultarNFSe;  // the query variant the provider ran
  TInfConsultaNFSe InfConsultaNFSe;
};

class TNFSeConsultaLinkNFSeResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  TMetodo Metodo = TMetodo::tmConsultarLinkNFSe;
  TInfConsultaLinkNFSe InfConsultaLinkNFSe;
};

// Clear keeps CodigoVerificacao.
class TNFSeCancelaNFSeResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  TInfCancelamento InfCancelamento;
  TRetCancelamento RetCancelamento;
};

// Clear is the cancellation's: TipoRps, PedCanc and NumNotaSubstituida keep their values.
class TNFSeSubstituiNFSeResponse : public TNFSeCancelaNFSeResponse {
public:
  ~TNFSeSubstituiNFSeResponse() override;

  std::string TipoRps;
  std::string PedCanc;  // the cancellation request sent with the substitution
  std::string NumNotaSubstituida;
};

class TNFSeGerarTokenResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  std::string Token;
  TDateTime DataExpiracao = 0;
};

// Clear leaves InfEvento as it is.
class TNFSeEnviarEventoResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  std::string Token;
  TDateTime DataExpiracao = 0;
  TInfEvento InfEvento;
};

class TNFSeConsultarEventoResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  std::string ChaveNFSe;
};

class TNFSeConsultarDFeResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  int NSU = 0;  // -1 after Clear: no sequence number asked for yet
  std::string ChaveNFSe;
};

class TNFSeConsultarParamResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  TParamMunic tpParamMunic = TParamMunic::pmAliquota;
  int CodigoMunicipio = 0;
  std::string CodigoServico;
  TDateTime Competencia = 0;
  std::string NumeroBeneficio;
  std::vector<std::string> Parametros;  // the answer's lines
};

class TNFSeConsultarSeqRpsResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  std::string CodCid;
  std::string IMPrestador;
  std::string CPFCNPJRemetente;
  int NroUltimoRps = 0;  // the last RPS number used
};

class TNFSeObterDANFSEResponse : public TNFSeWebserviceResponse {
public:
  void Clear() override;

  TMetodo Metodo = TMetodo::tmObterDANFSE;
  std::string ChaveNFSe;
};

// Created by the providers that open and close a session; Clear keeps HashIdent.
class TNFSeAbreSessaoResponse : public TNFSeWebserviceResponse {
public:
  ~TNFSeAbreSessaoResponse() override;

  std::string HashIdent;
};

class TNFSeFechaSessaoResponse : public TNFSeWebserviceResponse {
public:
  ~TNFSeFechaSessaoResponse() override;

  std::string HashIdent;
};

// The component's responses, one per provider operation, for the component's whole life.
class TWebServices {
public:
  TWebServices() = default;
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TNFSeEmiteResponse Gerar;  // the batch built, signed and validated, not sent
  TNFSeEmiteResponse Emite;
  TNFSeConsultaSituacaoResponse ConsultaSituacao;
  TNFSeConsultaLoteRpsResponse ConsultaLoteRps;
  TNFSeConsultaNFSeporRpsResponse ConsultaNFSeporRps;
  TNFSeConsultaNFSeResponse ConsultaNFSe;  // every query variant
  TNFSeConsultaLinkNFSeResponse ConsultaLinkNFSe;
  TNFSeCancelaNFSeResponse CancelaNFSe;
  TNFSeSubstituiNFSeResponse SubstituiNFSe;
  TNFSeGerarTokenResponse GerarToken;
  TNFSeEnviarEventoResponse EnviarEvento;
  TNFSeConsultarEventoResponse ConsultarEvento;
  TNFSeConsultarDFeResponse ConsultarDFe;
  TNFSeConsultarParamResponse ConsultarParam;
  TNFSeConsultarSeqRpsResponse ConsultarSeqRps;
  TNFSeObterDANFSEResponse ObterDANFSE;
};

}  // namespace tarvo::nfse
