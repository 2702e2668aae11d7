#pragma once

// The service objects of the NF-e component, one per web service, created with the component
// and living as long as it does.

#include <memory>
#include <string>

namespace tarvo::nfe {

class TRAVuZEv;
class TNFeStatusServico;

class TWebServices {
public:
  explicit TWebServices(TRAVuZEv* AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TRAVuZEv& RAVuZEv() const { return *FRAVuZEv; }
  TNFeStatusServico& StatusServico() const { return *FStatusServico; }

private:
  TRAVuZEv* FRAVuZEv;
  std::unique_ptr<TNFeStatusServico> FStatusServico;
};

}  // namespace tarvo::nfe
