#include "objects/TObjects.h"

#include <algorithm>

#include "objects/TObject.h"

TObjects::~TObjects() { Flush(owning_); }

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

bool TObjects::Destroy(TObject* object) {
  if (!Detach(object)) return false;
  if (owning_) delete object;
  return true;
}

bool TObjects::Contains(const TObject* object) const {
  return std::find(items_.begin(), items_.end(), object) != items_.end();
}

void TObjects::Flush(bool destroy) {
  std::vector<TObject*> items;
  items.swap(items_);
  if (destroy)
    for (TObject* o : items) delete o;
}
