#pragma once

// The calendar of layouts: for each document kind and environment, from which date which
// official schema package, service versions and rules of the authorities apply. A row covers
// from its date (00:00 of the issuer's own clock) until the next row of the same kind and
// environment; the last is open-ended. Every step that depends on the layout asks it with the
// document's own issue date (an event, with its own date), never with a date in code: a new
// technical note is a new package folder and a new row.
//
// The table is data (resources/leiautes/CalendarioLeiautes.ini, embedded; a file of the same
// name beside the program replaces it whole). Each row is a section "[Kinds Environments
// yyyy-mm-dd]" (several kinds or environments separated by commas give one row each) with its
// package, its versions, the switches it changes and its source:
//
//   [NFe,NFCe Producao 2027-04-05]
//   Pacote = PL_010h_v1.03
//   AutorizacaoAssincrona = 0
//   Fonte = NT 2023.002 v1.02 §3.1 (rejeição 129)
//
// A switch a row does not name keeps the value of the row before it; the first row of a kind
// starts from the defaults below.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/base/DateTime.h"
#include "dfe/enums/ZUReDFeConversao.h"

namespace tarvo {

// Where the taxes of the reform stand in a document's total once they are charged: added to
// the value (NF-e vItem/vNFTot per NT 2025.002 v1.53; CT-e vTotDFe = vTPrest + IBS + CBS per
// NT 2026.004 v1.01), or already inside the value of the goods or service (NF-e vProd per
// NT 2026.008). The notes disagree; the row that switches the totals on says which it follows.
enum class TFormulaTotaisIbsCbs : int { ftNenhuma = 0, ftSomadosAoValor, ftDentroDoValor };

// The named switches of a row. Each reads as what the authority does from the row's date.
struct TRegrasLeiaute {
  // Authorisation with indSinc 0 (a batch answered later by receipt) is accepted; off, every
  // request must be synchronous (rejection 129).
  bool AutorizacaoAssincrona = true;
  // The document totals include IBS, CBS and IS (NF-e vItem/vNFTot, CT-e vTotDFe, NFS-e vTotNF).
  bool TotaisIncluemIbsCbs = false;
  TFormulaTotaisIbsCbs FormulaTotaisIbsCbs = TFormulaTotaisIbsCbs::ftNenhuma;
  // The ICMS expected at a future supply is required on an advance-payment document (NF-e
  // NB01-30, rejection 1281; CT-e rejection 1053).
  bool ExigeIcmsPrevistoPagtoAntecip = false;
  // The IBS/CBS group is required in the document (NFS-e national: the general operations and
  // the Simples Nacional).
  bool ExigeGrupoIbsCbs = false;
  // The same for the NFS-e operations whose obligation starts later: digital platforms and the
  // subitems 1.03, 1.05, 1.09 and 16.01 of the service list.
  bool ExigeGrupoIbsCbsPlataformas = false;
  // The release of the national DPS layout that the national system runs (the consolidated
  // reform layout was delivered in releases 1 to 4); 0 is the layout of the published package.
  // From release 1 on the program checks the DPS by its own field tables and rules, beside the
  // row's package when there is one.
  int ReleaseDPS = 0;
  // The IBS/CBS rules of the Simples Nacional are applied: the regime (tpRegimeIBSCBS) against
  // the CRT and the groups gIBSCBS and gTribSN each regime gives (CT-e rejections 1090 to 1112).
  bool RegrasSimplesNacional = false;
  // A government purchase by the Union carries the Simples Nacional's IBS at zero (pIBSSN and
  // vIBSSN; CT-e rejections 1108 and 1109): the years 2027 and 2028.
  bool CompraUniaoSemIbsSimples = false;
  // Events the authority no longer receives, by code.
  std::vector<std::string> EventosRetirados;

  bool EventoOferecido(std::string_view tpEvento) const;
  bool operator==(const TRegrasLeiaute&) const = default;
};

// The document kinds the calendar knows. A municipal provider's kind is "NFSe." + its name.
namespace documento {
inline constexpr const char* NFe = "NFe";
inline constexpr const char* NFCe = "NFCe";
inline constexpr const char* CTe = "CTe";
inline constexpr const char* CTeOS = "CTeOS";
inline constexpr const char* GTVe = "GTVe";
inline constexpr const char* MDFe = "MDFe";
inline constexpr const char* NFSeNacional = "NFSeNacional";
}  // namespace documento

struct TLinhaCalendario {
  std::string Documento;  // "NFe", "CTeOS", "NFSe.<provider>", ...
  TZUReTipoAmbiente Ambiente = TZUReTipoAmbiente::taProducao;
  TDateTime Inicio = 0;  // a date, no time
  // The official packages (sub-folders of the family's folder under their official names);
  // empty when no official package exists for the row: nothing is then validated as if one did.
  std::vector<std::string> Pacotes;
  // The packages of the event requests when they are not the row's own: a release that changes
  // the document, has no package of its own and leaves the events as they were. Empty: the
  // event requests take the row's Pacotes.
  std::vector<std::string> PacotesDosEventos;
  // Versions by name: "Documento" (the layout of the document), "Evento", a service's name.
  std::vector<std::pair<std::string, std::string>> Versoes;
  TRegrasLeiaute Regras;
  std::string Fonte;
  // The switches this row changes, as the window and the log show them ("autorização somente
  // síncrona"), and whether it brings another package.
  std::vector<std::string> Mudancas;

  // The row as its event requests are validated: its Pacotes those of the events.
  TLinhaCalendario ParaEventos() const;
  // The version of that name ("" when the row has none).
  std::string Versao(std::string_view nome) const;
  // "31/12/2026"
  std::string InicioTexto() const;
  // "NF-e", "CT-e OS", "NFS-e nacional", ...
  std::string NomeDocumento() const;
};

// The schema folder of the kind's family below the folder of the packages: "nfe", "cte",
// "mdfe", "nfse".
std::string FamiliaDoDocumento(std::string_view documento);
// "Produção" / "Homologação".
std::string NomeAmbiente(TZUReTipoAmbiente ambiente);

// The civil date and time of a document's date-time as its issuer wrote it, in the issuer's
// own offset (31/12/2026 23:59:59-05:00 is still 2026): the readers keep the clock as written,
// except a UTC text ("Z"), whose clock they took to the machine's zone and which goes back to
// UTC here.
TDateTime DataHoraComoEscrita(TDateTime lida, std::string_view fuso);

// One line of what the calendar says of a kind and environment on a day.
struct TSituacaoCalendario {
  const TLinhaCalendario* EmVigor = nullptr;
  const TLinhaCalendario* Proxima = nullptr;
  // "NF-e (Produção): PL_010h_v1.03 desde 14/12/2026; a partir de 01/01/2027: ..."
  std::string Texto;
};

class TCalendarioLeiautes {
public:
  // The table from a text in the format above. Raises EZUReDFeException naming the row and the
  // fault for anything malformed: an unknown key or switch, a bad date, a row without package
  // or source, two rows of one kind and environment on one date.
  static TCalendarioLeiautes Ler(std::string_view texto, std::string_view origem = "CalendarioLeiautes");
  // The program's table: the file "CalendarioLeiautes.ini" beside the program when there is
  // one, else the embedded table; read once.
  static const TCalendarioLeiautes& DoPrograma();
  // Where the program's table came from ("embutido" or the file's path).
  static std::string OrigemDoPrograma();

  const std::vector<TLinhaCalendario>& Linhas() const { return FLinhas; }

  // The row in force for the document at that date (its own civil date-time, see
  // DataHoraComoEscrita); nullptr when no row covers it.
  const TLinhaCalendario* Procurar(std::string_view documento, TZUReTipoAmbiente ambiente, TDateTime data) const;
  // The same, raising EZUReDFeException "Nenhum leiaute do calendário cobre <doc> de
  // dd/mm/yyyy hh:nn:ss (<ambiente>)<: descrição>" when no row covers it.
  const TLinhaCalendario& EmVigor(std::string_view documento, TZUReTipoAmbiente ambiente, TDateTime data,
                                  std::string_view descricao = {}) const;
  // The row after that one (same kind and environment), nullptr for the last.
  const TLinhaCalendario* Seguinte(const TLinhaCalendario& linha) const;
  // The first row of the unbroken run of rows up to that one in which the event is no longer
  // received: the day the authority retired it.
  const TLinhaCalendario& EventoRetiradoDesde(const TLinhaCalendario& linha, std::string_view tpEvento) const;
  // The row in force on the day and the next one ahead, in words.
  TSituacaoCalendario Situacao(std::string_view documento, TZUReTipoAmbiente ambiente, TDateTime hoje) const;
  // The kinds the table has rows for, in the order of their first row.
  std::vector<std::string> Documentos() const;
  // Whether a package of that name is named by some row of the family.
  bool PacoteConhecido(std::string_view familia, std::string_view pacote) const;

private:
  std::vector<TLinhaCalendario> FLinhas;  // by kind, environment and date
};

// The folder of a row's package below the configured schema folder, with a trailing separator.
// The setting names the folder that holds the packages ("<pasta>/nfe/PL_010h_v1.03"); a
// setting of an earlier version that names one package folder ("<pasta>/nfe/PL_010_V1.30") or
// the family's folder is still understood: the package is looked for beside it. nullopt when
// the folder is not there.
std::optional<std::string> PastaDoPacote(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                                         std::size_t indice = 0);
// Where a missing package is looked for first, for the messages.
std::string PastaEsperadaDoPacote(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                                  std::size_t indice = 0);
// The package folder of the row, raising EZUReDFeException when the row has no official
// package ("não há pacote oficial de schemas ...") or its folder is missing ("Pacote de
// schemas ... não encontrado: procurado em ..."), so that nothing is said to be validated
// against a package that was not there.
std::string PastaDoPacoteObrigatoria(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                                     std::string_view descricao = {});
// The schema file of that name in the row's packages (the first package that holds it), with
// the same errors; a file that none holds: "Schema <arquivo> não encontrado no pacote ...".
std::string ArquivoDoPacote(const std::string& pastaConfigurada, const TLinhaCalendario& linha,
                            const std::string& arquivo, std::string_view descricao = {});

// The packages of the rows in force on the day or ahead that are missing below the folder, one
// line each with the folder they were looked for in; empty when all are there.
std::vector<std::string> PacotesAusentes(const TCalendarioLeiautes& calendario, const std::string& pastaConfigurada,
                                         std::string_view familia, TDateTime hoje);

}  // namespace tarvo
