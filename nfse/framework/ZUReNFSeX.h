#pragma once

// The NFS-e component: a document component whose configuration selects, from the city code,
// the provider that speaks to the city's NFS-e system, and which holds that provider. Built in
// two phases like every component: TZUReDFe::Criar<TZUReNFSeX>().

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/component/ZUReDFe.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/NFSeWebserviceResponse.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

class TNFSe;
class TNotasFiscais;
class TZUReNFSeXDANFSeClass;

class TZUReNFSeX : public TZUReDFe {
public:
  TZUReNFSeX();
  ~TZUReNFSeX() override;

  std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;
  std::string GetNomeModeloDFe() const override;
  std::string GetNameSpaceURI() const override;
  // The base's e-mail with the status at stNFSeEmail, back at idle afterwards (also when the
  // send fails).
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem = {},
                   const std::vector<std::string>& sCC = {}, const std::vector<std::string>& Anexos = {},
                   const std::string* StreamNFSe = nullptr, const std::string& NomeArq = "",
                   const std::vector<std::string>& sReplyTo = {}, const std::vector<std::string>& sBCC = {}) override;

  // The notes the next operation works on.
  TNotasFiscais& NotasFiscais() const { return *FNotasFiscais; }

  // The linked DANFSe print-out (not owned; the link is cleared when it is destroyed).
  TZUReNFSeXDANFSeClass* DANFSE() const { return FDANFSE; }
  void SetDANFSE(TZUReNFSeXDANFSeClass* AValue);

  // The key that names a note's files: the NFS-e number and series (else the RPS's), joined,
  // or the long name when Arquivos.NomeLongoNFSe is set; for the national standard the digits
  // of the note's Id first. Raises "Não foi informado o objeto TNFSe para gerar a chave!"
  // without a note.
  std::string GetNumID(const TNFSe* ANFSe) const;

  TConfiguracoesNFSe& Configuracoes() const {
    return static_cast<TConfiguracoesNFSe&>(TZUReDFe::Configuracoes());
  }

  // Loads the city and provider table once (the file beside the program, else the embedded one).
  void LerCidades();
  // Releases the installed provider and installs one for the configured provider and version
  // (none when no class serves the pair); a new provider's needs, services and particularities
  // are copied into the settings.
  void SetProvider();
  // Releases the installed provider: after a failed city selection no provider stays.
  void LiberarProvider();
  // The installed provider; none before a city is selected.
  TZUReNFSeXProvider* Provider() const { return FProvider.get(); }

  // The responses of the operations, one per operation for the component's whole life.
  TWebServices& WebService() { return FWebService; }
  const TWebServices& WebService() const { return FWebService; }

  TStatusZUReNFSe Status() const { return FStatus; }
  // Stores the status; the status-change event fires only when the value changes.
  void SetStatus(TStatusZUReNFSe AStatus);

  // The pause between two sends of a call that the transmit-error handler asked to repeat;
  // the thread sleeps unless a wait of the program's own (or a test's) is set.
  void Aguardar(unsigned Milissegundos) const;
  void SetAguardar(std::function<void(unsigned)> AAguardar) { FAguardar = std::move(AAguardar); }

protected:
  // A new provider for Geral.Provedor in Geral.Versao; none when no class serves the pair.
  virtual std::unique_ptr<TZUReNFSeXProvider> CriarProvider();

private:
  friend class TZUReNFSeXDANFSeClass;

  std::unique_ptr<TZUReNFSeXProvider> FProvider;
  TZUReNFSeXDANFSeClass* FDANFSE = nullptr;
  std::unique_ptr<TNotasFiscais> FNotasFiscais;
  TWebServices FWebService;
  TStatusZUReNFSe FStatus = TStatusZUReNFSe::stNFSeIdle;
  std::function<void(unsigned)> FAguardar;
};

}  // namespace tarvo::nfse
