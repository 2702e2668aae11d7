#pragma once

// The statements of the reports window: what each report kind selects, narrowed by the
// window's filters. Every value the user typed or chose reaches the database as a bound
// parameter; the statement's text is made of constants only.

#include <QVariant>

#include <string>
#include <utility>
#include <vector>

#include "dfe/base/DateTime.h"

namespace tarvo {

// The report kinds, in the order of the window's list.
enum class TTipoRelatorio {
  trNotasEmitidas,
  trEmitidasCanceladas,
  trEmitidasDenegadas,
  trEstatisticaDiaria,
  trGrafico,
  trInutilizadas,
  trNotasEntrada,
  trEntradaCanceladas,
  trEntradaDenegadas,
  trCartaCorrecao,
};
constexpr int QuantidadeTiposRelatorio = 10;
// The caption of the kind, which is also the report's title.
const char* TituloRelatorio(TTipoRelatorio tipo);
bool RelatorioDeEntrada(TTipoRelatorio tipo);

enum class TContingencia { tcTodas, tcSomente, tcSem };
enum class TDirecaoNotas { tdEnviadas, tdRecebidas, tdTodas };
enum class TModeloFiltro { tmNenhum, tmNFe, tmCTe, tmNFCe };
enum class TOrdemRelatorio { toNenhuma, toNumero, toData, toDocumento, toUsuario };
enum class TGranularidade { tgDia, tgMes, tgAno };

struct TFiltrosRelatorio {
  TTipoRelatorio Tipo = TTipoRelatorio::trNotasEmitidas;
  // The number range (0 for an empty end) and whether its group is enabled.
  bool GrupoNumero = true;
  int NumeroDe = 0, NumeroAte = 0;
  bool GrupoData = true;
  TDateTime DataDe = 0, DataAte = 0;
  std::string Documento, Serie, Usuario;
  int Ambiente = 1;  // 1 production, 2 homologation
  TContingencia Contingencia = TContingencia::tcTodas;
  TDirecaoNotas Direcao = TDirecaoNotas::tdEnviadas;
  TModeloFiltro Modelo = TModeloFiltro::tmNenhum;
  TOrdemRelatorio Ordem = TOrdemRelatorio::toNumero;
  bool Descendente = false;
  // The chart's period, as typed in the granularity's form: "DD/MM/YYYY", "MM/YYYY" or "YYYY".
  bool GrupoGrafico = false;
  TGranularidade Granularidade = TGranularidade::tgDia;
  std::string PeriodoDe, PeriodoAte;
};

// A statement and its parameters by name (":NAME" in the text).
struct TConsultaRelatorio {
  std::string Sql;
  std::vector<std::pair<std::string, QVariant>> Parametros;
};

// The chart shows at most this many periods.
constexpr int MaximoPeriodosGrafico = 30;

// The statement of the kind with the filters that apply to it.
TConsultaRelatorio MontarConsulta(const TFiltrosRelatorio& f);

// What stops a run before its statement is built, in the order the window checks it.
enum class TCampoInvalido { ciNenhum, ciNumero, ciData, ciPeriodo, ciPeriodoVazio, ciDocumento };
struct TErroFiltros {
  TCampoInvalido Campo = TCampoInvalido::ciNenhum;
  std::string Mensagem;
};
TErroFiltros ValidarFiltros(const TFiltrosRelatorio& f);

// A chart period typed in the granularity's form as a comparable number (YYYYMMDD, YYYYMM or
// YYYY); 0 when it is empty or not a valid period.
int ValorPeriodo(TGranularidade g, const std::string& texto);

}  // namespace tarvo
