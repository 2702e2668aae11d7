/*
 * Passes its parent and a fixed set of title-bar flags to TFormBase.
 */
#include "ui/cartas/FormPai.h"

namespace tarvo {

TFFormPai::TFFormPai(QWidget* parent)
    : TFormBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {}

TFFormPai::~TFFormPai() = default;

}  // namespace tarvo
