/*
 * Builds, signs and interprets the request that invalidates a range of note numbers. The address
 * step settles the service version, which the request and the processed document both carry, so it
 * has to run before the message is built. The signed request stays in FPDadosMsg until the answer
 * arrives, because the processed document joins the two.
 */
#include "nfe/services/NFeInutilizacao.h"

#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/enums/ZUReDFeException.h"
#include "dfe/enums/ZUReDFeUtil.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/InutNFe.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RetInutNFe.h"

namespace tarvo::nfe {

TNFeInutilizacao::TNFeInutilizacao(TRAVuZEv* AOwner)
    : TInutilizacaoServicoDFe(AOwner, 55, "da Nota Fiscal Eletronica") {}

TNFeInutilizacao::~TNFeInutilizacao() = default;

void TNFeInutilizacao::Clear() {
  TNFeWebService::Clear();
  // Status and layout are set after the base Clear, which resets the status. DefinirURL later
  // turns this layout into the service to look up.
  FPStatus = TStatusRAVuZEv::stNFeInutilizacao;
  FPLayout = TLayOut::LayNfeInutilizacao;
  LimparResposta();
  FProtocolo.clear();
  FXML_ProcInutNFe.clear();
}

void TNFeInutilizacao::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  bool ok = false;
  const TdfeModeloDF modelo = StrToModeloDF(ok, std::to_string(FModelo));
  if (!ok || (FModelo != 55 && FModelo != 65)) throw ERAVuZEvException("Modelo Inválido: " + std::to_string(FModelo));

  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  // A range is invalidated at the state's own authorizer, also while notes go to contingency.
  double versao = VersaoDFToDbl(c.Geral().VersaoDF());
  // The lookup takes model and state as arguments, so a range of model 65 is resolved as such
  // whatever model the configuration holds.
  RAVuZEv().TZUReDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), c.WebServices().UF(), c.WebServices().Ambiente(),
                                        LayOutToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  // Two fixed decimals, so 4 becomes "4.00", the form the versao attributes use.
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TNFeInutilizacao::DefinirServicoEAction() {
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  const TdfeVersaoDF versao = c.Geral().VersaoDF();
  if (versao == TdfeVersaoDF::ve400) {
    // Layout 4.00 keeps a service and action found by the address lookup and fills in only the
    // empty ones. The last branch below overwrites both.
    DefinirServicoEActionPadrao("NFeInutilizacao4", "nfeInutilizacaoNF", "NfeInutilizacao2");
  } else if (versao == TdfeVersaoDF::ve310 && c.WebServices().UFCodigo() == 29 && FModelo == 55 &&
             c.Geral().FormaEmissao() == TZUReTipoEmissao::teNormal) {
    // Bahia's own 3.10 operation names.
    if (FPServico.empty()) FPServico = GetUrlWsd() + "NfeInutilizacao";
    // The service may come from the lookup, but the action is always rebuilt from it, so the two
    // cannot disagree.
    FPSoapAction = FPServico + "/NfeInutilizacao";
  } else {
    FPServico = GetUrlWsd() + "NfeInutilizacao2";
    FPSoapAction = FPServico;
  }
}

void TNFeInutilizacao::DefinirDadosIntegrador() { DefinirDadosIntegradorMetodo("NfeInutilizacao2Soap12"); }

void TNFeInutilizacao::DefinirDadosMsg() {
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  TinutNFe inut;
  inut.tpAmb = c.WebServices().Ambiente();
  inut.cUF = c.WebServices().UFCodigo();
  inut.ano = FAno;
  inut.CNPJ = FCNPJ;
  inut.modelo = FModelo;
  inut.serie = FSerie;
  inut.nNFIni = FNumeroInicial;
  inut.nNFFin = FNumeroFinal;
  inut.xJust = FJustificativa;
  // Filled by DefinirURL; the same text goes into the ProcInutNFe built from the answer.
  inut.Versao = FPVersaoServico;
  std::string xml;
  try {
    xml = inut.GerarXML();
  } catch (const EZUReDFeException& e) {
    FazerLog(std::string("ERRO: ") + e.what(), false);
    throw;
  }
  // Taken only once the XML was generated, so a failed generation leaves the earlier ID in place.
  FID = inut.ID;
  AssinarXML(ConverterXmlParaUTF8(xml), "inutNFe", "infInut",
             "Falha ao assinar Inutilização Nota Fiscal Eletrônica ");
  // The request travels inside the envelope and the processed document: no declaration.
  FPDadosMsg = RemoverDeclaracaoXml(FPDadosMsg);
}

bool TNFeInutilizacao::TratarResposta() {
  ExtrairRetWS({"nfeInutilizacaoNF2Result", "nfeInutilizacaoNFResult", "nfeResultMsg"}, {"retInutNFe"});
  VerificarSemResposta();

  TRetInutNFe ret;
  ret.XmlRetorno = FPRetWS;
  ret.LerXml(RetWSNo());
  FRetorno = ret.Retorno();
  FProtocolo = ret.nProt;
  FPMsg = ret.xMotivo;

  // 563: the range had been invalidated already; its processed document is kept all the same.
  if (FRetorno.cStat == 102 || FRetorno.cStat == 563) {
    // The document is joined from the texts as sent and received, not rebuilt from fields, since a
    // change inside the signed part would invalidate the signature.
    FXML_ProcInutNFe = std::string(kDeclaracaoUTF8) + "<ProcInutNFe versao=\"" + FPVersaoServico + "\" xmlns=\"" +
                       NAMESPACE_NFE + "\">" + FPDadosMsg + FPRetWS + "</ProcInutNFe>";
    TConfiguracoesNFe& c = ConfiguracoesNFe();
    TArquivosConfNFe& arq = c.Arquivos();
    bool ok = false;
    // The ok result needs no test here: DefinirURL has already refused every model but 55 and 65.
    const std::string modelo = ModeloDFToPrefixo(StrToModeloDF(ok, std::to_string(FModelo)));
    const std::string pasta =
        IncluirSeparador(arq.GetPathInu(arq.SepararPorCNPJ() ? FCNPJ : std::string(), "", modelo));
    // The name is set even when saving is switched off; only the write below depends on the
    // setting.
    FNomeArquivo = pasta + GerarPrefixoArquivo() + "-procInutNFe.xml";
    if (arq.Salvar()) RAVuZEv().Gravar(FNomeArquivo, FXML_ProcInutNFe, "", true);
  }
  // A 563 leaves a processed document behind but still returns false, so success means that this
  // very request invalidated the range.
  return FRetorno.cStat == 102;
}

}  // namespace tarvo::nfe
