/*
 * Submits the component's documents, as a lot or one alone, and brings the answer back into them.
 * InicializarServico settles the mode and the version first, because the address, service name,
 * body and reading of the answer all depend on them. ModoLote and Empacotado are worked out anew
 * at each step, so the configured model and version and FSincrono must not change during a call. A
 * lot ends with a receipt, while a single document ends with its protocol, envelope and saved
 * file.
 */
#include "cte/services/CTeRecepcao.h"

#include "cte/model/CTe.h"
#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/Conhecimentos.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/xml/ElementoXml.h"

namespace tarvo::cte {

namespace {

// The document's root element as it stands in its signed text: from its start tag to the
// following end tag (the declaration and anything around dropped).
std::string ElementoDoDocumento(const std::string& xml, const std::string& raiz) {
  const std::string abre = "<" + raiz;
  for (std::size_t p = xml.find(abre); p != std::string::npos; p = xml.find(abre, p + 1)) {
    const std::size_t depois = p + abre.size();
    if (depois >= xml.size()) break;
    const char c = xml[depois];
    // The name must end here, or a longer one would match: with root CTe, a tag CTeOS is passed
    // over because the next character is "O".
    if (c != ' ' && c != '>' && c != '\t' && c != '\r' && c != '\n') continue;
    const std::string fecha = "</" + raiz + ">";
    const std::size_t f = xml.find(fecha, depois);
    // Without an end tag the result is empty, so a cut-off document adds nothing to the body.
    if (f == std::string::npos) break;
    return xml.substr(p, f + fecha.size() - p);
  }
  return {};
}

const char* NomeDoModelo(TModeloCTe m) {
  switch (m) {
    case TModeloCTe::moCTeOS: return "CT-e OS";
    case TModeloCTe::moCTeSimp: return "CT-e Simplificado";
    case TModeloCTe::moGTVe: return "GTV-e";
    default: return "CT-e";
  }
}

}  // namespace

TCTeRecepcao::TCTeRecepcao(TZUReCTe* AOwner, TConhecimentos& AConhecimentos) : TCTeWebService(AOwner, &AConhecimentos) {
  // Creates both answer readers, so the accessors and the log can dereference them from the start.
  TCTeRecepcao::Clear();
}

TCTeRecepcao::~TCTeRecepcao() = default;

void TCTeRecepcao::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeRecepcao;
  FPLayout = TLayOutCTe::LayCTeRecepcao;
  FPArqEnv = "env-lot";
  FPArqResp = "rec";
  LimparResposta(FPConfiguracoes);
  FMsgUnZip.clear();
  // The old readers are destroyed here, so a reference obtained from CTeRetornoSincrono before a
  // Clear must not be used after it.
  FRetEnvio = std::make_unique<TretEnvDFe>();
  FCTeRetornoSincrono = std::make_unique<TRetConsSitCTe>(FPVersaoServico);
}

bool TCTeRecepcao::ModoLote() const {
  return ConfiguracoesCTe().Geral().ModeloDF() == TModeloCTe::moCTe && !FSincrono;
}

bool TCTeRecepcao::Empacotado() const {
  // An ordinary CT-e is packed when it goes synchronously and a GTV-e always; the CT-e OS and the
  // simplified CT-e are packed only in layout 4.00.
  const bool v4 = ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400;
  switch (ConfiguracoesCTe().Geral().ModeloDF()) {
    case TModeloCTe::moCTe: return FSincrono;
    case TModeloCTe::moGTVe: return true;
    default: return v4;
  }
}

void TCTeRecepcao::InicializarServico() {
  // Must come before the steps that read FSincrono. The flag stays set after the call, as Clear
  // does not reset it.
  if (ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400) FSincrono = true;
  FVersaoDF = VersaoDosConhecimentos();
  TCTeWebService::InicializarServico();
}

void TCTeRecepcao::DefinirURL() {
  TConfiguracoesCTe& c = ConfiguracoesCTe();
  const bool v4 = c.Geral().VersaoDF() == TVersaoCTe::ve400;
  switch (c.Geral().ModeloDF()) {
    case TModeloCTe::moCTe:
      FPLayout = FSincrono ? TLayOutCTe::LayCTeRecepcaoSinc : TLayOutCTe::LayCTeRecepcao;
      FPHeaderElement = FSincrono || v4 ? "" : "cteCabecMsg";
      break;
    case TModeloCTe::moCTeOS:
      FPLayout = TLayOutCTe::LayCTeRecepcaoOS;
      FPHeaderElement = v4 ? "" : "cteCabecMsg";
      break;
    case TModeloCTe::moCTeSimp:
      FPLayout = TLayOutCTe::LayCTeRecepcaoSimp;
      FPHeaderElement.clear();
      break;
    case TModeloCTe::moGTVe:
      FPLayout = TLayOutCTe::LayCTeRecepcaoGTVe;
      FPHeaderElement.clear();
      break;
  }

  DefinirURLDosConhecimentos(FPLayout, FVersaoDF, FRetorno.tpAmb);
}

void TCTeRecepcao::DefinirServicoEAction() {
  const bool v4 = ConfiguracoesCTe().Geral().VersaoDF() == TVersaoCTe::ve400;
  std::string servico, acao;
  switch (ConfiguracoesCTe().Geral().ModeloDF()) {
    case TModeloCTe::moCTe:
      // No test for 4.00 is needed in this branch, since InicializarServico has already made that
      // layout synchronous.
      if (!FSincrono) {
        servico = "CteRecepcao";
        acao = "/cteRecepcaoLote";
      } else {
        servico = v4 ? "CTeRecepcaoSincV4" : "CteRecepcaoSinc";
        acao = v4 ? "/cteRecepcao" : "/cteRecepcaoSinc";
      }
      break;
    case TModeloCTe::moCTeOS:
      servico = v4 ? "CTeRecepcaoOSV4" : "CteRecepcaoOS";
      acao = v4 ? "/cteRecepcaoOS" : "/cteOSRecepcao";
      break;
    case TModeloCTe::moCTeSimp:
      servico = "CTeRecepcaoSimpV4";
      acao = "/cteRecepcaoSimp";
      break;
    case TModeloCTe::moGTVe:
      servico = v4 ? "CTeRecepcaoGTVeV4" : "CTeRecepcaoGTVe";
      acao = "/cteRecepcaoGTVe";
      break;
  }
  FPServico = GetUrlWsd() + servico;
  FPSoapAction = FPServico + acao;
}

void TCTeRecepcao::DefinirDadosMsg() {
  const TModeloCTe modelo = ConfiguracoesCTe().Geral().ModeloDF();
  const std::string raiz = RaizDoModelo(modelo);
  TConhecimentos& docs = *FPConhecimentos;

  if (ModoLote()) {
    std::string corpo;
    // Each document goes in as its bare signed element, as a declaration in the middle of the lot
    // would make the XML invalid.
    for (int i = 0; i < docs.Count(); ++i) corpo += ElementoDoDocumento(docs.Items(i)->XMLAssinado(), raiz);
    FPDadosMsg = TElementoXml("enviCTe").Atributo("xmlns", NAMESPACE_CTE).Atributo("versao", FPVersaoServico).Xml(
        TElementoXml("idLote").Texto(Lote()) + corpo);
  } else {
    // Outside the lot only item 0 is sent, so a longer list is reported instead of being cut short
    // silently.
    if (docs.Count() > 1) {
      const std::string nome = NomeDoModelo(modelo);
      GerarException("ERRO: Conjunto de " + nome + " transmitidos (máximo de 1 " + nome +
                     ") excedido. Quantidade atual: " + std::to_string(docs.Count()));
    }
    FPDadosMsg = docs.Count() > 0 ? ElementoDoDocumento(docs.Items(0)->XMLAssinado(), raiz) : std::string();
  }

  if (Empacotado()) {
    // Kept before packing, because FPDadosMsg is overwritten on the next line. Gzip gives binary
    // data, which XML text cannot carry, hence the Base64 after it.
    FMsgUnZip = FPDadosMsg;
    FPDadosMsg = EncodeBase64(CompactarGZip(FPDadosMsg));
  }

  // Measured after packing, on the text that really travels. Base64 turns 3 bytes into 4
  // characters, so 3000 compressed bytes count as 4000.
  if (const std::string problema = ProblemaDoTamanho(FPDadosMsg); !problema.empty()) GerarException(problema);
  // A receipt left from an earlier lot must not pass for the answer to this call.
  FRecibo.clear();
}

bool TCTeRecepcao::TratarResposta() {
  ExtrairResultado({"cteRecepcaoLoteResult", "cteRecepcaoOSResult", "cteOSRecepcaoResult", "cteRecepcaoOSCTResult",
                    "cteRecepcaoSincResult", "CTeRecepcaoGTVeResult", "cteRecepcaoSimpResult", "cteRecepcaoResult"},
                   {{"retEnviCte", "retCTe", "retCTeOS", "retEnviOS", "retConsReciCTe", "retCTeSimp", "retGTVe"},
                    NAMESPACE_CTE});

  if (ModoLote()) {
    TretEnvDFe& r = *FRetEnvio;
    r.XmlRetorno = FPRetWS;
    r.LerXml(RetWSNo());
    const bool recebido = GuardarRecibo(r, r.infRec().dhRecbto);
    FPMsg = FRetorno.xMotivo;
    return recebido;
  }

  // The one-document answers have the shape of a situation answer under their own root.
  std::string texto = FPRetWS;
  // Tells whether the name was found, so that a chain with || stops at the first root present and
  // renames only that one.
  auto renomear = [&texto](const char* antigo) {
    if (texto.find(antigo) == std::string::npos) return false;
    texto = StringReplace(texto, antigo, "retConsSitCTe", true, true);
    return true;
  };
  switch (ConfiguracoesCTe().Geral().ModeloDF()) {
    case TModeloCTe::moCTe: renomear("retCTe"); break;
    case TModeloCTe::moCTeOS: renomear("retCTeOS") || renomear("retEnviOS") || renomear("retConsReciCTe"); break;
    case TModeloCTe::moCTeSimp: renomear("retCTeSimp"); break;
    case TModeloCTe::moGTVe: renomear("retGTVe"); break;
  }

  TRetConsSitCTe& r = *FCTeRetornoSincrono;
  r.XmlRetorno = texto;
  r.LerXml();
  const TProcDFe& p = r.protCTe();
  FRetorno = r.Retorno();
  // The protocol's status wins when there is one: an outer 104 with a protocol of 100 gives 100,
  // and without a protocol the 104 stays.
  FRetorno.cStat = p.cStat > 0 ? p.cStat : r.cStat;
  FRetorno.xMotivo = !p.xMotivo.empty() ? p.xMotivo : r.xMotivo;
  FRetorno.dhRecbto = p.dhRecbto;
  FPMsg = FRetorno.xMotivo;

  // Asks the protocol's own status, not the merged one, so an answer without a protocol is never
  // taken for an authorisation.
  if (!TZUReCTe::cStatProcessado(p.cStat)) return false;

  Conhecimento* doc = LocalizarConhecimento(p.chDFe);
  // The authority did authorise the document, so the call succeeds and keeps the number even when
  // the key matches nothing in the list.
  if (!doc) {
    FProtocolo = p.nProt;
    return true;
  }
  // A refused digest leaves the document and the protocol number as they were.
  ConferirDigest(*doc, p.digVal);
  GerarCTeProc(*doc, r.XMLprotCTe, FPVersaoServico);
  FProtocolo = p.nProt;
  TProcCTe& proc = doc->CTe().procCTe;
  proc.Protocolo() = p.Protocolo();
  proc.tpAmb = r.tpAmb;
  proc.verAplic = r.verAplic;
  proc.chCTe = p.chDFe;
  proc.Versao = FPVersaoServico;
  proc.XML_prot = r.XMLprotCTe;
  // Last, when the envelope and the protocol are both in the document.
  SalvarCTeProcessado(*doc);
  return true;
}

std::string TCTeRecepcao::GerarPrefixoArquivo() {
  // A CT-e OS names its files as a document sent alone, whatever the mode.
  const std::string prefixo =
      PrefixoDoEnvio(ConfiguracoesCTe().Geral().ModeloDF() != TModeloCTe::moCTeOS && !FSincrono, FPArqResp);
  // An empty prefix means that PrefixoDoEnvio had none to offer, and the common name is used.
  return prefixo.empty() ? TCTeWebService::GerarPrefixoArquivo() : prefixo;
}

std::string TCTeRecepcao::GerarMsgLog() {
  if (ModoLote()) {
    return TextoLogRecibo(*FRetEnvio, FRetEnvio->infRec().dhRecbto);
  }
  const TRetConsSitCTe& r = *FCTeRetornoSincrono;
  const bool cte = ConfiguracoesCTe().Geral().ModeloDF() == TModeloCTe::moCTe;
  // For an ordinary CT-e the log shows the protocol's status, or the outer one when the protocol's
  // is 0; the other models show the outer status.
  const int status = cte && r.protCTe().cStat != 0 ? r.protCTe().cStat : r.cStat;
  const std::string texto = cte ? r.protCTe().xMotivo : r.xMotivo;
  return r.TextoLogRetorno(crVersao | crTpAmb | crVerAplic) + LinhaLog("Status Código", std::to_string(status)) +
         LinhaLog("Status Descrição", texto) + r.TextoLogRetorno(crCUF) +
         LinhaLog("dhRecbto", cte ? FormatDateTime("dd/mm/yyyy hh:nn:ss", r.protCTe().dhRecbto)
                                  : DataHoraLog(r.protCTe().dhRecbto)) +
         LinhaLog("chCTe", r.chCTe);
}

}  // namespace tarvo::cte
