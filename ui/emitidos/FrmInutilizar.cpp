/*
 * Finds unused numbers in a series of issued NF-e and has the marked ranges invalidated at the tax
 * authority. Buscar compares the stored numbers with a running counter and collects the gaps in
 * cdsInu, which MostrarFaixas draws and AlternarMarca changes; row i of the grid is element i of
 * that vector. Inutilizar sends the marked ranges one by one and writes each answer to its own
 * file. Its button is off until a search ends without pending notes.
 */
#include "ui/emitidos/FrmInutilizar.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NFeInutilizacao.h"
#include "nfe/services/RAVuZEv.h"
#include "nfe/services/WebServicesNFe.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

// "000,000,000" with the full stop between the groups.
QString NumeroFaixa(int n) {
  // The later stop goes in first so that it does not shift the position of the earlier one:
  // 1234567 becomes "001234567", then "001234.567", then "001.234.567".
  QString s = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
  s.insert(6, QLatin1Char('.'));
  s.insert(3, QLatin1Char('.'));
  return s;
}

std::string NoveDigitos(int n) { return DeQString(QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'))); }

// The authority's answer as a UTF-8 document.
std::string ComoXmlUtf8(const std::string& texto) {
  // Only the first 100 characters are examined, in lower case, so a declaration written as "UTF-8"
  // or "utf-8" is recognised. Text without a declaration gets one put in front.
  const std::string inicio = texto.substr(0, std::min<std::size_t>(texto.size(), 100));
  const std::string minusculo = LowerCase(inicio);
  if (minusculo.rfind("<?xml", 0) == 0 && minusculo.find("utf-8") != std::string::npos) return texto;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + texto;
}

}  // namespace

TfInutilizar::TfInutilizar(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Inutilizar número de notas fiscais"));
  resize(520, 520);
  auto* layout = new QVBoxLayout(this);
  auto* filtros = new QFormLayout;
  edSerie = NovoNumero(this, 999);
  // The upper limit is the largest nine-digit number, which matches the nine-digit padding used in
  // the grid and in the file names.
  edNotaIni = NovoNumero(this, 999999999);
  edNotaFim = NovoNumero(this, 999999999);
  filtros->addRow(QStringLiteral("Série"), edSerie);
  filtros->addRow(QStringLiteral("Numero Inicial"), edNotaIni);
  filtros->addRow(QStringLiteral("Numero Final"), edNotaFim);
  layout->addLayout(filtros);
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
  layout->addWidget(btnBuscar, 0, Qt::AlignRight);
  grdInu = NovaGrade(this, {{"Nr. Inicial", "NumeroInicial"}, {"Nr. Final", "NumeroFinal"}, {"Marcar", "Marcar"}});
  grdInu->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdInu, 1);
  layout->addWidget(new QLabel(QStringLiteral("[ * ]  Marcar / Desmacar"), this));
  layout->addWidget(new QLabel(QStringLiteral("Justificativa"), this));
  edJustificativa = new QLineEdit(this);
  edJustificativa->setMaxLength(255);
  CaixaAlta(edJustificativa);
  layout->addWidget(edJustificativa);
  btnInutilizar = new QPushButton(QStringLiteral("Inutilizar"), this);
  btnInutilizar->setEnabled(false);
  layout->addWidget(btnInutilizar, 0, Qt::AlignRight);
  connect(btnBuscar, &QPushButton::clicked, this, [this] { Buscar(); });
  connect(btnInutilizar, &QPushButton::clicked, this, [this] { Inutilizar(); });
}

TfInutilizar::~TfInutilizar() = default;

// Returning true marks the key as handled, so the asterisk goes no further; other keys and other
// widgets follow the base class.
bool TfInutilizar::TeclaPrevia(QWidget* alvo, QKeyEvent* e) {
  if (alvo == grdInu && e->text() == QStringLiteral("*")) {
    AlternarMarca();
    return true;
  }
  return TFormBase::TeclaPrevia(alvo, e);
}

// The flag is changed in cdsInu and the grid redrawn from it, so the vector stays the only source
// of the marks. The current cell is then set again on the same row, ready for the next key.
// Without a current row nothing happens.
void TfInutilizar::AlternarMarca() {
  const int linha = grdInu->currentRow();
  if (cdsInu.empty() || linha < 0 || linha >= static_cast<int>(cdsInu.size())) return;
  cdsInu[static_cast<std::size_t>(linha)].Marcar = !cdsInu[static_cast<std::size_t>(linha)].Marcar;
  MostrarFaixas();
  grdInu->setCurrentCell(linha, 0);
}

void TfInutilizar::MostrarFaixas() {
  // Keeps the grid from emitting signals while its rows are rebuilt. setItem hands each new item
  // to the table, which deletes the one it replaces.
  const QSignalBlocker bloqueio(grdInu);
  grdInu->setRowCount(static_cast<int>(cdsInu.size()));
  for (std::size_t i = 0; i < cdsInu.size(); ++i) {
    const int l = static_cast<int>(i);
    grdInu->setItem(l, 0, new QTableWidgetItem(NumeroFaixa(cdsInu[i].NumeroInicial)));
    grdInu->setItem(l, 1, new QTableWidgetItem(NumeroFaixa(cdsInu[i].NumeroFinal)));
    grdInu->setItem(l, 2, new QTableWidgetItem(cdsInu[i].Marcar ? QStringLiteral("#") : QString()));
  }
}

// Walks a counter from the first number against the used numbers in ascending order. With a start
// of 1 and 3, 4 and 7 in use, 1 and 2 open a range that closes at 3, then 5 and 6 form one that
// closes at 7. The loop ends with the rows, so numbers after the last used one are not listed, and
// a search without rows gives no range.
void TfInutilizar::Buscar() {
  btnBuscar->setEnabled(false);
  btnInutilizar->setEnabled(false);
  cdsInu.clear();
  bool pendente = false;
  try {
    TRowSet& q = DmView->cdsInuNota;
    q.Close();
    // An NF-e hole is an NF-e hole whatever the NFC-e of the series use.
    q.SetCommandText(
        "SELECT NUMERO, SITUACAO, MODELO FROM NOTA WHERE TPAMB = :TPAMB AND CNPJ_EMITENTE = :CNPJ_EMITENTE AND "
        "SERIE = :SERIE AND ENV_REC = 'E' AND MODELO = 55 AND NUMERO BETWEEN :NUMEROINICIAL AND :NUMEROFINAL "
        "ORDER BY NUMERO");
    q.SetParametro("TPAMB", AmbienteNFe());
    q.SetParametro("CNPJ_EMITENTE", ParaQString(Emitente.CNPJCPF));
    q.SetParametro("SERIE", edSerie->value());
    q.SetParametro("NUMEROINICIAL", edNotaIni->value());
    q.SetParametro("NUMEROFINAL", edNotaFim->value());
    q.Open();
    const int serie = edSerie->value();
    long numero = edNotaIni->value();
    long inicio = -1, fim = -1;
    q.First();
    // The same row is looked at once for each missing number before it, so this flag limits the
    // warning to one per pending row; it is cleared when the cursor moves on.
    bool avisada = false;
    while (!q.Eof()) {
      if (!avisada && Trim(q.FieldByName("SITUACAO").AsString()) == "PENDENTE") {
        MostrarMensagem("Existem notas pendentes no sistema\rPara executar este processo\rElimine as pendencias !",
                        "ATENÇÃO", TMsgIcone::Informacao, this);
        // The search goes on and the ranges are still shown, but the invalidation button stays off
        // at the end.
        pendente = true;
        avisada = true;
      }
      const long usado = q.FieldByName("NUMERO").AsInt64();
      // The counter is ahead of the row when a number is repeated: after the first 5 it stands at
      // 6, and a second 5 is skipped without touching the ranges. Only equality closes an open
      // range.
      if (numero >= usado) {
        if (numero == usado && inicio >= 0) {
          cdsInu.push_back({serie, static_cast<int>(inicio), static_cast<int>(fim), true});
          inicio = fim = -1;
        }
        if (numero == usado) ++numero;
        q.Next();
        avisada = false;
        continue;
      }
      // Zero is stepped over and never becomes part of a range, so a search starting at 0 begins
      // its first gap at 1 or later.
      if (numero != 0) {
        if (inicio < 0) inicio = numero;
        fim = numero;
      }
      ++numero;
    }
    q.Close();
  } catch (const std::exception& e) {
    // The ranges collected before the error are shown, but they cannot be sent, as the
    // invalidation button was turned off at the start.
    MostrarFaixas();
    btnBuscar->setEnabled(true);
    MostrarErro(e.what(), this);
    return;
  }
  MostrarFaixas();
  btnInutilizar->setEnabled(!pendente);
  btnBuscar->setEnabled(true);
}

// Only builds the path; the caller creates the folder. The folder follows the current date, so the
// same range gives another path on another day. Series 1 from 5 to 7 ends in
// "S1_DE_000000005_até_000000007-Inutilizada.xml".
std::string TfInutilizar::ArquivoInutilizacao(const std::string& raiz, const std::string& cnpj, const TFaixa& faixa) {
  const QDate hoje = QDate::currentDate();
  const std::string pasta = IncluirBarra(CaminhoLocal(raiz)) + "nfe_saida/geral/inu/" +
                            DeQString(hoje.toString(QStringLiteral("yyyy/MM/dd"))) + "/";
  return pasta + "E" + OnlyAlphaNum(cnpj) + "S" + std::to_string(faixa.Serie) + "_DE_" +
         NoveDigitos(faixa.NumeroInicial) + "_até_" + NoveDigitos(faixa.NumeroFinal) + "-Inutilizada.xml";
}

// Ranges go out in list order and the first failure ends the run, leaving the earlier ones already
// invalidated and their files written. After such an error the button stays off until a new search
// turns it on.
void TfInutilizar::Inutilizar() {
  btnInutilizar->setEnabled(false);
  if (std::none_of(cdsInu.begin(), cdsInu.end(), [](const TFaixa& f) { return f.Marcar; })) {
    MostrarMensagem("Selecione uma faixa numérica", "ATENÇÃO", TMsgIcone::Informacao, this);
    btnInutilizar->setEnabled(true);
    return;
  }
  const std::string justificativa = DeQString(edJustificativa->text().trimmed().toUpper());
  // Counts characters of the trimmed QString, not UTF-8 bytes, so an accented letter counts once.
  // The upper limit of 255 is kept by the edit itself.
  if (edJustificativa->text().trimmed().size() <= 14) {
    MostrarMensagem("A justificativa deve conter de 15 a 255 caracteres", "ATENÇÃO", TMsgIcone::Informacao, this);
    btnInutilizar->setEnabled(true);
    return;
  }
  if (!Perguntar("Não será permitido o cancelamento deste processo.\rOs números inutilizados não poderão ser "
                 "utilizados!\r\rDeseja continuar com o processo ?",
                 "ATENÇÃO", this)) {
    btnInutilizar->setEnabled(true);
    return;
  }
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  try {
    for (const TFaixa& f : cdsInu) {
      if (!f.Marcar) continue;
      // Saving is forced on for this call only. The former setting is put back on both the normal
      // and the exception path, because the configuration belongs to the shared component and
      // outlives this window.
      const bool salvar = c.Configuracoes().Geral().Salvar();
      c.Configuracoes().Geral().SetSalvar(true);
      try {
        const bool ok = c.WebServices().Inutiliza(Emitente.CNPJCPF, justificativa, QDate::currentDate().year(), 55,
                                                  f.Serie, f.NumeroInicial, f.NumeroFinal);
        c.Configuracoes().Geral().SetSalvar(salvar);
        if (!ok) throw EZUReException(c.WebServices().Inutilizacao().Msg());
      } catch (...) {
        c.Configuracoes().Geral().SetSalvar(salvar);
        throw;
      }
      // The authority has already accepted the range here, so a file error is reported without
      // undoing the invalidation. The folder has to exist first, since ofstream does not create
      // it, and the flush brings a failed open or write to light before the next range is sent.
      const std::string arquivo = ArquivoInutilizacao(Geral.PathAplicativo, Emitente.CNPJCPF, f);
      fs::create_directories(fs::path(arquivo).parent_path());
      std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
      saida << ComoXmlUtf8(c.WebServices().Inutilizacao().RetWS());
      if (!saida.flush()) throw EZUReException("Erro ao gravar o arquivo " + arquivo);
    }
  } catch (const std::exception& e) {
    MostrarErro(e.what(), this);
    return;
  }
  MostrarMensagem("Processo concluído.\rAnalise se houve erros no processamento.\rConfira a lista de faixas inutilizadas",
                  "ATENÇÃO", TMsgIcone::Informacao, this);
  btnInutilizar->setEnabled(true);
}

}  // namespace tarvo
