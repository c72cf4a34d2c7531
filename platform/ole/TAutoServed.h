// Base of every object the automation server hands to clients. Clients hold handles, never
// pointers: each handle keeps a weak link that this destructor cuts, so a call on an object that
// is gone answers "disconnected" instead of reaching freed memory.
#pragma once

#include <memory>

class TAutoServed {
 public:
  TAutoServed() : link_(std::make_shared<TAutoServed*>(this)) {}
  TAutoServed(const TAutoServed&) : TAutoServed() {}
  TAutoServed& operator=(const TAutoServed&) { return *this; }
  virtual ~TAutoServed() { *link_ = nullptr; }

  // The link a handle keeps: it reads null once the object is gone.
  std::weak_ptr<TAutoServed*> ServedLink() const { return link_; }

 private:
  std::shared_ptr<TAutoServed*> link_;
};
