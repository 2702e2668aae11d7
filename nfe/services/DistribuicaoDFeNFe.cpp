/*
 * Asks the national environment for documents of interest and stores what comes back. The shared
 * distribution service reads the answer, while this class supplies the NF-e names, the address and
 * the saving. Clear sets the layout that DefinirURL later turns into a service name.
 */
#include "nfe/services/DistribuicaoDFeNFe.h"

#include "dfe/base/StrUtils.h"
#include "dfe/enums/DFeConversao.h"
#include "dfe/messages/DistDFeInt.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/RAVuZEv.h"

namespace tarvo::nfe {

namespace {

// Covers the events of three document families, since TratarResposta holds them all to the same
// SalvarEvento switch.
bool EhEvento(TSchemaDFe s) {
  using S = TSchemaDFe;
  return s == S::schresEvento || s == S::schprocEventoNFe || s == S::schprocEventoCTe || s == S::schprocEventoMDFe;
}

}  // namespace

TDistribuicaoDFe::TDistribuicaoDFe(TRAVuZEv* AOwner)
    : TDistribuicaoDFeServico({"NFe", NAMESPACE_NFE, "NFeDistribuicaoDFe", "nfeDistDFeInteresse", "nfeDadosMsg",
                               {"nfeDistDFeInteresseResult", "nfeResultMsg"}},
                              AOwner) {}

TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusRAVuZEv::stDistDFeInt;
  FPLayout = TLayOut::LayDistDFeInt;
  LimparResposta();
}

void TDistribuicaoDFe::DefinirURL() {
  // Emptied first, so that a lookup that finds nothing leaves no address from an earlier call.
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  const TConfiguracoesNFe& c = ConfiguracoesNFe();
  double versao = VersaoDFToDbl(c.Geral().VersaoDF());
  RAVuZEv().TZUReDFe::LerServicoDeParams(ModeloDFToPrefixo(ObterModeloDF(FChaveDFe)), "AN", c.WebServices().Ambiente(),
                                        LayOutToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = FormatFloatFixed(versao, 2);
}

bool TDistribuicaoDFe::TratarResposta() {
  TRetDistDFeInt& r = LerResposta();

  const TArquivosConfNFe& arq = ConfiguracoesNFe().Arquivos();
  for (const auto& item : r.docZip) {
    if (item->XML.empty()) continue;
    // The reader names and places each document after checking its key; an item it could not
    // name (an unknown schema, a key that failed) has no name and is not saved.
    FNomeArq = item->NomeArq;
    if (FNomeArq.empty()) continue;
    // Listed before the settings are consulted, so the list also names documents that are not
    // written to disk.
    FListaArqs.push_back(FNomeArq);
    // Salvar governs everything; an event needs SalvarEvento as well.
    if (arq.Salvar() && (!EhEvento(item->schema) || arq.SalvarEvento()))
      RAVuZEv().Gravar(FNomeArq, item->XML, "", true);
  }
  return ConcluirResposta();
}

}  // namespace tarvo::nfe
