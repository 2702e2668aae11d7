#pragma once

// The NF-e component: the document component of goods invoices (NF-e, model 55) and consumer
// invoices (NFC-e, model 65). It owns its NF-e configuration and the note collection, links
// a DANFE print-out, names the schemas and service addresses of the NF-e layout, builds the
// NFC-e QR code, consultation address and contingency key, and reports its activity through
// the status-change event.
//
// Built in two phases like every component: TZUReDFe::Criar<TRAVuZEv>().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dfe/base/Currency.h"
#include "dfe/base/DateTime.h"
#include "dfe/component/ComponenteDFe.h"
#include "dfe/enums/ZUReDFeException.h"
#include "nfe/model/ConversaoNFe.h"
#include "nfe/services/ConfiguracoesNFe.h"

namespace tarvo::nfe {

class TNFe;
class TNotasFiscais;
class TWebServices;
class TEventoNFe;
class TCartaCorrecao;
class TinutNFe;
class TZUReDFeDANFeReport;

// The exception of the NF-e component and its note collection.
class ERAVuZEvException : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
  ~ERAVuZEvException() override;
};

// The shared part of the component: the NF-e settings, the status at rest stIdle and
// stNFeEmail while mailing.
using TComponenteNFe = TComponenteDFe<TConfiguracoesNFe, TStatusRAVuZEv, TStatusRAVuZEv::stIdle,
                                      TStatusRAVuZEv::stNFeEmail>;

class TRAVuZEv : public TComponenteNFe {
public:
  TRAVuZEv();
  ~TRAVuZEv() override;

  // The base set-up (configuration, facade, service list), then the note collection and,
  // last, the service objects.
  void Inicializar() override;

  // ServicoToLayOut, LayOutToSchema, SchemaNFeToStr; empty for a name that is no service.
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override;
  // "NFe" or "NFCe" by Configuracoes.Geral.ModeloDF.
  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  TNotasFiscais& NotasFiscais() const { return *FNotasFiscais; }
  TWebServices& WebServices() const { return *FWebServices; }
  // The invalidation request, for reading a stored one back (print-outs, callers).
  TinutNFe& InutNFe() const { return *FInutNFe; }

  // The linked print-out (not owned); see TZUReDFeDANFeReport for the two-way link.
  TZUReDFeDANFeReport* DANFE() const { return FDANFE; }
  void SetDANFE(TZUReDFeDANFeReport* AValue);

  // -- Sending and services.
  // Signs and validates every note, sends them as batch ALote (at most 50 notes) and fetches
  // the batch result; with Imprimir and a linked DANFE, prints the confirmed notes.
  bool Enviar(std::int64_t ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
  bool Enviar(const std::string& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
  // The situation of the note of key AChave (the collection is emptied first), or of every
  // loaded note without a key; the outcome is read from WebServices.Consulta.
  bool Consultar(const std::string& AChave = "", bool AExtrairEventos = false);

  // Authorised (100, 150) and cancelled (101, 135, 151, 155) protocol statuses.
  static bool CstatConfirmada(int AValue);
  static bool CstatProcessado(int AValue);
  static bool CstatCancelada(int AValue);

  // Whether the note goes through the authorisation service (LayNfeAutorizacao) rather than
  // the older reception: layouts 3.10 and 4.00, except an NFC-e 3.10 of state 13.
  static bool EhAutorizacao(TdfeVersaoDF AVersao, TdfeModeloDF AModelo, int AUFCodigo);
  // The schema a message is validated with, from its content.
  static TSchemaNFe IdentificaSchema(const std::string& AXML);
  // The schema file of a layout's message at that version (found in the schema folder, the
  // highest version not above it); empty when the layout has no schema or none is found.
  std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
  // The same in a package folder (a row's, see LeiauteDaNota).
  std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico, const std::string& APasta);
  // The package folder (PastaDosSchemas unless given) + the event detail's stem (+ the model
  // name for EPEC) + "_v" + version + ".xsd"; empty when the version is 0.
  std::string GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);
  std::string GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico,
                                       const std::string& APasta) const;

  // -- The calendar of layouts.
  // "NFCe" for model 65, "NFe" otherwise.
  static const char* DocumentoDoModelo(int AModelo);
  // The row in force for a note at its own issue date-time, as written in the note's offset,
  // for the environment it is sent to.
  const TLinhaCalendario& LeiauteDaNota(const TNFe& ANFe) const;
  // The row in force now for the configured model and environment.
  const TLinhaCalendario& LeiauteDeHoje() const;
  // The package of today's row: the schemas of messages without a note (status, invalidation,
  // consultation) are those of the day.
  std::string PastaDosSchemas() override;

  // The address, operation and action of a service for the configured state, environment and
  // emission type (the contingency authorities SVC-AN and SVC-RS under their emission types).
  // Versao comes back as the version found.
  // The authority part of a service section: "SVC-AN" or "SVC-RS" for their contingency
  // emission types, else the state's letters.
  static std::string AutoridadeServico(TZUReTipoEmissao AFormaEmissao, const std::string& AUF);
  using TZUReDFe::LerServicoDeParams;
  void LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                          std::string& SoapAction);
  using TZUReDFe::LerVersaoDeParams;
  // The service's layout version for the configured state, as "4.00".
  std::string LerVersaoDeParams(TLayOut LayOutServico);

  // -- NFC-e QR code, consultation address and contingency key.
  // veqr000 for layouts before 4.00; for 4.00 at least veqr100.
  static TdfeVersaoQrCode AjustarVersaoQRCode(TdfeVersaoQrCode AVersaoQRCode, TdfeVersaoDF AVersaoXML);
  // The QR-code text of a note (versions 1, 2 and 3). Versions 1 and 2 need the CSC and raise
  // ERAVuZEvException without one; version 3 signs an offline note with the certificate.
  std::string GetURLQRCode(const TNFe& FNFe);
  // The same texts from the values given (the versions above 1 in the hashed form).
  std::string GetURLQRCode(int CUF, TZUReTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                           const std::string& Destinatario, TDateTime DataHoraEmissao, Currency ValorTotalNF,
                           Currency ValorTotalICMS, const std::string& DigestValue, double Versao);
  // The NFC-e consultation address of the state and environment.
  std::string GetURLConsultaNFCe(int CUF, TZUReTipoAmbiente TipoAmbiente, double Versao);
  // The 36-digit key printed on the DANFE of a note issued on security paper.
  std::string GerarChaveContingencia(const TNFe& FNFe) const;

  // -- Events: the batch to send and the correction letters.
  TEventoNFe& EventoNFe() const { return *FEventoNFe; }
  TCartaCorrecao& CartaCorrecao() const { return *FCartaCorrecao; }
  // Sends the event batch: at most 20 events; sequence 0 becomes 1, the environment is the
  // configured one and, with notes loaded, the author, the key and a cancellation's protocol
  // come from the event's note (consulted when it holds no protocol).
  bool EnviarEvento(std::int64_t idLote);
  // The correction letters of CartaCorrecao.CCe, copied into the event batch and sent.
  bool EnviarCartaCorrecao(std::int64_t idLote);
  // Cancels every loaded note: each consulted for its key and protocol, then sent alone.
  bool Cancelamento(const std::string& AJustificativa, std::int64_t ALote = 0);
  // AStream := the event batch's XML (written first when there is none).
  bool GravarStream(std::string& AStream);
  // The event's XML (its processed form once registered) and its PDF by e-mail.
  void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                         const std::vector<std::string>& sMensagem = {}, const std::vector<std::string>& sCC = {},
                         const std::vector<std::string>& Anexos = {}, const std::vector<std::string>& sReplyTo = {});
  // -- Invalidation, CSC administration and distribution.
  // Invalidates a range of the configured model (WebServices.Inutiliza); true, or raised.
  bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                  int ANumInicial, int ANumFinal);
  // Runs the CSC administration; a negative answer goes through GerarException.
  bool AdministrarCSC(const std::string& ARaizCNPJ, TdfeIndOperacao AIndOP, int AIdCSC,
                      const std::string& ACodigoCSC);
  // Runs the distribution (by NSU when given, else by key when given, else from ultNSU); a
  // negative answer goes through GerarException.
  bool DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                       const std::string& ANSU, const std::string& AchNFe = "");
  bool DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
  bool DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU);
  bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe);

  // -- Print-outs of events and invalidations through the linked DANFE.
  void ImprimirEvento();
  void ImprimirEventoPDF();
  void ImprimirInutilizacao();
  void ImprimirInutilizacaoPDF();

private:
  friend class TZUReDFeDANFeReport;

  // The protocol the consultation gives for a key; a false consultation goes through
  // GerarException with its message.
  std::string ConsultarProtocolo(const std::string& AChave);
  // The address of a QR-code version for the state and environment.
  std::string URLQRCode(int CUF, TZUReTipoAmbiente TipoAmbiente, double VersaoQRCode);
  // The linked print-out; without one the error goes through GerarException (null when handled).
  TZUReDFeDANFeReport* DANFEObrigatorio();

  std::unique_ptr<TNotasFiscais> FNotasFiscais;
  std::unique_ptr<TCartaCorrecao> FCartaCorrecao;
  std::unique_ptr<TEventoNFe> FEventoNFe;
  std::unique_ptr<TinutNFe> FInutNFe;
  std::unique_ptr<TWebServices> FWebServices;
  TZUReDFeDANFeReport* FDANFE = nullptr;
};

// Now in the time zone of the component's setting for its state (the system clock when the
// setting is the system's).
TDateTime DataHoraAtualTimeZone(const TRAVuZEv& AComponente);

}  // namespace tarvo::nfe
