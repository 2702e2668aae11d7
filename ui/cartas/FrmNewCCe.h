#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <vector>

#include "ui/cartas/ComposicaoCCe.h"
#include "ui/widgets/FormBase.h"

class QLineEdit;
class QPushButton;

namespace tarvo {

// The text of a correction letter: one paragraph, without the characters a letter may not
// hold; a refused character is announced and not inserted, typed or pasted.
class TMemoCCe : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit TMemoCCe(QWidget* parent = nullptr);
  ~TMemoCCe() override;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void insertFromMimeData(const QMimeData* origem) override;
  // Accented letters typed through dead keys or an input method arrive here, not as keys.
  void inputMethodEvent(QInputMethodEvent* e) override;
};

// "Carta de Correção - Versão 1.01": a new correction letter for the current note of the
// shared note list, written freely or composed from standard corrections, then recorded
// (and sent, or left to the cycle) by "Gerar".
class TFNewCCe : public TFormBase {
  Q_OBJECT

public:
  explicit TFNewCCe(QWidget* parent = nullptr);
  ~TFNewCCe() override;

  // "Correção": the standard-correction builder; its rows compose the letter's text.
  void Correcao();
  // "Novo": an empty text, typed freely.
  void Novo();
  // "Cadastro": the register of the standard fields.
  void Cadastro();
  // "Gerar": records the letter; true when the window closed with it recorded.
  bool Gerar();
  // Stores the composition rows as the note's corrections (NOTACCEFIELD).
  void PrcSalvaHistorico(std::int64_t notaId);

  const std::vector<TCorrecaoCCe>& Composicao() const { return FComposicao; }

  QLineEdit *EdChave, *EdNFe, *EdData, *EdProt, *EdSeq, *EdCNPJDest, *EdRazaoDest, *EdCNPJEmit, *EdRazaoEmit;
  TMemoCCe* MmTexto;
  QPushButton *BtnNovo, *BtnCadastro, *BtnCorrecao, *BtnGerar, *BtnCancelar;

protected:
  bool TratarEnter(QWidget* alvo) override;

private:
  void Preencher();

  std::vector<TCorrecaoCCe> FComposicao;
};

// A CPF of 11 digits as 000.000.000-00, a CNPJ of 14 as 00.000.000/0000-00; empty otherwise.
std::string DocumentoFormatadoCCe(const std::string& documento);

}  // namespace tarvo
