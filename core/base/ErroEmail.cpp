/*
 * Appends text to files on disk with two attitudes to failure: the error block is written or the
 * caller gets an exception, while the single line is given up silently.
 */
#include "core/base/ErroEmail.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/base/Configuracao.h"
#include "dfe/base/DateTime.h"
#include "dfe/base/Encoding.h"
#include "dfe/base/Exceptions.h"

namespace tarvo {

void GravarErroEmail(const std::string& mensagem) {
  // One clock reading serves the file name and the block, so both carry the same day even around
  // midnight.
  const TDateTime agora = Now();
  std::string pasta = Servico.Pasta_Erros.empty() ? PastaPrograma() + "SERVICE_ERROS/" : Servico.Pasta_Erros;
  const std::string arquivo = IncluirBarra(pasta) + "EMAIL_" + FormatDateTime("ddmmyyyy", agora) + ".TXT";
  std::ofstream out(arquivo, std::ios::binary | std::ios::app);
  if (!out) throw EZUReException("Erro ao abrir o arquivo " + arquivo + ": " + std::strerror(errno));
  out << "-------- E R R O ----------\r\n"
      << "Data e Hora: " << FormatDateTime("dd/mm/yyyy - hh:nn:ss", agora) << "\r\n"
      << "Menssagem: \r\n"
      << Utf8ToWin1252(mensagem) << "\r\n"
      << "--------- F I M -----------\r\n";
  // Buffered bytes may fail only when they are handed to the system, so the stream is flushed
  // before it is tested.
  out.flush();
  if (!out) throw EZUReException("Erro ao gravar o arquivo " + arquivo + ": " + std::strerror(errno));
}

void AcrescentarLinhaArquivo(const std::string& linha, const std::string& arquivo) {
  try {
    std::error_code ec;
    std::filesystem::path p(arquivo);
    // A bare file name has no parent and goes to the current folder.
    if (p.has_parent_path() && !std::filesystem::is_directory(p.parent_path(), ec)) return;
    std::ofstream out(arquivo, std::ios::binary | std::ios::app);
    if (out) out << linha << "\r\n";
  } catch (...) {
  }
}

}  // namespace tarvo
