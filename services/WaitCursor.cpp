#include "services/WaitCursor.h"

#include "platform/framework/TCursor.h"

namespace {
// The cursor that was shown before the wait cursor; a picture cursor comes back as it was.
TCursor savedCursor;
}  // namespace

void BeginWaitCursor() {
  savedCursor = TCursor::Current();
  TCursor::Set(TCursor(IDC_WAIT));
}
void EndWaitCursor() { TCursor::Set(savedCursor); }
TCursorShape CurrentCursor() {
  return TCursor::Current().StandardId() == IDC_WAIT && TCursor::Current().Picture() == nullptr ? TCursorShape::Wait
                                                                                                 : TCursorShape::Arrow;
}
