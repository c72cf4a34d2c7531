// Lists of label objects, kept in order: a sorted list keeps the smallest object first (area,
// then ID). TOwnedObjects owns its objects (the label's objects); TObjects only refers to
// objects owned elsewhere (the selection).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ole/TAutoServed.h"

class TObject;

class TObjects {
 public:
  explicit TObjects(bool sorted = true) : sorted_(sorted) {}
  TObjects(const TObjects&) = delete;
  TObjects& operator=(const TObjects&) = delete;

  // Sorted: before the first element that is not smaller; else appended.
  void Add(TObject* object);
  // Takes the object out; false when it was not listed.
  bool Detach(const TObject* object);
  bool Contains(const TObject* object) const;
  void Flush() { items_.clear(); }

  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TObject* operator[](std::size_t i) const { return items_[i]; }
  std::vector<TObject*>::const_iterator begin() const { return items_.begin(); }
  std::vector<TObject*>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<TObject*> items_;
  bool sorted_;
};

// The label's list is served to automation clients as itself.
class TOwnedObjects : public TAutoServed {
 public:
  using Items = std::vector<std::unique_ptr<TObject>>;

  // Walks the objects as plain pointers: the list keeps the ownership.
  class const_iterator {
   public:
    using difference_type = std::ptrdiff_t;
    using value_type = TObject*;
    const_iterator() = default;
    explicit const_iterator(Items::const_iterator at) : at_(at) {}
    TObject* operator*() const { return at_->get(); }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    bool operator==(const const_iterator& other) const = default;

   private:
    Items::const_iterator at_;
  };

  TOwnedObjects();
  ~TOwnedObjects();
  TOwnedObjects(const TOwnedObjects&) = delete;
  TOwnedObjects& operator=(const TOwnedObjects&) = delete;

  // Before the first element that is not smaller; returns the object, still reachable here.
  TObject* Add(std::unique_ptr<TObject> object);
  // Takes the object out and hands it back; null when it was not listed.
  std::unique_ptr<TObject> Detach(const TObject* object);
  bool Contains(const TObject* object) const;
  // Deletes every object.
  void Flush();

  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TObject* operator[](std::size_t i) const { return items_[i].get(); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

 private:
  Items items_;
};
