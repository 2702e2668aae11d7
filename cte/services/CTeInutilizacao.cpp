/*
 * Asks the authority to invalidate a range of numbers and, on status 102, joins request and answer
 * into one processed document. DefinirURL checks the model and sets FPVersaoServico, which
 * DefinirDadosMsg writes into the request. The signed request then has to stay unchanged in
 * FPDadosMsg until TratarResposta has used it.
 */
#include "cte/services/CTeInutilizacao.h"

#include "cte/model/ProcCTe.h"
#include "cte/services/ConfiguracoesCTe.h"
#include "cte/services/InutCTe.h"
#include "cte/services/ZUReCTe.h"
#include "dfe/base/StrUtils.h"
#include "dfe/component/ZUReXmlUtf8.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/RetornoDFe.h"

namespace tarvo::cte {

TCTeInutilizacao::TCTeInutilizacao(TZUReCTe* AOwner)
    : TInutilizacaoServicoDFe(AOwner, 57, "do Conhecimento Eletronico") {}

TCTeInutilizacao::~TCTeInutilizacao() = default;

void TCTeInutilizacao::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusZUReCTe::stCTeInutilizacao;
  FPLayout = TLayOutCTe::LayCTeInutilizacao;
  LimparResposta();
  FXML_procInutCTe.clear();
}

void TCTeInutilizacao::DefinirURL() {
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  FPHeaderElement = c.Geral().VersaoDF() == TVersaoCTe::ve400 ? std::string() : std::string("cteCabecMsg");
  FPVersaoServico.clear();
  FPURL.clear();
  bool ok = false;
  const TModeloCTe modelo = StrToModeloCTe(ok, std::to_string(FModelo));
  // Recognising the model is not enough: only 57, 64 and 67 pass, and any other is refused before
  // an address is looked up.
  if (!ok || (FModelo != 57 && FModelo != 64 && FModelo != 67))
    throw EZUReCTeException("Modelo Inválido: " + std::to_string(FModelo));
  // A range is invalidated at the state's own authority, also while documents go to contingency.
  double versao = VersaoCTeToDbl(c.Geral().VersaoDF());
  ZUReCTe().TZUReDFe::LerServicoDeParams(ModeloCTeToPrefixo(modelo), c.WebServices().UF(), c.WebServices().Ambiente(),
                                         LayOutCTeToServico(FPLayout), versao, FPURL);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

void TCTeInutilizacao::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "CteInutilizacao";
  FPSoapAction = FPServico + "/cteInutilizacaoCT";
}

void TCTeInutilizacao::DefinirDadosMsg() {
  const TConfiguracoesCTe& c = ConfiguracoesCTe();
  // Thrown before the request is written or signed, so FID and FPDadosMsg are not set by this
  // method.
  if (c.Geral().VersaoDF() == TVersaoCTe::ve400)
    throw EZUReCTeException("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.");
  TinutCTe inut;
  inut.tpAmb = c.WebServices().Ambiente();
  inut.cUF = c.WebServices().UFCodigo();
  inut.ano = FAno;
  inut.CNPJ = FCNPJ;
  inut.modelo = FModelo;
  inut.serie = FSerie;
  inut.nCTIni = FNumeroInicial;
  inut.nCTFin = FNumeroFinal;
  inut.xJust = FJustificativa;
  inut.Versao = FPVersaoServico;
  AjustarOpcoes(inut.Gerador().Opcoes());
  // The alerts do not stop the call: the authority judges the request.
  inut.GerarXML();
  AssinarXML(ConverterXmlParaUTF8(inut.Gerador().ArquivoFormatoXML), "inutCTe", "infInut",
             "Falha ao assinar Inutilização de numeração.");
  // The request travels inside the envelope and the processed invalidation: no declaration.
  FPDadosMsg = RemoverDeclaracaoXml(FPDadosMsg);
  // Taken from the writer, which forms the identifier while generating the XML.
  FID = inut.ID;
}

bool TCTeInutilizacao::TratarResposta() {
  ExtrairResultado({"cteInutilizacaoCTResult"}, {{"retInutCTe"}, NAMESPACE_CTE});
  VerificarSemResposta();
  TRetInutCTe ret;
  ret.XmlRetorno = FPRetWS;
  ret.LerXml();
  FRetorno.versao = ret.versao;
  FRetorno.tpAmb = ret.tpAmb;
  FRetorno.verAplic = ret.verAplic;
  FRetorno.cStat = ret.cStat;
  FRetorno.xMotivo = ret.xMotivo;
  FRetorno.cUF = ret.cUF;
  FRetorno.dhRecbto = ret.dhRecbto;
  // Overwritten by every answer that is read, a refusal included, so it says nothing without the
  // status.
  FProtocolo = ret.nProt;
  FPMsg = ret.xMotivo;

  // Only an invalidated range has a processed invalidation; a 682 answer registers nothing.
  if (FRetorno.cStat == 102) {
    // Both parts are joined as text, the request as signed and the answer as received, because
    // writing them anew could break a signature.
    FXML_procInutCTe = std::string(kDeclaracaoUTF8) + "<ProcInutCTe versao=\"" + FPVersaoServico + "\" xmlns=\"" +
                       NAMESPACE_CTE + "\">" + FPDadosMsg + FPRetWS + "</ProcInutCTe>";
    TArquivosConfCTe& arq = ConfiguracoesCTe().Arquivos();
    // The CNPJ is passed only when folders are separated by it; otherwise the argument is empty.
    const std::string pasta =
        IncluirSeparador(arq.GetPathInu(Now(), arq.SepararPorCNPJ() ? FCNPJ : std::string()));
    const std::string nome = GerarPrefixoArquivo() + "-procInutCTe.xml";
    // Set even when saving is switched off, so a filled name does not prove that the file exists.
    FNomeArquivo = pasta + nome;
    if (arq.Salvar()) ZUReCTe().Gravar(nome, FXML_procInutCTe, pasta, true);
  }
  return FRetorno.cStat == 102;
}

}  // namespace tarvo::cte
