#pragma once

#include <QObject>

namespace tarvo {

class TBuscaRapida;
class TUserControl;

// The quick searches of the user-control registers: users ("brUsuarios") and profiles
// ("brPerfil"), both on the control's connection.
class TDMBusca : public QObject {
  Q_OBJECT

public:
  explicit TDMBusca(TUserControl* uc, QObject* parent = nullptr);
  ~TDMBusca() override;

  TUserControl* UserControl;
  TBuscaRapida& brUsuarios() { return *FUsuarios; }
  TBuscaRapida& brPerfil() { return *FPerfil; }

private:
  TBuscaRapida* FUsuarios;
  TBuscaRapida* FPerfil;
};

}  // namespace tarvo
