/*
 * Builds a view that is its own visible child window.
 */
#include "platform/framework/TWindowView.h"

TWindowView::TWindowView(TDocument& doc, TWindow* parent, TModule* module)
    : TWindow(parent, std::string(), module), TView(doc) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}
