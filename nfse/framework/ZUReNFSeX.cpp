/*
 * Ties together the component's notes, its provider, its print-out object and its status. The
 * provider comes from a creation function registered for the whole program, and SetProvider then
 * exchanges settings with it in both directions. The notes and the provider are owned here, while
 * the print-out object is only linked, each side pointing to the other.
 */
#include "nfse/framework/ZUReNFSeX.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "dfe/base/StrUtils.h"
#include "dfe/transport/DFeHttpBackends.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/ZUReNFSeException.h"
#include "nfse/framework/ZUReNFSeXDANFSeClass.h"
#include "nfse/framework/ZUReNFSeXProvider.h"
#include "nfse/model/NFSe.h"
#include "nfse/model/TextoNFSe.h"

namespace tarvo::nfse {

TZUReNFSeX::TZUReNFSeX() : FNotasFiscais(std::make_unique<TNotasFiscais>(this)) { UsarBackendsHttp(SSL()); }

// The print-out object is unlinked first so that it keeps no pointer to a destroyed component. The
// notes, which were given this component's address, and the provider go while its members still
// exist.
TZUReNFSeX::~TZUReNFSeX() {
  SetDANFSE(nullptr);
  FNotasFiscais.reset();
  FProvider.reset();
}

std::string TZUReNFSeX::GetNameSpaceURI() const { return {}; }

void TZUReNFSeX::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                             const std::vector<std::string>& Anexos, const std::string* StreamNFSe,
                             const std::string& NomeArq, const std::vector<std::string>& sReplyTo,
                             const std::vector<std::string>& sBCC) {
  SetStatus(TStatusZUReNFSe::stNFSeEmail);
  try {
    TZUReDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFSe, NomeArq, sReplyTo, sBCC);
  } catch (...) {
    // The status returns to idle on failure too, before the original exception goes on to the
    // caller.
    SetStatus(TStatusZUReNFSe::stNFSeIdle);
    throw;
  }
  SetStatus(TStatusZUReNFSe::stNFSeIdle);
}

void TZUReNFSeX::SetDANFSE(TZUReNFSeXDANFSeClass* AValue) {
  if (AValue == FDANFSE) return;
  TZUReNFSeXDANFSeClass* antigo = FDANFSE;
  // Both old links are cut before the new one is made. FDANFSE is set before SetZUReNFSe is
  // called, so a call back here with the same object ends at the first test.
  FDANFSE = nullptr;
  if (antigo && antigo->FZUReNFSe == this) antigo->FZUReNFSe = nullptr;
  FDANFSE = AValue;
  if (AValue && AValue->FZUReNFSe != this) AValue->SetZUReNFSe(this);
}

std::string TZUReNFSeX::GetNumID(const TNFSe* ANFSe) const {
  if (!ANFSe) throw EZUReNFSeException("Não foi informado o objeto TNFSe para gerar a chave!");
  // Number and series are chosen as a pair: without a note number, both come from the RPS.
  const bool temNumero = !ANFSe->Numero.empty();
  const std::string& numero = temNumero ? ANFSe->Numero : ANFSe->IdentificacaoRps.Numero;
  const std::string& serie = temNumero ? ANFSe->SeriePrestacao : ANFSe->IdentificacaoRps.Serie;
  if (Configuracoes().Geral().Provedor() == TnfseProvedor::proPadraoNacional) {
    // The national identifier wins when it holds any digits; otherwise the naming continues as for
    // the other providers.
    std::string id = OnlyNumbers(ANFSe->infNFSe.ID);
    if (!id.empty()) return id;
  }
  if (Configuracoes().Arquivos().NomeLongoNFSe())
    return GerarNomeNFSe(Configuracoes().WebServices().UFCodigo(),
                         OnlyNumbers(ANFSe->Prestador.IdentificacaoPrestador.CpfCnpj), 56, ANFSe->DataEmissao,
                         StrToInt64Def(numero, 0));
  // Plain joining with no separator: number "12" and series "1" give "121".
  return numero + serie;
}

std::unique_ptr<TConfiguracoes> TZUReNFSeX::CreateConfiguracoes() { return TConfiguracoes::Criar<TConfiguracoesNFSe>(this); }

std::string TZUReNFSeX::GetNomeModeloDFe() const { return "NFSe"; }

void TZUReNFSeX::SetStatus(TStatusZUReNFSe AStatus) {
  if (AStatus == FStatus) return;
  // Stored before the event fires, so the handler already sees the new status. Setting the current
  // status again fires nothing.
  FStatus = AStatus;
  if (FOnStatusChange) FOnStatusChange(*this);
}

void TZUReNFSeX::Aguardar(unsigned Milissegundos) const {
  if (FAguardar)
    FAguardar(Milissegundos);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(Milissegundos));
}

void TZUReNFSeX::LerCidades() { LerParamsIni(true); }

void TZUReNFSeX::LiberarProvider() { FProvider.reset(); }

namespace {
// Null until DefinirCriadorDeProvedores is called; until then CriarProvider returns null and
// SetProvider leaves the component without a provider.
TCriarProvedorNFSe gCriadorDeProvedores = nullptr;
}  // namespace

void DefinirCriadorDeProvedores(TCriarProvedorNFSe ACriador) { gCriadorDeProvedores = ACriador; }
TCriarProvedorNFSe CriadorDeProvedores() { return gCriadorDeProvedores; }

std::unique_ptr<TZUReNFSeXProvider> TZUReNFSeX::CriarProvider() {
  return gCriadorDeProvedores ? gCriadorDeProvedores(*this) : nullptr;
}

void TZUReNFSeX::SetProvider() {
  // Destroys the old provider before the new one is built; the assignment alone would have both
  // alive for a moment.
  FProvider.reset();
  FProvider = CriarProvider();
  if (!FProvider) return;
  TConfigGeral& cg = FProvider->ConfigGeral();
  TGeralConfNFSe& geral = Configuracoes().Geral();
  // This setting goes from the component to the provider, while those below are copied from the
  // provider into the general settings. When no provider was made, the early return leaves those
  // settings as they were.
  cg.TabServicosExt = Configuracoes().Arquivos().TabServicosExt();
  geral.Autenticacao() = cg.Autenticacao;
  geral.Particularidades() = cg.Particularidades;
  // The settings list every service but the download of the print-out.
  geral.ServicosDisponibilizados() = static_cast<const TServicosDispobilizados&>(cg.ServicosDisponibilizados);
}

}  // namespace tarvo::nfse
