#pragma once

// One setting of an RPS writer and its value, for the writers whose settings are a layout
// struct L (TLeiauteAbrasf1, TLeiauteAbrasf2) beside the writer base:
// {&TLeiauteAbrasf2::NrOcorrCodigoNBS, 1}, {&TLeiauteAbrasf2::TagTomador, "TomadorServico"},
// {&TNFSeWClass::FormatoEmissao, tcDatHor}, {&TZUReXmlWriter::PrefixoPadrao, "ns4"}. A provider's row
// carries a table of them; the family's writer applies it after its own Configuracao. A setting may
// hold only for the cities whose Params name a key: {&TLeiauteAbrasf2::GerarTagRps, true, "GerarGrupoRps"},
// or give a key one of its values: {&TNFSeWClass::FormatoEmissao, tcDat, "DataEmissao=Date"}.

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "nfse/framework/NFSeWClass.h"
#include "nfse/framework/ZUReNFSeXProvider.h"

namespace tarvo::nfse {

template <class L>
class TAjusteLeiaute {
public:
  template <class C, class T>
  constexpr TAjusteLeiaute(T C::*Campo, std::type_identity_t<T> Valor, const char* SeParametro = nullptr)
      : FCampo(Campo), FValor(Valor), FSeParametro(SeParametro) {}
  constexpr TAjusteLeiaute(std::string L::*Campo, const char* Valor, const char* SeParametro = nullptr)
      : FCampo(Campo), FValor(Valor), FSeParametro(SeParametro) {}
  // The writers' own texts, as the prefix of every element (PrefixoPadrao).
  constexpr TAjusteLeiaute(std::string TZUReXmlWriter::*Campo, const char* Valor, const char* SeParametro = nullptr)
      : FCampo(Campo), FValor(Valor), FSeParametro(SeParametro) {}

  // Whether the setting holds for the provider's city.
  bool Vale(const TZUReNFSeXProvider& AProvedor) const {
    if (!FSeParametro) return true;
    const std::string_view parametro(FSeParametro);
    const std::size_t igual = parametro.find('=');
    const TZUReNFSeXConfigParams& params = AProvedor.ConfigGeral().Params();
    return igual == std::string_view::npos ? params.TemParametro(parametro)
                                           : params.ParamTemValor(parametro.substr(0, igual), parametro.substr(igual + 1));
  }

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
  std::variant<int L::*, bool L::*, std::string L::*, TComposicaoIdRps L::*, int TNFSeWClass::*,
               bool TNFSeWClass::*, TZUReTipoCampo TNFSeWClass::*, TFormatoItemListaServico TNFSeWClass::*,
               std::string TZUReXmlWriter::*>
      FCampo;
  std::variant<int, bool, const char*, TZUReTipoCampo, TFormatoItemListaServico, TComposicaoIdRps> FValor;
  const char* FSeParametro = nullptr;
};

// The writer W as TNFSeWClass::Criar makes it, then the provider's adjustments.
template <class W, class L>
std::unique_ptr<W> CriarEscritorComAjustes(TZUReNFSeXProvider* AOwner, std::span<const TAjusteLeiaute<L>> Ajustes) {
  auto w = TNFSeWClass::Criar<W>(AOwner);
  for (const TAjusteLeiaute<L>& a : Ajustes)
    if (!AOwner || a.Vale(*AOwner)) a.Aplicar(*w);
  return w;
}

}  // namespace tarvo::nfse
