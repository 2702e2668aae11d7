#include "core/documents/ImpressaoCCe.h"

#include "core/cycle/ConfiguracaoImpressao.h"
#include "core/cycle/Log.h"
#include "core/persistence/RowSet.h"
#include "core/startup/DmConnect.h"
#include "core/startup/DmNfe.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/RetEnvEventoNFe.h"
#include "printouts/nfe/RAVuZEvDANFEFR.h"

namespace tarvo {

void ImprimirCCe(int notaId, int sequencia, const std::string& pathPDF, TDateTime dtSefaz, bool silencioso) {
  if (!DmConnect) throw EZUReException("Módulos de dados não criados");
  TRowSet carta(DmConnect->dbxConexao, "CDSNOTACCE", "NOTACCE", {"CCE_ID"},
                "SELECT C.CCE_PROTOCOLO, C.CCE_SEQUENCIA, C.CCE_TEXTO, C.CCE_XML, N.CHNFE, N.FILE_XML, N.ENV_REC "
                "FROM NOTACCE C JOIN NOTA N ON N.ID = C.NOTA_ID "
                "WHERE C.NOTA_ID = :PRNOTA_ID AND C.CCE_SEQUENCIA = :PR_SEQ");
  carta.SetParametro("PRNOTA_ID", notaId);
  carta.SetParametro("PR_SEQ", sequencia);
  carta.Open();
  if (carta.IsEmpty()) {
    carta.Close();
    if (!silencioso) throw EZUReException("Erro ao abrir registro da carta de correção, entre em contato com a Kelvora");
    return;
  }
  const std::string protocolo = carta.FieldByName("CCE_PROTOCOLO").AsString();
  if (protocolo.empty()) {
    GravarLog(1, "Nota: " + std::to_string(notaId));
    GravarLog(1, "Seq: " + std::to_string(sequencia));
    if (!silencioso) {
      carta.Close();
      throw EZUReException("Esta carta não possui protocolo de autorização");
    }
  }

  // A component of the letter's own, so that the program's event list is left as it was.
  auto componente = TZUReDFe::Criar<nfe::TRAVuZEv>();
  if (dmNfe) componente->Configuracoes().WebServices().SetQuebradeLinha(
                 dmNfe->RAVuZEv().Configuracoes().WebServices().QuebradeLinha());
  auto* ev = componente->EventoNFe().Evento.New();
  nfe::TRetEventoNFe lido;
  lido.XmlRetorno = carta.FieldByName("CCE_XML").AsString();
  if (!Trim(lido.XmlRetorno).empty() && lido.LerXml() && !lido.InfEvento.chNFe.empty()) {
    ev->InfEvento = lido.InfEvento;
    if (lido.retEvento.Count() > 0) ev->RetInfEvento = lido.retEvento.Items(0)->RetInfEvento;
  } else {
    ev->InfEvento.chNFe = carta.FieldByName("CHNFE").AsString();
    ev->InfEvento.detEvento.xCorrecao = carta.FieldByName("CCE_TEXTO").AsString();
  }
  ev->InfEvento.tpEvento = TZUReTipoEvento::teCCe;
  ev->InfEvento.nSeqEvento = sequencia;
  if (ev->InfEvento.id.empty())
    ev->InfEvento.id = "ID110110" + ev->InfEvento.chNFe + IntToStrZero(sequencia, 2);
  if (ev->RetInfEvento.nProt.empty()) ev->RetInfEvento.nProt = protocolo;
  // The registration time of a registered letter is the authority's, whatever time the caller has.
  if (dtSefaz != 0 && ev->RetInfEvento.dhRegEvento == 0) ev->RetInfEvento.dhRegEvento = dtSefaz;
  // The note prints with the letter when its document is stored.
  const std::string xml = carta.FieldByName("FILE_XML").AsString();
  if (!Trim(xml).empty()) {
    try {
      componente->NotasFiscais().LoadFromString(xml);
    } catch (const std::exception&) {
      componente->NotasFiscais().Clear();
    }
  }
  carta.Close();

  printouts::TRAVuZEvDANFEFR danfe;
  danfe.SetRAVuZEv(componente.get());
  danfe.SetFastFileEvento(printouts::ModeloDoPrograma("EventoNFe.xml"));
  if (dmNfe && !dmNfe->ZUReDANFE.Sistema.empty()) danfe.SetSistema(dmNfe->ZUReDANFE.Sistema);
  if (!pathPDF.empty()) {
    danfe.SetMostraPreview(false);
    danfe.SetNomeDocumento(pathPDF);
    danfe.ImprimirEVENTOPDF();
  } else {
    danfe.SetMostraPreview(true);
    danfe.ImprimirEVENTO();
  }
}

}  // namespace tarvo
