#pragma once

#include <time.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo::nfe {
class TRAVuZEv;
class TNotasFiscais;
class TNFe;
}  // namespace tarvo::nfe

namespace tarvo {

// What an entry file's note must match before it is signed: the component's form of emission
// and environment, and the issuer of the system.
struct TConferenciaEntrada {
  TZUReTipoEmissao FormaEmissao{};
  TZUReTipoAmbiente Ambiente{};
  std::string CNPJEmitente;
};

// The reason, as the scan files it, why the note does not match; empty when it does.
std::string MotivoDaConferencia(const nfe::TNFe& nfe, const TConferenciaEntrada& conferencia,
                                const std::string& caminho);

// An entry file read, checked against the settings, its signature verified when it came signed,
// signed and validated, in that order, up to the first step that failed. Preparing touches
// neither the database nor the folders: the file and its note are then stored, or filed away,
// by the scan, which replays the steps' log lines and answers in the same order.
struct TPreparoEntrada {
  enum class TEtapa { epCarga, epConferencia, epAssinatura, epAssinar, epValidar, epRegras, epPronto };
  // The step that failed, or epPronto.
  TEtapa Parou = TEtapa::epPronto;
  // The failure's message (loading, signing, validation).
  std::string Erro;
  // Something no step expects (out of memory...), or no fault of the note (the certificate's
  // token failed or is away, EZUReDFeExceptionDispositivo): raised again where the scan takes
  // the file.
  std::exception_ptr Inesperado;
  // The file's notes, of the component that prepared them; null when prepared in the list the
  // scan stores from.
  std::unique_ptr<nfe::TNotasFiscais> Notas;

  TPreparoEntrada();
  TPreparoEntrada(TPreparoEntrada&&) noexcept;
  TPreparoEntrada& operator=(TPreparoEntrada&&) noexcept;
  ~TPreparoEntrada();
};

// Prepares the file into notas (emptied first). A file of size 0 is not read.
void PrepararEntrada(nfe::TNotasFiscais& notas, const std::string& caminho, std::uintmax_t tamanho,
                     const TConferenciaEntrada& conferencia, TPreparoEntrada& preparo);

// The threads that prepare the entry files of a pass ahead of the scan, each through an NF-e
// component of its own configured as the main one (kept between passes, with the certificate
// it loaded). They go in name order and keep at most a few files ahead of the one the scan
// takes, so that a pass stopped at a load limit prepared little it does not store; a file
// prepared and not taken is simply forgotten. No thread runs when the machine gives the
// process a single processor, nor when the main component signs through something a copy of
// its settings would not give (a back-end or hook of the program's own, a certificate to
// download, a key on a token or smart card) or saves what it signs: the scan then prepares each
// file itself.
// The passes of one cycle may share them: a pass stopped at a load limit lets them go on with
// the files of the next (Adiantar) while it sends its batch, and the next pass takes from them
// each file it lists unchanged (Indice).
class TPreparadoresEntrada {
public:
  struct TArquivo {
    std::string Caminho;
    std::uintmax_t Tamanho = 0;
    timespec Alterado{};  // as the listing saw it
  };

  TPreparadoresEntrada(nfe::TRAVuZEv& principal, std::vector<TArquivo> arquivos, TConferenciaEntrada conferencia);
  ~TPreparadoresEntrada();
  TPreparadoresEntrada(const TPreparadoresEntrada&) = delete;
  TPreparadoresEntrada& operator=(const TPreparadoresEntrada&) = delete;

  // The preparation of the i-th file (files are taken in order), waited for; none when the
  // scan prepares its files itself.
  std::optional<TPreparoEntrada> Obter(std::size_t i);

  // Whether the threads run (false: the scan prepares every file itself).
  bool Ativos() const;
  // Made for this component and these checks.
  bool Servem(const nfe::TRAVuZEv& principal, const TConferenciaEntrada& conferencia) const;
  // The place of the file in their list, when it is there with the same size and time of change
  // (prepared as it is now); none otherwise.
  std::optional<std::size_t> Indice(const TArquivo& arquivo) const;
  // Lets the threads prepare up to quantidade files beyond the last one taken.
  void Adiantar(std::size_t quantidade);

  // The threads a pass starts: min(processors of the process - 1, 4); 0 with a single one.
  // A value set here (tests) stands in for it; a negative one goes back to the machine's.
  static int Quantidade();
  static void DefinirQuantidade(int quantidade);
  // The files the threads of every pass prepared so far.
  static std::uint64_t PreparadosAFrente();

private:
  struct TEstado;
  std::unique_ptr<TEstado> F;
};

}  // namespace tarvo
