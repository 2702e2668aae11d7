/*
 * Writes the distribution request and holds the query the family services fill it from. A
 * service's stored inputs pass through PreencherPedido into a TDistDFeInt, whose GerarXML then
 * chooses a single query group by which fields are non-empty. The log and error texts for the
 * exchange are made here too.
 */
#include "dfe/messages/DistDFeInt.h"

#include "dfe/base/DateTime.h"
#include "dfe/base/StrUtils.h"
#include "dfe/messages/RetDistDFeInt.h"
#include "dfe/xml/ElementoXml.h"

namespace tarvo {

namespace {

// A number of up to 15 digits (anything else counts as 0), written with 15 digits.
std::string NSU15(const std::string& texto) {
  std::string t = Trim(texto);
  std::int64_t n = 0;
  // The length test comes before the conversion, so "123" gives 000000000000123 while a text of 16
  // digits gives fifteen zeros.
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
  using E = TElementoXml;
  std::string corpo = E("tpAmb").Texto(TipoAmbienteToStr(tpAmb));
  // A state code of zero or less leaves the element out even when the family asks for it.
  if (FpGerarcUFAutor && cUFAutor > 0) corpo += E("cUFAutor").Texto(std::to_string(cUFAutor));
  const std::string doc = UpperCase(OnlyAlphaNum(CNPJCPF));
  // Punctuation is dropped before counting: "12.ABC.345/01DE-35" becomes 12ABC34501DE35, 14
  // characters, and goes out as CNPJ. Any other length, an empty document included, is written as
  // CPF with its digits only.
  corpo += doc.size() == 14 ? E("CNPJ").Texto(doc) : E("CPF").Texto(OnlyNumbers(CNPJCPF));
  // The test is on the text, not its value: an NSU of "0" still wins over a key that is also
  // filled.
  if (!NSU.empty())
    corpo += E("consNSU").Xml(E("NSU").Texto(NSU15(NSU)));
  else if (!Chave.empty())
    corpo += E(FptagconsChDFe).Xml(E(FptagchDFe).Texto(Chave));
  else
    corpo += E("distNSU").Xml(E("ultNSU").Texto(NSU15(ultNSU)));
  // The namespace comes whole (xmlns="…").
  const std::string dist = E("distDFeInt").AtributosProntos(" " + FpNameSpace).Atributo("versao", FpVersao).Xml(corpo);
  return FptagGrupoMsg.empty() ? dist : E(FptagGrupoMsg).Xml(dist);
}

std::string TDistDFeInt::ObterNomeArquivo() const {
  return FormatDateTime("yyyymmddhhnnss", Now()) + "-con-dist-dfe.xml";
}

void TConsultaDistribuicaoDFe::PreencherPedido(TDistDFeInt& ADist, TZUReTipoAmbiente ATpAmb,
                                               const std::string& AChave) const {
  ADist.tpAmb = ATpAmb;
  ADist.cUFAutor = FcUFAutor;
  // Trimming matters to the choice made in GerarXML: an NSU or key of blanks only becomes empty
  // and lets the next query group be taken.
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
