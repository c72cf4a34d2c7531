#include "app/DocumentWindows.h"

#include "designwin/TStockView.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowView.h"

TView* MakeDocumentView(TDocument& doc) {
  // A label is designed in the label view, a stock in the stock view.
  if (auto* stock = dynamic_cast<TStockDocument*>(&doc)) return new TStockView(*stock, nullptr);
  if (auto* label = dynamic_cast<kadroDocument*>(&doc)) return new kadroView(*label);
  return new TWindowView(doc);
}

TMDIChild* MakeDocumentChild(kadroClient& client, TView& view) {
  return new kadroChild(client, view.GetDocument().GetTitle());
}
