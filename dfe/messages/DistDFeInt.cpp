#include "dfe/messages/DistDFeInt.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/RetDistDFeInt.h"
#include "dfe/messages/TextoMensagem.h"

namespace tarvo {

namespace {

// A number of up to 15 digits (anything else counts as 0), written with 15 digits.
std::string NSU15(const std::string& texto) {
  std::string t = Trim(texto);
  std::int64_t n = 0;
  if (!t.empty() && t.size() <= 15 && IsAllDigits(t)) n = StrToInt64Def(t, 0);
  return IntToStrZero(n, 15);
}

}  // namespace

TDistDFeInt::TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg,
                         std::string AtagconsChDFe, std::string AtagchDFe, bool AGerarcUFAutor)
    : FpVersao(std::move(AVersao)),
      FpNameSpace(std::move(ANameSpace)),
      FptagGrupoMsg(std::move(AtagGrupoMsg)),
      FptagconsChDFe(std::move(AtagconsChDFe)),
      FptagchDFe(std::move(AtagchDFe)),
      FpGerarcUFAutor(AGerarcUFAutor) {}

TDistDFeInt::~TDistDFeInt() = default;

std::string TDistDFeInt::GerarXML() const {
  std::string xml;
  if (!FptagGrupoMsg.empty()) xml += "<" + FptagGrupoMsg + ">";
  xml += "<distDFeInt " + FpNameSpace + " versao=\"" + EscaparXml(FpVersao) + "\">";
  xml += "<tpAmb>" + TipoAmbienteToStr(tpAmb) + "</tpAmb>";
  if (FpGerarcUFAutor && cUFAutor > 0) xml += "<cUFAutor>" + std::to_string(cUFAutor) + "</cUFAutor>";
  std::string doc = UpperCase(OnlyAlphaNum(CNPJCPF));
  if (doc.size() == 14)
    xml += "<CNPJ>" + doc + "</CNPJ>";
  else
    xml += "<CPF>" + OnlyNumbers(CNPJCPF) + "</CPF>";
  if (!NSU.empty())
    xml += "<consNSU><NSU>" + NSU15(NSU) + "</NSU></consNSU>";
  else if (!Chave.empty())
    xml += "<" + FptagconsChDFe + "><" + FptagchDFe + ">" + EscaparXml(Chave) + "</" + FptagchDFe + "></" +
           FptagconsChDFe + ">";
  else
    xml += "<distNSU><ultNSU>" + NSU15(ultNSU) + "</ultNSU></distNSU>";
  xml += "</distDFeInt>";
  if (!FptagGrupoMsg.empty()) xml += "</" + FptagGrupoMsg + ">";
  return xml;
}

std::string TDistDFeInt::ObterNomeArquivo() const {
  return FormatDateTime("yyyymmddhhnnss", Now()) + "-con-dist-dfe.xml";
}

void TConsultaDistribuicaoDFe::PreencherPedido(TDistDFeInt& ADist, TZUReTipoAmbiente ATpAmb,
                                               const std::string& AChave) const {
  ADist.tpAmb = ATpAmb;
  ADist.cUFAutor = FcUFAutor;
  ADist.CNPJCPF = Trim(FCNPJCPF);
  ADist.ultNSU = Trim(FultNSU);
  ADist.NSU = Trim(FNSU);
  ADist.Chave = Trim(AChave);
}

std::string TConsultaDistribuicaoDFe::TextoLogDistribuicao(const TRetDistDFeInt& r) {
  return r.TextoLogRetorno(crVersao | crTpAmb | crVerAplic | crCStat | crXMotivo) +
         LinhaLog("Resposta", DataHoraLog(r.dhResp)) + LinhaLog("Último NSU", r.ultNSU) +
         LinhaLog("Máximo NSU", r.maxNSU);
}

std::string TConsultaDistribuicaoDFe::TextoErroDistribuicao() {
  return "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace tarvo
