#include "core/cycle/EmissaoCTe.h"

#include <QSqlQuery>
#include <QVariant>

#include <utility>
#include <vector>

#include "core/base/Configuracao.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/cycle/Cancelamento.h"
#include "core/cycle/ConsultaCTe.h"
#include "core/cycle/Consulta.h"
#include "core/cycle/EnvioCTe.h"
#include "core/cycle/ResumoCiclo.h"
#include "core/datamodules/DMCTe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RetornoERP.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "dfe/enums/ZUReDFeException.h"

namespace tarvo {

namespace {

// The CT-e of the database that does not answer its consultation: sent again.
constexpr int kCTeNaoConsta = 217;

struct TFechaNotaCTe {
  ~TFechaNotaCTe() {
    try {
      Nota_Close();
    } catch (...) {
    }
  }
};

void ModulosDoCTeCriados() {
  if (!DMCTe || !dmNfe || !DmDao) throw EZUReException("Módulos de dados não criados");
}

// The answer stored in the CT-e's row: authorised (25) with its processed text, the DACTE
// printed (or only written as PDF, as the printing settings say) after the commit; refused
// (21) with the code and reason; without an answer, a history row saying it goes again.
void GuardarRespostaCTe(const std::string& chave, const TRespostaEnvioCTe& r) {
  bool entregaAgendada = false;
  {
    TTransacaoGlobal transacao;
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    TRowSet& nota = DmDao->cdsNota;
    nota.Edit();
    if (r.cStat == 0) {
      entregaAgendada = Save_Log(10, Utf8Substr("Não enviado, vai de novo no próximo ciclo: " + r.Erro, 0, 255), 0);
    } else {
      nota.FieldByName("CSTAT").SetAsInteger(r.cStat);
      if (r.Autorizado) {
        nota.FieldByName("FILE_XML").SetAsString(DMCTe->XMLCarregado());
        nota.FieldByName("NPROT").SetAsString(r.nProt);
        entregaAgendada = Save_Log(25, "", r.dhRecbto);
      } else {
        entregaAgendada = Save_Log(21, Utf8Substr(std::to_string(r.cStat) + " - " + r.xMotivo, 0, 255), r.dhRecbto);
      }
    }
    if (nota.State() != TEstadoRowSet::dsBrowse) nota.Post();
    transacao.Commit();
  }
  DmDao->ArquivarAposCommit(entregaAgendada);
  if (r.cStat == 0) {
    GravarLog(2, "CT-e " + chave + " sem resposta: " + r.Erro);
    ProblemaNoCiclo("CT-e " + chave + " sem resposta, vai de novo no próximo ciclo: " + r.Erro);
    return;
  }
  if (!r.Autorizado) {
    GravarLog(2, "CT-e " + chave + " rejeitado: " + std::to_string(r.cStat) + " - " + r.xMotivo);
    ContarNoCiclo(TContagemCiclo::ccRejeitada);
    ProblemaNoCiclo("CT-e " + chave + " rejeitado: " + std::to_string(r.cStat) + " - " + r.xMotivo);
    return;
  }
  ContarNoCiclo(TContagemCiclo::ccAutorizada);
  try {
    if (!Nota_Open(chave)) throw EZUReException("ERRO FATAL ! \r" + chave);
    PrintDACTE(false, false, "");
  } catch (const EZUReDFeExceptionDispositivo&) {
    throw;
  } catch (const std::exception& e) {
    GravarLog(2, std::string("DACTE não gerado: ") + chave + " -> " + e.what());
  }
}

void EnviarEGuardarCTe(const std::string& chave) {
  const std::int64_t lote = ProximoGenerator("GEN_LOTE_ALOTE");
  EtapaDoCiclo("Enviando o CT-e " + chave);
  ContarNoCiclo(TContagemCiclo::ccEnviada);
  GuardarRespostaCTe(chave, EnviarCTeCarregado(lote));
}

// The CT-e stored and sent whose answer did not come: asked for by key; one the authority has
// is stored as it answers, one it does not know is sent again.
void ReenviarCTePendentes() {
  QSqlQuery q(DmConnect->dbxConexao.Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT CHNFE, FILE_REC FROM NOTA WHERE MODELO IN (57, 67) AND ENV_REC = 'E' AND TPAMB = :TPAMB "
                    "AND (NPROT IS NULL OR NPROT = '') AND STSCOD = 10 ORDER BY ID");
  q.bindValue(":TPAMB", AmbienteCTe());
  ExecutarOuErro(q);
  std::vector<std::pair<std::string, std::string>> pendentes;
  while (q.next()) pendentes.emplace_back(DeQString(q.value(0).toString()), DeQString(q.value(1).toString()));
  q.finish();
  for (const auto& [chave, texto] : pendentes) {
    TFechaNotaCTe fecha;
    try {
      CarregarCTeDoERP(texto);
      const TRespostaConsultaCTe consulta = ConsultarCTeCarregado(chave, false);
      if (consulta.cStat == kCTeNaoConsta) {
        CarregarCTeDoERP(texto);
        EnviarEGuardarCTe(chave);
      } else if (consulta.Sucesso) {
        ConsultaCTe(chave);
      }
    } catch (const EZUReDFeExceptionDispositivo&) {
      throw;
    } catch (const std::exception& e) {
      GravarLog(2, "CT-e pendente " + chave + ": " + e.what());
    }
  }
}

}  // namespace

void EmitirCTe(const std::string& arquivo) {
  ModulosDoCTeCriados();
  GravarLog(1, "EmitirCTe -> " + arquivo);
  TFechaNotaCTe fecha;
  const std::string texto = LerDocumentoDoERP(arquivo);
  TCTeCarregado cte;
  try {
    cte = CarregarCTeDoERP(texto);
  } catch (const std::exception& e) {
    throw ERecusaPedido(std::string("Arquivo de CT-e inválido: ") + e.what());
  }
  if (cte.CNPJEmitente != Emitente.CNPJCPF)
    throw ERecusaPedido(cte.Nome + " de outro emitente: " + cte.CNPJEmitente);
  if (cte.tpAmb != AmbienteCTe()) throw ERecusaPedido("Ambiente do " + cte.Nome + " diferente do configurado");
  // Signed and checked before anything is stored: a CT-e the package or the rules refuse waits
  // for a new file from the ERP.
  try {
    ConferirCTeCarregado();
  } catch (const EZUReDFeExceptionDispositivo&) {
    throw;
  } catch (const std::exception& e) {
    throw ERecusaPedido(cte.Nome + ": " + e.what());
  }
  if (Nota_Open(cte.Chave) && !DmDao->cdsNota.IsEmpty()) {
    if (!Trim(DmDao->cdsNota.FieldByName("NPROT").AsString()).empty())
      throw ERecusaPedido(cte.Nome + " já autorizado \r" + cte.Chave);
  }
  const std::optional<TDadosDocumento> documento = DMCTe->DocumentoCarregado();
  if (!documento || !Nota_Gravar(*documento, 10, "", cte.Modelo, 0))
    throw EZUReException(cte.Nome + " " + cte.Chave + " não gravado no banco de dados");
  // Read and signed: counted with the notes of the cycle.
  ContarNoCiclo(TContagemCiclo::ccLida);
  ContarNoCiclo(TContagemCiclo::ccAssinada);
  EnviarEGuardarCTe(cte.Chave);
}

void ProcessarArquivoCTe(const std::string& arquivo) {
  ProcessarPedidoERP(arquivo, [&] { EmitirCTe(arquivo); });
}

void LoadCTeDir() {
  if (!DMCTe) return;
  ReenviarCTePendentes();
  PercorrerPedidosERP("*.cte", &ProcessarArquivoCTe);
}

}  // namespace tarvo
