#pragma once

// The MDF-e component: the document component of the transport manifest (model 58). It owns its
// settings, its manifests and the events being prepared, finds the service addresses of the
// table "ZUReMDFeServicos", asks the calendar of layouts for the package of each manifest and
// event by its own date, builds the QR code, and reports its activity through the status event.
//
// Built in two phases like every component: TZUReDFe::Criar<TZUReMDFe>().

#include <memory>
#include <string>
#include <vector>

#include "dfe/base/ColecaoCopiavel.h"
#include "dfe/component/ComponenteDFe.h"
#include "dfe/enums/ZUReDFeException.h"
#include "mdfe/services/ConfiguracoesMDFe.h"

namespace tarvo {
struct TLinhaCalendario;
}

namespace tarvo::mdfe {

class TMDFe;
class TEventoMDFe;
class TEventosMDFe;  // mdfe/model/EventoMDFe.h
class TManifestos;
class TWebServicesMDFe;

class EZUReMDFeException : public EZUReDFeException {
public:
  using EZUReDFeException::EZUReDFeException;
  ~EZUReMDFeException() override;
};

enum class TStatusZUReMDFe : int {
  stMDFeIdle = 0,
  stMDFeStatusServico,
  stMDFeRecepcao,
  stMDFeRetRecepcao,
  stMDFeConsulta,
  stMDFeConsNaoEnc,
  stMDFeEvento,
  stMDFeDistDFeInt,
  stMDFeEmail,
};

using TComponenteMDFe = TComponenteDFe<TConfiguracoesMDFe, TStatusZUReMDFe, TStatusZUReMDFe::stMDFeIdle,
                                       TStatusZUReMDFe::stMDFeEmail>;

class TZUReMDFe : public TComponenteMDFe {
public:
  TZUReMDFe();
  ~TZUReMDFe() override;

  void Inicializar() override;
  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;

  TManifestos& Manifestos() const { return *FManifestos; }
  TEventosMDFe& Eventos() const { return *FEventos; }
  TWebServicesMDFe& WebServices() const { return *FWebServices; }

  // Signs and validates the loaded manifest (one: the authority takes them one a call) and sends
  // it for authorisation; the authorised one becomes its mdfeProc. A refusal raises the
  // authority's reason; false when the log handler takes it.
  bool Enviar();
  // The situation of the key given, or of the loaded manifest; true once asked: the outcome is
  // read from WebServices().Consulta(), and a loaded manifest of that key takes its protocol.
  bool Consultar(const std::string& AChave = "");
  // The issuer's manifests still open, by its CNPJ or CPF (the settings' issuer when empty).
  bool ConsultarNaoEncerrados(const std::string& ACNPJCPF);
  // Sends every prepared event, each completed from the settings and the loaded manifest of its
  // key: the environment, the authority's code, the author, the protocol and a date; false at
  // the first one refused when the log handler takes the error.
  bool EnviarEvento();
  // The manifests of interest to the configured state from the last NSU on.
  bool DistribuicaoDFe(const std::string& AultNSU);

  // Authorised (100) and the event answers that register an event (134, 135, 136).
  static bool cStatAutorizado(int AValue);
  static bool cStatEventoRegistrado(int AValue);

  // The address and version of a service for a state ("SP") and environment.
  void LerServico(const std::string& AServico, const std::string& AUF, TZUReTipoAmbiente AAmbiente, double& AVersao,
                  std::string& AURL);
  // The QR code: the table's address with chMDFe and tpAmb and, in contingency, "sign": the
  // key signed with the certificate that signs the manifest (SHA-1, Base64, URL-escaped).
  std::string GetURLQRCode(const TMDFe& AMDFe);

  // -- The calendar of layouts.
  const TLinhaCalendario& LeiauteDoMDFe(const TMDFe& AMDFe) const;
  const TLinhaCalendario& LeiauteDoEvento(const TEventoMDFe& AEvento) const;
  const TLinhaCalendario& LeiauteDeHoje() const;
  std::string PastaDosSchemas() override;
  // The schema file of the package folder given.
  static std::string ArquivoSchema(const std::string& APasta, const std::string& ANome);

private:
  std::unique_ptr<TManifestos> FManifestos;
  std::unique_ptr<TEventosMDFe> FEventos;
  std::unique_ptr<TWebServicesMDFe> FWebServices;
};

}  // namespace tarvo::mdfe
