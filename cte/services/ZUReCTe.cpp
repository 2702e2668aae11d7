/*
 * Takes the loaded CT-e documents through sending, consultation, cancellation and events, and
 * works out the addresses, schema names and contingency texts they need. The documents sit in
 * FConhecimentos and the prepared events in FEventoCTe; the methods set the inputs of a service
 * object held by FWebServices, run it and turn a refusal into an error. Cancelamento builds on
 * this chain: it consults a document, writes one event and leaves the completing and sending to
 * EnviarEvento. GerarException can come back to its caller when the log handler takes the error,
 * which is why a return of false often follows it. Inicializar has to run before these operations,
 * because it creates the objects they use.
 */
#include "cte/services/ZUReCTe.h"

#include <cstdio>

#include "cte/model/CTe.h"
#include "cte/model/ProcCTe.h"
#include "cte/services/CTeConsulta.h"
#include "cte/services/CTeEnvEvento.h"
#include "cte/services/DistribuicaoDFeCTe.h"
#include "cte/services/EventoCTe.h"
#include "cte/services/InutCTe.h"
#include "cte/services/CTeRecepcao.h"
#include "cte/services/CTeRetRecepcao.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/WebServicesCTe.h"
#include "cte/services/ZUReCTeDACTEClass.h"
#include "dfe/base/Modulo11.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/VinculoImpressao.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/transport/DFeHttpBackends.h"

namespace tarvo::cte {

namespace {

// The access key inside an Id ("CTe" + key): CT-e keys travel as their digits.
std::string ChaveDoId(const std::string& id) { return OnlyNumbers(id); }

// The text between the end of AInicio and the start of AFim, from the first AInicio on; empty
// when either is missing.
std::string TextoEntre(const std::string& AXML, const std::string& AInicio, const std::string& AFim) {
  // For "<tpEvento>110111</tpEvento>" with the two tags as markers the result is "110111". The
  // search for AFim begins after AInicio, so an AFim that occurs earlier in the text is not taken.
  std::size_t ini = AXML.find(AInicio);
  if (ini == std::string::npos) return {};
  ini += AInicio.size();
  std::size_t fim = AXML.find(AFim, ini);
  if (fim == std::string::npos) return {};
  return AXML.substr(ini, fim - ini);
}

// The tpAmb code as it appears in the QR-code address: any value other than taProducao gives "2".
std::string LetraAmbiente(TZUReTipoAmbiente a) { return a == TZUReTipoAmbiente::taProducao ? "1" : "2"; }

}  // namespace

EZUReCTeException::~EZUReCTeException() = default;

// Only the HTTP backends are set up here; the four owned objects stay null until Inicializar, so
// accessors such as Conhecimentos() must not be used before it.
TZUReCTe::TZUReCTe() { UsarBackendsHttp(SSL()); }

// Defined here and not in the header, which only forward-declares the four owned types: a
// unique_ptr can delete its object only where the type is complete.
TZUReCTe::~TZUReCTe() {
  // In the order they were made: the list, the event and invalidation requests, the holder.
  FConhecimentos.reset();
  FEventoCTe.reset();
  FInutCTe.reset();
  FWebServices.reset();
  // The print-out is not owned, so it is only unlinked. Without this step its FZUReCTE would go on
  // pointing to a destroyed component.
  DesfazerVinculo(this, FDACTE, &TZUReCTeDACTEClass::FZUReCTE);
}

// The base phase runs first. The document list and the service holder receive this component's
// address and keep to its lifetime, since the component owns them.
void TZUReCTe::Inicializar() {
  TZUReDFe::Inicializar();
  FConhecimentos = std::make_unique<TConhecimentos>(this);
  FEventoCTe = std::make_unique<TEventoCTe>();
  FInutCTe = std::make_unique<TinutCTe>();
  FWebServices = std::make_unique<TWebServices>(this);
}

// An empty result has two causes: the name is no known service, or the service's layout has no
// schema. GerarNomeArqSchema relies on it to stop before searching for a file.
std::string TZUReCTe::NomeServicoToNomeSchema(const std::string& NomeServico) const {
  bool ok = false;
  TLayOutCTe layout = ServicoToLayOutCTe(ok, NomeServico);
  if (!ok) return {};
  TSchemaCTe schema = LayOutCTeToSchema(layout);
  if (schema == TSchemaCTe::schErro) return {};
  return SchemaCTeToStr(schema);
}

std::string TZUReCTe::GetNomeModeloDFe() const { return ModeloCTeToPrefixo(Configuracoes().Geral().ModeloDF()); }

std::string TZUReCTe::GetNameSpaceURI() const { return NAMESPACE_CTE; }

void TZUReCTe::SetDACTE(TZUReCTeDACTEClass* AValue) {
  // The lambda gives the new print-out this component, so that the link is made on both sides.
  LigarVinculo(this, FDACTE, AValue, &TZUReCTeDACTEClass::FZUReCTE,
               [this](TZUReCTeDACTEClass& d) { d.SetZUReCTE(this); });
}

bool TZUReCTe::Enviar(std::int64_t ALote, bool Imprimir, bool ASincrono) {
  return Enviar(std::to_string(ALote), Imprimir, ASincrono);
}

bool TZUReCTe::Enviar(const std::string& ALote, bool Imprimir, bool ASincrono) {
  // Both services are cleared before the first check, so that an error raised below does not leave
  // the answer of an earlier send to be read as this one's.
  FWebServices->Enviar().Clear();
  FWebServices->Retorno().Clear();
  const int quantidade = FConhecimentos->Count();
  if (quantidade == 0) GerarException("ERRO: Nenhum CT-e adicionado ao Lote");
  // The limit depends on the mode, not on the model: 30 loaded documents exceed the synchronous
  // limit of 1 but fit in an asynchronous lot of 50.
  if (ASincrono && quantidade > 1)
    GerarException("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: " +
                   std::to_string(quantidade));
  if (!ASincrono && quantidade > 50)
    GerarException("ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. Quantidade atual: " +
                   std::to_string(quantidade));

  // Signing comes before validation because the CT-e schema requires the signature element; an
  // unsigned document would not pass it.
  FConhecimentos->Assinar();
  FConhecimentos->Validar();
  // What the authority would refuse by its rules is not sent: the log and the error say each
  // rule broken with its code and text.
  std::string regras;
  if (!FConhecimentos->ValidarRegrasdeNegocios(regras)) GerarException(regras);
  // ASincrono has no effect on a CT-e OS here, since EnviaOS takes only the lot. The GTV-e and the
  // simplified CT-e go through Envia like the ordinary CT-e.
  const bool resultado = Configuracoes().Geral().ModeloDF() == TModeloCTe::moCTeOS
                             ? FWebServices->EnviaOS(ALote)
                             : FWebServices->Envia(ALote, ASincrono);
  // Printing looks at each document's own state and not at resultado: in a lot of 3 with 2
  // confirmed, those 2 are printed.
  if (FDACTE && Imprimir)
    for (int i = 0; i < FConhecimentos->Count(); ++i)
      if (FConhecimentos->Items(i)->Confirmado()) FConhecimentos->Items(i)->Imprimir();
  return resultado;
}

bool TZUReCTe::Consultar(const std::string& AChave, bool AExtrairEventos) {
  if (FConhecimentos->Count() == 0 && AChave.empty()) GerarException("ERRO: Nenhum CT-e ou Chave Informada!");
  TCTeConsulta& consulta = FWebServices->Consulta();
  if (!AChave.empty()) {
    // A given key discards the loaded documents, so a caller that still needs them has to load
    // them again afterwards.
    FConhecimentos->Clear();
    consulta.SetCTeChave(AChave);
    consulta.SetExtrairEventos(AExtrairEventos);
    // The result of Executar is not passed on: true means only that the question was asked.
    consulta.Executar();
    return true;
  }
  // The same service object is used for the whole list, so a caller reading it after the loop
  // finds it set to the key of the last document.
  for (int i = 0; i < FConhecimentos->Count(); ++i) {
    consulta.SetCTeChave(FConhecimentos->Items(i)->NumID());
    consulta.SetExtrairEventos(AExtrairEventos);
    consulta.Executar();
  }
  return true;
}

// The documents are handled one by one and nothing is undone: if the third fails, the first two
// stay cancelled and the remaining ones are not tried.
bool TZUReCTe::Cancelamento(const std::string& AJustificativa, std::int64_t ALote) {
  if (FConhecimentos->Count() == 0) {
    GerarException("ERRO: Nenhum CT-e Informado!");
    return false;
  }
  TCTeConsulta& consulta = FWebServices->Consulta();
  for (int i = 0; i < FConhecimentos->Count(); ++i) {
    const Conhecimento& doc = *FConhecimentos->Items(i);
    consulta.SetCTeChave(doc.NumID());
    // Thrown directly instead of through GerarException, so a log handler cannot take this error
    // and let the loop go on without a consulted protocol.
    if (!consulta.Executar()) throw EZUReCTeException(consulta.Msg());
    // Kept as a copy because EnviarEvento may set a new key on this same service object.
    const std::string chave = consulta.CTeChave();

    // The list is emptied on each pass so that a lot carries the cancellation of one document
    // only. Events the caller had prepared in it are lost.
    FEventoCTe->Evento.Clear();
    TInfEvento& ev = FEventoCTe->Evento.New()->InfEvento;
    ev.CNPJ = doc.CTe().emit.CNPJ;
    // The first two digits of an access key are the state code, so a key beginning with 35 gives
    // 35. A key shorter than two characters gives 0.
    ev.SetcOrgao(chave.size() >= 2 ? StrToIntDef(chave.substr(0, 2), 0) : 0);
    ev.dhEvento = Now();
    ev.tpEvento = TZUReTipoEvento::teCancelamento;
    ev.chCTe = chave;
    // If the consultation brought no protocol, EnviarEvento sees the blank field and looks for one
    // itself.
    ev.detEvento.nProt = consulta.Protocolo();
    ev.detEvento.xJust = AJustificativa;
    try {
      if (!EnviarEvento(ALote)) return false;
    } catch (const std::exception& e) {
      // The authority's reason first; the local cause after it, when it is another text.
      const std::string motivo = FWebServices->EnvEvento().EventoRetorno().xMotivo;
      // With the reason "Prazo excedido" and the cause "Falha no envio" both are thrown, on two
      // lines. With the cause "Rejeição: Prazo excedido" the reason is already inside it, and only
      // the cause is thrown.
      const std::string causa = e.what();
      throw EZUReCTeException(motivo.empty() ? causa
                                             : (causa.find(motivo) == std::string::npos ? motivo + "\r\n" + causa
                                                                                        : causa));
    }
  }
  return true;
}

// Completes the events in place and then sends them as one lot. The values filled in stay in
// FEventoCTe after the call, so a second call finds them already set.
bool TZUReCTe::EnviarEvento(std::int64_t idLote) {
  TInfEventoCollection& eventos = FEventoCTe->Evento;
  if (eventos.Count() == 0) {
    GerarException("ERRO: Nenhum Evento adicionado ao Lote");
    return false;
  }
  if (eventos.Count() > 20) {
    GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                   std::to_string(eventos.Count()));
    return false;
  }
  TCTeEnvEvento& servico = FWebServices->EnvEvento();
  servico.SetidLote(idLote);
  for (int i = 0; i < eventos.Count(); ++i) {
    TInfEvento& ev = eventos.Items(i)->InfEvento;
    if (ev.nSeqEvento == 0) ev.nSeqEvento = 1;
    // The environment is always overwritten with the configured one, unlike the other fields,
    // which are filled only when blank or zero.
    ev.tpAmb = Configuracoes().WebServices().Ambiente();
    // With no document loaded there is nothing to complete from: the event goes out with the CNPJ,
    // key and protocol the caller gave it.
    if (FConhecimentos->Count() == 0) continue;

    const std::string chave = OnlyNumbers(ev.chCTe);
    const Conhecimento* doc = nullptr;
    // An event without a key belongs to the first loaded document. Several such events in one lot
    // therefore all take the key of document 0.
    if (chave.empty()) {
      doc = FConhecimentos->Items(0);
    } else {
      // Both sides are compared as digits, so a key written with spaces or with a "CTe" prefix
      // still finds its document. The loop ends at the first match.
      for (int j = 0; j < FConhecimentos->Count() && !doc; ++j)
        if (FConhecimentos->Items(j)->NumID() == chave) doc = FConhecimentos->Items(j);
      if (!doc) {
        GerarException("Não existe CTe com a chave [" + chave + "] carregado");
        return false;
      }
    }
    // From here on doc is not null: each branch above has either set it or returned.
    if (Trim(ev.CNPJ).empty()) ev.CNPJ = doc->CTe().emit.CNPJ;
    if (chave.empty()) ev.chCTe = doc->NumID();
    // The protocol is sought in three places, from the cheapest on: the event itself, the
    // document's stored protocol, and last a consultation of the authority. Other event types are
    // left without one.
    if (Trim(ev.detEvento.nProt).empty() && ev.tpEvento == TZUReTipoEvento::teCancelamento) {
      ev.detEvento.nProt = doc->CTe().procCTe.nProt;
      if (Trim(ev.detEvento.nProt).empty()) {
        TCTeConsulta& consulta = FWebServices->Consulta();
        consulta.SetCTeChave(ev.chCTe);
        if (!consulta.Executar()) {
          GerarException(consulta.Msg());
          return false;
        }
        ev.detEvento.nProt = consulta.Protocolo();
      }
    }
  }
  const bool resultado = servico.Executar();
  if (!resultado) GerarException(servico.Msg());
  return resultado;
}

// The model is taken from the configuration, so it must be set to that of the series being
// invalidated. The true says only that the call came back; a refusal is reported inside Inutiliza.
bool TZUReCTe::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                          int ANumInicial, int ANumFinal) {
  FWebServices->Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie, ANumInicial,
                          ANumFinal);
  return true;
}

bool TZUReCTe::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                               const std::string& ANSU, const std::string& AchNFe) {
  if (!AchNFe.empty()) {
    GerarException("Aguardando a SEFAZ implementar consulta pela chave, já existente para a NF-e.");
    return false;
  }
  TDistribuicaoDFe& dist = FWebServices->DistribuicaoDFe();
  // The service object lives as long as the component, so every input is set on each call, empty
  // ones included. Otherwise an NSU or key from an earlier query would narrow this one.
  dist.SetcUFAutor(AcUFAutor);
  dist.SetCNPJCPF(ACNPJCPF);
  dist.SetultNSU(AultNSU);
  dist.SetNSU(ANSU);
  dist.SetchCTe("");
  const bool resultado = dist.Executar();
  if (!resultado) GerarException(dist.Msg());
  return resultado;
}

bool TZUReCTe::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, "");
}

// The two NSU forms differ in which argument stays empty: here ultNSU is, and in
// DistribuicaoDFePorUltNSU it is the single NSU.
bool TZUReCTe::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, "", ANSU);
}

bool TZUReCTe::DistribuicaoDFePorChaveCTe(int, const std::string&, const std::string&) {
  GerarException("Aguardando a SEFAZ implementar esse recurso já existente para a NF-e.");
  return false;
}

bool TZUReCTe::GravarStream(std::string& AStream) {
  AStream.clear();
  // XML that is already there is handed out as it stands; GerarXml is called only when there is
  // none.
  if (FEventoCTe->XmlEnvio().empty()) FEventoCTe->GerarXml();
  AStream = FEventoCTe->XmlEnvio();
  return true;
}

void TZUReCTe::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                                 const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                                 const std::vector<std::string>& Anexos, const std::vector<std::string>& sReplyTo) {
  std::vector<std::string> anexos = Anexos;
  std::string xml;
  GravarStream(xml);
  // The attachment is named as a processed event: once the event is registered, that is what
  // travels, not the bare request.
  if (FEventoCTe->Evento.Count() > 0 && !FEventoCTe->Evento.Items(0)->RetInfEvento.XML.empty())
    xml = FEventoCTe->Evento.Items(0)->RetInfEvento.XML;
  // Printing comes before ArquivoPDF is read and attached, so that the file exists when the mail
  // is put together. Without a linked DACTE this raises and nothing is mailed.
  ImprimirEventoPDF();
  anexos.push_back(DACTEObrigatorio().ArquivoPDF());
  // The Id starts with letters and only its digits go into the file name. With an empty event list
  // the name is just "-procEventoCTe.xml".
  const std::string id =
      FEventoCTe->Evento.Count() > 0 ? OnlyNumbers(FEventoCTe->Evento.Items(0)->InfEvento.Id) : std::string();
  EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml, id + "-procEventoCTe.xml", sReplyTo, {});
}

bool TZUReCTe::cStatConfirmado(int AValue) { return AValue == 100 || AValue == 150; }
bool TZUReCTe::cStatProcessado(int AValue) { return AValue == 100 || AValue == 150; }
bool TZUReCTe::cStatCancelado(int AValue) { return AValue == 101 || AValue == 151 || AValue == 155; }

// ---------------------------------------------------------------------------------------------
// Service addresses

std::string TZUReCTe::AutoridadeServico(TZUReTipoEmissao AFormaEmissao, const std::string& AUF, int AUFCodigo) {
  // The contingency types with an authority of their own ignore the state. EPEC depends on the
  // state code, because the fallback has to be a different authority from the one that normally
  // serves the state: 35 gives "SVC-RS" and 43 gives "SVC-SP".
  switch (AFormaEmissao) {
    case TZUReTipoEmissao::teSVCAN:
      return "SVC-AN";
    case TZUReTipoEmissao::teSVCRS:
      return "SVC-RS";
    case TZUReTipoEmissao::teSVCSP:
      return "SVC-SP";
    case TZUReTipoEmissao::teDPEC:
      // The EPEC of the states served by São Paulo's and Mato Grosso's own authorities goes to
      // SVC-RS; every other state's to SVC-SP.
      switch (AUFCodigo) {
        case 26: case 35: case 50: case 51:
          return "SVC-RS";
        case 11: case 12: case 13: case 14: case 15: case 16: case 17:
        case 21: case 22: case 23: case 24: case 25: case 27: case 28: case 29:
        case 31: case 32: case 33: case 41: case 42: case 43: case 52: case 53:
          return "SVC-SP";
        // A code outside both lists, such as 0 or 99, has no EPEC authority and gives an empty
        // name.
        default:
          return {};
      }
    default:
      return AUF;
  }
}

void TZUReCTe::LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, std::string& URL) {
  const TConfiguracoesCTe& c = Configuracoes();
  const std::string autoridade =
      AutoridadeServico(c.Geral().FormaEmissao(), c.WebServices().UF(), c.WebServices().UFCodigo());
  // The value the caller passes in Versao is not used: it is replaced by the configured version,
  // which the base lookup starts from and may change. URL is emptied so that an address from an
  // earlier lookup cannot remain.
  Versao = VersaoCTeToDbl(c.Geral().VersaoDF());
  URL.clear();
  TZUReDFe::LerServicoDeParams(GetNomeModeloDFe(), autoridade, c.WebServices().Ambiente(),
                               LayOutCTeToServico(LayOutServico), Versao, URL);
}

std::string TZUReCTe::LerVersaoDeParams(TLayOutCTe LayOutServico) {
  const TConfiguracoesCTe& c = Configuracoes();
  // The state itself is asked and not AutoridadeServico, so a contingency emission type does not
  // change the version returned here.
  double versao = TZUReDFe::LerVersaoDeParams(GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente(),
                                              LayOutCTeToServico(LayOutServico), VersaoCTeToDbl(c.Geral().VersaoDF()));
  return FormatFloatFixed(versao, 2);
}

std::string TZUReCTe::GetURLConsulta(int CUF, TZUReTipoAmbiente TipoAmbiente, double) {
  return LerURLDeParams("CTe", CodigoParaUF(CUF), TipoAmbiente, "URL-ConsultaCTe", 0);
}

std::string TZUReCTe::GetURLQRCode(int CUF, TZUReTipoAmbiente TipoAmbiente, TZUReTipoEmissao TipoEmissao,
                                   const std::string& AChaveCTe, double) {
  // Every model's QR code lives in the CT-e sections.
  std::string url = LerURLDeParams("CTe", CodigoParaUF(CUF), TipoAmbiente, "URL-QRCode", 0);
  // The parameters follow directly on the base address, so the "?" is added only when the table's
  // address does not bring one.
  if (url.find('?') == std::string::npos) url += "?";

  const std::string chave = OnlyNumbers(AChaveCTe);
  std::string parametros = "chCTe=" + chave + "&tpAmb=" + LetraAmbiente(TipoAmbiente);
  // Only these two emission types are signed. What is signed is the bare key, not the whole
  // parameter text, and the certificate has to be loaded before CalcHash can use its private key.
  if (TipoEmissao == TZUReTipoEmissao::teDPEC || TipoEmissao == TZUReTipoEmissao::teFSDA) {
    SSL().CarregarCertificadoSeNecessario();
    const std::string assinatura = SSL().CalcHash(chave, dgstSHA1, outBase64, true);
    // Base64 can contain "+", "/" and "=", which have meanings of their own in a query string, so
    // the signature is escaped.
    parametros += "&sign=" + EscaparParametroURL(assinatura);
  }
  return url + parametros;
}

std::string TZUReCTe::GetURLQRCode(const TCTe& FCTe) {
  // State, environment and emission type come from the document itself, so the address stays right
  // for it when the configuration has changed since.
  return GetURLQRCode(FCTe.ide.cUF, FCTe.ide.tpAmb, FCTe.ide.tpEmis, ChaveDoId(FCTe.infCTe.Id),
                      FCTe.infCTe.versao);
}

// ---------------------------------------------------------------------------------------------
// Schemas

TSchemaCTe TZUReCTe::IdentificaSchema(const std::string& AXML) const {
  // The tests are plain, case-sensitive searches, and the first element found decides. The text
  // shows only that it is a CT-e; which kind comes from the configured model, so a CT-e OS text
  // read while model 57 is configured gives schCTe.
  if (AXML.find("<infCte") != std::string::npos) {
    switch (Configuracoes().Geral().ModeloDF()) {
      case TModeloCTe::moGTVe:
        return TSchemaCTe::schGTVe;
      case TModeloCTe::moCTeOS:
        return TSchemaCTe::schCTeOS;
      case TModeloCTe::moCTeSimp:
        return TSchemaCTe::schCTeSimp;
      default:
        return TSchemaCTe::schCTe;
    }
  }
  if (AXML.find("<infInut") != std::string::npos) return TSchemaCTe::schInutCTe;
  if (AXML.find("<infEvento") != std::string::npos) {
    bool ok = false;
    // All the listed event types share one schema; a type outside the list gives schErro.
    switch (StrToTpEventoCTe(ok, Trim(TextoEntre(AXML, "<tpEvento>", "</tpEvento>")))) {
      case TZUReTipoEvento::teCCe:
      case TZUReTipoEvento::teCancelamento:
      case TZUReTipoEvento::teEPEC:
      case TZUReTipoEvento::teMultiModal:
      case TZUReTipoEvento::teGTV:
      case TZUReTipoEvento::teComprEntrega:
      case TZUReTipoEvento::teCancComprEntrega:
      case TZUReTipoEvento::tePrestDesacordo:
      case TZUReTipoEvento::teCancPrestDesacordo:
        return TSchemaCTe::schEventoCTe;
      default:
        return TSchemaCTe::schErro;
    }
  }
  return TSchemaCTe::schErro;
}

TSchemaCTe TZUReCTe::IdentificaSchemaModal(const std::string& AXML) {
  // The opening marker has no ">" because the element carries attributes. The text found therefore
  // starts with the rest of that tag, which does no harm as only the tags inside it are searched
  // for.
  const std::string modal = Trim(TextoEntre(AXML, "<infModal", "</infModal>"));
  // The closing ">" is part of each tag on purpose: "<rodo" alone would also match "<rodoOS>" and
  // give the wrong road schema.
  static constexpr std::pair<const char*, TSchemaCTe> kModais[] = {
      {"<rodo>", TSchemaCTe::schcteModalRodoviario},   {"<rodoOS>", TSchemaCTe::schcteModalRodoviarioOS},
      {"<aereo>", TSchemaCTe::schcteModalAereo},       {"<aquav>", TSchemaCTe::schcteModalAquaviario},
      {"<duto>", TSchemaCTe::schcteModalDutoviario},   {"<ferrov>", TSchemaCTe::schcteModalFerroviario},
      {"<multimodal>", TSchemaCTe::schcteMultiModal},
  };
  for (const auto& [tag, schema] : kModais)
    if (modal.find(tag) != std::string::npos) return schema;
  return TSchemaCTe::schErro;
}

TSchemaCTe TZUReCTe::IdentificaSchemaEvento(const std::string&) { return TSchemaCTe::schErro; }

std::string TZUReCTe::GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico) {
  return GerarNomeArqSchema(ALayOut, VersaoServico, PastaDosSchemas());
}

std::string TZUReCTe::GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico, const std::string& APasta) {
  std::string nome = NomeServicoToNomeSchema(LayOutCTeToServico(ALayOut));
  if (nome.empty()) return {};
  // A local copy goes to the search, so a version changed there would not reach the caller.
  double versao = VersaoServico;
  return LocalizarArquivoSchema(APasta, nome, versao);
}

std::string TZUReCTe::GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico,
                                              const std::string& APasta) const {
  // A version of 4 gives a name ending in "_v4.00.xsd", with two decimals whatever the number.
  if (VersaoServico == 0) return {};
  return IncluirSeparador(APasta) + SchemaCTeToStr(IdentificaSchemaModal(AXML)) + "_v" +
         FormatFloatFixed(VersaoServico, 2) + ".xsd";
}

std::string TZUReCTe::GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico) {
  // Tested here as well as in the overload, so that a version of 0 returns before PastaDosSchemas
  // looks up today's layout.
  if (VersaoServico == 0) return {};
  return GerarNomeArqSchemaEvento(ASchemaEventoCTe, VersaoServico, PastaDosSchemas());
}

std::string TZUReCTe::GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico,
                                               const std::string& APasta) const {
  // The version in the file name is the one VersaoDoEsquemaCTe gives for this schema, which need
  // not be the version asked for.
  if (VersaoServico == 0) return {};
  return IncluirSeparador(APasta) + SchemaCTeToStr(ASchemaEventoCTe) + "_v" +
         FormatFloatFixed(VersaoDoEsquemaCTe(ASchemaEventoCTe, VersaoServico), 2) + ".xsd";
}

const char* TZUReCTe::DocumentoDoModelo(int AModelo) {
  if (AModelo == 67) return documento::CTeOS;
  if (AModelo == 64) return documento::GTVe;
  return documento::CTe;
}

const TLinhaCalendario& TZUReCTe::LeiauteDoCTe(const TCTe& ACTe) const {
  // Environment and date both come from the document, not from the configuration or the clock. The
  // text names the document, as in "conhecimento 120 série 1".
  return LeiauteEmVigor(DocumentoDoModelo(ACTe.ide.modelo), ACTe.ide.tpAmb, ACTe.ide.dhEmi,
                        "conhecimento " + std::to_string(ACTe.ide.nCT) + " série " + std::to_string(ACTe.ide.serie));
}

const TLinhaCalendario& TZUReCTe::LeiauteDeHoje() const {
  const TConfiguracoesCTe& c = Configuracoes();
  // The current time is taken in the configured state's time zone, so on the night a layout
  // changes it is that state's midnight that counts.
  return LeiauteEmVigor(DocumentoDoModelo(c.Geral().ModeloDFCodigo()), c.WebServices().Ambiente(),
                        DataHoraAtualTimeZone(c.WebServices().TimeZoneConf(), c.WebServices().UF()));
}

std::string TZUReCTe::PastaDosSchemas() { return PastaDoPacote(LeiauteDeHoje()); }

// ---------------------------------------------------------------------------------------------
// Contingency data code

std::string TZUReCTe::GerarChaveContingencia(const TCTe& FCTe) {
  // The code is built from fixed-width fields: state (2), emission digit (1), taker's document
  // (14), value (14), two ICMS flags (1 each) and day (2), 35 digits in all, then a check digit.
  // The first step finds the service taker; both pointers are set together, so testing cnpjcpf
  // covers endereco too, and they point into FCTe without copying.
  const std::string* cnpjcpf = nullptr;
  const TEndereco* endereco = nullptr;
  if (FCTe.ide.modelo == 67) {
    cnpjcpf = &FCTe.toma.CNPJCPF;
    endereco = &FCTe.toma.enderToma;
  } else if (!FCTe.ide.toma4.CNPJCPF.empty()) {
    // A taker described in toma4 comes before the role in toma03, which is read only when toma4
    // has no document number.
    cnpjcpf = &FCTe.ide.toma4.CNPJCPF;
    endereco = &FCTe.ide.toma4.enderToma;
  } else {
    switch (FCTe.ide.toma03.Toma) {
      case TcteTomador::tmRemetente:
        cnpjcpf = &FCTe.rem.CNPJCPF;
        endereco = &FCTe.rem.enderReme;
        break;
      case TcteTomador::tmExpedidor:
        cnpjcpf = &FCTe.exped.CNPJCPF;
        endereco = &FCTe.exped.enderExped;
        break;
      case TcteTomador::tmRecebedor:
        cnpjcpf = &FCTe.receb.CNPJCPF;
        endereco = &FCTe.receb.enderReceb;
        break;
      case TcteTomador::tmDestinatario:
        cnpjcpf = &FCTe.dest.CNPJCPF;
        endereco = &FCTe.dest.enderDest;
        break;
      default:
        break;
    }
  }
  // A bar code short of its fields would be printed and read as another document's data.
  if (!cnpjcpf) {
    GerarException(
        "Tomador do serviço não informado: o código de dados da contingência não pode ser gerado");
    return {};
  }

  // A taker abroad has neither a Brazilian municipality nor a CNPJ or CPF: the state becomes 99
  // and the document field 14 zeros, without reading what the document holds.
  const bool exterior = endereco->UF == "EX";
  std::string codigo;
  if (exterior) {
    codigo = "99";
  } else {
    const std::string municipio = std::to_string(endereco->cMun);
    if (endereco->cMun <= 0 || municipio.size() < 2) {
      GerarException(
          "Município do tomador do serviço inválido: o código de dados da contingência não pode ser gerado");
      return {};
    }
    // The first two digits of the IBGE municipality code are the state: 3550308 gives "35".
    codigo = municipio.substr(0, 2);
  }

  // This digit is the code's own and not the number of the emission type: teContingencia and
  // teDPEC both give 2.
  switch (FCTe.ide.tpEmis) {
    case TZUReTipoEmissao::teContingencia:
    case TZUReTipoEmissao::teDPEC:
      codigo += "2";
      break;
    case TZUReTipoEmissao::teFSDA:
      codigo += "5";
      break;
    default:
      codigo += "0";
      break;
  }

  if (exterior) {
    codigo += std::string(14, '0');
  } else {
    const std::string documento = Trim(*cnpjcpf);
    // The code is digits only: a CNPJ with letters cannot be carried in it.
    if (documento.empty() || OnlyNumbers(documento) != documento) {
      GerarException(
          "CNPJ/CPF do tomador do serviço inválido para o código de dados da contingência: " + documento);
      return {};
    }
    // An 11-digit CPF such as 12345678909 becomes 00012345678909, so that the fields after it keep
    // their positions.
    codigo += PadLeft(documento, 14, '0').substr(0, 14);
  }

  // The value goes in as cents without a separator: 1234.56 becomes 00000000123456.
  codigo += PadLeft(OnlyNumbers(FCTe.vPrest.vTPrest.ToString(2)), 14, '0').substr(0, 14);
  // Each flag is 1 when its amount is not zero and 2 when it is: first the ICMS of the ICMS00
  // group, then that of ICMSOutraUF.
  codigo += FCTe.imp.ICMS.ICMS00.vICMS.IsZero() ? "2" : "1";
  codigo += FCTe.imp.ICMS.ICMSOutraUF.vICMSOutraUF.IsZero() ? "2" : "1";
  codigo += FormatDateTime("dd", FCTe.ide.dhEmi);

  const std::string digitos = OnlyNumbers(codigo);
  // The check digit covers exactly the 35 digits before it and becomes the 36th; a shorter code
  // would get 0.
  const int dv = digitos.size() < 35 ? 0 : DigitoModulo11(std::string_view(digitos).substr(0, 35));
  return codigo + std::to_string(dv);
}

// ---------------------------------------------------------------------------------------------
// Print-outs

TZUReCTeDACTEClass& TZUReCTe::DACTEObrigatorio() const {
  // Thrown directly because the method must return a reference: if a log handler took the error,
  // there would be no print-out to return.
  if (!FDACTE) throw EZUReCTeException("Componente DACTE não associado.");
  return *FDACTE;
}

void TZUReCTe::ImprimirEvento() { DACTEObrigatorio().ImprimirEVENTO(nullptr); }
void TZUReCTe::ImprimirEventoPDF() { DACTEObrigatorio().ImprimirEVENTOPDF(nullptr); }
void TZUReCTe::ImprimirInutilizacao() { DACTEObrigatorio().ImprimirINUTILIZACAO(nullptr); }
void TZUReCTe::ImprimirInutilizacaoPDF() { DACTEObrigatorio().ImprimirINUTILIZACAOPDF(nullptr); }

}  // namespace tarvo::cte
