#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dfe/base/ObjectList.h"

namespace tarvo::nfse {

// Base of every list of the NFS-e model and of the response objects. The list owns its items;
// copying a list copies its items, so two notes never share one.
template <class T>
class TNFSeCollection : public TZUReObjectList<T> {
public:
  TNFSeCollection() = default;
  TNFSeCollection(const TNFSeCollection& source) : TZUReObjectList<T>() { this->Assign(source); }
  TNFSeCollection& operator=(const TNFSeCollection& source) {
    this->Assign(source);
    return *this;
  }
  TNFSeCollection(TNFSeCollection&&) noexcept = default;
  TNFSeCollection& operator=(TNFSeCollection&&) noexcept = default;
  ~TNFSeCollection() override = default;

  using TZUReObjectList<T>::Add;
  // The same as New: appends an item with its defaults and returns it.
  T* Add() { return this->New(); }
  // Puts an item the list takes over at the position (from 0 to Count) and returns it.
  T* Insert(int index, std::unique_ptr<T> item) {
    if (index < 0 || index > this->Count())
      throw EListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
    std::vector<std::unique_ptr<T>> depois;
    while (this->Count() > index) depois.push_back(this->Extract(index));
    T* novo = this->Add(std::move(item));
    for (auto& i : depois) this->Add(std::move(i));
    return novo;
  }
};

}  // namespace tarvo::nfse
