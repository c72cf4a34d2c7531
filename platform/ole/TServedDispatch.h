// A served object called in-process: the dispatch face an outside server's code (the RFID dialog,
// for one) is handed when it runs inside the program instead of at the end of a socket. Calls go
// through the object's class record exactly as a client's would, with the same checks and
// conversions; the object is held weakly, so a call after it has gone answers "not ok" instead of
// reaching freed memory. An object handed out for the caller alone (mode 1) is released when the
// last face of it goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ole/TAutoClass.h"
#include "platform/ole/TAutoDispatch.h"

class TServedDispatch : public TAutoDispatch {
 public:
  explicit TServedDispatch(const TAutoDescriptor& served);
  ~TServedDispatch() override;
  TServedDispatch(const TServedDispatch&) = delete;
  TServedDispatch& operator=(const TServedDispatch&) = delete;

  // A face of a descriptor, or null for an empty one.
  static std::shared_ptr<TAutoDispatch> Of(const TAutoDescriptor& served);

  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;
  int32_t GetIdOfName(const std::string& name) const override;

  // The dispatch code and text of the last call that failed (S_OK_ after a good one).
  HRESULT_T LastResult() const { return lastResult_; }
  const std::string& LastErrorText() const { return lastError_; }

 private:
  // The descriptor with the object the link names now; false when it is gone or away.
  bool Current(TAutoDescriptor& out) const;

  TAutoDescriptor served_;
  std::weak_ptr<TAutoServed*> link_;
  HRESULT_T lastResult_ = S_OK_;
  std::string lastError_;
};

// Runs the release command of a served object's class for an object handed out in `mode`.
void RunServedRelease(TAutoServed* object, const TAutoClass* cls, int mode);
