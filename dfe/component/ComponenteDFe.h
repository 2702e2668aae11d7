#pragma once

// A document family's component, the part every family shares: its own set of settings, made
// with the component and seen through its own type, and its status, which a mail send holds
// while it runs. The family gives the settings type and its status values as data.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "dfe/component/Configuracoes.h"
#include "dfe/component/ZUReDFe.h"

namespace tarvo {

// TConfig: the family's settings (derived from TConfiguracoes); TStatus: its status, AOcioso
// the status at rest and AEmail the one of a mail send.
template <class TConfig, class TStatus, TStatus AOcioso, TStatus AEmail>
class TComponenteDFe : public TZUReDFe {
public:
  std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override { return TConfiguracoes::Criar<TConfig>(this); }

  // With Status AEmail during the send, AOcioso afterwards (also when it failed).
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                   const std::vector<std::string>& sMensagem = {}, const std::vector<std::string>& sCC = {},
                   const std::vector<std::string>& Anexos = {}, const std::string* StreamDocumento = nullptr,
                   const std::string& NomeArq = "", const std::vector<std::string>& sReplyTo = {},
                   const std::vector<std::string>& sBCC = {}) override {
    SetStatus(AEmail);
    try {
      TZUReDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamDocumento, NomeArq, sReplyTo, sBCC);
    } catch (...) {
      SetStatus(AOcioso);
      throw;
    }
    SetStatus(AOcioso);
  }

  TConfig& Configuracoes() const { return static_cast<TConfig&>(TZUReDFe::Configuracoes()); }

  TStatus Status() const { return FStatus; }
  // Stores a new status and raises OnStatusChange; the same status again raises nothing.
  void SetStatus(TStatus stNewStatus) {
    if (stNewStatus == FStatus) return;
    FStatus = stNewStatus;
    if (OnStatusChange()) OnStatusChange()(*this);
  }

private:
  TStatus FStatus = AOcioso;
};

}  // namespace tarvo
