/*
 * Sends a batch of signed notes and reads the answer in one of two shapes, a receipt or a note's
 * protocol. Initialisation fixes the layout version from the notes and may force synchronous mode;
 * address, operation and message then depend on both. FRespostaAssincrona records which shape was
 * read, and the log text follows it. A receipt ends the work here, while a protocol is checked
 * against its note, written into it and saved.
 */
#include "nfe/services/NFeRecepcao.h"

#include "dfe/base/Base64.h"
#include "dfe/base/Compressao.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/RetEnvDFe.h"
#include "dfe/ssl/DFeSSL.h"
#include "dfe/xml/ElementoXml.h"
#include "dfe/xml/ZUReXmlBase.h"
#include "dfe/xml/ZUReXmlDocument.h"
#include "nfe/model/NFe.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/ConsSitNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

// The first NFe element of a note text, declaration and surroundings dropped.
std::string ElementoNFe(const std::string& xml) {
  std::size_t ini = std::string::npos;
  // The character after "<NFe" has to end the tag name, so a longer name with the same beginning
  // is passed over and the search goes on behind it.
  for (std::size_t p = xml.find("<NFe"); p != std::string::npos; p = xml.find("<NFe", p + 4)) {
    const char c = p + 4 < xml.size() ? xml[p + 4] : '\0';
    if (c == ' ' || c == '>' || c == '\t' || c == '\r' || c == '\n') {
      ini = p;
      break;
    }
  }
  if (ini == std::string::npos) return {};
  const std::size_t fim = xml.find("</NFe>", ini);
  // The 6 is the length of "</NFe>", so the closing tag is included. An element that is never
  // closed gives an empty text.
  return fim == std::string::npos ? std::string() : xml.substr(ini, fim + 6 - ini);
}

// The reception time of a batch answer: from layout 3.10 on it stands beside infRec, before
// that inside it.
TDateTime DhRecbtoDoLote(const TretEnvDFe& r, const TZUReXmlNode* lido) {
  if (r.infRec().dhRecbto != 0) return r.infRec().dhRecbto;
  try {
    TZUReXmlDocument doc;
    const TZUReXmlNode* raiz = RaizDoRetorno(lido, r.XmlRetorno, doc);
    if (!raiz) return 0;
    return ObterConteudoNode(raiz->Childrens().FindAnyNs("dhRecbto"), TZUReTipoCampo::tcDatHor).AsDateTime();
  } catch (const std::exception&) {
    // An unreadable time becomes 0 instead of an error, so the receipt itself can still be stored.
    return 0;
  }
}

}  // namespace

TNFeRecepcao::TNFeRecepcao(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais) : TNFeWebService(AOwner, &ANotasFiscais) {
  // Creates the two answer objects that the reading and log methods dereference without a null
  // test. The qualified name makes plain that no override of a derived class runs from a
  // constructor.
  TNFeRecepcao::Clear();
}

TNFeRecepcao::~TNFeRecepcao() = default;

void TNFeRecepcao::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeRecepcao;
  FPLayout = TLayOut::LayNfeRecepcao;
  FPArqEnv = "env-lot";
  FPArqResp = "rec";
  LimparResposta(FPConfiguracoes);
  // Both answers are replaced, not emptied, so a reference taken from an earlier answer is no
  // longer valid after Clear.
  FRetEnvNFe = std::make_unique<TretEnvDFe>();
  FRetConsSitNFe = std::make_unique<TRetConsSitNFe>(FPVersaoServico);
}

// The count limits are tested before the base initialisation, so an oversized batch raises before
// the service state is touched. 50 NF-e pass and 51 raise; for NFC-e 2 already raise.
void TNFeRecepcao::InicializarServico() {
  TConfiguracoesNFe& c = ConfiguracoesNFe();
  TNotasFiscais& notas = *FPNotasFiscais;
  if (c.Geral().ModeloDF() == TdfeModeloDF::moNFCe) {
    FSincrono = true;
    if (notas.Count() > 1)
      GerarException("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: " +
                     std::to_string(notas.Count()));
  } else if (notas.Count() > 50) {
    GerarException("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
                   std::to_string(notas.Count()));
  }
  // Once the authority takes only synchronous requests (rejection 129), every batch goes so:
  // the day of the request counts here, not the notes' issue dates.
  if (!FSincrono) {
    const TLinhaCalendario& hoje = RAVuZEv().LeiauteDeHoje();
    if (!hoje.Regras.AutorizacaoAssincrona) {
      // A synchronous request takes one note here, so a larger batch is refused instead of being
      // split. A single note is switched over silently, and the switch outlasts this send because
      // Clear keeps Sincrono.
      if (notas.Count() > 1)
        GerarException("ERRO: Autorização somente síncrona a partir de " + hoje.InicioTexto() + " (" +
                       hoje.NomeDocumento() + ", " + NomeAmbiente(hoje.Ambiente) + "): o lote de " +
                       std::to_string(notas.Count()) + " NF-e deve ser enviado uma nota por vez");
      FSincrono = true;
    }
  }
  // Fills FVersaoDF from the notes; the address, operation and message steps all read it.
  InicializarServicoDoLote(FVersaoDF);
}

void TNFeRecepcao::DefinirURL() {
  // Also chooses FPLayout between authorisation and the older reception, which the next steps
  // test.
  DefinirURLDoLote(FVersaoDF, TLayOut::LayNfeAutorizacao, TLayOut::LayNfeRecepcao, FRetorno.tpAmb);
}

void TNFeRecepcao::DefinirServicoEAction() {
  DefinirServicoEActionDoLote(FVersaoDF, TLayOut::LayNfeRecepcao, "NfeRecepcao2", "NfeAutorizacao", "NFeAutorizacao4",
                              "nfeAutorizacaoLote");
  if (FZipado) {
    // Appended to the action just chosen, so it has to come second. With the default names, 4.00
    // ends in "nfeAutorizacaoLoteZIP" and an older authorisation in "NfeAutorizacaoLoteZip".
    FPSoapAction += FVersaoDF < TdfeVersaoDF::ve400 ? "LoteZip" : "ZIP";
    FPBodyElement = "nfeDadosMsgZip";
  } else {
    FPBodyElement = "nfeDadosMsg";
  }
}

void TNFeRecepcao::DefinirDadosIntegrador() {
  TNFeWebService::DefinirDadosIntegrador();
  auto integrador = RAVuZEv().Integrador();
  // The parameters below describe the first note only, so an empty collection has nothing to pass.
  if (!integrador || FPNotasFiscais->Count() == 0) return;
  const TNFe& nfe = FPNotasFiscais->Items(0)->NFe();
  integrador->SetParametro("versaoDados", FormatFloatFixed(nfe.infNFe.Versao, 2));
  integrador->SetParametro("NumeroNFCe", OnlyNumbers(nfe.infNFe.ID));
  integrador->SetParametro("DataHoraNFCeGerado", FormatDateTime("yyyymmddhhnnss", nfe.Ide.dEmi));
  integrador->SetParametro("ValorNFCe", FormatFloatFixed(nfe.Total.ICMSTot.vNF.ToDouble(), 2));
  integrador->SetMetodo("NfeAutorizacaoLote12", ConfiguracoesNFe().WebServices().AmbienteCodigo() == 2);
}

void TNFeRecepcao::DefinirDadosMsg() {
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  std::string indSinc;
  // The older reception layout has no indSinc, so the variable stays empty and adds nothing to the
  // batch. Otherwise it is written in both cases, as 1 or 0.
  if (FPLayout == TLayOut::LayNfeAutorizacao || c.Geral().ModeloDF() == TdfeModeloDF::moNFCe ||
      FVersaoDF > TdfeVersaoDF::ve300)
    indSinc = TElementoXml("indSinc").Texto(FSincrono ? "1" : "0");

  std::string notas;
  // The signed texts are joined as they stand; writing the notes anew from the model could alter
  // signed content and break the signatures.
  for (int i = 0; i < FPNotasFiscais->Count(); ++i) notas += ElementoNFe(FPNotasFiscais->Items(i)->XMLAssinado());

  FPDadosMsg = TElementoXml("enviNFe").Atributo("xmlns", NAMESPACE_NFE).Atributo("versao", FPVersaoServico).Xml(
      TElementoXml("idLote").Texto(FLote) + indSinc + notas);
  // The declaration goes inside the packed text, ahead of enviNFe. Compression comes first and
  // Base64 second, because the gzip bytes cannot stand in XML as they are.
  if (FZipado) FPDadosMsg = EncodeBase64(CompactarGZip(std::string(kDeclaracaoUTF8) + FPDadosMsg));

  // Measured after packing, so a zipped batch is judged by the length of its Base64 text.
  if (const std::string problema = ProblemaDoTamanho(FPDadosMsg); !problema.empty()) GerarException(problema);
  FRecibo.clear();
}

bool TNFeRecepcao::LeituraAssincrona() const {
  return !FSincrono ||
         (ConfiguracoesNFe().Geral().ModeloDF() != TdfeModeloDF::moNFCe && FVersaoDF < TdfeVersaoDF::ve310);
}

bool TNFeRecepcao::LerRespostaAssincrona() {
  TretEnvDFe& r = *FRetEnvNFe;
  r.XmlRetorno = FPRetWS;
  r.LerXml(RetWSNo());
  const bool recebido = GuardarRecibo(r, DhRecbtoDoLote(r, RetWSNo()));
  FPMsg = FRetorno.xMotivo;
  return recebido;
}

bool TNFeRecepcao::TratarResposta() {
  // Settled before the extraction, which may raise, because GerarMsgLog uses it to choose the
  // answer object to print.
  FRespostaAssincrona = LeituraAssincrona();
  ExtrairRetWS({"nfeAutorizacaoLoteResult", "nfeAutorizacaoResult", "nfeAutorizacaoLoteZipResult", "nfeResultMsg",
                "nfeResultMsgZip", "nfeRecepcaoLote2Result"},
               {"retEnviNFe"});
  VerificarSemResposta();

  if (FRespostaAssincrona) return LerRespostaAssincrona();

  // The synchronous answer has the shape of a situation answer: the batch's status and the
  // note's protocol.
  TRetConsSitNFe& r = *FRetConsSitNFe;
  r.XmlRetorno = FPRetWS;
  r.LerXml(RetWSNo());
  // The authorizer may take a batch sent for synchronous processing for later processing: the
  // answer is then a receipt, queried as that of any asynchronous batch.
  if (r.cStat == 103 && r.XMLprotNFe.empty()) {
    // The flag turns so that the log prints the receipt, and the same FPRetWS is read a second
    // time, now into FRetEnvNFe.
    FRespostaAssincrona = true;
    return LerRespostaAssincrona();
  }

  const TProcDFe& p = r.protNFe();
  // The status is the note's, when its protocol came.
  FRetorno = r.Retorno();
  FRecibo = r.nRec;
  // A batch status of 104 with a note status of 100 leaves 100 here. Without a protocol p.cStat is
  // 0 and the batch's own code stays.
  FRetorno.cStat = p.cStat > 0 ? p.cStat : r.cStat;
  FRetorno.xMotivo = !p.xMotivo.empty() ? p.xMotivo : r.xMotivo;
  FPMsg = FRetorno.xMotivo;

  const bool autorizada = TRAVuZEv::CstatProcessado(p.cStat);
  // A denied note is processed too: it keeps its protocol and its nfeProc.
  if (r.cStat != 104 || (!autorizada && !CstatDenegada(p.cStat)) || r.XMLprotNFe.empty()) return false;

  // Reached only with batch status 104, a note authorised or denied, and a protocol text. A
  // rejected note returned false above with its model untouched.
  FProtocolo = p.nProt;
  if (NotaFiscal* nota = LocalizarNota(p.chDFe)) {
    // The digest comes first, since a mismatch raises before the note is changed. The nfeProc and
    // the protocol then have to be in the note before it is saved.
    ConferirDigest(*nota, p.digVal);
    GerarNFeProcDaNota(*nota, r.XMLprotNFe, FPVersaoServico);
    GravarProtocoloNaNota(*nota, p, FPVersaoServico);
    SalvarNotaProcessada(*nota);
  }
  // A denied note has been stored by now, yet the send still counts as unsuccessful.
  return autorizada;
}

std::string TNFeRecepcao::GerarPrefixoArquivo() {
  // An empty prefix from the batch helper means that the general naming of the base applies.
  const std::string prefixo = PrefixoDoEnvio(!FSincrono, FPArqResp);
  return prefixo.empty() ? TNFeWebService::GerarPrefixoArquivo() : prefixo;
}

std::string TNFeRecepcao::GerarMsgLog() {
  if (!FRespostaAssincrona) {
    const TRetConsSitNFe& r = *FRetConsSitNFe;
    return r.TextoLogRetorno(crVersao | crTpAmb | crVerAplic) + LinhaLog("Status Código", std::to_string(r.protNFe().cStat)) +
           LinhaLog("Status Descrição", r.protNFe().xMotivo) + r.TextoLogRetorno(crCUF) +
           LinhaLog("dhRecbto", DataHoraLog(r.dhRecbto)) + LinhaLog("chNFe", r.chNfe);
  }
  return TextoLogRecibo(*FRetEnvNFe, FRetorno.dhRecbto);
}

}  // namespace tarvo::nfe
