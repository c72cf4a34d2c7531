/*
 * Each insert finds its place by a linear search with IsBefore, so no separate sort runs; lookup
 * and removal compare addresses, not contents. Order is judged only at insertion: an object whose
 * area changes while listed keeps its old place until it is detached and added again.
 */
#include "objects/TObjects.h"

#include <algorithm>

#include "objects/TObject.h"

void TObjects::Add(TObject* object) {
  if (object == nullptr) return;
  if (!sorted_) {
    items_.push_back(object);
    return;
  }
  auto at = std::find_if(items_.begin(), items_.end(),
                         [object](const TObject* o) { return !o->IsBefore(*object); });
  items_.insert(at, object);
}

bool TObjects::Detach(const TObject* object) {
  auto at = std::find(items_.begin(), items_.end(), object);
  if (at == items_.end()) return false;
  items_.erase(at);
  return true;
}

bool TObjects::Contains(const TObject* object) const {
  return std::find(items_.begin(), items_.end(), object) != items_.end();
}

TOwnedObjects::TOwnedObjects() = default;

TOwnedObjects::~TOwnedObjects() { Flush(); }

TObject* TOwnedObjects::Add(std::unique_ptr<TObject> object) {
  if (object == nullptr) return nullptr;
  TObject* added = object.get();
  auto at = std::find_if(items_.begin(), items_.end(),
                         [added](const std::unique_ptr<TObject>& o) { return !o->IsBefore(*added); });
  items_.insert(at, std::move(object));
  return added;
}

std::unique_ptr<TObject> TOwnedObjects::Detach(const TObject* object) {
  auto at = std::find_if(items_.begin(), items_.end(),
                         [object](const std::unique_ptr<TObject>& o) { return o.get() == object; });
  if (at == items_.end()) return nullptr;
  // The pointer is moved out before the erase, since erasing a slot that still owned the object
  // would delete it.
  std::unique_ptr<TObject> taken = std::move(*at);
  items_.erase(at);
  return taken;
}

bool TOwnedObjects::Contains(const TObject* object) const {
  return std::any_of(items_.begin(), items_.end(),
                     [object](const std::unique_ptr<TObject>& o) { return o.get() == object; });
}

void TOwnedObjects::Flush() {
  // Swapping first leaves items_ empty before the first object dies, so a destructor that looks
  // into this list finds nothing half destroyed.
  Items items;
  items.swap(items_);
  items.clear();
}
