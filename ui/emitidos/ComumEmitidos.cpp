/*
 * Holds the shared pieces of the document windows: running a command, building and filling grids,
 * filtering, formatting, and opening a stored note. For a list, TFiltroNotas gathers the statement
 * and its values and opens the row set, which PreencherGrade then walks, usually one text per cell
 * through a formatter such as FormatarCampoNota. For a single note, Nota_Open leaves the row in
 * DmDao->cdsNota, where the viewers read it. The two print loaders expect that row to be open
 * already and do not open it themselves. Several functions report failure by throwing, and
 * ExecutarComando turns that into an error box.
 */
#include "ui/emitidos/ComumEmitidos.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <sstream>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/base/RotinasComuns.h"
#include "core/datamodules/DMUC.h"
#include "core/datamodules/DmNfe.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/RowSet.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "ui/emitidos/FrmRedistribuirNFe.h"
#include "ui/emitidos/FrmViewXML.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

bool PermiteFuncao(int codigo) {
  if (!DMUC || !DMUC->UserControl) return false;
  return DMUC->UserControl->Permite(codigo, true);
}

void MostrarErro(const std::string& texto, QWidget* parent) {
  MostrarMensagem(texto, "ERRO", TMsgIcone::Erro, parent);
}

// The error text is kept and shown last, when the clean-up is done and the button is enabled
// again, so the message box does not hold either of them up. Only std::exception is caught, so
// work and clean-up must throw types derived from it.
void ExecutarComando(QPushButton* botao, const std::function<void()>& trabalho, const std::function<void()>& limpeza) {
  if (botao) botao->setEnabled(false);
  std::string erro;
  try {
    trabalho();
  } catch (const std::exception& e) {
    erro = e.what();
  }
  try {
    if (limpeza) limpeza();
  } catch (const std::exception& e) {
    // The first error wins: a failure in the clean-up is shown only when the work itself
    // succeeded.
    if (erro.empty()) erro = e.what();
  }
  if (botao) botao->setEnabled(true);
  if (!erro.empty()) MostrarErro(erro, botao ? botao->window() : nullptr);
}

QTableWidget* NovaGrade(QWidget* parent, const std::vector<TColunaGrade>& colunas) {
  // Columns follow the order of the vector, so PreencherGrade must be given the same one or the
  // texts land under the wrong titles.
  auto* g = new QTableWidget(0, static_cast<int>(colunas.size()), parent);
  QStringList titulos;
  for (const auto& c : colunas) titulos << QString::fromUtf8(c.Titulo);
  g->setHorizontalHeaderLabels(titulos);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->setVisible(false);
  return g;
}

void PreencherGrade(QTableWidget* grade, TRowSet& rs, const std::vector<TColunaGrade>& colunas,
                    const std::function<QString(const std::string&, TRowSet&)>& formatar, const std::string& chave) {
  // The grid's signals stay blocked until the return, the final setCurrentCell included. A window
  // that reacts to the current row must therefore refresh itself after the call.
  const QSignalBlocker bloqueio(grade);
  grade->setRowCount(0);
  if (!rs.Active() || rs.IsEmpty()) return;
  // The grid lists every row; the row set's cursor is given back to the row it was on.
  const QVariant atual = chave.empty() || rs.Eof() ? QVariant() : rs.FieldByName(chave).Valor();
  // linhaAtual stays 0 when the remembered key is not met again, which selects the first row. If
  // the key is found in the third row it becomes 2, and cell (2, 0) ends up current.
  int linha = 0, linhaAtual = 0;
  grade->setRowCount(static_cast<int>(rs.RecordCount()));
  for (rs.First(); !rs.Eof(); rs.Next(), ++linha) {
    if (atual.isValid() && rs.FieldByName(chave).Valor() == atual) linhaAtual = linha;
    for (std::size_t c = 0; c < colunas.size(); ++c) {
      const std::string campo = colunas[c].Campo;
      // The formatter gets the row set standing on the row being listed and must not move its
      // cursor, since the loop advances by it.
      const QString texto = formatar ? formatar(campo, rs) : ParaQString(rs.FieldByName(campo).AsString());
      grade->setItem(linha, static_cast<int>(c), new QTableWidgetItem(texto));
    }
  }
  // Without a key the row set simply stays on its first row, matching the grid's row 0.
  rs.First();
  if (atual.isValid()) rs.Locate(chave, atual);
  grade->setCurrentCell(atual.isValid() ? linhaAtual : 0, 0);
}

const std::vector<TColunaGrade> kColunasLog = {
    {"Data / Hora", "LOG_DH"}, {"Sts", "STSCOD"}, {"Descrição", "STSDESCRICAO"}, {"Complemento", "COMPLEMENTO"}};

QString FormatarValor(double v) {
  const bool negativo = v < 0;
  // Works on whole cents of the absolute value, so that division and remainder are never negative;
  // the sign is put back at the end.
  const qlonglong centavos = qRound64((negativo ? -v : v) * 100);
  QString inteiro = QString::number(centavos / 100);
  // Goes from right to left, so an insertion does not shift the places still to come. For
  // -1234567.5 the cents are 123456750, "1234567" gets stops at 4 and then at 1, and the result is
  // "-1.234.567,50".
  for (int i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QLatin1Char('.'));
  return (negativo ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') +
         QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

QString FormatarCampoNota(const std::string& campo, TRowSet& rs) {
  TCampo c = rs.FieldByName(campo);
  // A null field gives an empty cell, so a missing amount is not shown as "0,00".
  if (c.IsNull()) return {};
  if (campo == "VLNOTA") return FormatarValor(c.AsFloat());
  if (campo == "EMISSAO" || campo == "MNF_DATA") return c.Valor().toDate().toString(QStringLiteral("dd/MM/yyyy"));
  if (campo == "MNF_HORA") return c.Valor().toTime().toString(QStringLiteral("hh:mm:ss"));
  if (campo == "LOG_DH") return c.Valor().toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
  return ParaQString(c.AsString());
}

QDateEdit* NovaData(QWidget* parent) {
  auto* d = new QDateEdit(parent);
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  d->setCalendarPopup(true);
  d->setMinimumDate(QDate(1900, 1, 1));
  // Qt shows this text in place of the lowest date. It has to be a space, because an empty special
  // text turns the feature off and 01/01/1900 would appear.
  d->setSpecialValueText(QStringLiteral(" "));
  d->setDate(d->minimumDate());
  return d;
}

std::optional<QDate> DataDe(const QDateEdit* d) {
  if (d->date() == d->minimumDate()) return std::nullopt;
  return d->date();
}

// Runs a nested event loop, so clicks and timers are handled during the wait and the caller can be
// entered again. ExecutarComando guards against this by keeping its button disabled.
void Aguardar(int ms) {
  QEventLoop laco;
  QTimer::singleShot(ms, &laco, &QEventLoop::quit);
  laco.exec();
}

void TFiltroNotas::Condicao(const std::string& texto, const std::string& nome, const QVariant& valor) {
  Fixa(texto, nome, valor);
  Algum = true;
}

void TFiltroNotas::Fixa(const std::string& texto, const std::string& nome, const QVariant& valor) {
  // The text must bring its own operator: "NUMERO >=" with "N1" adds " AND NUMERO >= :N1". As each
  // piece begins with AND, Sql must already contain a WHERE condition.
  Sql += " AND " + texto + " :" + nome;
  Parametros.emplace_back(nome, valor);
}

void TFiltroNotas::Abrir(TRowSet& rs) const {
  // The statement goes in before its parameters, and the row set is opened only when every value
  // is bound.
  rs.SetCommandText(Sql);
  for (const auto& [nome, valor] : Parametros) rs.SetParametro(nome, valor);
  rs.Open();
}

void MostrarXMLDaNota(const std::string& chave, const std::string& campo, QWidget* parent) {
  if (!Nota_Open(chave)) throw EZUReException("XML não localizado");
  const std::string xml = DmDao->cdsNota.FieldByName(campo).AsString();
  if (Trim(xml).empty()) return;
  TfViewXML visualizador(parent);
  visualizador.CarregarXML(xml);
  visualizador.exec();
}

void MostrarChaveAcesso(const std::string& chave, QWidget* parent) {
  TfChaveAcesso dialogo(parent);
  if (!Nota_Open(chave)) throw EZUReException("Erro Fatal");
  TRowSet& nota = DmDao->cdsNota;
  dialogo.edChave->setText(ParaQString(nota.FieldByName("CHNFE").AsString()));
  dialogo.edAutor->setText(ParaQString(nota.FieldByName("NPROT").AsString()));
  dialogo.edCan->setText(ParaQString(nota.FieldByName("NPROTCAN").AsString()));
  dialogo.exec();
}

QWidget* ParDeCampos(QWidget* parent, QWidget* a, QWidget* b) {
  auto* w = new QWidget(parent);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  // Adding the widgets to the layout makes w their parent, so they are destroyed with it, whoever
  // owned them before.
  h->addWidget(a);
  h->addWidget(b);
  return w;
}

QSpinBox* NovoNumero(QWidget* parent, int maximo) {
  auto* s = new QSpinBox(parent);
  s->setRange(0, maximo);
  s->setButtonSymbols(QAbstractSpinBox::NoButtons);
  return s;
}

void PreencherAnos(QComboBox* combo) {
  combo->clear();
  const int atual = QDate::currentDate().year();
  // The current year is added first, which is why index 0 selects it.
  for (int a = atual; a >= 2008; --a) combo->addItem(QString::number(a));
  combo->setCurrentIndex(0);
}

void PreencherMeses(QComboBox* combo) {
  static const char* const meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                      "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  combo->clear();
  // Calendar order is a rule here: TfCompactarEnviar::Enviar takes the index plus one as the month
  // number.
  for (const char* m : meses) combo->addItem(QString::fromUtf8(m));
  combo->setCurrentIndex(QDate::currentDate().month() - 1);
}

std::string TextoArrumado(const std::string& texto) {
  std::vector<std::string> linhas;
  std::istringstream entrada(texto);
  for (std::string l; std::getline(entrada, l);) linhas.push_back(l);
  // The longest run goes first and ".." is taken twice, because one pass can leave a shorter run
  // behind: replacing from left to right, five dots become three, then two, then one.
  SubstituirNaLista("...", ".", linhas);
  SubstituirNaLista("..", ".", linhas);
  SubstituirNaLista("..", ".", linhas);
  // Comes last so that ",.." is already ",." by now and ends as a single full stop.
  SubstituirNaLista(",.", ".", linhas);
  std::string xml;
  for (const auto& l : linhas) xml += l + "\n";
  return xml;
}

namespace {

// The authorised text when the note has its protocol, else the one the ERP left.
void CarregarTextoDaNotaAberta() {
  TRowSet& nota = DmDao->cdsNota;
  const bool autorizada = !Trim(nota.FieldByName("NPROT").AsString()).empty();
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  // The component must hold nothing else, since the note just loaded is addressed below as
  // Items(0).
  c.NotasFiscais().Clear();
  if (!c.NotasFiscais().LoadFromString(TextoArrumado(nota.FieldByName(autorizada ? "FILE_XML" : "FILE_REC").AsString()),
                                       false))
    throw EZUReException("XML não localizado");
  // The stored cancellation is applied by the print routine itself, from the open note.
  if (Geral.INIBE_DUPL_IMPR) c.NotasFiscais().Items(0)->NFe().Cobr.Dup.Clear();
}

}  // namespace

void CarregarNotaParaImpressao() {
  TRowSet& nota = DmDao->cdsNota;
  // Only emission type 1 needs the protocol. A note of another type without one passes and is
  // loaded from FILE_REC.
  if (nota.FieldByName("TPEMIS").AsInteger() == 1 && Trim(nota.FieldByName("NPROT").AsString()).empty())
    throw EZUReException("NFe não autorizada pela Sefaz !");
  CarregarTextoDaNotaAberta();
}

void CarregarNotaRecebidaParaImpressao() {
  TRowSet& nota = DmDao->cdsNota;
  // A note with just a cancellation protocol passes; as its NPROT is blank, the text then comes
  // from FILE_REC.
  if (Trim(nota.FieldByName("NPROT").AsString()).empty() && Trim(nota.FieldByName("NPROTCAN").AsString()).empty())
    throw EZUReException("NFe não autorizada pela Sefaz !");
  CarregarTextoDaNotaAberta();
}

}  // namespace tarvo
