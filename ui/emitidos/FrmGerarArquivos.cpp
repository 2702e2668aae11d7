/*
 * Rewrites the files of stored notes for one day or month chosen on a form. Recriar checks the
 * right and the input, selects the notes of the period, copies the rows into memory and hands
 * those with a protocol to Regenerar. Regenerar files each key under one of the three lists of
 * FResultado, from which Recriar builds the closing message. A note that fails does not stop the
 * run, since its error is caught and listed with its key.
 */
#include "ui/emitidos/FrmGerarArquivos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/base/Configuracao.h"
#include "core/base/QtTexto.h"
#include "core/datamodules/DmNfe.h"
#include "core/documents/Impressao.h"
#include "core/persistence/DmConnect.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/DmView.h"
#include "core/persistence/ErroBanco.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "ui/emitidos/ComumEmitidos.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

namespace {

constexpr int fcGerarArquivos = 40;

// Making the box the parent of its buttons gives each box its own exclusive set, since Qt radio
// buttons exclude one another among siblings. Cells fill row by row: with two columns, the third
// button (i = 2) lands in row 1, column 0.
QGroupBox* Grupo(QWidget* parent, const QString& titulo, std::initializer_list<QRadioButton*> botoes, int colunas) {
  auto* g = new QGroupBox(titulo, parent);
  auto* l = new QGridLayout(g);
  int i = 0;
  for (QRadioButton* b : botoes) {
    b->setParent(g);
    l->addWidget(b, i / colunas, i % colunas);
    ++i;
  }
  return g;
}

// Puts the break before each item, so the list starts on a new line after the heading it is
// appended to.
std::string Lista(const std::vector<std::string>& itens) {
  std::string r;
  for (const auto& i : itens) r += "\r" + i;
  return r;
}

}  // namespace

TfGerarArquivos::TfGerarArquivos(QWidget* parent) : TFormBase(parent) {
  setWindowTitle(QStringLiteral("Recriador de Arquivos"));
  auto* layout = new QVBoxLayout(this);
  auto* periodo = new QGridLayout;
  cbAno = new QComboBox(this);
  cbAno->setEditable(true);
  PreencherAnos(cbAno);
  cbMes = new QComboBox(this);
  PreencherMeses(cbMes);
  edDia = new QLineEdit(this);
  edDia->setToolTip(QStringLiteral("Deixar em branco para pegar o mês inteiro"));
  periodo->addWidget(new QLabel(QStringLiteral("Ano"), this), 0, 0);
  periodo->addWidget(cbAno, 1, 0);
  periodo->addWidget(new QLabel(QStringLiteral("Mês"), this), 0, 1);
  periodo->addWidget(cbMes, 1, 1);
  periodo->addWidget(new QLabel(QStringLiteral("Dia"), this), 0, 2);
  periodo->addWidget(edDia, 1, 2);
  layout->addLayout(periodo);
  rbEntrada = new QRadioButton(QStringLiteral("Entrada"));
  rbSaida = new QRadioButton(QStringLiteral("Saída"));
  rbTodas = new QRadioButton(QStringLiteral("Todas"));
  rbNFe = new QRadioButton(QStringLiteral("NFe"));
  rbCTe = new QRadioButton(QStringLiteral("CTe"));
  auto* direcao = Grupo(this, QStringLiteral(" Entrada/Saída "), {rbEntrada, rbSaida}, 2);
  auto* tipo = Grupo(this, QStringLiteral(" NFe/CTe "), {rbTodas, rbNFe, rbCTe}, 2);
  // These defaults are set before the toggled signal is connected below, so the type box has to be
  // disabled by hand to agree with Saída being checked.
  rbSaida->setChecked(true);
  rbTodas->setChecked(true);
  tipo->setEnabled(false);
  auto* grupos = new QHBoxLayout;
  grupos->addWidget(direcao);
  grupos->addWidget(tipo);
  layout->addLayout(grupos);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setValue(0);
  layout->addWidget(ProgressBar1);
  btnRecriar = new QPushButton(QStringLiteral("Recriar"), this);
  layout->addWidget(btnRecriar, 0, Qt::AlignRight);
  connect(rbEntrada, &QRadioButton::toggled, tipo, &QWidget::setEnabled);
  connect(btnRecriar, &QPushButton::clicked, this, [this] { Recriar(); });
}

TfGerarArquivos::~TfGerarArquivos() = default;

// Both ends are inclusive. The month's end is its first day plus one month less one day, which
// copes with month lengths and leap years: for 02/2024 it goes from 01/02 to 01/03 and back to
// 29/02. On false, inicio and fim keep the caller's values.
bool TfGerarArquivos::Periodo(int ano, int mes, int dia, TDateTime& inicio, TDateTime& fim) {
  if (dia != 0) {
    const QDate d(ano, mes, dia);
    if (!d.isValid()) return false;
    inicio = fim = DeQDate(d);
    return true;
  }
  const QDate primeiro(ano, mes, 1);
  if (!primeiro.isValid()) return false;
  inicio = DeQDate(primeiro);
  fim = DeQDate(primeiro.addMonths(1).addDays(-1));
  return true;
}

void TfGerarArquivos::Recriar() {
  ExecutarComando(btnRecriar, [this] {
    if (!PermiteFuncao(fcGerarArquivos)) return;
    const QString textoDia = edDia->text().trimmed();
    bool ok = true;
    // Blank means 0, which Periodo reads as the whole month, and a typed 0 has the same effect. A
    // number outside the month, such as 32, passes here and is refused by Periodo.
    const int dia = textoDia.isEmpty() ? 0 : textoDia.toInt(&ok);
    if (!ok) {
      MostrarMensagem("Dia inválido", "ATENÇÃO", TMsgIcone::Aviso, this);
      return;
    }
    TDateTime inicio = 0, fim = 0;
    if (!Periodo(cbAno->currentText().trimmed().toInt(), cbMes->currentIndex() + 1, dia, inicio, fim)) {
      MostrarMensagem("Data Inválida", "ATENÇÃO", TMsgIcone::Aviso, this);
      return;
    }
    if (!Perguntar("O processo de recriação dos arquivos pode demorar\ralguns minutos dependendo do número de notas "
                   "fiscais.\r\rDeseja continuar com o processo ?",
                   "ATENÇÃO", this))
      return;
    // Cleared only after the confirmation, so a cancelled start leaves the lists of the previous
    // run in place.
    FResultado = {};
    std::string sql =
        "SELECT CHNFE, NPROT, NPROTCAN, FILE_CAN, FILE_XML FROM NOTA WHERE TPAMB = :TPAMB AND EMISSAO BETWEEN :INICIO "
        "AND :FIM AND ENV_REC = :ENVREC";
    // Each optional condition brings a placeholder that is bound below under the same test; the
    // two must change together.
    if (rbSaida->isChecked()) sql += " AND CNPJ_EMITENTE = :CNPJ";
    if (rbEntrada->isChecked() && !rbTodas->isChecked()) sql += " AND MODELO = :MODELO";
    sql += " ORDER BY CHNFE";
    QSqlQuery q(DmConnect->dbxConexao.Banco());
    q.prepare(ParaQString(sql));
    q.bindValue(QStringLiteral(":TPAMB"), AmbienteNFe());
    q.bindValue(QStringLiteral(":INICIO"), ParaQDate(inicio));
    q.bindValue(QStringLiteral(":FIM"), ParaQDate(fim));
    q.bindValue(QStringLiteral(":ENVREC"), rbSaida->isChecked() ? QStringLiteral("E") : QStringLiteral("R"));
    if (rbSaida->isChecked()) q.bindValue(QStringLiteral(":CNPJ"), ParaQString(Emitente.CNPJCPF));
    if (rbEntrada->isChecked() && !rbTodas->isChecked()) q.bindValue(QStringLiteral(":MODELO"), rbNFe->isChecked() ? 55 : 57);
    ExecutarOuErro(q);
    struct TLinha {
      std::string Chave, Xml;
      bool Protocolo;
    };
    // The rows are read and the query finished before the first note is processed, so no cursor
    // stays open while Regenerar runs its own transactions.
    std::vector<TLinha> linhas;
    while (q.next())
      linhas.push_back({DeQString(q.value(0).toString()), DeQString(q.value(4).toString()),
                        !q.value(1).toString().trimmed().isEmpty() || !q.value(2).toString().trimmed().isEmpty()});
    q.finish();
    ProgressBar1->setMaximum(static_cast<int>(linhas.size()));
    ProgressBar1->setValue(0);
    for (const TLinha& l : linhas) {
      // A note with neither NPROT nor NPROTCAN filled is passed over: it appears in none of the
      // lists, yet still advances the bar.
      if (l.Protocolo) Regenerar(l.Chave, l.Xml);
      ProgressBar1->setValue(ProgressBar1->value() + 1);
      QCoreApplication::processEvents();
    }
    std::string texto =
        std::to_string(FResultado.Gerados.size()) + " Notas Fiscais tiveram os arquivos gerados com sucesso !";
    if (!FResultado.Falhas.empty())
      texto += "\r\r" + std::to_string(FResultado.Falhas.size()) + " com erro:" + Lista(FResultado.Falhas);
    if (!FResultado.NaoNFe.empty())
      texto += "\r\r" + std::to_string(FResultado.NaoNFe.size()) + " documentos que não são NF-e:" + Lista(FResultado.NaoNFe);
    MostrarMensagem(texto, "ATENÇÃO", TMsgIcone::Informacao, this);
  });
}

void TfGerarArquivos::Regenerar(const std::string& chave, const std::string& xml) {
  nfe::TNotasFiscais& notas = dmNfe->RAVuZEv().NotasFiscais();
  notas.Clear();
  // A stored CT-e (or anything else) yields no NF-e: it is listed apart and left as it is.
  if (xml.find("infNFe") == std::string::npos) {
    FResultado.NaoNFe.push_back(chave);
    return;
  }
  try {
    // The count is tested as well as the load result because Items(0) below needs at least one
    // note.
    if (!notas.LoadFromString(xml, false) || notas.Count() == 0) throw EZUReException("XML da NF-e não carregado");
    std::string id = notas.Items(0)->NFe().infNFe.ID;
    // Drops the three-letter prefix, so "NFe3524..." becomes "3524...", the bare key that
    // Nota_Open is given.
    if (id.rfind("NFe", 0) == 0) id = id.substr(3);
    // Saving and printing share this transaction, and Commit is reached only if both succeed. On
    // an exception the object is destroyed during unwinding, before the handler closes the note.
    TTransacaoGlobal transacao;
    if (!Nota_Open(id)) throw EZUReException("Nota não encontrada");
    if (!Nota_Gravar(57, "", DmDao->cdsNota.FieldByName("MODELO").AsInteger(), 0))
      throw EZUReException("Nota não gravada");
    const TResultadoImpressao r = PrintDANFE(false, true, "", false);
    // PrintDANFE reports failure in its result; as an exception it takes the same path as the
    // other errors, skipping the commit and adding the key to Falhas.
    if (!r.Erro.empty()) throw EZUReException(r.Erro);
    transacao.Commit();
    Nota_Close();
    FResultado.Gerados.push_back(chave);
  } catch (const std::exception& e) {
    Nota_Close();
    FResultado.Falhas.push_back(chave + ": " + e.what());
  }
}

}  // namespace tarvo
