#include "nfe/services/NFeRetRecepcao.h"

#include "dfe/base/ArquivoDuravel.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/ProcDFe.h"
#include "dfe/xml/Gerador.h"
#include "nfe/model/NFe.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

TProcDFe ProtocoloDoLote(const TProtDFeCollectionItem& p, const std::string& versao) {
  TProcDFe r(versao, std::string("xmlns=\"") + NAMESPACE_NFE + "\"", "nfeProc", "NFe");
  r.Protocolo() = p.Protocolo();
  r.chDFe = p.chDFe;
  r.XML_prot = p.XMLprotDFe;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Common to both receipt queries

TNFeConsultaRecibo::TNFeConsultaRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner, &ANotasFiscais), FNFeRetorno(std::make_unique<TRetConsReciDFe>("NFe")) {}

TNFeConsultaRecibo::~TNFeConsultaRecibo() = default;

void TNFeConsultaRecibo::LimparResposta() {
  FPArqEnv = "ped-rec";
  FPArqResp = "pro-rec";
  FRetorno.LimparRetorno();
  FcMsg = 0;
  FxMsg.clear();
  if (FPConfiguracoes) {
    FRetorno.tpAmb = FPConfiguracoes->WebServices().Ambiente();
    FRetorno.cUF = FPConfiguracoes->WebServices().UFCodigo();
  }
  FNFeRetorno = std::make_unique<TRetConsReciDFe>("NFe");
}

void TNFeConsultaRecibo::InicializarServico() {
  InicializarServicoDoLote(FVersaoDF);
}

void TNFeConsultaRecibo::DefinirURL() {
  DefinirURLDoLote(FVersaoDF, TLayOut::LayNfeRetAutorizacao, TLayOut::LayNfeRetRecepcao, FRetorno.tpAmb);
}

void TNFeConsultaRecibo::DefinirServicoEAction() {
  DefinirServicoEActionDoLote(FVersaoDF, TLayOut::LayNfeRetRecepcao, "NfeRetRecepcao2", "NfeRetAutorizacao",
                              "NFeRetAutorizacao4", "nfeRetAutorizacaoLote");
}

void TNFeConsultaRecibo::DefinirDadosIntegrador() { DefinirDadosIntegradorMetodo("NfeRetAutorizacaoLote12"); }

void TNFeConsultaRecibo::DefinirDadosMsg() {
  TConsReciDFe cons(FPVersaoServico, "NFe", std::string("xmlns=\"") + NAMESPACE_NFE + "\"");
  AjustarOpcoes(cons.Gerador().Opcoes());
  cons.tpAmb = FRetorno.tpAmb;
  cons.nRec = Recibo();
  // A receipt of the wrong length only raises an alert; the authorizer gives the verdict.
  cons.GerarXML();
  FPDadosMsg = cons.Gerador().ArquivoFormatoXML;
}

void TNFeConsultaRecibo::LerResposta() {
  ExtrairRetWS({"nfeRetAutorizacaoResult", "nfeRetAutorizacaoLoteResult", "nfeResultMsg", "nfeRetRecepcao2Result"});
  VerificarSemResposta();
  TRetConsReciDFe& r = *FNFeRetorno;
  r.XmlRetorno = FPRetWS;
  r.LerXML(RetWSNo());
  FRetorno = r.Retorno();
  FcMsg = r.cMsg;
  FxMsg = r.xMsg;
  FPMsg = FRetorno.xMotivo;
}

// ---------------------------------------------------------------------------------------------
// Batch result with the notes

TNFeRetRecepcao::TNFeRetRecepcao(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeConsultaRecibo(AOwner, ANotasFiscais) {
  TNFeRetRecepcao::Clear();
}

TNFeRetRecepcao::~TNFeRetRecepcao() = default;

void TNFeRetRecepcao::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeRetRecepcao;
  FPLayout = TLayOut::LayNfeRetRecepcao;
  LimparResposta();
}

bool TNFeRetRecepcao::Executar() {
  TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
  RAVuZEv().SetStatus(TStatusRAVuZEv::stNFeRetRecepcao);
  try {
    RepetirEnquantoEmProcessamento(ws.AguardarConsultaRet(), ws.IntervaloTentativas(), ws.Tentativas(), FAguardar,
                                   [this] { return TNFeWebService::Executar(); });
  } catch (...) {
    RAVuZEv().SetStatus(TStatusRAVuZEv::stIdle);
    throw;
  }
  RAVuZEv().SetStatus(TStatusRAVuZEv::stIdle);
  return FRetorno.cStat == 104 ? FinalizarProcessamento() : false;
}

bool TNFeRetRecepcao::TratarResposta() {
  LerResposta();
  return FRetorno.cStat == 105;
}

void TNFeRetRecepcao::FinalizarServico() {
  // The status stays the batch result's for the whole sequence of queries.
  TDFeWebService::FinalizarServico();
  RAVuZEv().SSL().SetSSLType(FOldSSLType);
  FPHeaderElement = FOldHeaderElement;
}

bool TNFeRetRecepcao::FinalizarProcessamento() {
  TProtDFeCollection& prots = FNFeRetorno->ProtDFe();
  if (prots.Count() > 0) {
    FRetorno.xMotivo = prots.Items(0)->xMotivo;
    FPMsg = FRetorno.xMotivo;
  }

  // One note's fault (a digest that differs, a protocol that does not make an nfeProc, a file
  // that cannot be written) must not keep the others of the batch from their protocols.
  std::string erros;
  // The processed notes of the batch are saved together: flushed at once, each folder once.
  TGravacoesJuntas salvas;
  for (int i = 0; i < prots.Count(); ++i) {
    const TProtDFeCollectionItem& p = *prots.Items(i);
    NotaFiscal* nota = LocalizarNota(p.chDFe);
    if (!nota) continue;
    try {
      ConferirDigest(*nota, p.digVal);
      const bool final = TRAVuZEv::CstatProcessado(p.cStat) || CstatDenegada(p.cStat);
      if (final) GerarNFeProcDaNota(*nota, p.XMLprotDFe, FPVersaoServico);
      GravarProtocoloNaNota(*nota, ProtocoloDoLote(p, FPVersaoServico), FPVersaoServico);
      if (final) SalvarNotaProcessada(*nota);
    } catch (const EZUReDFeException& e) {
      erros += std::string(erros.empty() ? "" : "\r\n") + e.what();
    }
  }
  for (const std::string& falha : salvas.Concluir())
    if (!falha.empty()) erros += std::string(erros.empty() ? "" : "\r\n") + "Não foi possível gravar o arquivo: " + falha;

  TNotasFiscais& notas = *FPNotasFiscais;
  bool algumaConfirmada = false;
  std::string naoConfirmadas;
  for (int i = 0; i < notas.Count(); ++i) {
    const NotaFiscal& n = *notas.Items(i);
    if (n.Confirmada()) {
      algumaConfirmada = true;
    } else {
      naoConfirmadas += std::to_string(n.NFe().Ide.nNF) + "->" + std::to_string(n.cStat()) + "-" + n.Msg() + "\r\n";
    }
  }
  if (!naoConfirmadas.empty()) FPMsg = "Nota(s) não confirmadas:\r\n" + naoConfirmadas;

  if (prots.Count() > 0) {
    FChaveNFe = prots.Items(0)->chDFe;
    FProtocolo = prots.Items(0)->nProt;
    FRetorno.cStat = prots.Items(0)->cStat;
  }

  if (!erros.empty()) {
    bool tratado = false;
    RAVuZEv().FazerLog("ERRO: " + erros, tratado);
    if (!tratado) throw ERAVuZEvException(erros);
  }
  return algumaConfirmada;
}

std::string TNFeRetRecepcao::GerarPrefixoArquivo() {
  // The receipt comes from the authorizer: only its letters and digits name files.
  const std::string recibo = OnlyAlphaNum(Recibo());
  return recibo.empty() ? TNFeWebService::GerarPrefixoArquivo() : recibo;
}

std::string TNFeRetRecepcao::GerarMsgLog() {
  const TRetConsReciDFe& r = *FNFeRetorno;
  return r.TextoLogRetorno(crTodos & ~crDhRecbto) + LinhaLog("Recibo", r.nRec) + LinhaLog("cMsg", std::to_string(r.cMsg)) +
         LinhaLog("xMsg", r.xMsg);
}

// ---------------------------------------------------------------------------------------------
// Stand-alone receipt query

TNFeRecibo::TNFeRecibo(TRAVuZEv* AOwner, TNotasFiscais& ANotasFiscais) : TNFeConsultaRecibo(AOwner, ANotasFiscais) {
  TNFeRecibo::Clear();
}

TNFeRecibo::~TNFeRecibo() = default;

void TNFeRecibo::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stNFeRecibo;
  FPLayout = TLayOut::LayNfeRetRecepcao;
  LimparResposta();
}

bool TNFeRecibo::TratarResposta() {
  LerResposta();
  return FRetorno.cStat == 104;
}

std::string TNFeRecibo::GerarMsgLog() {
  const TRetConsReciDFe& r = *FNFeRetorno;
  return r.TextoLogRetorno(crTodos & ~crDhRecbto) + LinhaLog("Recibo", r.nRec);
}

}  // namespace tarvo::nfe
