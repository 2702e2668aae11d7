#pragma once

#include <memory>

#include "dfe/base/ObjectList.h"

namespace tarvo::cte {

// Base of every list of the CT-e model. The list owns its items; copying a list copies its
// items, so two documents never share one (a copied document is changed and freed on its own).
template <class T>
class TCTeCollection : public TZUReObjectList<T> {
public:
  TCTeCollection() = default;
  TCTeCollection(const TCTeCollection& source) : TZUReObjectList<T>() { this->Assign(source); }
  TCTeCollection& operator=(const TCTeCollection& source) {
    this->Assign(source);
    return *this;
  }
  ~TCTeCollection() override = default;

  using TZUReObjectList<T>::Add;
  // The same as New: appends an empty item and returns it.
  T* Add() { return this->New(); }

  // Same number of items, equal position by position.
  friend bool operator==(const TCTeCollection& a, const TCTeCollection& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
      if (!(*a.Items(i) == *b.Items(i))) return false;
    return true;
  }
};

}  // namespace tarvo::cte
