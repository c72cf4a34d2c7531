// Client side of an automation server bound by ProgID.
#pragma once

#include "platform/ole/TAutoDispatch.h"

#include <memory>
#include <string>
#include <vector>

class TAutoProxy {
 public:
  virtual ~TAutoProxy() = default;

  // Binds to a server by ProgID; false (with LastBindError()) when there is none.
  bool Bind(const std::string& progId);
  void Unbind() { server_.reset(); }
  // Binds to an object a server handed out (a database, a data set).
  void Attach(std::shared_ptr<TAutoDispatch> server) { server_ = std::move(server); }
  bool IsBound() const { return server_ != nullptr; }
  const std::string& LastBindError() const { return bindError_; }

  // Calls a member of the bound server; an unbound proxy or unknown member answers empty.
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal> args = {});
  TAutoVal Call(int32_t dispId, std::vector<TAutoVal> args = {}) {
    return Invoke(dispId, TDispatchKind::Method, std::move(args));
  }
  TAutoVal Get(int32_t dispId) { return Invoke(dispId, TDispatchKind::PropertyGet); }
  // The same for callers that must know the call worked: an unbound proxy or a member the
  // server refuses throws TXOwl naming the member.
  TAutoVal InvokeChecked(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal> args = {});

  std::shared_ptr<TAutoDispatch> Dispatch() const { return server_; }

 private:
  std::shared_ptr<TAutoDispatch> server_;
  std::string bindError_;
};
