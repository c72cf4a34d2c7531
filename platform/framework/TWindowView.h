// A view that is a window: the plain view of a document, shown as the client of its frame.
#pragma once

#include "platform/framework/TDocManager.h"
#include "platform/framework/TWindow.h"

class TWindowView : public TWindow, public TView {
 public:
  explicit TWindowView(TDocument& doc, TWindow* parent = nullptr, TModule* module = nullptr);

  TWindow* GetWindow() override { return this; }
  const char* GetViewName() const override { return "TWindowView"; }
};
