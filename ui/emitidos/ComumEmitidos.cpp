#include "ui/emitidos/ComumEmitidos.h"

#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <sstream>

#include "core/cycle/RotinasComuns.h"
#include "core/persistence/DmDao.h"
#include "core/persistence/RowSet.h"
#include "core/startup/Configuracao.h"
#include "core/startup/DMUC.h"
#include "core/startup/DmNfe.h"
#include "core/startup/QtTexto.h"
#include "dfe/base/Exceptions.h"
#include "dfe/base/StrUtils.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/RAVuZEv.h"
#include "ui/widgets/Mensagem.h"

namespace tarvo {

bool PermiteFuncao(int codigo) {
  if (!DMUC || !DMUC->UserControl) return false;
  return DMUC->UserControl->Permite(codigo, true);
}

void MostrarErro(const std::string& texto, QWidget* parent) {
  MostrarMensagem(texto, "ERRO", TMsgIcone::Erro, parent);
}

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
    if (erro.empty()) erro = e.what();
  }
  if (botao) botao->setEnabled(true);
  if (!erro.empty()) MostrarErro(erro, botao ? botao->window() : nullptr);
}

QTableWidget* NovaGrade(QWidget* parent, const std::vector<TColunaGrade>& colunas) {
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
  const QSignalBlocker bloqueio(grade);
  grade->setRowCount(0);
  if (!rs.Active() || rs.IsEmpty()) return;
  // The grid lists every row; the row set's cursor is given back to the row it was on.
  const QVariant atual = chave.empty() || rs.Eof() ? QVariant() : rs.FieldByName(chave).Valor();
  int linha = 0, linhaAtual = 0;
  grade->setRowCount(static_cast<int>(rs.RecordCount()));
  for (rs.First(); !rs.Eof(); rs.Next(), ++linha) {
    if (atual.isValid() && rs.FieldByName(chave).Valor() == atual) linhaAtual = linha;
    for (std::size_t c = 0; c < colunas.size(); ++c) {
      const std::string campo = colunas[c].Campo;
      const QString texto = formatar ? formatar(campo, rs) : ParaQString(rs.FieldByName(campo).AsString());
      grade->setItem(linha, static_cast<int>(c), new QTableWidgetItem(texto));
    }
  }
  rs.First();
  if (atual.isValid()) rs.Locate(chave, atual);
  grade->setCurrentCell(atual.isValid() ? linhaAtual : 0, 0);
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
  for (int a = atual; a >= 2008; --a) combo->addItem(QString::number(a));
  combo->setCurrentIndex(0);
}

void PreencherMeses(QComboBox* combo) {
  static const char* const meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                      "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  combo->clear();
  for (const char* m : meses) combo->addItem(QString::fromUtf8(m));
  combo->setCurrentIndex(QDate::currentDate().month() - 1);
}

void CarregarNotaParaImpressao() {
  TRowSet& nota = DmDao->cdsNota;
  const std::string nprot = Trim(nota.FieldByName("NPROT").AsString());
  if (nota.FieldByName("TPEMIS").AsInteger() == 1 && nprot.empty())
    throw EZUReException("NFe não autorizada pela Sefaz !");
  nfe::TRAVuZEv& c = dmNfe->RAVuZEv();
  c.NotasFiscais().Clear();
  std::vector<std::string> linhas;
  std::istringstream texto(nota.FieldByName(nprot.empty() ? "FILE_REC" : "FILE_XML").AsString());
  for (std::string l; std::getline(texto, l);) linhas.push_back(l);
  // The ERP writes runs of dots in free texts that the authority's layout does not take.
  SubstituirNaLista("...", ".", linhas);
  SubstituirNaLista("..", ".", linhas);
  SubstituirNaLista("..", ".", linhas);
  SubstituirNaLista(",.", ".", linhas);
  std::string xml;
  for (const auto& l : linhas) xml += l + "\n";
  if (!c.NotasFiscais().LoadFromString(xml, false)) throw EZUReException("XML não localizado");
  // The stored cancellation is applied by the print routine itself, from the open note.
  if (Geral.INIBE_DUPL_IMPR) c.NotasFiscais().Items(0)->NFe().Cobr.Dup.Clear();
}

}  // namespace tarvo
