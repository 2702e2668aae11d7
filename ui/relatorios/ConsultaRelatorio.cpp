/*
 * Builds the SQL text and the named parameters of each report from the window's filters, and
 * checks those filters beforehand. ValidarFiltros should pass first, since MontarConsulta does not
 * repeat its checks. TMontador then collects the conditions in one string, each starting with AND,
 * and the bound values in a list; Montar places that string after a WHERE that already has a
 * condition of its own. Statistics and chart filter inside a derived table and group outside it,
 * while the other kinds select rows directly.
 */
#include "ui/relatorios/ConsultaRelatorio.h"

#include <QDate>

#include <cctype>

#include "core/base/QtTexto.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

namespace {

// Indexed by the numeric value of TTipoRelatorio, so the order must match the enum. A kind added
// without a title here would leave a null pointer at the end.
const char* const Titulos[QuantidadeTiposRelatorio] = {
    "Notas emitidas",
    "Notas emitidas canceladas",
    "Notas emitidas denegadas",
    "Estatística diária",
    "Gráfico de estatística (em Barras)",
    "Faixas de notas inutilizadas",
    "Notas de entrada",
    "Notas de entrada canceladas",
    "Notas de entrada denegadas",
    "Carta de Correção",
};

// A note counts when it has a situation and a protocol.
constexpr const char* NotaProcessada = "COALESCE(N.SITUACAO, '') <> '' AND COALESCE(N.NPROT, '') <> ''";

// The counts and sums of a grouped statement, over the derived table's columns.
constexpr const char* Contagens =
    "SUM(CASE WHEN SITUACAO STARTING WITH 'A' THEN 1 ELSE 0 END) AS SIT_AUT, "
    "SUM(CASE WHEN SITUACAO STARTING WITH 'C' THEN 1 ELSE 0 END) AS SIT_CANC";

// Good for one Montar call: conditions and parameters accumulate in the members, and a second call
// would add them all again. It keeps only a reference to the filters, which must outlive it.
class TMontador {
public:
  explicit TMontador(const TFiltrosRelatorio& f) : F(f) {}

  TConsultaRelatorio Montar();

private:
  // The leading AND means FCondicoes can only follow a WHERE that already holds a condition.
  // NotaProcessada, or the number tests of the NOTAINU statement, provide it.
  void Condicao(const std::string& texto) { FCondicoes += " AND " + texto; }
  void Parametro(const std::string& nome, QVariant valor) { FResultado.Parametros.emplace_back(nome, std::move(valor)); }
  bool Inutilizadas() const { return F.Tipo == TTipoRelatorio::trInutilizadas; }
  bool Cartas() const { return F.Tipo == TTipoRelatorio::trCartaCorrecao; }
  bool Entrada() const { return RelatorioDeEntrada(F.Tipo); }
  // The column of a note's field: qualified for the statements over NOTA.
  std::string N(const std::string& coluna) const { return Inutilizadas() ? coluna : "N." + coluna; }
  void Filtros();
  std::string Ordem() const;
  std::string Sentido() const { return F.Descendente ? " DESC" : " ASC"; }

  const TFiltrosRelatorio& F;
  std::string FCondicoes;
  TConsultaRelatorio FResultado;
};

// Adds conditions and parameters side by side, so that each name in the text has its value. A
// filter left empty adds neither.
void TMontador::Filtros() {
  // Testing only the first end is enough once ValidarFiltros has passed, as it refuses a range
  // with a single end filled.
  if (F.GrupoNumero && F.NumeroDe != 0) {
    Parametro("NUMERO_INI", F.NumeroDe);
    Parametro("NUMERO_FIM", F.NumeroAte);
    // An invalidation is itself a range, so it matches when either of its ends falls in the one
    // asked for: asking 10 to 20 finds 5 to 12 and 15 to 30. Each parameter appears twice in the
    // text, so it must be bound by name and not by position.
    if (Inutilizadas())
      Condicao("(NUMEROINICIAL BETWEEN :NUMERO_INI AND :NUMERO_FIM OR NUMEROFINAL BETWEEN :NUMERO_INI AND :NUMERO_FIM)");
    else
      Condicao("N.NUMERO BETWEEN :NUMERO_INI AND :NUMERO_FIM");
  }
  if (!Inutilizadas() && !Cartas()) {
    switch (F.Modelo) {
      case TModeloFiltro::tmNFe: Condicao("N.MODELO = 55"); break;
      case TModeloFiltro::tmCTe: Condicao("N.MODELO = 57"); break;
      case TModeloFiltro::tmNFCe: Condicao("N.MODELO = 65"); break;
      case TModeloFiltro::tmNenhum: break;
    }
  }
  if (F.GrupoData && F.DataDe != 0) {
    Parametro("DATA_INI", ParaQDate(F.DataDe));
    Parametro("DATA_FIM", ParaQDate(F.DataAte));
    // The cast drops the time of DHINU. Without it, an invalidation made at 15:00 on the last day
    // would be later than that day's midnight and be left out.
    Condicao(std::string(Inutilizadas() ? "CAST(DHINU AS DATE)" : "N.EMISSAO") + " BETWEEN :DATA_INI AND :DATA_FIM");
  }
  // The side compared depends on the report: the issuer for received notes and invalidations, the
  // recipient for the lists of issued ones.
  if (!F.Documento.empty()) {
    Parametro("DOCUMENTO", ParaQString(F.Documento));
    if (Inutilizadas() || Entrada())
      Condicao(N("CNPJ_EMITENTE") + " = :DOCUMENTO");
    else if (Cartas())
      // The counterpart the list shows: the issuer of a received note, the recipient of an issued one.
      Condicao("(CASE WHEN N.ENV_REC = 'R' THEN N.CNPJ_EMITENTE ELSE N.CNPJ_DESTINATARIO END) = :DOCUMENTO");
    else
      Condicao("N.CNPJ_DESTINATARIO = :DOCUMENTO");
  }
  if (!F.Serie.empty()) {
    // Text that is not a number is bound as -1 instead of raising, so the statement looks for
    // series -1.
    Parametro("SERIE", StrToIntDef(F.Serie, -1));
    Condicao(N("SERIE") + " = :SERIE");
  }
  if (!F.Usuario.empty()) {
    Parametro("USUARIO", ParaQString(F.Usuario));
    Condicao(N("USULOGIN") + " = :USUARIO");
  }
  // An invalidation has no emission type nor direction: those filters do not reach it.
  if (!Inutilizadas()) {
    if (F.Contingencia == TContingencia::tcSomente) Condicao("N.TPEMIS = 2");
    if (F.Contingencia == TContingencia::tcSem) Condicao("N.TPEMIS <> 2");
    // The entry reports get ENV_REC = 'R' further down. Applying Direcao to them as well would
    // combine 'R' with its default 'E' and return nothing.
    if (!Entrada()) {
      if (F.Direcao == TDirecaoNotas::tdEnviadas) Condicao("N.ENV_REC = 'E'");
      if (F.Direcao == TDirecaoNotas::tdRecebidas) Condicao("N.ENV_REC = 'R'");
    }
  }
  Parametro("TPAMB", F.Ambiente);
  Condicao(N("TPAMB") + " = :TPAMB");
  // Only the first letter of SITUACAO is compared. The issued kinds set no direction here, so with
  // tdTodas they include received notes too. Kinds under default need no condition: the statistics
  // and the chart must see all situations to count them apart.
  switch (F.Tipo) {
    case TTipoRelatorio::trNotasEmitidas: Condicao("N.SITUACAO STARTING WITH 'A'"); break;
    case TTipoRelatorio::trEmitidasCanceladas: Condicao("N.SITUACAO STARTING WITH 'C'"); break;
    case TTipoRelatorio::trEmitidasDenegadas: Condicao("N.SITUACAO STARTING WITH 'D'"); break;
    case TTipoRelatorio::trNotasEntrada: Condicao("N.ENV_REC = 'R'"); break;
    case TTipoRelatorio::trEntradaCanceladas: Condicao("N.ENV_REC = 'R' AND N.SITUACAO STARTING WITH 'C'"); break;
    case TTipoRelatorio::trEntradaDenegadas: Condicao("N.ENV_REC = 'R' AND N.SITUACAO STARTING WITH 'D'"); break;
    default: break;
  }
  // The chart's period is added to the date range above and does not replace it; when both are
  // enabled, a note must satisfy both.
  if (F.GrupoGrafico && F.Tipo == TTipoRelatorio::trGrafico) {
    switch (F.Granularidade) {
      case TGranularidade::tgDia:
        // An unparsable text would give an invalid QDate here; ValidarFiltros refuses it earlier,
        // using the same format.
        Parametro("PERIODO_INI", QDate::fromString(ParaQString(Trim(F.PeriodoDe)), QStringLiteral("dd/MM/yyyy")));
        Parametro("PERIODO_FIM", QDate::fromString(ParaQString(Trim(F.PeriodoAte)), QStringLiteral("dd/MM/yyyy")));
        Condicao("N.EMISSAO BETWEEN :PERIODO_INI AND :PERIODO_FIM");
        break;
      case TGranularidade::tgMes:
        // Year * 100 + month makes months comparable as plain numbers: 11/2023 to 02/2024 becomes
        // 202311 to 202402, which BETWEEN handles across the turn of the year.
        Parametro("PERIODO_INI", ValorPeriodo(F.Granularidade, F.PeriodoDe));
        Parametro("PERIODO_FIM", ValorPeriodo(F.Granularidade, F.PeriodoAte));
        Condicao("EXTRACT(YEAR FROM N.EMISSAO) * 100 + EXTRACT(MONTH FROM N.EMISSAO) BETWEEN :PERIODO_INI AND :PERIODO_FIM");
        break;
      case TGranularidade::tgAno:
        Parametro("PERIODO_INI", ValorPeriodo(F.Granularidade, F.PeriodoDe));
        Parametro("PERIODO_FIM", ValorPeriodo(F.Granularidade, F.PeriodoAte));
        Condicao("EXTRACT(YEAR FROM N.EMISSAO) BETWEEN :PERIODO_INI AND :PERIODO_FIM");
        break;
    }
  }
}

// Used only by the note lists and the correction letters; the other statements order by their own
// date or period. The caller appends the direction at the end, where it reaches only the last
// term, so a two-column order must carry its own after the first: descending by date gives
// "C.CCE_DATA DESC, C.CCE_HORA DESC".
std::string TMontador::Ordem() const {
  switch (F.Ordem) {
    case TOrdemRelatorio::toNumero: return "N.NUMERO";
    case TOrdemRelatorio::toData: return Cartas() ? "C.CCE_DATA" + Sentido() + ", C.CCE_HORA" : "N.EMISSAO";
    case TOrdemRelatorio::toDocumento:
      // This is the alias from the letters' SELECT, which holds the issuer or the recipient
      // depending on the direction.
      if (Cartas()) return "CNPJ";
      return Entrada() ? "N.CNPJ_EMITENTE" : "N.CNPJ_DESTINATARIO";
    case TOrdemRelatorio::toUsuario: return "N.USULOGIN";
    case TOrdemRelatorio::toNenhuma: break;
  }
  return Cartas() ? "C.CCE_ID" : "N.ID";
}

TConsultaRelatorio TMontador::Montar() {
  // Must run before any statement is put together, because the text of FCondicoes is copied into
  // it.
  Filtros();
  std::string& sql = FResultado.Sql;
  switch (F.Tipo) {
    case TTipoRelatorio::trEstatisticaDiaria:
      // Filters use the N. prefix and so belong inside the derived table; the sums outside see
      // bare names. A day with two authorized notes of 100 and one cancelled of 50 gives SIT_AUT
      // 2, SIT_CANC 1, TOT_NFE 3 and TOT_VLNOTA 250. Notes in other situations count only in the
      // totals.
      sql = std::string("SELECT EMISSAO, ") + Contagens +
            ", COUNT(NUMERO) AS TOT_NFE, "
            "SUM(CASE WHEN SITUACAO STARTING WITH 'A' THEN VLNOTA ELSE 0 END) AS VLNOTA_AUT, "
            "SUM(CASE WHEN SITUACAO STARTING WITH 'C' THEN VLNOTA ELSE 0 END) AS VLNOTA_CANC, "
            "SUM(VLNOTA) AS TOT_VLNOTA FROM (SELECT N.EMISSAO, N.SITUACAO, N.NUMERO, N.VLNOTA FROM NOTA N WHERE " +
            NotaProcessada + FCondicoes + ") GROUP BY EMISSAO ORDER BY EMISSAO" + Sentido();
      break;
    case TTipoRelatorio::trGrafico: {
      std::string periodo, grupo;
      switch (F.Granularidade) {
        case TGranularidade::tgDia:
          periodo = "N.EMISSAO";
          grupo = "EMISSAO";
          break;
        case TGranularidade::tgMes:
          // The label "MM/YYYY" would sort wrongly as text, with 01/2024 before 12/2023, so ANOMES
          // carries 202401 and 202312 for the order. Grouping by both splits nothing, as each
          // month has a single label.
          periodo =
              "EXTRACT(YEAR FROM N.EMISSAO) * 100 + EXTRACT(MONTH FROM N.EMISSAO) AS ANOMES, "
              "LPAD(EXTRACT(MONTH FROM N.EMISSAO), 2, '0') || '/' || EXTRACT(YEAR FROM N.EMISSAO) AS EMISSAO";
          grupo = "ANOMES, EMISSAO";
          break;
        case TGranularidade::tgAno:
          periodo = "CAST(EXTRACT(YEAR FROM N.EMISSAO) AS VARCHAR(4)) AS EMISSAO";
          grupo = "EMISSAO";
          break;
      }
      const std::string primeira = F.Granularidade == TGranularidade::tgMes ? "ANOMES" : "EMISSAO";
      // FIRST applies after the ordering: with more than 30 periods, ascending keeps the oldest 30
      // and descending the latest 30.
      sql = "SELECT FIRST " + std::to_string(MaximoPeriodosGrafico) + " " + grupo + ", " + Contagens +
            ", SUM(CASE WHEN SITUACAO STARTING WITH 'D' THEN 1 ELSE 0 END) AS SIT_DENEG FROM (SELECT " + periodo +
            ", N.SITUACAO FROM NOTA N WHERE " + NotaProcessada + FCondicoes + ") GROUP BY " + grupo + " ORDER BY " +
            primeira + Sentido();
      break;
    }
    case TTipoRelatorio::trInutilizadas:
      // The table has no alias here, which is why N() leaves column names bare for this kind. The
      // tests for numbers above 0 also supply the condition that FCondicoes continues.
      sql = "SELECT DHINU, NUMEROFINAL, NUMEROINICIAL, JUSTIFICATIVA FROM NOTAINU WHERE NUMEROINICIAL > 0 AND "
            "NUMEROFINAL > 0" +
            FCondicoes + " ORDER BY DHINU" + Sentido();
      break;
    case TTipoRelatorio::trCartaCorrecao:
      // The join on CCE_SEQUENCIA keeps one letter number per note, the one the note itself
      // records: with 3 stored in NOTA, letters 1 and 2 are not listed.
      sql = std::string(
                "SELECT N.NUMERO, N.SERIE, N.EMISSAO, "
                "CAST(CASE WHEN N.ENV_REC = 'R' THEN 'RECEBIDO' ELSE 'ENVIADO' END AS VARCHAR(8)) AS ENV_REC, "
                "CASE WHEN N.ENV_REC = 'R' THEN N.CNPJ_EMITENTE ELSE N.CNPJ_DESTINATARIO END AS CNPJ, "
                "CASE WHEN N.ENV_REC = 'R' THEN N.RAZAO_EMITENTE ELSE N.RAZAO_DESTINATARIO END AS RAZAO, "
                "C.CCE_SEQUENCIA, C.CCE_PROTOCOLO, C.CCE_DATA, C.CCE_HORA, C.CCE_TEXTO "
                "FROM NOTACCE C JOIN NOTA N ON N.ID = C.NOTA_ID AND C.CCE_SEQUENCIA = N.CCE_SEQUENCIA WHERE ") +
            NotaProcessada + FCondicoes + " ORDER BY " + Ordem() + Sentido();
      break;
    // Covers the issued and entry lists; what tells them apart was already added by Filtros.
    default:
      sql = std::string("SELECT N.* FROM NOTA N WHERE ") + NotaProcessada + FCondicoes + " ORDER BY " + Ordem() +
            Sentido();
      break;
  }
  return FResultado;
}

// True for an empty string, so the caller has to check the length as well. The cast matters
// because isdigit is undefined for negative char values, such as accented letters where char is
// signed.
bool SoDigitos(const std::string& s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The range check: an empty end ("" or 0) on one side only, an end of 0, or a reversed range.
std::string ConferirFaixa(const std::string& rotulo, long long de, long long ate) {
  // Two empty ends mean the range is not used, which is accepted. Equal ends pass too. For "Nota",
  // 10 and 0 is incomplete, and 20 and 10 gives "Nota inicial maior que Nota final".
  if (de == 0 && ate == 0) return {};
  if (de == 0 || ate == 0) return rotulo + " com registro incompleto";
  if (de > ate) return rotulo + " inicial maior que " + rotulo + " final";
  return {};
}

// The offset keeps a filled date whose whole part is 0 apart from the 0 that stands for an empty
// one. The time of day is dropped, so two times on the same day count as equal ends.
long long DiaDe(TDateTime d) { return d == 0 ? 0 : static_cast<long long>(d) + 700000; }

}  // namespace

const char* TituloRelatorio(TTipoRelatorio tipo) { return Titulos[static_cast<int>(tipo)]; }

// Also decides, in TMontador, which document column is compared and whether the direction filter
// applies, so a new received kind must be added here.
bool RelatorioDeEntrada(TTipoRelatorio tipo) {
  return tipo == TTipoRelatorio::trNotasEntrada || tipo == TTipoRelatorio::trEntradaCanceladas ||
         tipo == TTipoRelatorio::trEntradaDenegadas;
}

// Text without digits, such as an input mask left blank, gives 0; text with digits that does not
// form a valid period gives -1. ValidarFiltros tells the user different things for the two.
int ValorPeriodo(TGranularidade g, const std::string& texto) {
  const std::string t = Trim(texto);
  std::string digitos;
  for (char c : t)
    if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
  if (digitos.empty()) return 0;
  const QString q = ParaQString(t);
  switch (g) {
    case TGranularidade::tgDia: {
      const QDate d = QDate::fromString(q, QStringLiteral("dd/MM/yyyy"));
      return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : -1;
    }
    case TGranularidade::tgMes: {
      // A first day is put in front so that QDate checks the month: "03/2024" is read as
      // 01/03/2024 and gives 202403, while "13/2024" gives -1.
      const QDate d = QDate::fromString(QStringLiteral("01/") + q, QStringLiteral("dd/MM/yyyy"));
      return d.isValid() ? d.year() * 100 + d.month() : -1;
    }
    // Checking t as well as digitos refuses text with other characters between the digits, such as
    // "20/24". Four digits also keep stoi within range.
    case TGranularidade::tgAno: return digitos.size() == 4 && SoDigitos(t) && digitos != "0000" ? std::stoi(digitos) : -1;
  }
  return -1;
}

// Returns the first problem found, so the order of the blocks decides which field the user is sent
// to. A disabled group is not checked, whatever it holds.
TErroFiltros ValidarFiltros(const TFiltrosRelatorio& f) {
  if (f.GrupoNumero) {
    std::string m = ConferirFaixa("Nota", f.NumeroDe, f.NumeroAte);
    if (!m.empty()) return {TCampoInvalido::ciNumero, m};
  }
  if (f.GrupoData) {
    std::string m = ConferirFaixa("Data", DiaDe(f.DataDe), DiaDe(f.DataAte));
    if (!m.empty()) return {TCampoInvalido::ciData, m};
  }
  if (f.GrupoGrafico) {
    const int de = ValorPeriodo(f.Granularidade, f.PeriodoDe), ate = ValorPeriodo(f.Granularidade, f.PeriodoAte);
    // Has to come before the range check, where -1 would pass as an ordinary lower end: -1 to
    // 20240305 is neither incomplete nor reversed.
    if (de < 0 || ate < 0) return {TCampoInvalido::ciPeriodo, "Data Emissão inválida"};
    std::string m = ConferirFaixa("Data Emissão", de, ate);
    if (!m.empty()) return {TCampoInvalido::ciPeriodo, m};
    // Unlike the number and date ranges, the period is mandatory. After the range check, a 0 here
    // means that both ends are empty.
    if (de == 0) return {TCampoInvalido::ciPeriodoVazio, "Informe o período"};
  }
  // Refuses the lengths between the 11 digits of a CPF and the 14 of a CNPJ; check digits are not
  // verified.
  if (!f.Documento.empty() && (f.Documento.size() == 12 || f.Documento.size() == 13))
    return {TCampoInvalido::ciDocumento, "Registro inválido do Destinatário"};
  return {};
}

// The builder exists only for this expression and Montar returns a copy, so nothing keeps
// referring to f afterwards.
TConsultaRelatorio MontarConsulta(const TFiltrosRelatorio& f) { return TMontador(f).Montar(); }

}  // namespace tarvo
