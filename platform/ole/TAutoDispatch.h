// A dispatch interface: members called by dispatch id (or looked up by name), with the
// arguments in their declared order.
#pragma once

#include "platform/ole/TAutoVal.h"

#include <string>
#include <vector>

enum class TDispatchKind { Method, PropertyGet, PropertyPut };

class TAutoDispatch : public std::enable_shared_from_this<TAutoDispatch> {
 public:
  virtual ~TAutoDispatch() = default;
  // Calls a member. An unknown member answers an empty value with ok = false.
  virtual TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) = 0;
  // The dispatch id of a member name, or -1.
  virtual int32_t GetIdOfName(const std::string& /*name*/) const { return -1; }
};
