// Where document views and their MDI child windows are made: the one place that decides which
// view class shows a label or a stock and which child frame holds it.
#pragma once

#include <string>

class TDocument;
class TMDIChild;
class TView;
class kadroClient;

// The view of a label or stock document.
TView* MakeDocumentView(TDocument& doc);
// The MDI child that frames a view in the client (made, not yet created).
TMDIChild* MakeDocumentChild(kadroClient& client, TView& view);
