/*
 * Ties the NF-e component together: it resolves layouts, schemas and service addresses from the
 * configuration, sends notes and events, and builds the NFC-e addresses. The note list, the event
 * list and the web services are shared members created by Inicializar, and the other methods use
 * them without a null check. Callers fill a list first and then call the sending method, which
 * completes, sends and leaves the answers on the web service objects. Correction letters and
 * cancellations both rebuild the shared event list and go through EnviarEvento.
 */
#include "nfe/services/RAVuZEv.h"

#include "dfe/base/Encoding.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/VinculoImpressao.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/enums/ZUReTimeZone.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "nfe/model/NFe.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NFeRetRecepcao.h"
#include "nfe/services/QRCodeNFCe.h"
#include "nfe/services/WebServicesNFe.h"
#include "nfe/services/AdministrarCSCNFCe.h"
#include "nfe/services/DistribuicaoDFeNFe.h"
#include "nfe/services/InutNFe.h"
#include "nfe/services/ZUReDFeDANFeReport.h"

namespace tarvo::nfe {

namespace {

// The access key inside an Id ("NFe" + key): letters and digits, since the CNPJ in force may
// carry letters.
std::string ChaveDoId(const std::string& id) {
  std::string s = Trim(id);
  // The prefix has to go before the filter below, which keeps letters and would leave "NFe" in the
  // key.
  if (StartsText("NFe", s)) s = s.substr(3);
  return UpperCase(OnlyAlphaNum(s));
}

// A recipient's CNPJ (letters kept) or CPF.
std::string DocumentoDestinatario(const std::string& cnpjcpf) { return UpperCase(OnlyAlphaNum(cnpjcpf)); }

TdfeVersaoDF VersaoDoLayout(double versao) {
  bool ok = false;
  return DblToVersaoDF(ok, versao);
}

}  // namespace

ERAVuZEvException::~ERAVuZEvException() = default;

// The HTTP backends are attached at construction, before Inicializar creates the web services that
// need them.
TRAVuZEv::TRAVuZEv() { UsarBackendsHttp(SSL()); }

TRAVuZEv::~TRAVuZEv() {
  // Freed in the order of creation.
  FNotasFiscais.reset();
  FCartaCorrecao.reset();
  FEventoNFe.reset();
  FInutNFe.reset();
  FWebServices.reset();
  // The report is linked and not owned, so the link is undone and the report itself is not deleted
  // here.
  DesfazerVinculo(this, FDANFE, &TZUReDFeDANFeReport::FRAVuZEv);
}

void TRAVuZEv::Inicializar() {
  // The base is initialised first, because the note list and the web services receive this
  // component as their owner.
  TZUReDFe::Inicializar();
  FNotasFiscais = std::make_unique<TNotasFiscais>(this);
  FCartaCorrecao = std::make_unique<TCartaCorrecao>();
  FEventoNFe = std::make_unique<TEventoNFe>();
  FInutNFe = std::make_unique<TinutNFe>();
  FWebServices = std::make_unique<TWebServices>(this);
}

// Goes from service name to layout to schema to text, and gives an empty text when either of the
// first two steps finds nothing. GerarNomeArqSchema relies on that to return an empty path.
std::string TRAVuZEv::NomeServicoToNomeSchema(const std::string& NomeServico) const {
  bool ok = false;
  TLayOut layout = ServicoToLayOut(ok, NomeServico);
  if (!ok) return {};
  TSchemaNFe schema = LayOutToSchema(layout);
  if (schema == TSchemaNFe::schErro) return {};
  return SchemaNFeToStr(schema);
}

// The prefix follows the configured model and not a loaded note; the service lookups and the EPEC
// schema name use it too.
std::string TRAVuZEv::GetNomeModeloDFe() const { return ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF()); }

std::string TRAVuZEv::GetNameSpaceURI() const { return NAMESPACE_NFE; }

void TRAVuZEv::SetDANFE(TZUReDFeDANFeReport* AValue) {
  // Both ends are tied here: FDANFE points to the report, and the callback makes the report point
  // back to this component.
  LigarVinculo(this, FDANFE, AValue, &TZUReDFeDANFeReport::FRAVuZEv,
               [this](TZUReDFeDANFeReport& d) { d.SetRAVuZEv(this); });
}

bool TRAVuZEv::CstatConfirmada(int AValue) { return AValue == 100 || AValue == 150; }
bool TRAVuZEv::CstatProcessado(int AValue) { return AValue == 100 || AValue == 150; }
// These codes share none with the two confirmed ones, so a status is never both confirmed and
// cancelled.
bool TRAVuZEv::CstatCancelada(int AValue) { return AValue == 101 || AValue == 135 || AValue == 151 || AValue == 155; }

bool TRAVuZEv::EhAutorizacao(TdfeVersaoDF AVersao, TdfeModeloDF AModelo, int AUFCodigo) {
  // Only an NFC-e in layout 3.10 depends on the state, being refused for 13. In layout 4.00 it
  // passes on to the next line, which accepts every state.
  if (AModelo == TdfeModeloDF::moNFCe && AVersao == TdfeVersaoDF::ve310) return AUFCodigo != 13;
  return AVersao == TdfeVersaoDF::ve310 || AVersao == TdfeVersaoDF::ve400;
}

// Searches the text without parsing it, and the first match wins: a text holding "<infNFe" counts
// as a note whatever else it contains. A text with none of the four marks also counts as a note.
TSchemaNFe TRAVuZEv::IdentificaSchema(const std::string& AXML) {
  if (Pos("<infNFe", AXML) > 0) return TSchemaNFe::schNfe;
  if (Pos("<infCanc", AXML) > 0) return TSchemaNFe::schcancNFe;
  if (Pos("<infInut", AXML) > 0) return TSchemaNFe::schInutNFe;
  std::size_t ev = AXML.find("<infEvento");
  if (ev == std::string::npos) return TSchemaNFe::schNfe;

  std::string tpEvento;
  std::size_t ini = AXML.find("<tpEvento>");
  if (ini != std::string::npos) {
    // 10 is the length of "<tpEvento>", so the value starts right after the tag.
    ini += 10;
    std::size_t fim = AXML.find("</tpEvento>", ini);
    if (fim != std::string::npos) tpEvento = Trim(AXML.substr(ini, fim - ini));
  }
  if (tpEvento == "110111") return TSchemaNFe::schEnvEventoCancNFe;
  if (tpEvento == "210200" || tpEvento == "210210" || tpEvento == "210220" || tpEvento == "210240")
    return TSchemaNFe::schEnvConfRecebto;
  if (tpEvento == "110140") return TSchemaNFe::schEnvEPEC;
  // Any other event type ends here, as does an event whose tpEvento is absent or not closed.
  return TSchemaNFe::schEnvCCe;
}

std::string TRAVuZEv::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico) {
  // The folder is that of the layout in force today. A document from another date needs the
  // overload that takes its folder.
  return GerarNomeArqSchema(ALayOut, VersaoServico, PastaDosSchemas());
}

std::string TRAVuZEv::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico, const std::string& APasta) {
  std::string nome = NomeServicoToNomeSchema(LayOutToServico(ALayOut));
  if (nome.empty()) return {};
  double versao = VersaoServico;
  return LocalizarArquivoSchema(APasta, nome, versao);
}

std::string TRAVuZEv::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico) {
  // Zero leaves before the folder is resolved, since resolving it needs a calendar line in force
  // today.
  if (VersaoServico == 0) return {};
  return GerarNomeArqSchemaEvento(ASchemaEventoNFe, VersaoServico, PastaDosSchemas());
}

std::string TRAVuZEv::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico,
                                               const std::string& APasta) const {
  if (VersaoServico == 0) return {};
  std::string nome = SchemaEventoToStr(ASchemaEventoNFe);
  // Only the EPEC schema has a file per document model. The version takes two decimals, so 1 ends
  // the name in "_v1.00.xsd".
  if (ASchemaEventoNFe == TSchemaNFe::schEnvEPEC) nome += GetNomeModeloDFe();
  return IncluirSeparador(APasta) + nome + "_v" + FormatFloatFixed(VersaoServico, 2) + ".xsd";
}

// Every model other than 65 is treated as NF-e, including an unset one.
const char* TRAVuZEv::DocumentoDoModelo(int AModelo) { return AModelo == 65 ? documento::NFCe : documento::NFe; }

const TLinhaCalendario& TRAVuZEv::LeiauteDaNota(const TNFe& ANFe) const {
  // The environment and the date come from the note, the date with its own offset, so an old note
  // gets the layout of its issue and not today's. The last argument names the note, as in "nota 12
  // série 1".
  return LeiauteEmVigor(DocumentoDoModelo(ANFe.Ide.modelo), ANFe.Ide.tpAmb,
                        DataHoraComoEscrita(ANFe.Ide.dEmi, ANFe.Ide.dEmiFuso),
                        "nota " + std::to_string(ANFe.Ide.nNF) + " série " + std::to_string(ANFe.Ide.serie));
}

const TLinhaCalendario& TRAVuZEv::LeiauteDeHoje() const {
  const TConfiguracoesNFe& c = Configuracoes();
  // Here the model, environment and clock all come from the configuration, so no note needs to be
  // loaded.
  return LeiauteEmVigor(DocumentoDoModelo(c.Geral().ModeloDFCodigo()), c.WebServices().Ambiente(),
                        DataHoraAtualTimeZone(*this));
}

std::string TRAVuZEv::PastaDosSchemas() { return PastaDoPacote(LeiauteDeHoje()); }

std::string TRAVuZEv::AutoridadeServico(TZUReTipoEmissao AFormaEmissao, const std::string& AUF) {
  // Only the two SVC contingencies change the authority; every other emission form stays with the
  // state given.
  if (AFormaEmissao == TZUReTipoEmissao::teSVCAN) return "SVC-AN";
  if (AFormaEmissao == TZUReTipoEmissao::teSVCRS) return "SVC-RS";
  return AUF;
}

void TRAVuZEv::LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                                  std::string& SoapAction) {
  const TConfiguracoesNFe& c = Configuracoes();
  const std::string autoridade = AutoridadeServico(c.Geral().FormaEmissao(), c.WebServices().UF());
  // Versao goes in as the configured version and is passed on to the lookup together with the
  // three texts. Those are emptied first, so that nothing the caller held before can pass for a
  // result.
  Versao = VersaoDFToDbl(c.Geral().VersaoDF());
  URL.clear();
  Servico.clear();
  SoapAction.clear();
  TZUReDFe::LerServicoDeParams(GetNomeModeloDFe(), autoridade, c.WebServices().Ambiente(),
                               LayOutToServico(LayOutServico), Versao, URL, Servico, SoapAction);
}

std::string TRAVuZEv::LerVersaoDeParams(TLayOut LayOutServico) {
  const TConfiguracoesNFe& c = Configuracoes();
  double versao = TZUReDFe::LerVersaoDeParams(GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente(),
                                              LayOutToServico(LayOutServico), VersaoDFToDbl(c.Geral().VersaoDF()));
  // Always two decimals: 4 gives "4.00".
  return FormatFloatFixed(versao, 2);
}

// ---------------------------------------------------------------------------------------------
// Sending and services

bool TRAVuZEv::Enviar(std::int64_t ALote, bool Imprimir, bool Sincrono, bool Zipado) {
  return Enviar(std::to_string(ALote), Imprimir, Sincrono, Zipado);
}

bool TRAVuZEv::Enviar(const std::string& ALote, bool Imprimir, bool Sincrono, bool Zipado) {
  // Both answers are emptied before the checks, so even a batch refused below leaves no result of
  // an earlier one to be read as its own.
  FWebServices->Enviar().Clear();
  FWebServices->Retorno().Clear();

  const int quantidade = FNotasFiscais->Count();
  if (quantidade <= 0) GerarException("ERRO: Nenhuma NF-e adicionada ao Lote");
  if (quantidade > 50)
    GerarException("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
                   std::to_string(quantidade));

  // Signing comes before validation because it may write the text again and adds the signature;
  // what is validated has to be what is sent.
  FNotasFiscais->Assinar();
  FNotasFiscais->Validar();

  const bool resultado = FWebServices->Envia(ALote, Sincrono, Zipado);

  // Printing waits for the sending because Confirmada reads the protocol status, which a new note
  // gets only from the answer. Notes not confirmed are skipped, and without a report nothing is
  // printed.
  if (Imprimir && FDANFE)
    for (int i = 0; i < FNotasFiscais->Count(); ++i)
      if (FNotasFiscais->Items(i)->Confirmada()) FNotasFiscais->Items(i)->Imprimir();
  return resultado;
}

bool TRAVuZEv::Consultar(const std::string& AChave, bool AExtrairEventos) {
  // A key given by the caller takes precedence and replaces the loaded notes; without one, each
  // loaded note is queried by its own key. Having neither is an error.
  if (FNotasFiscais->Count() == 0 && Trim(AChave).empty())
    GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");

  TNFeConsulta& consulta = FWebServices->Consulta();
  if (!Trim(AChave).empty()) {
    // A key that is refused leaves the loaded notes where they are.
    consulta.SetNFeChave(AChave);
    FNotasFiscais->Clear();
    consulta.SetExtrairEventos(AExtrairEventos);
    consulta.Executar();
  } else {
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
      consulta.SetNFeChave(FNotasFiscais->Items(i)->NumID());
      consulta.SetExtrairEventos(AExtrairEventos);
      consulta.Executar();
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// NFC-e QR code, consultation address and contingency key

TdfeVersaoQrCode TRAVuZEv::AjustarVersaoQRCode(TdfeVersaoQrCode AVersaoQRCode, TdfeVersaoDF AVersaoXML) {
  // veqr000 marks a layout other than 4.00, and the builders treat it as version 1. In layout 4.00
  // an unset version is raised to veqr100, and 2 and 3 stay as configured.
  if (AVersaoXML != TdfeVersaoDF::ve400) return TdfeVersaoQrCode::veqr000;
  if (AVersaoQRCode == TdfeVersaoQrCode::veqr000 || AVersaoQRCode == TdfeVersaoQrCode::veqr100)
    return TdfeVersaoQrCode::veqr100;
  return AVersaoQRCode;
}

std::string TRAVuZEv::URLQRCode(int CUF, TZUReTipoAmbiente TipoAmbiente, double VersaoQRCode) {
  return LerURLDeParams("NFCe", CodigoParaUF(CUF), TipoAmbiente, "URL-QRCode", VersaoQRCode);
}

std::string TRAVuZEv::GetURLQRCode(const TNFe& FNFe) {
  const TGeralConfNFe& geral = Configuracoes().Geral();
  // The layout is the note's own and not the configured one, so a note in an older layout gets the
  // version 1 form even when version 2 or 3 is configured.
  TdfeVersaoQrCode versao = AjustarVersaoQRCode(geral.VersaoQRCode(), VersaoDoLayout(FNFe.infNFe.Versao));

  TDadosQRCodeNFCe d;
  d.Chave = ChaveDoId(FNFe.infNFe.ID);
  d.cUF = FNFe.Ide.cUF;
  d.tpAmb = FNFe.Ide.tpAmb;
  d.dEmi = FNFe.Ide.dEmi;
  d.vNF = FNFe.Total.ICMSTot.vNF;
  d.vICMS = FNFe.Total.ICMSTot.vICMS;
  // The digest exists only once the note is signed, so the address has to be built after signing:
  // version 1 always writes it, version 2 for an offline key.
  d.DigestValue = FNFe.signature.DigestValue;
  const std::string idEstrangeiro = Trim(FNFe.Dest.idEstrangeiro);
  const std::string documento = DocumentoDestinatario(FNFe.Dest.CNPJCPF);
  const TCSCNFCe csc{geral.IdCSC(), geral.CSC()};

  switch (versao) {
    case TdfeVersaoQrCode::veqr200:
      return MontarQRCodeV2(URLQRCode(d.cUF, d.tpAmb, 2.0), d, csc);
    case TdfeVersaoQrCode::veqr300: {
      // Type and recipient stay empty when the note has neither a document nor a foreign id; the
      // offline text then keeps their bars, as in "|vNF|||signature".
      std::string tpIdDest;
      if (!idEstrangeiro.empty()) tpIdDest = "3";
      if (documento.size() == 11) tpIdDest = "2";
      if (documento.size() == 14) tpIdDest = "1";
      std::string dest = idEstrangeiro.empty() ? documento : idEstrangeiro;
      // Capturing this is enough, since the function is called only while MontarQRCodeV3 runs. A
      // key that is not offline never calls it and so needs no certificate. The text is signed as
      // Windows-1252 bytes, as the hashes of the other versions are.
      TAssinarQRCode assinar = [this](const std::string& texto) {
        return SSL().CalcHash(Utf8ToWin1252(texto), dgstSHA1, outBase64, true);
      };
      return MontarQRCodeV3(URLQRCode(d.cUF, d.tpAmb, 3.0), d, tpIdDest, dest, assinar);
    }
    default:
      // A foreign id takes precedence over the CNPJ or CPF.
      d.cDest = idEstrangeiro.empty() ? documento : idEstrangeiro;
      // The date and time take 19 characters and the offset, such as "-03:00", the other 6. The
      // offset is that of the issuer's state on the issue date.
      d.dhEmi = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", d.dEmi) +
                GetUTC(SiglaDaUF(d.cUF), d.dEmi, Configuracoes().WebServices().TimeZoneConf());
      return MontarQRCodeV1(URLQRCode(d.cUF, d.tpAmb, 1.0), d, csc);
  }
}

std::string TRAVuZEv::GetURLQRCode(int CUF, TZUReTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                   const std::string& Destinatario, TDateTime DataHoraEmissao, Currency ValorTotalNF,
                                   Currency ValorTotalICMS, const std::string& DigestValue, double Versao) {
  const TGeralConfNFe& geral = Configuracoes().Geral();
  TdfeVersaoQrCode versao = AjustarVersaoQRCode(geral.VersaoQRCode(), VersaoDoLayout(Versao));
  // The address is looked up with the adjusted version, so that it matches the form of the text
  // built below.
  std::string url = URLQRCode(CUF, TipoAmbiente, VersaoQrCodeToDbl(versao));

  TDadosQRCodeNFCe d;
  d.Chave = ChaveDoId(AChaveNFe);
  d.cUF = CUF;
  d.tpAmb = TipoAmbiente;
  d.dEmi = DataHoraEmissao;
  d.cDest = Trim(Destinatario);
  d.vNF = ValorTotalNF;
  d.vICMS = ValorTotalICMS;
  d.DigestValue = DigestValue;
  const TCSCNFCe csc{geral.IdCSC(), geral.CSC()};

  if (versao == TdfeVersaoQrCode::veqr000 || versao == TdfeVersaoQrCode::veqr100) {
    d.dhEmi = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", d.dEmi) +
              GetUTC(SiglaDaUF(CUF), d.dEmi, Configuracoes().WebServices().TimeZoneConf());
    return MontarQRCodeV1(url, d, csc);
  }
  // Version 3 also comes through here, as the same bar-separated text with 3 after the key and a
  // CSC hash. This form takes no signature, and the recipient is used only by version 1.
  return MontarQRCodeV2(url, d, csc, static_cast<int>(VersaoQrCodeToDbl(versao)));
}

std::string TRAVuZEv::GetURLConsultaNFCe(int CUF, TZUReTipoAmbiente TipoAmbiente, double Versao) {
  // Adjusted as for the QR code, so that both addresses printed on a note belong to the same
  // version.
  TdfeVersaoQrCode versao = AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode(), VersaoDoLayout(Versao));
  return LerURLDeParams("NFCe", CodigoParaUF(CUF), TipoAmbiente, "URL-ConsultaNFCe", VersaoQrCodeToDbl(versao));
}

// The qualifier is needed: without it the name would find this member, which would call itself
// without end.
std::string TRAVuZEv::GerarChaveContingencia(const TNFe& FNFe) const { return nfe::GerarChaveContingencia(FNFe); }

// ---------------------------------------------------------------------------------------------
// Print-outs

TZUReDFeDANFeReport* TRAVuZEv::DANFEObrigatorio() {
  // A report has to be assigned through SetDANFE before any event or invalidation print-out.
  if (!FDANFE) GerarException("Componente DANFE não associado.");
  return FDANFE;
}

void TRAVuZEv::ImprimirEvento() {
  if (auto* d = DANFEObrigatorio()) d->ImprimirEVENTO(nullptr);
}

void TRAVuZEv::ImprimirEventoPDF() {
  if (auto* d = DANFEObrigatorio()) d->ImprimirEVENTOPDF(nullptr);
}

void TRAVuZEv::ImprimirInutilizacao() {
  if (auto* d = DANFEObrigatorio()) d->ImprimirINUTILIZACAO(nullptr);
}

void TRAVuZEv::ImprimirInutilizacaoPDF() {
  if (auto* d = DANFEObrigatorio()) d->ImprimirINUTILIZACAOPDF(nullptr);
}

TDateTime DataHoraAtualTimeZone(const TRAVuZEv& AComponente) {
  const TWebServicesConf& ws = AComponente.Configuracoes().WebServices();
  // The configured zone mode and state decide the time, so today's layout and the date of a
  // cancellation follow one clock.
  return tarvo::DataHoraAtualTimeZone(ws.TimeZoneConf(), ws.UF());
}

// ---------------------------------------------------------------------------------------------
// Events

namespace {

// The key of an event as the notes hold it: its letters and digits.
std::string ChaveDoEvento(const std::string& chave) { return UpperCase(LimparChaveAcesso(chave)); }

}  // namespace

std::string TRAVuZEv::ConsultarProtocolo(const std::string& AChave) {
  TNFeConsulta& consulta = FWebServices->Consulta();
  // Uses the shared query object, so the result of an earlier query is replaced.
  consulta.SetNFeChave(AChave);
  if (!consulta.Executar()) GerarException(consulta.Msg());
  return consulta.Protocolo();
}

bool TRAVuZEv::EnviarEvento(std::int64_t idLote) {
  TInfEventoCollection& eventos = FEventoNFe->Evento;
  if (eventos.Count() == 0) GerarException("ERRO: Nenhum Evento adicionado ao Lote");
  if (eventos.Count() > 20)
    GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                   std::to_string(eventos.Count()));

  TNFeEnvEvento& envio = FWebServices->EnvEvento();
  envio.SetidLote(idLote);

  for (int i = 0; i < eventos.Count(); ++i) {
    TInfEvento& ev = eventos.Items(i)->InfEvento;
    // A sequence left at zero becomes 1, while one set by the caller is kept. The environment
    // below is always overwritten with the configured one.
    if (ev.nSeqEvento == 0) ev.nSeqEvento = 1;
    ev.tpAmb = Configuracoes().WebServices().Ambiente();
    // Without loaded notes there is nothing to complete the event from, so it goes out as the
    // caller filled it.
    if (FNotasFiscais->Count() == 0) continue;

    const std::string chave = ChaveDoEvento(ev.chNFe);
    NotaFiscal* nota = nullptr;
    // An event without a key is taken to belong to the first note. With several notes loaded, each
    // event therefore needs its own key.
    if (chave.empty()) {
      nota = FNotasFiscais->Items(0);
    } else {
      for (int n = 0; n < FNotasFiscais->Count() && !nota; ++n)
        if (FNotasFiscais->Items(n)->NumID() == chave) nota = FNotasFiscais->Items(n);
      if (!nota) {
        GerarException("Não existe NFe com a chave [" + chave + "] carregada");
        continue;
      }
    }
    if (Trim(ev.CNPJ).empty()) ev.CNPJ = nota->NFe().Emit.CNPJCPF;
    // The key is filled in before the protocol is looked for, because the query further down uses
    // it.
    if (chave.empty()) ev.chNFe = nota->NumID();
    // A cancellation needs the authorisation protocol. The one in the event is kept, then the
    // note's own is tried, and only when both are blank is the authority queried.
    if (ev.tpEvento == TZUReTipoEvento::teCancelamento && Trim(ev.detEvento.nProt).empty()) {
      ev.detEvento.nProt = Trim(nota->NFe().procNFe.nProt);
      if (ev.detEvento.nProt.empty()) ev.detEvento.nProt = ConsultarProtocolo(ev.chNFe);
    }
  }

  const bool resultado = envio.Executar();
  if (!resultado) GerarException(envio.Msg());
  return resultado;
}

bool TRAVuZEv::EnviarCartaCorrecao(std::int64_t idLote) {
  // EnviarEvento reads only the shared event list, so the letters are copied into it and replace
  // whatever it held. What EnviarEvento fills in, such as a blank CNPJ, goes to the copies, and
  // the letters stay as the caller wrote them.
  FEventoNFe->Evento.Clear();
  const TInfEventoCollection& cartas = FCartaCorrecao->CCe().Evento;
  for (int i = 0; i < cartas.Count(); ++i) {
    const TInfEvento& de = cartas.Items(i)->InfEvento;
    TInfEvento& para = FEventoNFe->Evento.New()->InfEvento;
    para.id = de.id;
    para.SetcOrgao(de.cOrgao());
    para.tpAmb = de.tpAmb;
    para.CNPJ = de.CNPJ;
    para.chNFe = de.chNFe;
    para.dhEvento = de.dhEvento;
    para.dhEventoFuso = de.dhEventoFuso;
    // The type is forced, whatever the letter carries.
    para.tpEvento = TZUReTipoEvento::teCCe;
    para.nSeqEvento = de.nSeqEvento;
    para.versaoEvento = de.versaoEvento;
    para.detEvento.versao = de.detEvento.versao;
    para.detEvento.descEvento = de.detEvento.descEvento;
    para.detEvento.SetxCondUso(de.detEvento.xCondUso());
    para.detEvento.xCorrecao = de.detEvento.xCorrecao;
  }
  return EnviarEvento(idLote);
}

bool TRAVuZEv::Cancelamento(const std::string& AJustificativa, std::int64_t ALote) {
  if (FNotasFiscais->Count() == 0) GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
  TNFeConsulta& consulta = FWebServices->Consulta();
  // Each note is queried and cancelled in a batch of its own. When one fails the loop stops there,
  // and the events of the notes before it have already been sent.
  for (int i = 0; i < FNotasFiscais->Count(); ++i) {
    const NotaFiscal& nota = *FNotasFiscais->Items(i);
    consulta.SetNFeChave(nota.NumID());
    if (!consulta.Executar()) GerarException(consulta.Msg());

    const std::string chave = consulta.NFeChave();
    // The list is emptied for each note, so that the batch holds one event and never repeats the
    // one before. EnviarEvento sets its sequence and environment.
    FEventoNFe->Evento.Clear();
    TInfEvento& ev = FEventoNFe->Evento.New()->InfEvento;
    ev.CNPJ = nota.NFe().Emit.CNPJCPF;
    // The issuing body is the state in the first two digits of the key: "35…" gives 35. A shorter
    // key, or one that does not start with digits, gives 0.
    ev.SetcOrgao(chave.size() >= 2 ? StrToIntDef(chave.substr(0, 2), 0) : 0);
    ev.dhEvento = DataHoraAtualTimeZone(*this);
    ev.tpEvento = TZUReTipoEvento::teCancelamento;
    ev.chNFe = chave;
    // The protocol comes from the query just made, so it is also there for a note loaded without
    // one.
    ev.detEvento.nProt = consulta.Protocolo();
    ev.detEvento.xJust = AJustificativa;
    // No reason of an earlier call may stand for this one's.
    FWebServices->EnvEvento().Clear();
    try {
      EnviarEvento(ALote);
    } catch (const std::exception& e) {
      // The authority's reason first; the local error beside it, so that a failure before
      // anything was sent is not reported without its cause.
      GerarException(FWebServices->EnvEvento().EventoRetorno().xMotivo, &e);
    }
  }
  return true;
}

bool TRAVuZEv::GravarStream(std::string& AStream) {
  // The batch is written only when there is no text yet. Events changed after that are not in the
  // text returned until XmlEnvio is emptied.
  if (FEventoNFe->XmlEnvio().empty()) FEventoNFe->GerarXml();
  AStream = FEventoNFe->XmlEnvio();
  return true;
}

void TRAVuZEv::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                                 const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                                 const std::vector<std::string>& Anexos, const std::vector<std::string>& sReplyTo) {
  if (FEventoNFe->Evento.Count() == 0) GerarException("ERRO: Nenhum Evento adicionado ao Lote");
  std::vector<std::string> anexos = Anexos;

  // A registered event travels as its processed form (the signed event with the authority's
  // result); before that, as the batch written.
  std::string xml;
  const TInfEventoCollectionItem* primeiro = FEventoNFe->Evento.Count() > 0 ? FEventoNFe->Evento.Items(0) : nullptr;
  if (primeiro && primeiro->RetInfEvento.XML.find("<procEventoNFe") != std::string::npos)
    xml = primeiro->RetInfEvento.XML;
  else
    GravarStream(xml);

  // The PDF is made first because the next line attaches the file it produced; the caller's list
  // is extended as a copy.
  ImprimirEventoPDF();
  if (FDANFE && !FDANFE->ArquivoPDF().empty()) anexos.push_back(FDANFE->ArquivoPDF());

  const std::string id = primeiro ? primeiro->InfEvento.id : std::string();
  // The first two characters of the id are dropped, so "ID110111…" gives a file name starting with
  // "110111". The filter keeps only letters and digits in that part.
  const std::string nome = OnlyAlphaNum(id.size() > 2 ? id.substr(2) : id) + "-procEventoNFe.xml";
  EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml, nome, sReplyTo, {});
}

// ---------------------------------------------------------------------------------------------
// Invalidation, CSC administration and distribution

bool TRAVuZEv::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                          int ANumInicial, int ANumFinal) {
  // The model comes from the configuration, so it has to be set to NFC-e before NFC-e numbers are
  // invalidated.
  return WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie,
                                 ANumInicial, ANumFinal);
}

bool TRAVuZEv::AdministrarCSC(const std::string& ARaizCNPJ, TdfeIndOperacao AIndOP, int AIdCSC,
                              const std::string& ACodigoCSC) {
  TAdministrarCSCNFCe& s = WebServices().AdministrarCSCNFCe();
  // The service object is shared between calls, so every field is set each time and none keeps the
  // value of an earlier request.
  s.SetRaizCNPJ(ARaizCNPJ);
  s.SetindOP(AIndOP);
  s.SetidCsc(AIdCSC);
  s.SetcodigoCsc(ACodigoCSC);
  const bool ok = s.Executar();
  if (!ok) GerarException(s.Msg());
  return ok;
}

bool TRAVuZEv::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                               const std::string& ANSU, const std::string& AchNFe) {
  TDistribuicaoDFe& s = WebServices().DistribuicaoDFe();
  // The three wrappers below fill one of last NSU, NSU and key, and pass the others empty. All are
  // set even so, because an earlier search on the same object may have left a value in them.
  s.SetcUFAutor(AcUFAutor);
  s.SetCNPJCPF(ACNPJCPF);
  s.SetultNSU(AultNSU);
  s.SetNSU(ANSU);
  s.SetchNFe(AchNFe);
  const bool ok = s.Executar();
  if (!ok) GerarException(s.Msg());
  return ok;
}

bool TRAVuZEv::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, "", "");
}

bool TRAVuZEv::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, "", ANSU, "");
}

bool TRAVuZEv::DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, "", "", AchNFe);
}

}  // namespace tarvo::nfe
