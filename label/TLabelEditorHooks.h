// The editors a label opens while the user edits it: the object wizards, the picture file
// dialogs, the in-place text editor and the label set-up wizard. They are windows, so the layer
// that owns them installs them at start-up; the label only calls them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/WinTypes.h"

class TLabel;
class TObject;

struct TLabelEditorHooks {
  // The wizard of a new or existing object; 1 when it finished. `fromSource` opens its source
  // pages. Without one, a new object is taken as it is.
  std::function<int(TLabel&, TObject&, bool fromSource)> TextWizard;
  std::function<int(TLabel&, TObject&, bool fromSource)> BarcodeWizard;
  std::function<int(TLabel&, TObject&)> RectWizard;
  std::function<int(TLabel&, TObject&)> EllipseWizard;
  // The picture wizard makes, places and adds the picture itself; 0 when it was cancelled.
  std::function<int(TLabel&, POINT deviceAt, TObject* existing)> PictureWizard;
  // A picture file chosen in the image library's dialog (the clip-art one with `clipArt`), or
  // empty when cancelled. Without one no file can be chosen.
  std::function<std::string(TLabel&, bool clipArt, const std::string& initialFolder)> PictureFileDialog;
  // Hands a new text to the in-place editor, which puts it on the label when editing ends.
  // Without one the text goes through its wizard.
  std::function<void(TLabel&, std::unique_ptr<TObject>)> InPlaceEditor;
  // Opens the in-place editor of the label's window on a paragraph the paragraph tool has just
  // made, once its size is dragged out. Without one the paragraph stays as drawn.
  std::function<void(TLabel&, TObject&)> NewParagraphEditor;
  // The label set-up wizard: 1 finished (it wrote the new set-up into the label), 2 cancelled.
  std::function<int(TLabel&, bool newLabel)> LabelSetupWizard;
  // After a finished label set-up: the label's printer, and with it its fonts and colours, may
  // be others now, so the program's bars show the label afresh; its window's rulers take the
  // unit the set-up chose.
  std::function<void(TLabel&)> LabelSetupFinished;
  // The label in a window changed what the program's bars show of it: with `printer` it was
  // bound to a printer (the bars read its fonts and colours again, the window's rulers and
  // status bar follow), else its selection or its variables changed (the bars read them).
  std::function<void(TLabel&, bool printer)> FrameBarsNotice;
  // The label's size or layout changed (a layout drag, a paint of the page): its window's
  // dimensions panel reads it again.
  std::function<void(TLabel&)> LayoutChanged;
  // The label's canvas was laid out again (zoom, scroll range, the label's place on the page):
  // its window's rulers take the new scroll state and paint their scales afresh.
  std::function<void(TLabel&)> ViewExtentChanged;
  // The status text of the label's selection, for the message pane of its window's status bar.
  std::function<void(TLabel&, const std::string&)> SelectionStatusShown;
  // The label file to insert, chosen in the label open dialog; empty when cancelled.
  std::function<std::string(TLabel&)> LabelFileDialog;
  // The guide-line dialog on a copy of a guide line: 1 take it, 106 delete it.
  std::function<int(TLabel&, int guideLineIndex)> GuideLineDialog;
};

void SetLabelEditorHooks(TLabelEditorHooks hooks);
const TLabelEditorHooks& LabelEditorHooks();
