/*
 * Sends a note's documents again, directly or through the e-mail queue, and serves the request
 * files that ask for it. The folder step hands each file to a parser, which finds the note and
 * calls the distribution without addresses, so the note's earlier recipients are used. A failed
 * direct send is counted in the NOTA row, and that count decides whether the request stays for
 * another try or is set aside. The recipient list lives in the shared DmView and is rebuilt on
 * each call.
 */
#include "core/cycle/DistribuirXML.h"

#include <QSqlQuery>
#include <QVariant>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/base/Configuracao.h"
#include "core/base/ErroEmail.h"
#include "core/base/Log.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DmNfe.h"
#include "core/mail/EmailDocumentos.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "core/persistence/RegistrosFiscais.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

TConexao& ConexaoPrincipal() {
  if (!DmConnect) throw EZUReException("Conexão com o banco de dados não criada");
  return DmConnect->dbxConexao;
}

// Reads the addresses from COMPLEMENTO of the note's log rows with status 55, dropping those that
// are blank once trimmed. A note without such rows gives an empty list, and DistribuirXML then
// sends nothing and raises nothing.
std::vector<std::string> EnderecosAnteriores(int notaId) {
  QSqlQuery q(ConexaoPrincipal().Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT DISTINCT COMPLEMENTO FROM NOTALOG WHERE NOTA_ID = :ID AND STSCOD = 55 AND COMPLEMENTO IS NOT NULL");
  q.bindValue(":ID", notaId);
  ExecutarOuErro(q);
  std::vector<std::string> lista;
  while (q.next()) {
    const std::string e = Trim(DeQString(q.value(0).toString()));
    if (!e.empty()) lista.push_back(e);
  }
  return lista;
}

// COALESCE turns a null counter into 0, so the first failure gives 1. Without it, null plus 1
// would stay null and the limit in ProcessarArquivoDST would never be reached.
void ContarFalha(int notaId) {
  QSqlQuery q(ConexaoPrincipal().Banco());
  PrepararOuErro(q, "UPDATE NOTA SET EMAIL_ENVIADO_QTD_ERROS = COALESCE(EMAIL_ENVIADO_QTD_ERROS, 0) + 1 WHERE ID = :ID");
  q.bindValue(":ID", notaId);
  ExecutarOuErro(q);
}

int FalhasDaNota(int notaId) {
  QSqlQuery q(ConexaoPrincipal().Banco());
  q.setForwardOnly(true);
  PrepararOuErro(q, "SELECT COALESCE(EMAIL_ENVIADO_QTD_ERROS, 0) FROM NOTA WHERE ID = :ID");
  q.bindValue(":ID", notaId);
  ExecutarOuErro(q);
  return q.next() ? q.value(0).toInt() : 0;
}

// A series or number of a request: decimal, cut to its integer part.
std::optional<std::int64_t> NumeroDoPedido(const std::string& texto) {
  const std::string t = Trim(texto);
  // The character filter keeps exponents and words such as "inf" away from the float conversion.
  if (t.empty() || t.find_first_not_of("0123456789.,+-") != std::string::npos) return std::nullopt;
  const auto v = TryStrToFloat(StringReplace(t, ",", "."));
  // A comma counts as the decimal point: "12,7" is read as 12.7 and returned as 12. The upper
  // bound is the largest signed 32-bit integer, and anything beyond it or below zero gives no
  // number.
  if (!v || *v < 0 || *v > 2147483647.0) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

// A file that is already gone is no error. One that cannot be removed raises, because the next
// cycle would otherwise serve the same request again.
void Apagar(const std::string& arquivo) {
  std::error_code ec;
  fs::remove(arquivo, ec);
  if (ec || fs::exists(arquivo)) throw EZUReException("Erro ao apagar: " + arquivo);
}

// Puts a request that cannot be handled out of the way of the next cycles, and says why.
void PorDeLado(const std::string& arquivo, const std::string& motivo) {
  GravarLog(2, "ProcessarArquivoDST -> " + motivo);
  // A failure to write the error file is swallowed so that the request is still moved away below.
  try {
    GravarErroEmail(motivo);
  } catch (...) {
  }
  std::error_code ec;
  // The new ending no longer matches "*.DST", so LoadDSTDir does not pick the file up again. If
  // renaming fails, the request is deleted instead; the log entry above still holds the reason.
  fs::rename(arquivo, arquivo + ".ERRO", ec);
  if (ec) Apagar(arquivo);
}

}  // namespace

void DistribuirXML(const std::string& chave, int notaId, const std::string& enderecos, bool forcarDanfe) {
  const std::string id = std::to_string(notaId);
  GravarLog(1, "DistribuirXML -> ID: " + id + " Para: " + enderecos);
  std::vector<std::string>& lista = DmView->cdsEmail;
  lista.clear();
  if (!Trim(enderecos).empty()) {
    // Addresses given by the caller stay together as one entry, trimmed and cut to 2000; they are
    // not split here.
    lista.push_back(Utf8Substr(Trim(enderecos), 0, 2000));
  } else {
    lista = EnderecosAnteriores(notaId);
  }

  if (Email.DistribuirXMLFila) {
    try {
      // All addresses are queued in one transaction, committed only after the last one, so a
      // failure half way does not reach the commit. The object is local to the try block and is
      // already destroyed when the handler logs the rollback. This branch does not call
      // ContarFalha.
      TTransacaoGlobal transacao;
      for (const auto& e : lista) {
        if (Trim(e).empty()) continue;
        GravarLog(2, "DistribuirXML -> Send_Email_Fila: " + e);
        Send_Email_Fila(notaId, chave, e);
      }
      transacao.Commit();
      GravarLog(2, "DistribuirXML -> CommitTrans");
    } catch (const std::exception& e) {
      GravarLog(2, "DistribuirXML -> RollbackTrans");
      throw EZUReException(e.what());
    }
    GravarLog(3, "DistribuirXML -> ID: " + id + " Para: " + enderecos);
    return;
  }

  for (const auto& e : lista) {
    // The reception address gets the DANFE even when the setting and the parameter are both off;
    // its comparison ignores case and surrounding blanks.
    const bool danfe = Email.EnviarDanfe || forcarDanfe || SameText(Trim(e), Trim(Email.EmailRecepcao));
    const std::string chamada = "SendEmail(" + chave + ", " + e + ", True)";
    GravarLog(1, "Antes de executar " + chamada);
    try {
      SendEmail(chave, e, danfe);
    } catch (const std::exception& erro) {
      GravarLog(1, "Depois de executar " + chamada + " Com erros e Antes de incrementar EMAIL_ENVIADO_QTD_ERROS");
      // The count must be written before the exception is raised again, because
      // ProcessarArquivoDST reads it in its handler.
      ContarFalha(notaId);
      GravarLog(1, "Depois de executar " + chamada + " Com erros e depois de incrementar EMAIL_ENVIADO_QTD_ERROS");
      throw EZUReException(erro.what());
    }
    GravarLog(1, "Depois de executar " + chamada + " Sem Erros");
  }
}

void LoadDSTDir() {
  const std::string pasta = PastaEntradaERP(AmbienteNFe());
  std::vector<std::string> arquivos;
  ListarArquivos(pasta, "*.DST", arquivos);
  for (const auto& nome : arquivos) ProcessarArquivoDST(pasta + nome);
}

// A first line "1|250" asks for series 1, number 250. A line without the bar, or with one side
// blank, asks for nothing: the file goes straight to deletion.
void ProcessarArquivoDST(const std::string& arquivo) {
  if (!fs::is_regular_file(arquivo)) return;
  std::string linha;
  {
    // The block closes the stream before the file is renamed or deleted.
    std::ifstream in(arquivo, std::ios::binary);
    std::getline(in, linha);
  }
  linha = TextoDeArquivo(linha);
  // Binary mode keeps the carriage return of a line ended by CR and LF.
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  const std::size_t barra = linha.find('|');
  const std::string serieTexto = barra == std::string::npos ? std::string() : Trim(linha.substr(0, barra));
  const std::string numeroTexto = barra == std::string::npos ? std::string() : Trim(linha.substr(barra + 1));
  if (!serieTexto.empty() && !numeroTexto.empty()) {
    const auto serie = NumeroDoPedido(serieTexto), numero = NumeroDoPedido(numeroTexto);
    if (!serie || !numero) {
      PorDeLado(arquivo, "Pedido de distribuição " + fs::path(arquivo).filename().string() +
                             " com série ou número inválido: \"" + linha + "\"");
      return;
    }
    // The ERP's series and number name the note among the issuer's own NF-e and NFC-e.
    int id = 0;
    std::string chave;
    {
      QSqlQuery q(ConexaoPrincipal().Banco());
      q.setForwardOnly(true);
      // When an NF-e and an NFC-e share series and number, the order by MODELO picks the 55 before
      // the 65.
      PrepararOuErro(q, "SELECT FIRST 1 ID, CHNFE FROM NOTA WHERE TPAMB = :TPAMB AND SERIE = :SERIE AND NUMERO = :NUMERO "
                        "AND CNPJ_EMITENTE = :CNPJ AND MODELO IN (55, 65) ORDER BY MODELO, ID");
      q.bindValue(":TPAMB", AmbienteNFe());
      q.bindValue(":SERIE", static_cast<qlonglong>(*serie));
      q.bindValue(":NUMERO", static_cast<qlonglong>(*numero));
      q.bindValue(":CNPJ", ParaQString(Emitente.CNPJCPF));
      ExecutarOuErro(q);
      if (q.next()) {
        id = q.value(0).toInt();
        chave = Trim(DeQString(q.value(1).toString()));
      }
    }
    try {
      DistribuirXML(chave, id, "", false);
    } catch (const std::exception& e) {
      // With a limit of 3 and a counter at 0, the first two failed direct sends leave the file in
      // place; the third finds 3 and sets it aside. The counter belongs to the note, so failures
      // from its other distributions count too. An id of 0 means no note was found, hence no
      // counter to compare.
      if (id != 0 && FalhasDaNota(id) >= Email.TentativasDistribuicao) {
        const std::string motivo = "Pedido de distribuição " + fs::path(arquivo).filename().string() +
                                   " abandonado após " + std::to_string(Email.TentativasDistribuicao) +
                                   " tentativas: " + e.what();
        PorDeLado(arquivo, motivo);
        // Raised even though the file is out of the way, so the caller still learns of the
        // abandoned request.
        throw EZUReException(motivo);
      }
      // Leaves before the deletion below, so the file remains for the next cycle.
      throw;
    }
  }
  Apagar(arquivo);
}

}  // namespace tarvo
