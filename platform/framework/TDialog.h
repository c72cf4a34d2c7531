// A dialog: a window built from a dialog template of its module (caption, size, controls by id).
// Controls the dialog class binds to template ids with C++ objects (`new TEdit(this, 102)`) take
// the template's place, size and text; the other template controls are made as plain controls
// of their kind. Execute runs the dialog modally; Create shows it modeless.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/resources/ResourceScript.h"

#include <vector>

class TDialog : public TWindow {
  DECLARE_RESPONSE_TABLE(TDialog);

 public:
  TDialog(TWindow* parent, unsigned resId, TModule* module = nullptr);

  unsigned GetResId() const { return resId_; }
  // Runs modally; answers the id the dialog closed with (IDOK, IDCANCEL, ...).
  virtual int Execute();
  bool Create() override;
  // Closing with a button: CanClose, then the controls' data go to the transfer buffers.
  void CloseWindow(int retVal = IDOK) override;
  int GetDefaultAnswer() override;
  // Whether the template was found (after Create or Execute).
  bool HasTemplate() const { return hasTemplate_; }

  // Dialog units of the template to window pixels at the system dialog font's base units (6 x
  // 13), which hold where no display measures the real font. On a display the template is laid
  // out again once its controls exist (LayoutTemplate).
  static int DialogUnitsToPixelsX(int du) { return du * 6 / 4; }
  static int DialogUnitsToPixelsY(int du) { return du * 13 / 8; }

  // Where a template placed a control, in dialog units (the dialog's own size for the dialog);
  // null for a control no template placed.
  struct TTemplatePlace {
    TWindow* control = nullptr;
    std::string kind;
    int x = 0, y = 0, cx = 0, cy = 0;
  };
  const std::vector<TTemplatePlace>& TemplatePlaces() const { return places_; }

  void CmOk();
  void CmCancel();

 protected:
  void SetupWindow() override;
  // Places the controls of a template block, moved by (dx, dy) dialog units: a control the
  // dialog class bound to an id takes the block's place and text, the others are made as plain
  // controls of their kind. Answers the controls in the block's order.
  std::vector<TWindow*> ApplyControls(const kadro::platform::DialogResource& res, int dx, int dy);
  // Lays the template's controls out at the sizes the display's font and controls need: the
  // template's rows and columns stay, a row or column grows where a control needs more room, and
  // the dialog grows with them. Runs once the controls exist; a dialog whose texts change later
  // may call it again.
  void LayoutTemplate();
  // The control takes over the template place of `from` (which then has none): the layout puts
  // it where the template put that one.
  void TakeTemplatePlace(TWindow* control, const TWindow* from);
  // A dialog whose rows depend on what it shows (a row for each prompted value, a row only some
  // labels offer) changes its own copy of the template here, before the controls are placed.
  virtual void AdaptTemplate(kadro::platform::DialogResource& /*res*/) {}

 private:
  void ApplyTemplate();
  // Centres a dialog nobody placed on its owner's window (on the screen without one).
  void CentreOnOwner();
  void FocusFirstControl();
  int RunModal();

  unsigned resId_;
  bool hasTemplate_ = false;
  bool unplaced_ = false;
  int templateCx_ = 0, templateCy_ = 0;
  std::vector<TTemplatePlace> places_;
};
