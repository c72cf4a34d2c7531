// The command enabler of the button pass: it asks the normal command routing whether a toolbar
// button's command is enabled and checked, and writes the answer into the button's record,
// marking the record changed when the answer differs from what the library was last given.
#pragma once

#include "platform/framework/TEventHandler.h"
#include "platform/toolbars/ToolbarLibrary.h"

#include <span>

class TWindow;

class TExBarEnabler : public TCommandEnabler {
 public:
  TExBarEnabler(UINT id, kadro::platform::toolbars::ButtonState* record, HWND receiver = 0)
      : TCommandEnabler(id, receiver), Record(record) {}

  void Enable(bool on = true) override;
  void SetText(const std::string&) override {}
  void SetCheck(int state) override;

  kadro::platform::toolbars::ButtonState* Record;
};

// One button pass over a window's button records: one enabler per button, sent to the window,
// and one library call with the records when any changed.
void RunButtonPass(TWindow& window, std::span<kadro::platform::toolbars::ButtonState> records);
