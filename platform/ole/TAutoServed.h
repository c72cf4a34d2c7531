// Base of every object the automation server hands to clients. Clients hold handles, never
// pointers: each handle keeps a weak link that this destructor cuts, so a call on an object that
// is gone answers "disconnected" instead of reaching freed memory.
#pragma once

#include <memory>
#include <utility>

class TAutoServed {
 public:
  TAutoServed() : link_(std::make_shared<TAutoServed*>(this)) {}
  // A copy is a new object: it has no clients of its own and is in place.
  TAutoServed(const TAutoServed&) : TAutoServed() {}
  TAutoServed& operator=(const TAutoServed&) { return *this; }
  virtual ~TAutoServed() { *link_ = nullptr; }

  // The link a handle keeps: it reads null once the object is gone, and the object it names
  // changes when another object takes this one's place (TradeServedLinks).
  std::weak_ptr<TAutoServed*> ServedLink() const { return link_; }

  // The object that stands in for this one from now on (an undo step puts a copy back under the
  // same identity) takes over its clients, and this one the other's.
  void TradeServedLinks(TAutoServed& other) {
    std::swap(link_, other.link_);
    *link_ = this;
    *other.link_ = &other;
  }

  // An object kept alive out of its place (taken out by an undo step, waiting for a redo) answers
  // its clients "disconnected" until it, or its stand-in, is back. Copies start in place.
  void SetServedAway(bool away) { away_ = away; }
  bool ServedAway() const { return away_; }

 private:
  std::shared_ptr<TAutoServed*> link_;
  bool away_ = false;
};
