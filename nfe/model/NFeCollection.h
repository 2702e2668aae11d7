#pragma once

#include <memory>

#include "dfe/base/ObjectList.h"

namespace tarvo::nfe {

// Base of every list of the NF-e model. The list owns its items; copying a list copies its
// items, so two notes never share one (a copied note is changed and freed on its own).
template <class T>
class TNFeCollection : public TZUReObjectList<T> {
public:
  TNFeCollection() = default;
  TNFeCollection(const TNFeCollection& source) : TZUReObjectList<T>() { this->Assign(source); }
  TNFeCollection& operator=(const TNFeCollection& source) {
    this->Assign(source);
    return *this;
  }
  ~TNFeCollection() override = default;

  using TZUReObjectList<T>::Add;
  // The same as New: appends an item with its defaults and returns it.
  T* Add() { return this->New(); }

  // Items[Index] read and replaced: the item at the position, and a copy of value put in its
  // place (the list keeps its own object). A position outside the list raises EListError.
  T* GetItem(int index) const { return this->Items(index); }
  void SetItem(int index, const T& value) { *this->Items(index) = value; }

  // Same number of items, equal position by position.
  friend bool operator==(const TNFeCollection& a, const TNFeCollection& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
      if (!(*a.Items(i) == *b.Items(i))) return false;
    return true;
  }
};

}  // namespace tarvo::nfe
