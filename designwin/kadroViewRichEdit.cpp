// Typing into a paragraph on the view: a rich-edit control over the object, at
// the view's zoom and in the object's font, takes the keys; a press outside the object puts the
// typed text, and the font the text bar gave it, into the object as one undo step and closes the
// control.
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/framework/TRichEdit.h"
#include "richobjects/TKadroRichEdit.h"
#include "richobjects/TRTFText.h"

#include <cstring>
#include <utility>

namespace {

// The object's font as the control's format, and its alignment as the control's.
void LoadRichFormat(TRichEdit& editor, const TText& text) {
  CHARFORMAT format;
  format.dwMask = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
  std::memcpy(format.szFaceName, text.Font.lfFaceName, LF_FACESIZE);
  format.szFaceName[LF_FACESIZE - 1] = 0;
  format.bCharSet = text.Font.lfCharSet;
  format.bPitchAndFamily = text.Font.lfPitchAndFamily;
  format.yHeight = text.PtSizeY * 2;  // tenths of a point to twips
  format.dwEffects = (text.Font.lfWeight > 400 ? CFE_BOLD : 0) | (text.Font.lfItalic ? CFE_ITALIC : 0) |
                     (text.Font.lfUnderline ? CFE_UNDERLINE : 0);
  editor.SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  PARAFORMAT paragraph;
  paragraph.dwMask = PFM_ALIGNMENT;
  paragraph.wAlignment = text.Justification == 2 ? PFA_CENTER : text.Justification == 3 ? PFA_RIGHT : PFA_LEFT;
  editor.SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
}

// What of the control's format holds over its whole text, put into a copy of the object's font
// fields; false when nothing differs from the object.
bool ReadRichFormat(TRichEdit& editor, const TText& text, LOGFONT& font, int32_t& size, int32_t& justification) {
  // The control is closing: selecting all of it is nothing the text bar needs to follow.
  editor.SendMessage(EM_SETEVENTMASK, 0, 0);
  editor.SetSelection(0, -1);
  CHARFORMAT format;
  editor.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  PARAFORMAT paragraph;
  editor.SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
  font = text.Font;
  size = text.PtSizeY;
  justification = text.Justification;
  if (format.dwMask & CFM_FACE) std::memcpy(font.lfFaceName, format.szFaceName, LF_FACESIZE);
  if (format.dwMask & CFM_CHARSET) font.lfCharSet = format.bCharSet;
  if ((format.dwMask & CFM_SIZE) && format.yHeight > 0) size = format.yHeight / 2;
  if (format.dwMask & CFM_BOLD) font.lfWeight = (format.dwEffects & CFE_BOLD) ? 700 : 400;
  if (format.dwMask & CFM_ITALIC) font.lfItalic = (format.dwEffects & CFE_ITALIC) ? 255 : 0;
  if (format.dwMask & CFM_UNDERLINE) font.lfUnderline = (format.dwEffects & CFE_UNDERLINE) ? 255 : 0;
  if (paragraph.dwMask & PFM_ALIGNMENT)
    justification = paragraph.wAlignment == PFA_CENTER ? 2 : paragraph.wAlignment == PFA_RIGHT ? 3 : 1;
  // An alignment the object never had (0, none) stays when the text is left-aligned.
  if (justification == 1 && text.Justification != 2 && text.Justification != 3) justification = text.Justification;
  return std::strncmp(font.lfFaceName, text.Font.lfFaceName, LF_FACESIZE) != 0 ||
         font.lfCharSet != text.Font.lfCharSet || size != text.PtSizeY || font.lfWeight != text.Font.lfWeight ||
         font.lfItalic != text.Font.lfItalic || font.lfUnderline != text.Font.lfUnderline ||
         justification != text.Justification;
}

}  // namespace

void kadroView::OpenRichEditor(TObject* object) {
  TLabel* label = Label();
  if (object == nullptr || object->Kind != KindParagraph) return;
  if (RichEditor != nullptr) CloseRichEditor();
  RichEditedIsNew = false;
  auto* text = static_cast<TText*>(object);
  const RECT r = label->ToViewRect(object->Rect);
  auto* editor = new TRichEdit(this, TKadroRichEdit::ControlId, text->Contents.Narrow(), r.left, r.top, r.Width(),
                               r.Height());
  RichEditor = editor;
  RichEditedObject = object;
  if (IsWindow()) editor->Create();
  editor->SendMessage(EM_SETZOOM, static_cast<WPARAM>(label->Zoom), 100);
  LoadRichFormat(*editor, *text);
  // The text bar follows the caret through the control's selection changes.
  editor->SendMessage(EM_SETEVENTMASK, 0, ENM_SELCHANGE | ENM_CHANGE);
  editor->SetSelection(static_cast<int>(text->Contents.Wide().size()), -1);
  if (editor->IsWindow()) editor->SetFocus();
}

void kadroView::EditNewParagraph(TObject& paragraph) {
  TLabel* label = Label();
  if (label == nullptr) return;
  TObjects& selection = label->GetSelection();
  const bool ownWords = paragraph.Variable == nullptr;
  if (selection.Size() == 1) {
    OpenRichEditor(&paragraph);
    RichEditedIsNew = ownWords && RichEditor != nullptr;
  }
  // Not typed into here: the paragraph is recorded as drawn.
  if (ownWords && !RichEditedIsNew) label->UndoSnapshotObjects(UndoInserted, selection);
}

void kadroView::CloseRichEditor() {
  TLabel* label = Label();
  TRichEdit* editor = RichEditor;
  if (editor == nullptr) return;
  RichEditor = nullptr;
  auto* text = static_cast<TText*>(RichEditedObject);
  RichEditedObject = nullptr;
  const bool fresh = std::exchange(RichEditedIsNew, false);
  const std::string typed = editor->GetWindowText();
  LOGFONT font{};
  int32_t size = 0, justification = 0;
  const bool formatted = text != nullptr && ReadRichFormat(*editor, *text, font, size, justification);
  delete editor;
  if (text == nullptr) return;
  if (fresh && typed.empty() && text->Variable == nullptr) {
    // A paragraph drawn and given no words would be an invisible box: it goes as if never drawn.
    InvalidateObject(text);
    label->RemoveObject(text, true);
    if (!ModifiedBeforeShape) KeepUnmodified();
    label->ShowSelectionStatus(true);
    return;
  }
  if (!fresh) {
    if (text->Contents.Narrow() == typed && !formatted) return;
    label->SaveUndo(UndoSelection);
    label->UndoSnapshotObject(UndoChange, text);
  }
  if (formatted) {
    text->Font = font;
    text->ChosenFont = font;
    text->PtSizeY = size;
    text->PtSizeX = 0;
    text->Font.lfWidth = 0;
    text->Justification = justification;
    text->RecalcContents();
    text->RecalcSize();
  }
  if (text->Contents.Narrow() != typed) text->SetContents(TKadroContents(typed), -1, -1);
  text->RecalcLayout();
  // The new paragraph is recorded with its first words, so that one undo takes it away.
  if (fresh) label->UndoSnapshotObject(UndoInserted, text);
  // Words that overflow the box mark the paragraph at once, and the status bar says why.
  label->UpdateObjects();
  InvalidateObject(text);
  MarkModified();
  label->ShowSelectionStatus(true);
  if (TWindow::GetFocus() == nullptr && IsWindow()) SetFocus();
}

void kadroView::FillNewRichText(TObject* placed, bool wizard) {
  TLabel* label = Label();
  auto* rich = dynamic_cast<TRTFText*>(placed);
  if (label == nullptr || rich == nullptr) return;
  // The label left the undo step of a rich text drawn without a variable to this point.
  const bool recordHere = rich->Variable == nullptr;
  bool filled = false;
  if (wizard) {
    // The wizard works on the object outside the label, as for its properties.
    const TLabelEditorHooks& hooks = LabelEditorHooks();
    if (hooks.TextWizard) {
      std::unique_ptr<TObject> owned = label->RemoveObject(rich, false);
      filled = hooks.TextWizard(*label, *rich, false) == 1;
      rich->ViewState = ViewSelected;
      label->AddObject(std::move(owned), false);
      if (!label->GetSelection().Contains(rich)) label->GetSelection().Add(rich);
    }
  } else {
    filled = rich->EditInEditor();
  }
  // A rich text that was given nothing to show would be an invisible box on the label.
  if (!filled || (rich->Contents.IsEmpty() && rich->Variable == nullptr)) {
    // Gone as if never drawn: a deletion step would bring back the empty box on undo.
    InvalidateObject(rich);
    if (recordHere) {
      label->RemoveObject(rich, true);
      label->ShowSelectionStatus(true);
    } else {
      label->DeleteSelection();
    }
    // The label is as it was before the rich text was drawn.
    if (!ModifiedBeforeShape) KeepUnmodified();
    return;
  }
  rich->RecalcLayout();
  // Recorded with its first text, so that one undo takes it away.
  if (recordHere) label->UndoSnapshotObject(UndoInserted, rich);
  // A text too large for its box marks the object at once, and the status bar says why.
  label->UpdateObjects();
  InvalidateObject(rich);
  MarkModified();
  label->ShowSelectionStatus(true);
}
