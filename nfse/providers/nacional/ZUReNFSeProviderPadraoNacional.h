#pragma once

// The provider of the cities that issue through the national NFS-e API: REST with JSON bodies
// over TLS with the company's certificate. Documents travel as XML inside JSON: the signed DPS
// and the signed event request go gzip-packed and Base64-encoded in a one-member object that
// is POSTed; NFS-e and events come back the same way. Queries are GETs on routes that carry
// their keys. A cancellation is an event; every operation the API lacks stays out of the
// column of offered operations, refused by the provider base.
//
// The route fields describe the operation in progress only: the Preparar hook (or the packing
// step of the two POSTs) sets them, the service factory and the answer handlers read them, so
// one provider object runs one operation at a time.

#include <memory>
#include <string>
#include <vector>

#include "nfse/framework/NFSeWebservice.h"
#include "nfse/providers/comum/ZUReNFSeProviderProprio.h"

namespace tarvo {
struct TLinhaCalendario;
}

namespace tarvo::nfse {

// How the national API's client calls: a bare REST envelope; its operations are the client's.
const TServicoWSNFSe& ServicoPadraoNacional();

// The service of the national API: the REST transport with eight operations that send the
// message as it is (the JSON object of a POST, nothing for a GET, whose route text is only
// saved as the request file).
class TZUReNFSeXWebservicePadraoNacional : public TZUReNFSeXWebservice {
public:
  // AStatusHttp, when given, receives the HTTP status of the answer.
  TZUReNFSeXWebservicePadraoNacional(TZUReNFSeX* AOwner, TMetodo AMetodo, const std::string& AURL,
                                     const std::string& AMethod, int* AStatusHttp = nullptr);
  ~TZUReNFSeXWebservicePadraoNacional() override;

  std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorChave(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string EnviarEvento(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarEvento(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarDFe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarParam(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ObterDANFSE(const std::string& ACabecalho, const std::string& AMSG) override;

protected:
  // A PDF stays as the bytes received; any other answer is read as UTF-8 text.
  std::string TratarXmlRetornado(const std::string& ARetorno) override;

private:
  std::string Enviar(const std::string& AMSG);
  int* FStatusHttp;
};

class TZUReNFSeProviderPadraoNacional : public TZUReNFSeProviderProprio {
public:
  explicit TZUReNFSeProviderPadraoNacional(TZUReNFSeX* AOwner);
  ~TZUReNFSeProviderPadraoNacional() override;

  void Configuracao() override;

  // The national codes of the municipal special regimes ("0" … "6").
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;

  // The event request of the response's pedRegEvento, on one line, unsigned; its ID is set.
  std::string GerarPedidoEvento(TpedRegEvento& Pedido) const;
  // The layout version of the event request of that date ("1.01"): its calendar row's Evento,
  // else the settings' version.
  TVersaoNFSe VersaoDoEvento(TDateTime ADhEvento) const;

  // The DPS of the first Quantas documents loaded, each written and, when asked, signed with the
  // settings' certificate (its infDPS) as the lot building sends it; false with the reason in
  // the response's errors.
  bool GerarDPS(TNFSeWebserviceResponse& Response, int Quantas, bool Assinar, std::vector<std::string>& Dps);
  // The DPS text of the response's ArquivoEnvio validated by the calendar's row of its own date:
  // a row of the reform layout's releases by the program's own tables and rules of its release
  // first (each fault an error with its code), then by the row's package; where the row has none
  // the own check stands alone, and the log and an alert (X800) say so.
  void ValidarDPS(TNFSeWebserviceResponse& Response);

protected:
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TZUReNFSeXWebservice> CriarServiceClient(TMetodo AMetodo) override;
  // For the two POSTs: the checks, then the packing into the JSON body and the route. A DPS of a
  // row of the reform layout's releases is checked by the program's own tables and rules of its
  // release first; where the row has no official package that check stands alone, and the log
  // and an alert of the response say that the DPS was checked without its official schema.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The schema of the package in force at the DPS's own dhEmi (an event request, at its
  // dhEvento), for the environment it is sent to, below the schema folder; when the folder
  // holds no package of the row but the schema file itself, as earlier settings named it, that file.
  std::string CaminhoDoSchema(const TNFSeWebserviceResponse& Response, TMetodo AMetodo,
                              const std::string& Schema) override;

  // One DPS: generated, brought to UTF-8 without line breaks, signed and saved.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultarNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultarNFSeporChave(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultarParam(TNFSeConsultarParamResponse& Response) override;
  void TratarRetornoConsultarParam(TNFSeConsultarParamResponse& Response) override;
  void PrepararObterDANFSE(TNFSeObterDANFSEResponse& Response) override;
  void TratarRetornoObterDANFSE(TNFSeObterDANFSEResponse& Response) override;
  void PrepararEnviarEvento(TNFSeEnviarEventoResponse& Response) override;
  void TratarRetornoEnviarEvento(TNFSeEnviarEventoResponse& Response) override;
  void PrepararConsultarEvento(TNFSeConsultarEventoResponse& Response) override;
  void TratarRetornoConsultarEvento(TNFSeConsultarEventoResponse& Response) override;
  void PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response) override;
  void TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response) override;

private:
  // False, with X999 naming the key, when the key is not a national key (50 digits): the
  // print-out's and the event request's files are named by it.
  bool ChaveAceita(TNFSeWebserviceResponse& Response, const std::string& AChave);
  // A print-out answer: kept as "<key>-nfse.pdf" only when it is a PDF (it begins with "%PDF-")
  // that came with a success status; any other answer is read for the API's messages and ends
  // in an error (X214 when it names none), never in a file.
  void GuardarPDF(TNFSeWebserviceResponse& Response, const std::string& AChave);
  // The event document of an answer read into the response: Id, sequence, date, type and the
  // note's key; the document saved as "<idEvento>-procEveNFSe".
  void LerEvento(const std::string& AXml, TNFSeWebserviceResponse& Response);
  // A returned NFS-e kept: read into the note of its DPS (by number and series, or by issuer,
  // series and number for the distribution; a new note of the list when none matches) and
  // saved as "<key>-nfse.xml". Emission answers also give the note's number and date.
  void ArquivarNFSe(const std::string& AXml, TNFSeWebserviceResponse* Response, bool PorEmitente = false);

  // The row of the calendar in force for the request text (the DPS at its dhEmi, the event
  // request at its dhEvento), with its environment's tpAmb; nullptr when none covers it. Given
  // ADescricao (filled with the document's description), a date no row covers raises instead.
  const TLinhaCalendario* LinhaDoEnvio(const std::string& AXml, bool AEvento, std::string* ADescricao = nullptr) const;

  std::string FpPath;
  std::string FpMethod;
  std::string FpChave;
  int FpTipoConsultaEvento = 1;
  int FpStatusHttp = 0;
};

}  // namespace tarvo::nfse
