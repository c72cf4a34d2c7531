// Typing into a paragraph on the view: a rich-edit control over the object, at
// the view's zoom, takes the keys; a press outside the object puts the typed text into the
// object as one undo step and closes the control.
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/framework/TRichEdit.h"
#include "richobjects/TKadroRichEdit.h"

void kadroView::OpenRichEditor(TObject* object) {
  TLabel* label = Label();
  if (object == nullptr || object->Kind != KindParagraph) return;
  if (RichEditor != nullptr) CloseRichEditor();
  auto* text = static_cast<TText*>(object);
  const RECT r = label->ToViewRect(object->Rect);
  auto* editor = new TRichEdit(this, TKadroRichEdit::ControlId, text->Contents.Narrow(), r.left, r.top, r.Width(),
                               r.Height());
  RichEditor = editor;
  RichEditedObject = object;
  if (IsWindow()) editor->Create();
  editor->SendMessage(EM_SETZOOM, static_cast<WPARAM>(label->Zoom), 100);
  editor->SetSelection(static_cast<int>(text->Contents.Wide().size()), -1);
  if (editor->IsWindow()) editor->SetFocus();
}

void kadroView::CloseRichEditor() {
  TLabel* label = Label();
  TRichEdit* editor = RichEditor;
  if (editor == nullptr) return;
  RichEditor = nullptr;
  auto* text = static_cast<TText*>(RichEditedObject);
  RichEditedObject = nullptr;
  const std::string typed = editor->GetWindowText();
  delete editor;
  if (text == nullptr || text->Contents.Narrow() == typed) return;
  label->SaveUndo(UndoSelection);
  label->UndoSnapshotObject(UndoChange, text);
  text->SetContents(TKadroContents(typed), -1, -1);
  text->RecalcLayout();
  InvalidateObject(text);
  MarkModified();
  if (TWindow::GetFocus() == nullptr && IsWindow()) SetFocus();
}
