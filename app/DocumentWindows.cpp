#include "app/DocumentWindows.h"

#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowView.h"

TView* MakeDocumentView(TDocument& doc) {
  // A label is designed in the label view; a stock has no view of its own yet and is shown in
  // the framework's plain one.
  if (auto* label = dynamic_cast<kadroDocument*>(&doc)) return new kadroView(*label);
  return new TWindowView(doc);
}

TMDIChild* MakeDocumentChild(kadroClient& client, TView& view) {
  return new kadroChild(client, view.GetDocument().GetTitle());
}
