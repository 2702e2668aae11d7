#pragma once

#include "dfe/base/ObjectList.h"

namespace tarvo {

// Base of every list of a document model. The list owns its items; copying a list copies its
// items, so two documents never share one (a copied document is changed and freed on its own).
template <class T>
class TColecaoCopiavel : public TZUReObjectList<T> {
public:
  TColecaoCopiavel() = default;
  TColecaoCopiavel(const TColecaoCopiavel& source) : TZUReObjectList<T>() { this->Assign(source); }
  TColecaoCopiavel& operator=(const TColecaoCopiavel& source) {
    this->Assign(source);
    return *this;
  }
  ~TColecaoCopiavel() override = default;

  using TZUReObjectList<T>::Add;
  // The same as New: appends an empty item and returns it.
  T* Add() { return this->New(); }

  // Same number of items, equal position by position.
  friend bool operator==(const TColecaoCopiavel& a, const TColecaoCopiavel& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
      if (!(*a.Items(i) == *b.Items(i))) return false;
    return true;
  }
};

}  // namespace tarvo
