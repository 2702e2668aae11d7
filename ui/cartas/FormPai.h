#pragma once

#include "ui/widgets/FormBase.h"

namespace tarvo {

// The small base of the correction-letter dialogs: only the system menu in the title bar,
// keys seen by the window first, centred, Escape closes.
class TFFormPai : public TFormBase {
  Q_OBJECT

public:
  explicit TFFormPai(QWidget* parent = nullptr);
  ~TFFormPai() override;
};

}  // namespace tarvo
