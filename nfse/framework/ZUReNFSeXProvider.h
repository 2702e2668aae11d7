#pragma once

// The provider base of the NFS-e family: one object per selected city, made by the component
// when a city is chosen. It owns the five parameter groups and the conversions between the
// model's enumerations and the codes of the municipal layouts. The conversions here are the
// ABRASF codes; a family or a provider overrides the operations of a field whose codes differ,
// and since writers and readers call them on the installed provider, an override changes the
// field's code in every message of that provider.
//
// Lookups never raise: a code that matches no row gives ok false and the table's first value,
// and the caller decides what that means.
//
// Every NFS-e operation of the component ends in one of the sixteen public operations here, and
// each runs one template on its response object R: prepare the request (the family's hook),
// give it the form the system takes (the provider's hook), sign it, check it against its
// schema, send it through one service object, read the answer (the family's hook). A step that leaves an entry in R.Erros ends the run, the component back
// at idle; a failed exchange is one X999 entry; Sucesso is true only when the request was sent,
// answered and no step found an error. A rejection by the municipal system is never an
// exception.
//
// How the service is called is the provider's row (SetServicoWS): the base's service factory
// builds the call from it with the city's address of the operation.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nfse/framework/ConfigProvedorNFSe.h"
#include "nfse/framework/NFSeWebservice.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/model/ConversaoNFSe.h"

namespace tarvo::nfse {

class TZUReNFSeX;
class TNFSe;
class TNFSeWClass;
class TNFSeRClass;
struct TChamadaNFSe;
struct TProvedorNFSeInfo;

class TNotaFiscal;

class TZUReNFSeXProvider {
public:
  // Raises EZUReDFeException "Componente ZUReNFSeX não informado" without an owner. The
  // constructor only makes the five groups: Criar builds a provider whole.
  explicit TZUReNFSeXProvider(TZUReNFSeX* AOwner);
  virtual ~TZUReNFSeXProvider();
  TZUReNFSeXProvider(const TZUReNFSeXProvider&) = delete;
  TZUReNFSeXProvider& operator=(const TZUReNFSeXProvider&) = delete;

  // A provider of class T for the component, set up: C++ runs no override from a constructor,
  // so the set-up (Configuracao, the most derived one) runs here, once. Every family's factory
  // builds its providers through it.
  template <class T>
  static std::unique_ptr<T> Criar(TZUReNFSeX* AOwner) {
    auto p = std::make_unique<T>(AOwner);
    static_cast<TZUReNFSeXProvider&>(*p).Configuracao();
    return p;
  }

  // The set-up. The base gives every group its base values, takes provider, version, city and
  // environment from the component's settings and ends with CarregarURL; a family or provider
  // calls the inherited one first and then changes what differs.
  virtual void Configuracao();
  // The city's addresses, link templates, namespaces, SOAP actions and parameters from the city
  // and provider table; what the city's section lacks comes from the provider's section.
  virtual void CarregarURL();

  // One schema file for every message, and validation on.
  void SetNomeXSD(const std::string& ANome);
  // One namespace for every message element and for DefaultNameSpaceURI.
  void SetXmlNameSpace(const std::string& ANameSpace);
  // <cabecalho versao="VersaoAtrib" xmlns="…"><versaoDados>VersaoDados</versaoDados></cabecalho>,
  // the namespace of XmlRps when none is given. Values are escaped for XML.
  std::string GetCabecalho(const std::string& ANameSpace = "") const;
  // The document's digits as <Cnpj> (14 digits) or <Cpf> (any other count), the prefix (with
  // its own ":") before the name; empty without digits.
  std::string GetCpfCnpj(const std::string& ACpfCnpj, const std::string& APrefixo = "") const;
  // <InscricaoMunicipal> with the registration (escaped); empty for an empty registration.
  std::string GetInscMunic(const std::string& AInscMunic, const std::string& APrefixo = "") const;
  // The one rule every family gives its requests' namespaces by, for the message element M:
  // NameSpace declares M's xmlns (under ConfigMsgDados.Prefixo, which Prefixo then carries with
  // its ":", else as the default namespace); when the RPS namespace (XmlRps.xmlns) differs from
  // the reference element's, or PrefixoTS is set and differs from Prefixo, and a prefix is set,
  // it is declared too (under PrefixoTS, which
  // Prefixo2 then carries, else as the default); otherwise Prefixo2 is PrefixoTS with its ":"
  // when set. The values are escaped for XML; the three fields start empty.
  void MontarNameSpaces(const TDocElement& M, const TDocElement& Referencia, TNFSeParamsResponse& Params) const;
  // The parameters of a message of M alone: its namespaces (M its own reference) and its
  // document element as TagEnvio.
  void MontarParametros(const TDocElement& M, TNFSeParamsResponse& Params) const;
  // The name of the Id attribute that messages and RPS are signed by: Identificador when
  // ConfigAssinar.IncluirURI, else "ID".
  std::string AtributoId() const;

  // -- The note list and the archive, for the families' answer readers.
  // With a note, the XML becomes its NFS-e XML (read into its model); without, a new note of
  // the component's list is read from it (the answer's text taken as the NFS-e XML when the
  // reader took it for an RPS). Returns the note. A note number that is not the layout's digits
  // (ConfigGeral().DigitosNumeroNFSe) raises, naming it.
  TNotaFiscal* CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml);
  // The same, and what the reader reported of the note into the response's Alertas (X802).
  TNotaFiscal* CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml, TNFSeWebserviceResponse& Response);
  // Names the note's NFS-e file (the issuer's NFS-e folder, dated by the note's emission when
  // Arquivos.EmissaoPathNFSe, its key + "-nfse.xml"), confirms the note and, when
  // Arquivos.Salvar, writes its NFS-e XML (else its mirror XML) in the provider's format.
  void SalvarXmlNfse(TNotaFiscal& ANota);
  // The text as "<name>-nfse.xml" in today's NFS-e folder, when Arquivos.Salvar.
  void SalvarArquivoNfse(const std::string& ANome, const std::string& ATexto);
  // The bytes unchanged as "<name>-nfse.pdf" in today's NFS-e folder, always.
  void SalvarPDFNfse(const std::string& ANome, const std::string& ABytes);
  // The note's RPS XML under its NomeArqRps (the default RPS name when it has none), when
  // Arquivos.Salvar.
  void SalvarXmlRps(TNotaFiscal& ANota);
  // "<name>.xml" in today's event or cancellation folder, written when Arquivos.Salvar; the full
  // name (with the format's extension) either way.
  std::string SalvarXmlEvento(const std::string& ANome, const std::string& ABytes);
  std::string SalvarXmlCancelamento(const std::string& ANome, const std::string& ATexto);

  TZUReNFSeX* Owner() const { return FAOwner; }
  TConfigGeral& ConfigGeral() const { return *FConfigGeral; }
  TConfigWebServices& ConfigWebServices() const { return *FConfigWebServices; }
  TConfigMsgDados& ConfigMsgDados() const { return *FConfigMsgDados; }
  TConfigAssinar& ConfigAssinar() const { return *FConfigAssinar; }
  TConfigSchemas& ConfigSchemas() const { return *FConfigSchemas; }

  // The namespace given to the signer when an operation has no message element of its own.
  std::string DefaultNameSpaceURI;

  // How the municipal system is called; none: the family builds its service objects itself.
  const TServicoWSNFSe* ServicoWS() const { return FServicoWS; }
  void SetServicoWS(const TServicoWSNFSe* AServico) { FServicoWS = AServico; }
  // The row the provider was made of, whose writer and reader columns the factories read; the
  // row must outlive the provider (a row of a static table does).
  void SetLinhaNFSe(const TProvedorNFSeInfo* ALinha) { FLinhaNFSe = ALinha; }

  // One note in the provider's layout: the writer's result, its text (the plain-text output when
  // the writer made one) and its alerts, one a line.
  virtual bool GerarXml(TNFSe& ANFSe, std::string& AXml, std::string& AAlertas);
  // A note of the provider's layout read into the model: the reader's result, the kind of
  // document, the text as the reader left it and the reader's alerts, one a line. A note
  // without a taker's name gets "Tomador Não Identificado".
  virtual bool LerXML(const std::string& AXml, TNFSe& ANFSe, TtpXML& ATipo, std::string& AXmlTratado,
                      std::string& AAlertas);
  bool LerXML(const std::string& AXml, TNFSe& ANFSe, TtpXML& ATipo, std::string& AXmlTratado);
  // The note to and from the writer's and reader's INI form.
  virtual std::string GerarIni(TNFSe& ANFSe);
  virtual bool LerIni(const std::string& AIni, TNFSe& ANFSe);

  // -- The public operations: each reads its request from its response object of the
  // component and leaves the outcome there.
  virtual void GeraLote();
  virtual void Emite();
  virtual void ConsultaSituacao();
  virtual void ConsultaLoteRps();
  virtual void ConsultaNFSeporRps();
  virtual void ConsultaNFSe();
  virtual void ConsultaLinkNFSe();
  virtual void CancelaNFSe();
  virtual void SubstituiNFSe();
  virtual void GerarToken();
  virtual void EnviarEvento();
  virtual void ConsultarEvento();
  virtual void ConsultarDFe();
  virtual void ConsultarParam();
  virtual void ConsultarSeqRps();
  virtual void ObterDANFSE();

  // The responses of the component that the operations fill.
  TNFSeEmiteResponse& GerarResponse() const;
  TNFSeEmiteResponse& EmiteResponse() const;
  TNFSeConsultaSituacaoResponse& ConsultaSituacaoResponse() const;
  TNFSeConsultaLoteRpsResponse& ConsultaLoteRpsResponse() const;
  TNFSeConsultaNFSeporRpsResponse& ConsultaNFSeporRpsResponse() const;
  TNFSeConsultaNFSeResponse& ConsultaNFSeResponse() const;
  TNFSeConsultaLinkNFSeResponse& ConsultaLinkNFSeResponse() const;
  TNFSeCancelaNFSeResponse& CancelaNFSeResponse() const;
  TNFSeSubstituiNFSeResponse& SubstituiNFSeResponse() const;
  TNFSeGerarTokenResponse& GerarTokenResponse() const;
  TNFSeEnviarEventoResponse& EnviarEventoResponse() const;
  TNFSeConsultarEventoResponse& ConsultarEventoResponse() const;
  TNFSeConsultarDFeResponse& ConsultarDFeResponse() const;
  TNFSeConsultarParamResponse& ConsultarParamResponse() const;
  TNFSeConsultarSeqRpsResponse& ConsultarSeqRpsResponse() const;
  TNFSeObterDANFSEResponse& ObterDANFSEResponse() const;

  // The address of the operation in the current environment, as the city table has it ("*"
  // included); empty for tmGerarLote and tmTodos.
  std::string GetWebServiceURL(TMetodo AMetodo) const;
  // The same in the environment named, whatever the current one.
  std::string EnderecoDoMetodo(TMetodo AMetodo, bool AHomologacao) const;
  // The operation a sending in the mode goes through; automatic: the provider's own mode.
  TMetodo MetodoDeEnvio(TmodoEnvio AModo = TmodoEnvio::meAutomatico) const;
  // What the service row takes from the city's table and the table leaves empty in the
  // environment (a namespace, a SOAP action, a named namespace, a parameter of the city), one
  // message each, as the operations refuse them; empty when nothing is missing.
  std::vector<std::string> DadosDaCidadeFaltantes(bool AHomologacao) const;
  // The schema folder, then the provider's name and the version's, each ending with a separator.
  virtual std::string GetSchemaPath() const;

  // -- Code conversions. "…ToStr": the code a writer puts into a message (the last row of the
  // value; empty for a value without a row). "StrTo…": the first row whose code equals the text,
  // letter case aside. "…Descricao": the text users see.
  virtual std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t);
  virtual TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s);
  virtual std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t);
  virtual std::string SimNaoToStr(TnfseSimNao t);
  virtual TnfseSimNao StrToSimNao(bool& ok, const std::string& s);
  virtual std::string SimNaoDescricao(TnfseSimNao t);
  virtual std::string SimNaoOpcToStr(TnfseSimNaoOpc t);
  virtual TnfseSimNaoOpc StrToSimNaoOpc(bool& ok, const std::string& s);
  virtual std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t);
  virtual TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s);
  virtual std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t);
  virtual std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t);
  virtual TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s);
  virtual std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t);
  virtual std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t);
  virtual TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, const std::string& s);
  virtual std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t);
  virtual std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t);
  virtual std::string TipoPessoaToStr(TTipoPessoa t);
  virtual TTipoPessoa StrToTipoPessoa(bool& ok, const std::string& s);
  virtual std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS t);
  virtual TnfseExigibilidadeISS StrToExigibilidadeISS(bool& ok, const std::string& s);
  virtual std::string ExigibilidadeISSDescricao(TnfseExigibilidadeISS t);
  virtual std::string TipoRPSToStr(TTipoRPS t);
  virtual TTipoRPS StrToTipoRPS(bool& ok, const std::string& s);
  virtual std::string SituacaoTribToStr(TSituacaoTrib t);
  virtual TSituacaoTrib StrToSituacaoTrib(bool& ok, const std::string& s);
  virtual std::string TributacaoToStr(TTributacao t);
  virtual TTributacao StrToTributacao(bool& ok, const std::string& s);
  virtual std::string TributacaoDescricao(TTributacao t);
  virtual std::string TipoDeducaoToStr(TTipoDeducao t);
  virtual TTipoDeducao StrToTipoDeducao(bool& ok, const std::string& s);
  virtual std::string DeducaoPorToStr(TDeducaoPor t);
  virtual TDeducaoPor StrToDeducaoPor(bool& ok, const std::string& s);
  virtual std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t);
  virtual TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s);
  virtual std::string CondicaoPagToStr(TnfseCondicaoPagamento t);
  virtual TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, const std::string& s);
  virtual std::string StatusRPSToStr(TStatusRPS t);
  virtual TStatusRPS StrToStatusRPS(bool& ok, const std::string& s);

protected:
  // -- Steps of the families. The base's Preparar… and GerarMsgDados… steps answer as a step of
  // an operation not offered (RecusarOperacao), its TratarRetorno… steps do nothing; the three
  // Emitir steps and the factories have no base version and raise: every family issues.
  // The family's note writer and reader; the base makes the ones its row names (its Escritor
  // and Leitor columns) and, for a row naming none, raises.
  virtual std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe);
  virtual std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe);
  // The writer and the reader of the row's columns, given the note; none when the row names none
  // (a family's factory then makes the family's).
  std::unique_ptr<TNFSeWClass> EscritorDaLinhaNFSe(TNFSe& ANFSe);
  std::unique_ptr<TNFSeRClass> LeitorDaLinhaNFSe(TNFSe& ANFSe);
  // What a factory returns: the writer W or the reader R of this provider, set up (its
  // Configuracao run) and given the note.
  template <class W>
  std::unique_ptr<TNFSeWClass> EscritorDe(TNFSe& ANFSe) {
    auto w = W::template Criar<W>(this);
    w->NFSe = &ANFSe;
    return w;
  }
  template <class R>
  std::unique_ptr<TNFSeRClass> LeitorDe(TNFSe& ANFSe) {
    auto r = R::template Criar<R>(this);
    r->NFSe = &ANFSe;
    return r;
  }
  virtual std::string GetIdSignatureValue(const std::string& xml, const std::string& elemento,
                                          const std::string& idAttr);
  // The service object of the operation; the base builds it from the provider's row and the
  // city's address, raising the address message when there is none.
  virtual std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo);
  // The message in the form the system takes it, made from the family's ArquivoEnvio before it
  // is signed and checked against its schema: the blocks the system wants added (credentials,
  // method data), the elements it names otherwise or does without. What is signed and
  // validated is then the message sent. The base leaves the message as it is; an entry in Erros
  // ends the operation before anything is signed or sent. A lot generated without sending
  // (GeraLote) keeps the family's form.
  virtual void AjustarMensagemEnvio(TNFSeWebserviceResponse& Response, TMetodo AMetodo);
  // The address the base's service object is given for the operation: the city's, which a
  // provider whose system wants more per operation (a query string) completes.
  virtual std::string AjustarEnderecoServico(TMetodo AMetodo, const std::string& AURL) const;
  // Checks ArquivoEnvio against the operation's schema: X001 for a message the system does not
  // offer ("***"), X800 when it fails.
  virtual void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo);
  // The file a message is validated with: the schema folder (the provider's own folder with
  // MontarPathSchema) + the schema's name. A provider with a calendar of layouts takes it from
  // the package of the message's own date; a failure is raised with its reason.
  virtual std::string CaminhoDoSchema(const TNFSeWebserviceResponse& Response, TMetodo AMetodo,
                                      const std::string& Schema);
  virtual std::string PrepararRpsParaLote(const std::string& xml);
  virtual std::string GerarIdLote(const std::string& NumeroLote);
  virtual std::string GerarIdCancelamento(const std::string& a, const std::string& b, const std::string& c);
  // The Id attribute text of a substitution: " <Identificador>=\"Sub_<digits of the RPS
  // number>\"", empty without an Identificador.
  std::string GerarIdSubstituicao(const std::string& NumeroRps) const;
  // The checks that open a substitution's preparation, in order: X107 without the cancellation
  // request (then nothing else is checked), X002 without a note, X003 with more than one. True
  // when none failed.
  bool ConferirSubstituicao(TNFSeSubstituiNFSeResponse& Response);

  virtual void PrepararEmitir(TNFSeEmiteResponse& Response);
  virtual void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarEmitir(TNFSeEmiteResponse& Response);
  virtual void TratarRetornoEmitir(TNFSeEmiteResponse& Response);
  virtual void PrepararConsultarSituacao(TNFSeConsultaSituacaoResponse& Response);
  virtual void GerarMsgDadosConsultarSituacao(TNFSeConsultaSituacaoResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarSituacao(TNFSeConsultaSituacaoResponse& Response);
  virtual void TratarRetornoConsultarSituacao(TNFSeConsultaSituacaoResponse& Response);
  virtual void PrepararConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response);
  virtual void GerarMsgDadosConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response);
  virtual void TratarRetornoConsultarLoteRps(TNFSeConsultaLoteRpsResponse& Response);
  virtual void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response);
  virtual void GerarMsgDadosConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                               TNFSeParamsResponse& Params);
  virtual void AssinarConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response);
  virtual void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response);
  virtual void PrepararConsultarNFSe(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarNFSe(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultarNFSe(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response);
  virtual void GerarMsgDadosConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response);
  virtual void TratarRetornoConsultarLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response);
  virtual void PrepararCancelarNFSe(TNFSeCancelaNFSeResponse& Response);
  virtual void GerarMsgDadosCancelarNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarCancelarNFSe(TNFSeCancelaNFSeResponse& Response);
  virtual void TratarRetornoCancelarNFSe(TNFSeCancelaNFSeResponse& Response);
  virtual void PrepararSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response);
  virtual void GerarMsgDadosSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response);
  virtual void TratarRetornoSubstituirNFSe(TNFSeSubstituiNFSeResponse& Response);
  virtual void PrepararGerarToken(TNFSeGerarTokenResponse& Response);
  virtual void GerarMsgDadosGerarToken(TNFSeGerarTokenResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarGerarToken(TNFSeGerarTokenResponse& Response);
  virtual void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response);
  virtual void PrepararEnviarEvento(TNFSeEnviarEventoResponse& Response);
  virtual void GerarMsgDadosEnviarEvento(TNFSeEnviarEventoResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarEnviarEvento(TNFSeEnviarEventoResponse& Response);
  virtual void TratarRetornoEnviarEvento(TNFSeEnviarEventoResponse& Response);
  virtual void PrepararConsultarEvento(TNFSeConsultarEventoResponse& Response);
  virtual void GerarMsgDadosConsultarEvento(TNFSeConsultarEventoResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarEvento(TNFSeConsultarEventoResponse& Response);
  virtual void TratarRetornoConsultarEvento(TNFSeConsultarEventoResponse& Response);
  virtual void PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response);
  virtual void GerarMsgDadosConsultarDFe(TNFSeConsultarDFeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarDFe(TNFSeConsultarDFeResponse& Response);
  virtual void TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response);
  virtual void PrepararConsultarParam(TNFSeConsultarParamResponse& Response);
  virtual void GerarMsgDadosConsultarParam(TNFSeConsultarParamResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarParam(TNFSeConsultarParamResponse& Response);
  virtual void TratarRetornoConsultarParam(TNFSeConsultarParamResponse& Response);
  virtual void PrepararConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response);
  virtual void GerarMsgDadosConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response);
  virtual void TratarRetornoConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response);
  virtual void PrepararObterDANFSE(TNFSeObterDANFSEResponse& Response);
  virtual void GerarMsgDadosObterDANFSE(TNFSeObterDANFSEResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarObterDANFSE(TNFSeObterDANFSEResponse& Response);
  virtual void TratarRetornoObterDANFSE(TNFSeObterDANFSEResponse& Response);

  // The base signature of one message: nothing when the switch is off; otherwise ArquivoEnvio
  // signed in place, the signature in ElementoAssinado and referencing the Id of
  // ElementoReferenciado; a failure is X801.
  void AssinarMensagem(TNFSeWebserviceResponse& Response, bool Assinar, const std::string& ElementoAssinado,
                       const std::string& ElementoReferenciado, const std::string& DocElemento);
  // The single RPS of a sending, signed in order (when Assinar) and each saved through Gravar,
  // which gives the name of the file it wrote (empty for none). When one fails to sign, or to
  // save, its error is written (X801, or X999 for the save) and the files already written for
  // the RPS before it are removed: a sending that stops leaves none of its RPS files behind.
  bool AssinarRpsDoEnvio(TNFSeWebserviceResponse& Response, std::vector<std::string>& Rps, bool Assinar,
                         const std::function<std::string(std::size_t, const std::string&)>& Gravar);
  // AssinarRpsDoEnvio for the RPS of the notes, one each in order: each RPS, as signed, becomes
  // its note's XmlRps and is saved with it (SalvarXmlRps).
  bool AssinarRpsDasNotas(TNFSeWebserviceResponse& Response, const std::vector<TNotaFiscal*>& Notas,
                          std::vector<std::string>& Rps, bool Assinar);
  // A TratarRetorno… step's reading of the answer: X201 for an empty one, else Ler; whatever Ler
  // raises becomes X803 with its message (the answer refused, not the connection lost), what
  // it read before staying in the response.
  void LerRetorno(TNFSeWebserviceResponse& Response, const std::function<void()>& Ler);
  // Raises "Serviço <nome> não implementado para este provedor." with the component at idle.
  [[noreturn]] void ServicoNaoDisponivel(const std::string& Servico);
  // The answer to an operation not offered: X001 in the response first when
  // ConfigGeral.RecusadasComX001 holds the method, then ServicoNaoDisponivel with the method's
  // service name.
  [[noreturn]] void RecusarOperacao(TNFSeWebserviceResponse& Response, TMetodo AMetodo);
  // RecusarOperacao unless ConfigGeral.Oferecidas holds the method. The template runs it before
  // each Preparar… step; a family runs it for the kinds of a query it dispatches itself.
  void ExigirOferecida(TNFSeWebserviceResponse& Response, TMetodo AMetodo);
  void SetStatus(TStatusZUReNFSe AStatus) const;

  TZUReNFSeX* FAOwner;

private:
  // The template: steps 1 to 9 on the response (steps 1 and 2 only when Limpar).
  void ExecutarTemplate(TNFSeWebserviceResponse& R, const TChamadaNFSe& Chamada);
  // Whether the last step left errors; if so, the component goes back to idle.
  bool Parar(TNFSeWebserviceResponse& R) const;

  const TServicoWSNFSe* FServicoWS = nullptr;
  const TProvedorNFSeInfo* FLinhaNFSe = nullptr;
  std::unique_ptr<TConfigGeral> FConfigGeral;
  std::unique_ptr<TConfigWebServices> FConfigWebServices;
  std::unique_ptr<TConfigMsgDados> FConfigMsgDados;
  std::unique_ptr<TConfigAssinar> FConfigAssinar;
  std::unique_ptr<TConfigSchemas> FConfigSchemas;
};

}  // namespace tarvo::nfse
