// A list of label objects: the label's objects, its selection, a group's members, undo
// snapshots. A sorted list keeps the smallest object first (area, then ID); an owning list
// deletes its objects when it is emptied or destroyed.
#pragma once

#include <cstddef>
#include <vector>

class TObject;

class TObjects {
 public:
  explicit TObjects(bool owning = false, bool sorted = true) : owning_(owning), sorted_(sorted) {}
  ~TObjects();
  TObjects(const TObjects&) = delete;
  TObjects& operator=(const TObjects&) = delete;

  // Sorted: before the first element that is not smaller; else appended.
  void Add(TObject* object);
  // Takes the object out without deleting it; false when it was not listed.
  bool Detach(const TObject* object);
  // Takes it out and, in an owning list, deletes it.
  bool Destroy(TObject* object);
  bool Contains(const TObject* object) const;
  // Empties the list; with destroy (or in an owning list) deletes the objects.
  void Flush(bool destroy);
  void Flush() { Flush(owning_); }

  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TObject* operator[](std::size_t i) const { return items_[i]; }
  std::vector<TObject*>::const_iterator begin() const { return items_.begin(); }
  std::vector<TObject*>::const_iterator end() const { return items_.end(); }
  bool IsOwning() const { return owning_; }

 private:
  std::vector<TObject*> items_;
  bool owning_;
  bool sorted_;
};
