#include "nfe/services/AdministrarCSCNFCe.h"

#include <vector>

#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/transport/DFeWebService.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

constexpr const char* kMascara = "****";

// Every occurrence of the code replaced by the mask.
void Mascarar(std::string& texto, const std::string& codigo) {
  // A real code has 16 to 36 characters; a trivial value would mask unrelated text.
  if (codigo.size() < 8) return;
  for (std::size_t p = texto.find(codigo); p != std::string::npos; p = texto.find(codigo, p + 4))
    texto.replace(p, codigo.size(), kMascara);
}

}  // namespace

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TRAVuZEv* AOwner)
    : TNFeWebService(AOwner), FretAdmCSCNFCe(std::make_unique<TRetAdmCSCNFCe>()) {}

TAdministrarCSCNFCe::~TAdministrarCSCNFCe() = default;

void TAdministrarCSCNFCe::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stAdmCSCNFCe;
  FPLayout = TLayOut::LayAdministrarCSCNFCe;
  FPArqEnv = "ped-csc";
  FPArqResp = "csc";
  FretAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::InicializarServico() {
  TNFeWebService::InicializarServico();
  FPHeaderElement = "nfeCabecMsg";
}

void TAdministrarCSCNFCe::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CscNFCe";
  FPSoapAction = FPServico + "/admCscNFCe";
}

void TAdministrarCSCNFCe::DefinirDadosMsg() {
  TAdmCSCNFCe adm;
  adm.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
  adm.raizCNPJ = FRaizCNPJ;
  adm.indOP = FindOP;
  adm.idCsc = FidCsc;
  adm.codigoCsc = FcodigoCsc;
  adm.Versao = FPVersaoServico;
  FPDadosMsg = adm.GerarXML();
}

bool TAdministrarCSCNFCe::TratarResposta() {
  ExtrairRetWS({"admCscNFCeResult"});
  VerificarSemResposta();
  TRetAdmCSCNFCe& r = *FretAdmCSCNFCe;
  r.XmlRetorno = FPRetWS;
  r.LerXml(RetWSNo());
  FPMsg = r.xMotivo;
  return r.cStat >= 150 && r.cStat <= 153;
}

std::string TAdministrarCSCNFCe::GerarMsgLog() {
  return FretAdmCSCNFCe->TextoLogRetorno(crVersao | crTpAmb | crCStat | crXMotivo);
}

std::string TAdministrarCSCNFCe::GerarMsgErro(const std::exception&) {
  return "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.";
}

void TAdministrarCSCNFCe::VerificarSemResposta() {
  if (!FPRetWS.empty()) return;
  std::string msg = "Erro ao obter resposta do webservice.";
  if (!FPRetornoWS.empty()) msg += "\r\n" + ConteudoParaGravar(FPRetornoWS);
  throw EZUReDFeException(msg);
}

std::string TAdministrarCSCNFCe::ConteudoParaGravar(const std::string& xml) const {
  std::string texto = TNFeWebService::ConteudoParaGravar(xml);
  std::vector<std::string> codigos = {Trim(FcodigoCsc)};
  for (const auto& item : FretAdmCSCNFCe->dadosCsc) codigos.push_back(Trim(item->codigoCsc));
  if (FPRAVuZEv) codigos.push_back(Trim(FPRAVuZEv->Configuracoes().Geral().CSC()));
  for (const std::string& c : codigos) Mascarar(texto, c);
  // An answer sent as escaped text keeps its codes out of the element masking above.
  std::string saida;
  const std::string abre = "&lt;codigoCsc&gt;", fecha = "&lt;/codigoCsc&gt;";
  std::size_t i = 0;
  for (std::size_t p = texto.find(abre); p != std::string::npos; p = texto.find(abre, i)) {
    std::size_t f = texto.find(fecha, p + abre.size());
    if (f == std::string::npos) break;
    saida.append(texto, i, p + abre.size() - i);
    saida += kMascara;
    i = f;
  }
  saida.append(texto, i, std::string::npos);
  return saida;
}

}  // namespace tarvo::nfe
