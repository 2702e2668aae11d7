#pragma once

// The list of documents a family's component works on, one shape for the families: items made
// for their list, found by key, and the road each takes (generated, signed, validated) walked
// over all of them in order; a stream is loaded as the text it holds. The family gives the
// item (its model, reader, writer and files) and the loading of a text.
//
// TLista is the family's list (derived from this); TItem is its document, built from the list.

#include <istream>
#include <iterator>
#include <memory>
#include <string>

#include "dfe/base/ObjectList.h"
#include "dfe/base/StrUtils.h"

namespace tarvo {

template <class TLista, class TItem>
class TDocumentosDFe : public TZUReObjectList<TItem> {
public:
  TItem* Add() { return TZUReObjectList<TItem>::Add(std::make_unique<TItem>(Lista())); }
  TItem* Insert(int Index) { return TZUReObjectList<TItem>::Insert(Index, std::make_unique<TItem>(Lista())); }

  // The first document whose key is the one given (letters and digits compared); null when none.
  TItem* Localizar(const std::string& AChave) const {
    const std::string chave = UpperCase(OnlyAlphaNum(AChave));
    if (chave.empty()) return nullptr;
    for (int i = 0; i < this->Count(); ++i)
      if (this->Items(i)->NumID() == chave) return this->Items(i);
    return nullptr;
  }

  // Every document in order; the first failure stops with its exception, the documents before
  // it keep what they got.
  void Assinar() {
    for (const auto& d : *this) d->Assinar();
  }
  void Validar() {
    for (const auto& d : *this) d->Validar();
  }

  // The stream's whole text, from its start, through the family's LoadFromString.
  bool LoadFromStream(std::istream& AStream, bool AGerar = false) {
    AStream.clear();
    AStream.seekg(0);
    return Lista().LoadFromString(std::string(std::istreambuf_iterator<char>(AStream), {}), AGerar);
  }

protected:
  // Every document written again from its model.
  void GerarDocumentos() {
    for (const auto& d : *this) d->GerarXML();
  }

private:
  TLista& Lista() { return static_cast<TLista&>(*this); }
};

}  // namespace tarvo
