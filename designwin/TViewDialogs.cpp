/*
 * Holds two dialogs, one for the zoom percentage and one for the alignment. The zoom dialog passes
 * its number through a text buffer and writes it to the caller's variable once it is valid; its
 * buttons send commands handled through the response table. The align dialog turns the desktop's
 * flags into button states in SetupWindow and back into flags in CanClose, through one static
 * array that its instances share.
 */
#include "designwin/TViewDialogs.h"

#include "platform/utility/TNumEdit.h"
#include "services/TDeskTop.h"

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------
// Zoom

DEFINE_RESPONSE_TABLE1(TZoomDialog, THelpDialog)
  EV_COMMAND(TZoomDialog::Zoom100, CmZoom100),
  EV_COMMAND(TZoomDialog::FitLabel, CmFitLabel),
  EV_COMMAND(TZoomDialog::FitPage, CmFitPage),
  EV_COMMAND(TZoomDialog::FitObjects, CmFitObjects),
END_RESPONSE_TABLE;

TZoomDialog::TZoomDialog(TWindow* parent, bool selectionPresent, int* zoom, unsigned resId, TModule* module)
    : THelpDialog(parent, resId, module), SelectionPresent(selectionPresent), zoom_(zoom) {
  auto* edit = new TBoundedNumEdit(this, ZoomEditId, MinZoom, MaxZoom, 1.0);
  // Without a variable to edit, the dialog starts at 100.
  text_ = std::to_string(zoom_ != nullptr ? *zoom_ : 100);
  edit->SetTransferBuffer(&text_);
  new TButton(this, Zoom100, "100%");
  new TButton(this, FitLabel, "Label");
  new TButton(this, FitPage, "Page");
  new TButton(this, FitObjects, "Objects");
}

void TZoomDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  TransferData(TTransferDirection::Set);
  if (TWindow* fit = ChildWithId(FitObjects)) fit->EnableWindow(SelectionPresent);
}

bool TZoomDialog::CanClose() {
  if (!THelpDialog::CanClose()) return false;
  TransferData(TTransferDirection::Get);
  const std::optional<double> value = ValidNumberOf(*this, ZoomEditId);
  // Only a number of the allowed range is taken, as a whole percentage.
  if (!value) return false;
  // Adding a half before the cast rounds to the nearest whole: 99.5 gives 100, 149.4 gives 149.
  if (zoom_ != nullptr) *zoom_ = static_cast<int>(*value + 0.5);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Align

std::array<uint16_t, 11> TAlignDialog::Transfer{};

// The order fixes both the slots of Transfer and the order in which the controls are made. The
// constructor counts on 112, the check box, coming first and on 107 opening the second radio
// group.
const std::array<int, 11>& TAlignDialog::ControlIds() {
  static const std::array<int, 11> ids{112, 110, 109, 108, 111, 113, 107, 106, 104, 105, 114};
  return ids;
}

namespace {

// The horizontal and vertical choices: control id and flag, in the order they are tested.
constexpr std::pair<int, int> kHorizontal[] = {{109, 0x10}, {110, 0x20}, {111, 0x40}, {113, 0x80}};
// 108 and 104 are in neither table: they are the choices that set no flag.
constexpr std::pair<int, int> kVertical[] = {{105, 0x1}, {106, 0x2}, {107, 0x4}, {114, 0x8}};

// Id 109 gives slot 2. An id outside the list would give 11, one past the end of Transfer, so pass
// listed ids only.
size_t SlotOf(int id) {
  const auto& ids = TAlignDialog::ControlIds();
  return static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
}

}  // namespace

TAlignDialog::TAlignDialog(TWindow* parent, int* result, unsigned resId, TModule* module)
    : THelpDialog(parent, resId, module), result_(result) {
  const auto& ids = ControlIds();
  for (size_t i = 0; i < ids.size(); ++i) {
    // The two radio groups are two runs of siblings, parted by a frame.
    if (ids[i] == 107) new TGroupBox(this, -1);
    TCheckBox* box = i == 0 ? new TCheckBox(this, ids[i]) : new TRadioButton(this, ids[i]);
    box->SetTransferBuffer(&Transfer[i]);
  }
}

void TAlignDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  // The array still holds the states of the last dialog; left in place, they could mark two
  // buttons of one group.
  Transfer.fill(0);
  const int flags = DeskTop.AlignDirection;
  Transfer[SlotOf(112)] = (flags & 0x1000) ? 1 : 0;
  // These stand when no flag of their group is set; otherwise the first match wins. Flags 0x1012
  // mark 112, 109 and 106.
  int horizontal = 108, vertical = 104;
  for (auto [id, flag] : kHorizontal)
    if (flags & flag) {
      horizontal = id;
      break;
    }
  for (auto [id, flag] : kVertical)
    if (flags & flag) {
      vertical = id;
      break;
    }
  Transfer[SlotOf(horizontal)] = 1;
  Transfer[SlotOf(vertical)] = 1;
  TransferData(TTransferDirection::Set);
}

bool TAlignDialog::CanClose() {
  const bool answer = THelpDialog::CanClose();
  TransferData(TTransferDirection::Get);
  // Built afresh from the buttons: 112, 111 and 105 give 0x1000 + 0x40 + 0x1 = 0x1041.
  int flags = Transfer[SlotOf(112)] ? 0x1000 : 0;
  for (auto [id, flag] : kHorizontal)
    if (Transfer[SlotOf(id)]) {
      flags |= flag;
      break;
    }
  for (auto [id, flag] : kVertical)
    if (Transfer[SlotOf(id)]) {
      flags |= flag;
      break;
    }
  if (result_ != nullptr) *result_ = flags;
  // The next SetupWindow starts from this value.
  DeskTop.AlignDirection = flags;
  DeskTop.Save(false);
  return answer;
}
