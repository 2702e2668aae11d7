#pragma once

// One setting of an RPS writer and its value, for the writers whose settings are a layout
// struct L (TLeiauteAbrasf1, TLeiauteAbrasf2) beside the writer base:
// {&TLeiauteAbrasf2::NrOcorrCodigoNBS, 1}, {&TLeiauteAbrasf2::TagTomador, "TomadorServico"},
// {&TNFSeWClass::FormatoEmissao, tcDatHor}, {&TZUReXmlWriter::PrefixoPadrao, "ns4"}. A provider's row carries a table of them; the
// family's writer applies it after its own Configuracao.

#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "nfse/framework/NFSeWClass.h"

namespace tarvo::nfse {

template <class L>
class TAjusteLeiaute {
public:
  template <class C, class T>
  constexpr TAjusteLeiaute(T C::*Campo, std::type_identity_t<T> Valor) : FCampo(Campo), FValor(Valor) {}
  constexpr TAjusteLeiaute(std::string L::*Campo, const char* Valor) : FCampo(Campo), FValor(Valor) {}
  // The writers' own texts, as the prefix of every element (PrefixoPadrao).
  constexpr TAjusteLeiaute(std::string TZUReXmlWriter::*Campo, const char* Valor) : FCampo(Campo), FValor(Valor) {}

  // W: the writer, deriving from TNFSeWClass and from L.
  template <class W>
  void Aplicar(W& Escritor) const {
    std::visit(
        [&](auto campo) {
          using TCampo = std::remove_reference_t<decltype(Escritor.*campo)>;
          if constexpr (std::is_same_v<TCampo, std::string>)
            Escritor.*campo = std::get<const char*>(FValor);
          else
            Escritor.*campo = std::get<TCampo>(FValor);
        },
        FCampo);
  }

private:
  std::variant<int L::*, bool L::*, std::string L::*, int TNFSeWClass::*, bool TNFSeWClass::*,
               TZUReTipoCampo TNFSeWClass::*, TFormatoItemListaServico TNFSeWClass::*, std::string TZUReXmlWriter::*>
      FCampo;
  std::variant<int, bool, const char*, TZUReTipoCampo, TFormatoItemListaServico> FValor;
};

// The writer W as TNFSeWClass::Criar makes it, then the provider's adjustments.
template <class W, class L>
std::unique_ptr<W> CriarEscritorComAjustes(TZUReNFSeXProvider* AOwner, std::span<const TAjusteLeiaute<L>> Ajustes) {
  auto w = TNFSeWClass::Criar<W>(AOwner);
  for (const TAjusteLeiaute<L>& a : Ajustes) a.Aplicar(*w);
  return w;
}

}  // namespace tarvo::nfse
