#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "dfe/base/Exceptions.h"

namespace tarvo {

// The owning ordered list every model collection derives from. It owns its items: Delete,
// Clear and the list's destruction free what they drop; Items hands out borrowed pointers.
template <class T>
class TZUReObjectList {
public:
  TZUReObjectList() = default;
  TZUReObjectList(const TZUReObjectList&) = delete;
  TZUReObjectList& operator=(const TZUReObjectList&) = delete;
  TZUReObjectList(TZUReObjectList&&) noexcept = default;
  TZUReObjectList& operator=(TZUReObjectList&&) noexcept = default;
  virtual ~TZUReObjectList() = default;

  // Appends an item the list takes over and returns it.
  T* Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  // Puts an item the list takes over at the position (0 to Count), the later ones moving up,
  // and returns it.
  T* Insert(int index, std::unique_ptr<T> item) {
    if (index < 0 || index > Count())
      throw EListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
    return FItems.insert(FItems.begin() + index, std::move(item))->get();
  }
  // Appends a new item with its defaults and returns it.
  T* New() { return Add(std::make_unique<T>()); }

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }

  T* Items(int index) const {
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)].get();
  }
  T* operator[](int index) const { return Items(index); }

  // Puts the item at the position, freeing the one it replaces.
  void SetItems(int index, std::unique_ptr<T> item) {
    CheckIndex(index);
    FItems[static_cast<std::size_t>(index)] = std::move(item);
  }

  void Delete(int index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
  }
  void Clear() { FItems.clear(); }

  // Takes the item out of the list without freeing it.
  std::unique_ptr<T> Extract(int index) {
    CheckIndex(index);
    auto item = std::move(FItems[static_cast<std::size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    return item;
  }
  // Takes every item out of the list, left empty, without freeing them.
  std::vector<std::unique_ptr<T>> ExtractAll() { return std::exchange(FItems, {}); }

  // Replaces the items with copies of the source's items, in the same order; the copies share
  // nothing with the source. Either every copy is made or the list is left as it was.
  void Assign(const TZUReObjectList& source)
    requires std::is_copy_constructible_v<T>
  {
    if (&source == this) return;
    std::vector<std::unique_ptr<T>> copies;
    copies.reserve(source.FItems.size());
    for (const auto& item : source.FItems)
      copies.push_back(item ? std::make_unique<T>(*item) : nullptr);
    FItems.swap(copies);
  }

  int IndexOf(const T* item) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
  }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  void CheckIndex(int index) const {
    if (index < 0 || index >= Count())
      throw EListError("Índice da lista fora dos limites (" + std::to_string(index) + ")");
  }

  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace tarvo
