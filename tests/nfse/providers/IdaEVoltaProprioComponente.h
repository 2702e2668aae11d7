#pragma once

// The component of an own-layout round trip's row: the provider of the row's class, with the
// settings every own layout takes against the municipal stand-in and what the row states beyond
// them (its city, its layout's version, the city's parameters, the issuer's logins and keys).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nfse/providers/comum/DSFTestSupport.h"
#include "nfse/providers/comum/ProprioTestSupport.h"
#include "support/TestFiles.h"

namespace tarvo::nfse::teste {

// One setting of a row, made on the component before its provider is created.
using TAjusteDaLinha = std::function<void(TZUReNFSeX&)>;

inline TAjusteDaLinha NaCidade(int ACidade) {
  return [=](TZUReNFSeX& c) { c.Configuracoes().Geral().SetCodigoMunicipio(ACidade); };
}
inline TAjusteDaLinha NaVersao(TVersaoNFSe AVersao) {
  return [=](TZUReNFSeX& c) { c.Configuracoes().Geral().SetVersao(AVersao); };
}
// The city's section of the city table.
inline TAjusteDaLinha ComParametros(std::vector<std::string> AParams) {
  return [p = std::move(AParams)](TZUReNFSeX& c) { c.Configuracoes().WebServices().SetParams(p); };
}
inline TAjusteDaLinha ComCNPJPrefeitura(std::string ACNPJ) {
  return [v = std::move(ACNPJ)](TZUReNFSeX& c) { c.Configuracoes().Geral().SetCNPJPrefeitura(v); };
}
// The issuer's logins and keys.
inline TAjusteDaLinha ComEmitente(std::string TEmitenteConfNFSe::*ACampo, std::string AValor) {
  return [=](TZUReNFSeX& c) { c.Configuracoes().Geral().Emitente().*ACampo = AValor; };
}
inline TAjusteDaLinha ComUsuario(std::string v) { return ComEmitente(&TEmitenteConfNFSe::WSUser, std::move(v)); }
inline TAjusteDaLinha ComSenha(std::string v) { return ComEmitente(&TEmitenteConfNFSe::WSSenha, std::move(v)); }
inline TAjusteDaLinha ComChaveAcesso(std::string v) {
  return ComEmitente(&TEmitenteConfNFSe::WSChaveAcesso, std::move(v));
}
inline TAjusteDaLinha ComChaveAutoriz(std::string v) {
  return ComEmitente(&TEmitenteConfNFSe::WSChaveAutoriz, std::move(v));
}

inline std::unique_ptr<TZUReNFSeX> NovoComponenteDaLinha(TClasseProvedorNFSe AClasse,
                                                         const tarvo::teste::TTempFolder& pasta,
                                                         const std::vector<TAjusteDaLinha>& AAjustes = {}) {
  TComponenteProprioLinha::Classe = AClasse;
  auto c = TZUReDFe::Criar<TComponenteProprioLinha>();
  ConfigurarComponenteProprio(*c, pasta);
  for (const TAjusteDaLinha& ajuste : AAjustes) ajuste(*c);
  c->SetProvider();
  return c;
}

// The row's maker of that component.
inline auto ComponenteDaLinha(TClasseProvedorNFSe AClasse, std::vector<TAjusteDaLinha> AAjustes = {}) {
  return [=](const tarvo::teste::TTempFolder& pasta) { return NovoComponenteDaLinha(AClasse, pasta, AAjustes); };
}

}  // namespace tarvo::nfse::teste
