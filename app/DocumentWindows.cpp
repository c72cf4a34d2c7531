#include "app/DocumentWindows.h"

#include "designwin/TStockView.h"
#include "designwin/kadroClient.h"
#include "labelfile/TStockDocument.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowView.h"

TView* MakeDocumentView(TDocument& doc) {
  if (auto* stock = dynamic_cast<TStockDocument*>(&doc)) return new TStockView(*stock, nullptr);
  return new TWindowView(doc);
}

TMDIChild* MakeDocumentChild(kadroClient& client, TView& view) {
  return new TMDIChild(client, view.GetDocument().GetTitle());
}
