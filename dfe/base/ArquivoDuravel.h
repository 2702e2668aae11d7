#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/base/Exceptions.h"

namespace tarvo {

// A file that holds a document, an ERP return line, a setting or a secret is written beside
// its place (a temporary file in the same folder), flushed to the disk, renamed over the old
// one and the folder flushed too: after a power cut or a full disk the file is the old one
// whole or the new one whole, and no temporary is left behind. Appended logs do not come here.

// Who may read what is written.
enum class TPermissaoArquivo {
  Mantida,           // a file replaced keeps its permissions; a new one gets 0666 less the umask
  MantidaOuPrivada,  // a file replaced keeps its permissions; a new one gets 0600
  Privada,           // 0600, whatever the old file had: keys, passwords, certificates
};

// The write failed; the message names the file, the step and the system's reason.
class EGravacaoArquivo : public EZUReException {
public:
  EGravacaoArquivo(const std::string& arquivo, const std::string& etapa, int erro);
  ~EGravacaoArquivo() override;
  const std::string& Arquivo() const { return FArquivo; }
  // "criação", "permissões", "escrita", "fechamento", "troca" or "pasta".
  const std::string& Etapa() const { return FEtapa; }
  int Erro() const { return FErro; }  // errno

private:
  std::string FArquivo;
  std::string FEtapa;
  int FErro;
};

// Writes the whole content in place of the file (which need not exist). The folder must
// exist. Raises EGravacaoArquivo; the old file is then as it was. Inside a TGravacoesJuntas
// the content is left in its temporary, for the group's Concluir to flush and put in place.
void GravarArquivoDuravel(const std::string& caminho, std::string_view conteudo,
                          TPermissaoArquivo permissao = TPermissaoArquivo::Mantida);

// The same, only where no file of that name exists: false (and nothing written) when one
// does, so that two processes creating the file together agree on the first one's content.
bool CriarArquivoDuravel(const std::string& caminho, std::string_view conteudo,
                         TPermissaoArquivo permissao = TPermissaoArquivo::Privada);

// The temporary of a durable write is named "<file>.tarvo-tmp-<host>-<pid>-<n>", so that one
// left by a writer that was killed or lost its power is known for what it is. A temporary is
// stale when its writer, on this machine, is no longer running, or when it is older than an
// hour (the writer of another machine, or a number the system gave again). Removes the stale
// temporaries of the folder and answers how many went. Run at start for the program's folders
// and by the first write of the process into each folder.
int RemoverTemporariosAbandonados(const std::string& pasta);

// The durable files of one piece of work (the return lines and archive copies of one commit,
// the documents of one batch) flushed together: each file and each folder costs the disk a
// synchronous write, and one after another they cost it a round each. While a group lives, the
// thread's GravarArquivoDuravel writes each file beside its place, unflushed; Concluir flushes
// them all side by side (a few threads of its own, ended before it returns), then puts each in
// its place, then flushes each folder once. A group inside another is a group of its own. A
// group ended without Concluir leaves every old file as it was and no temporary behind.
class TGravacoesJuntas {
public:
  TGravacoesJuntas();
  ~TGravacoesJuntas();
  TGravacoesJuntas(const TGravacoesJuntas&) = delete;
  TGravacoesJuntas& operator=(const TGravacoesJuntas&) = delete;

  // The writes taken so far; the next one's position.
  std::size_t Quantidade() const;
  // Flushes and puts in place every write taken; answers, by position, the failure of each
  // (the message of its EGravacaoArquivo), empty for a file now in place. Writes taken after
  // it wait for the next Concluir.
  std::vector<std::string> Concluir();
  // Takes no more of the thread's writes, which go again to the group it was made inside, or
  // straight to the disk: the writes taken so far may then be concluded, and the group ended,
  // on another thread. Only the innermost group of its thread may be let go.
  void Soltar();

  struct TEstado;

private:
  std::unique_ptr<TEstado> FEstado;
};

// For tests that fail a write on purpose, as a full disk or a lost network folder would: the
// function is asked before the creation, the writing and the rename of every durable write,
// and in a group's Concluir before each file's flush ("descarga", from the thread that called
// Concluir); an errno it answers fails that step (a failed flush is reported as the disk's own
// would be, a failure of the writing). An empty function (the default) fails nothing.
using TFalhaGravacao = std::function<int(const std::string& arquivo, const std::string& etapa)>;
void DefinirFalhaGravacao(TFalhaGravacao falha);

}  // namespace tarvo
