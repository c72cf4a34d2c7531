#include "app/DocumentWindows.h"

#include "designwin/kadroClient.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowView.h"

TView* MakeDocumentView(TDocument& doc) { return new TWindowView(doc); }

TMDIChild* MakeDocumentChild(kadroClient& client, TView& view) {
  return new TMDIChild(client, view.GetDocument().GetTitle());
}
