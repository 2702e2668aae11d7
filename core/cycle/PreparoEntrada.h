#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/persistence/DocumentoNota.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

namespace nfe {
class TRAVuZEv;
}

// What the reading of an entry file found before any database work: the note read, checked
// against the configuration, signed, validated and measured, or the first of those steps it
// failed. The scan takes these in name order and does the rest (its limits, the database,
// the errors folder) itself.
struct TNotaPreparada {
  enum class TFalha {
    fpNenhuma,
    fpLeitura,       // not an NF-e: no note to name in a return line
    fpConfiguracao,  // emission type, environment or issuer of another configuration
    fpPreparo,       // signature, signing, schema or size
  };
  TFalha Falha = TFalha::fpNenhuma;
  std::string Motivo;
  // The note as read (before fpLeitura) and, without a failure, as signed.
  TDadosDocumento Dados;
  std::string Chave;  // the access key of infNFe's Id
  int Modelo = 0;
  std::string Email, EmailFinanceiro, EmailTransporte, Impressora;
  double KB = 0;  // the signed text's size
  // The activity-log lines of signing and validation, written by the scan in their place.
  std::vector<std::pair<int, std::string>> Log;
};

// What the checks of an entry file compare the note with, taken from the configuration on the
// scan's thread.
struct TRegrasPreparo {
  TZUReTipoEmissao FormaEmissao = TZUReTipoEmissao::teNormal;
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taHomologacao;
  std::string CNPJEmitente;
  bool RegistrarXML = false;  // the signed text goes to the activity log
};

struct TArquivoAPreparar {
  std::string Caminho;
  std::uintmax_t Tamanho = 0;  // as listed; an empty file is not read
};

// Reads, checks, signs and validates the entry files of one scan on worker threads, each with
// a component of its own made like the configured one, a few files ahead of the scan, which
// keeps the database work in name order on its own thread. Nothing here touches the database,
// the activity log, the windows or the configured component once the workers run.
class TPreparoEntrada {
public:
  // Starts the workers; built on the thread that owns the configured component.
  TPreparoEntrada(const nfe::TRAVuZEv& configurado, std::vector<TArquivoAPreparar> arquivos, TRegrasPreparo regras);
  ~TPreparoEntrada();
  TPreparoEntrada(const TPreparoEntrada&) = delete;
  TPreparoEntrada& operator=(const TPreparoEntrada&) = delete;

  // The preparation of the file at that place of the list, waiting for it; the files before it
  // are not asked for again. An unexpected error of the worker is raised here.
  TNotaPreparada Obter(std::size_t indice);

  // How many workers a scan gets: the processors this process may run on, at least one and at
  // most four (the database work of each file takes several times the preparation's).
  static int Trabalhadores();

private:
  void Trabalhar(nfe::TRAVuZEv& componente);

  std::vector<TArquivoAPreparar> FArquivos;
  TRegrasPreparo FRegras;
  std::vector<std::optional<TNotaPreparada>> FProntas;
  std::vector<std::exception_ptr> FErros;
  std::mutex FTrava;
  std::condition_variable FAvanco;  // the scan moved on, or the pool stops
  std::condition_variable FPronta;  // a preparation finished
  std::size_t FProxima = 0;         // the next file a worker takes
  std::size_t FPedida = 0;          // the file the scan waits for or handles
  std::size_t FJanela = 1;          // how far ahead of the scan the workers go
  bool FParar = false;
  std::vector<std::thread> FThreads;
};

// The pure work of one entry file on the component given (its note list is used and emptied).
TNotaPreparada PrepararNota(nfe::TRAVuZEv& componente, const TArquivoAPreparar& arquivo, const TRegrasPreparo& regras);

}  // namespace tarvo
