#pragma once

// The CT-e component: the document component of the transport documents CT-e (model 57),
// CT-e OS (67), GTV-e (64) and the simplified CT-e. It owns its CT-e configuration, links a
// DACTE print-out, names the schemas and finds the service addresses of the CT-e layout in the
// table "ZUReCTeServicos", builds the DACTE QR code, consultation address and contingency data
// code, and reports its activity through the status-change event.
//
// Built in two phases like every component: TZUReDFe::Criar<TZUReCTe>().

#include <cstdint>
#include <string>
#include <vector>

#include "cte/model/ConversaoCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "dfe/component/ComponenteDFe.h"
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo::cte {

class TCTe;
class TConhecimentos;
class TEventoCTe;
class TinutCTe;
class TWebServices;
class TZUReCTeDACTEClass;

// The exception of the CT-e component.
class EZUReCTeException : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
  ~EZUReCTeException() override;
};

// The shared part of the component: the CT-e settings, the status at rest stCTeIdle and
// stCTeEmail while mailing.
using TComponenteCTe = TComponenteDFe<TConfiguracoesCTe, TStatusZUReCTe, TStatusZUReCTe::stCTeIdle,
                                      TStatusZUReCTe::stCTeEmail>;

class TZUReCTe : public TComponenteCTe {
public:
  TZUReCTe();
  ~TZUReCTe() override;

  // The base's second phase, then the document list and the service holder.
  void Inicializar() override;
  // ServicoToLayOutCTe, LayOutCTeToSchema, SchemaCTeToStr; empty for a name that is no service.
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override;
  // "CTe", "GTVe", "CTeOS" or "CTeSimp" by Configuracoes.Geral.ModeloDF.
  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  // The documents the component works on.
  TConhecimentos& Conhecimentos() const { return *FConhecimentos; }
  // The event list being prepared, which EnviarEvento sends.
  TEventoCTe& EventoCTe() const { return *FEventoCTe; }
  // The invalidation request, for the callers and the print-outs.
  TinutCTe& InutCTe() const { return *FInutCTe; }
  // The service objects of the component.
  TWebServices& WebServices() const { return *FWebServices; }

  // The linked print-out (not owned); see TZUReCTeDACTEClass for the two-way link.
  TZUReCTeDACTEClass* DACTE() const { return FDACTE; }
  void SetDACTE(TZUReCTeDACTEClass* AValue);

  // Signs and validates every loaded document, checks the authority's business rules of each
  // document's date (a broken rule is logged and raised with its code and text, and nothing is
  // sent), and sends them as lot ALote: a CT-e OS through EnviaOS, any other model through Envia
  // (at most 1 document synchronously, 50 in a lot); with a linked DACTE and Imprimir, the
  // confirmed documents are printed.
  bool Enviar(std::int64_t ALote, bool Imprimir = true, bool ASincrono = false);
  bool Enviar(const std::string& ALote, bool Imprimir = true, bool ASincrono = false);
  // The situation of the key given (the list is emptied first), or of every loaded document;
  // true once asked: the outcome is read from WebServices().Consulta().
  bool Consultar(const std::string& AChave = "", bool AExtrairEventos = false);

  // Cancels each loaded document in turn: its situation is consulted for the protocol, and a
  // cancellation event with the justification is sent as lot ALote. A refusal raises the
  // authority's reason with the local cause; when the log handler takes it, false.
  bool Cancelamento(const std::string& AJustificativa, std::int64_t ALote = 0);
  // Sends the event list (1 to 20 events, each in a call of its own) as lot idLote, completing
  // each event from the loaded document of its key: sequence 1 for 0, the configured
  // environment, the issuer's CNPJ, the key and, for a cancellation, the protocol.
  bool EnviarEvento(std::int64_t idLote);
  // Invalidates the numbers ANumInicial to ANumFinal of a series of the configured model.
  bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                  int ANumInicial, int ANumFinal);
  // The documents of interest to a party from the national distribution; a key is refused
  // (the authority offers no CT-e query by key yet).
  bool DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                       const std::string& ANSU, const std::string& AchNFe = "");
  bool DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
  bool DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU);
  bool DistribuicaoDFePorChaveCTe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchCTe);
  // AStream := the event request's XML as UTF-8 (generated first when empty); true.
  bool GravarStream(std::string& AStream);
  // Mails the event XML, named after the first event's Id, with the events' DACTE as PDF.
  void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                         const std::vector<std::string>& sMensagem = {}, const std::vector<std::string>& sCC = {},
                         const std::vector<std::string>& Anexos = {}, const std::vector<std::string>& sReplyTo = {});

  // Authorised (100, 150) and cancelled (101, 151, 155) protocol statuses.
  static bool cStatConfirmado(int AValue);
  static bool cStatProcessado(int AValue);
  static bool cStatCancelado(int AValue);

  // -- Service addresses.
  // The authority part of a service section: "SVC-AN", "SVC-RS" or "SVC-SP" for their
  // contingency emission types; for EPEC the contingency authority of the state code (empty for
  // a code that is no state); else the state's letters.
  static std::string AutoridadeServico(TZUReTipoEmissao AFormaEmissao, const std::string& AUF, int AUFCodigo);
  using TZUReDFe::LerServicoDeParams;
  // The address of a service for the configured model, authority and environment; Versao comes
  // back as the version of the schema found for the service, else of the address found.
  void LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, std::string& URL);
  using TZUReDFe::LerVersaoDeParams;
  // The service's layout version for the configured state, as "4.00".
  std::string LerVersaoDeParams(TLayOutCTe LayOutServico);
  // The public-consultation page of a state; Versao takes no part.
  std::string GetURLConsulta(int CUF, TZUReTipoAmbiente TipoAmbiente, double Versao = 0);
  // The DACTE QR-code text: the state's base address, "chCTe", "tpAmb" and, in EPEC and FS-DA,
  // "sign", the key's digits signed with the certificate (SHA-1, Base64, URL-escaped).
  std::string GetURLQRCode(int CUF, TZUReTipoAmbiente TipoAmbiente, TZUReTipoEmissao TipoEmissao,
                           const std::string& AChaveCTe, double Versao = 0);
  std::string GetURLQRCode(const TCTe& FCTe);

  // -- Schemas.
  TSchemaCTe IdentificaSchema(const std::string& AXML) const;
  static TSchemaCTe IdentificaSchemaModal(const std::string& AXML);
  static TSchemaCTe IdentificaSchemaEvento(const std::string& AXML);
  // The schema file of a layout's message (found in the schema folder, the highest version not
  // above the one asked); empty when the layout has no schema or none is found.
  std::string GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico);
  std::string GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico, const std::string& APasta);
  // The package folder (PastaDosSchemas unless given) + the schema name + "_v" + version +
  // ".xsd", built without looking for the file; empty when the version is 0.
  std::string GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico, const std::string& APasta) const;
  std::string GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico);
  std::string GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico,
                                       const std::string& APasta) const;

  // -- The calendar of layouts.
  // "CTeOS" for model 67, "GTVe" for 64, "CTe" otherwise.
  static const char* DocumentoDoModelo(int AModelo);
  // The row in force for a CT-e at its own issue date-time (the clock as written), for the
  // environment it is sent to.
  const TLinhaCalendario& LeiauteDoCTe(const TCTe& ACTe) const;
  // The row in force now for the configured model and environment.
  const TLinhaCalendario& LeiauteDeHoje() const;
  // The package of today's row, for messages without a document.
  std::string PastaDosSchemas() override;

  // -- The DACTE contingency data code: 36 digits.
  std::string GerarChaveContingencia(const TCTe& FCTe);

  // -- Print-outs of events and invalidations through the linked DACTE; without one they raise
  // EZUReCTeException "Componente DACTE não associado.".
  void ImprimirEvento();
  void ImprimirEventoPDF();
  void ImprimirInutilizacao();
  void ImprimirInutilizacaoPDF();

private:
  friend class TZUReCTeDACTEClass;

  TZUReCTeDACTEClass& DACTEObrigatorio() const;

  std::unique_ptr<TConhecimentos> FConhecimentos;
  std::unique_ptr<TEventoCTe> FEventoCTe;
  std::unique_ptr<TinutCTe> FInutCTe;
  std::unique_ptr<TWebServices> FWebServices;
  TZUReCTeDACTEClass* FDACTE = nullptr;
};

}  // namespace tarvo::cte
