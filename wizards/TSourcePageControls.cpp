/*
 * Creates wizard controls and ties each one to a field of a transfer record by passing the field's
 * address, so the record must stay in place as long as transfers can run. The controls get the
 * wizard as parent and are returned as plain pointers that nothing here deletes.
 */
#include "wizards/TSourcePageControls.h"

#include "designwin/TKadroEdit.h"
#include "platform/framework/TControl.h"
#include "platform/utility/TExNumEdit.h"
#include "wizards/TSourcePagesXfer.h"
#include "wizards/TWizardFocusEdit.h"

TCheckBox* TSourcePageControls::Check(int id, uint16_t* field) const {
  auto* c = new TCheckBox(wizard_, id);
  c->SetTransferBuffer(field);
  return c;
}

TRadioButton* TSourcePageControls::Radio(int id, uint16_t* field) const {
  auto* c = new TRadioButton(wizard_, id);
  c->SetTransferBuffer(field);
  return c;
}

TEdit* TSourcePageControls::Edit(int id, std::string* field) const {
  using namespace textwiz;
  // The counter's start and limit values, the previews and the clock sample have focus rows.
  const bool focusRows = id == StartValueId || id == RollOverValueId || id == CounterPreviewId ||
                         id == CounterPreview2Id || id == ClockSampleId;
  TEdit* e = focusRows ? new TWizardFocusEdit<TEdit>(wizard_, id) : new TEdit(wizard_, id);
  e->SetTransferBuffer(field);
  return e;
}

TExNumEdit* TSourcePageControls::Number(int id, double* field, double lo, double hi) const {
  // Number edits get the focus-reporting class whatever their id, unlike Edit, which picks it for
  // five ids only.
  auto* e = new TWizardFocusEdit<TExNumEdit>(wizard_, id, lo, hi, 0);
  e->SetTransferBuffer(field);
  return e;
}

TUnicodeKadroEdit* TSourcePageControls::Wide(int id, TKadroContents* field, int limit, bool glyphButton) const {
  auto* e = new TUnicodeKadroEdit(wizard_, id, limit);
  e->SetTransferBuffer(field);
  e->NoButton = !glyphButton;
  return e;
}
