// Inserting the objects of the current page of another label file onto a page of this label:
// through the clipboard, at the places they had there.
#include <memory>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "label/TLabelDocument.h"
#include "objects/TObject.h"
#include "platform/framework/TWindow.h"
#include "services/ErrorReport.h"

namespace {

constexpr int kSizesDiffer = 6518;
constexpr int kReplacePageObjects = 6519;
constexpr int kAnswerStop = 8;
constexpr int kAnswerReplace = 4;


}  // namespace

bool TLabel::InsertLabelFile(int page) {
  const TLabelEditorHooks& hooks = LabelEditorHooks();
  const std::string path = hooks.LabelFileDialog ? hooks.LabelFileDialog(*this) : std::string();
  if (path.empty()) return true;
  DeselectAll();
  // An open label document is used as it is; any other is opened read-only for the call.
  std::unique_ptr<TLabelFileReading> source = LabelFileReader() ? LabelFileReader()(path) : nullptr;
  if (source == nullptr) return false;
  TLabel* from = source->GetLabel();
  auto closeOpened = [&] { source.reset(); };
  if (from == nullptr || from == this) {
    closeOpened();
    return false;
  }
  const int keptPlane = Settings.CurrentPlane;
  Settings.CurrentPlane = page;
  if (from->Settings.LabelSizeX != Settings.LabelSizeX || from->Settings.LabelSizeY != Settings.LabelSizeY) {
    int answer = 0;
    ReportError(nullptr, kSizesDiffer, &answer);
    if (answer == kAnswerStop) {
      closeOpened();
      Settings.CurrentPlane = keptPlane;
      return false;
    }
  }
  // The objects go to the clipboard first: the page's own objects are removed only for a copy
  // that can be pasted.
  from->SelectAllOfKind(KindPlain);
  if (!from->Clipboard.Copy()) {
    from->DeselectAll();
    closeOpened();
    Settings.CurrentPlane = keptPlane;
    return false;
  }
  const RECT before = from->GetSelectionRect(true);
  from->DeselectAll();
  // No undo entry records the objects removed here.
  if (LastId > 1) {
    bool onPage = false;
    for (const TObject* o : Objects)
      if (o->PageNumber == page) onPage = true;
    int answer = 0;
    ReportError(nullptr, kReplacePageObjects, &answer);
    if (onPage && answer == kAnswerReplace) {
      for (bool again = true; again;) {
        again = false;
        for (TObject* o : Objects)
          if (o->PageNumber == page) {
            RemoveObject(o, true);
            again = true;
            break;
          }
      }
      // The removed objects must go from the screen too, not only the area of those inserted.
      if (Window != nullptr) Window->Invalidate(true);
    }
  }
  Clipboard.Paste(0, nullptr, true);
  const RECT after = GetSelectionRect(true);
  DeselectAll();
  DocumentModified = true;
  SetDocumentDirty(Document, true);
  if (Window != nullptr) {
    Window->InvalidateRect(before, true);
    Window->InvalidateRect(after, true);
  }
  closeOpened();
  Settings.CurrentPlane = keptPlane;
  return true;
}
