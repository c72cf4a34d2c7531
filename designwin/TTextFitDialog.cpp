/*
 * Edits a text's fitting settings and hands them back when the dialog closes with valid numbers.
 * The constructor makes the controls with their bounds, SetupWindow fills them, and CanClose reads
 * them into a copy that replaces the settings once its checks have passed. Sizes are kept in
 * tenths of a point but shown and typed in points, while widths are whole percent on both sides.
 */
#include "designwin/TTextFitDialog.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/utility/TNumEdit.h"

TTextFitDialog::TTextFitDialog(TWindow* parent, TTextFitting* fitting, bool paragraph, TModule* module)
    : THelpDialog(parent, ResourceId, module), fitting_(fitting), paragraph_(paragraph) {
  new TCheckBox(this, FitId);
  new TRadioButton(this, BySizeId);
  new TRadioButton(this, ByWidthId);
  const double step = paragraph ? 0.1 : 1;
  new TBoundedNumEdit(this, MinSizeId, MinPoints, MaxPoints, step);
  new TBoundedNumEdit(this, MaxSizeId, MinPoints, MaxPoints, step);
  new TBoundedNumEdit(this, MinWidthId, MinPercent, MaxPercent, 1);
  new TBoundedNumEdit(this, MaxWidthId, MinPercent, MaxPercent, 1);
  new TCheckBox(this, ShareId);
  new TCheckBox(this, GrowId);
}

namespace {

// Whole points go without a decimal: 120 gives "12", 125 gives "12.5".
std::string Points(int32_t tenths) {
  char text[16];
  if (tenths % 10 == 0) std::snprintf(text, sizeof text, "%d", tenths / 10);
  else std::snprintf(text, sizeof text, "%.1f", tenths / 10.0);
  return text;
}

// Serves the radio buttons too, as they derive from the check box; an id without such a control is
// passed over.
void Check(TWindow& dialog, int id, bool on) {
  if (auto* box = dynamic_cast<TCheckBox*>(dialog.ChildWithId(id))) box->SetCheck(on ? BF_CHECKED : BF_UNCHECKED);
}

bool Checked(TWindow& dialog, int id) {
  auto* box = dynamic_cast<TCheckBox*>(dialog.ChildWithId(id));
  return box != nullptr && box->GetCheck() == BF_CHECKED;
}

}  // namespace

void TTextFitDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  const TTextFitting f = fitting_ != nullptr ? *fitting_ : TTextFitting{};
  Check(*this, FitId, f.BestFit);
  Check(*this, BySizeId, f.BySize);
  // Set as the opposite of the button above, so that one of the two is on.
  Check(*this, ByWidthId, !f.BySize);
  ChildWithId(MinSizeId)->SetCaption(Points(f.MinSize));
  ChildWithId(MaxSizeId)->SetCaption(Points(f.MaxSize));
  ChildWithId(MinWidthId)->SetCaption(std::to_string(f.MinWidth));
  ChildWithId(MaxWidthId)->SetCaption(std::to_string(f.MaxWidth));
  Check(*this, ShareId, f.ShareSize);
  Check(*this, GrowId, f.GrowToText);
  // A rich text fits by size alone and shares its size with nothing.
  if (!paragraph_)
    for (int id : {BySizeId, ByWidthId, MinWidthId, MaxWidthId, ShareId}) ChildWithId(id)->EnableWindow(false);
}

bool TTextFitDialog::CanClose() {
  if (!THelpDialog::CanClose()) return false;
  // Each number inside its bounds, and each range from its smaller end to its larger: else the
  // dialog stays open on the edit to mend.
  const auto refuse = [this](int id) {
    ChildWithId(id)->SetFocus();
    return false;
  };
  const auto read = [&](int id, double scale) -> std::optional<int32_t> {
    const std::optional<double> v = ValidNumberOf(*this, id);
    if (!v) return std::nullopt;
    // A rich text's sizes are whole points.
    const double value = scale == 10 && !paragraph_ ? std::round(*v) : *v;
    // Rounded, since a product such as 12.3 * 10 need not come out exact and a plain cast could
    // lose a tenth. A paragraph's 12.3 becomes 123; a rich text's 12.6 is first made 13, then 130.
    return static_cast<int32_t>(std::lround(value * scale));
  };
  // Starts from the present settings, so that what a rich text does not offer (BySize, the widths,
  // ShareSize) keeps its values.
  TTextFitting f = fitting_ != nullptr ? *fitting_ : TTextFitting{};
  const std::optional<int32_t> minSize = read(MinSizeId, 10), maxSize = read(MaxSizeId, 10);
  if (!minSize) return refuse(MinSizeId);
  if (!maxSize) return refuse(MaxSizeId);
  // Equal ends are allowed and fix the size.
  if (*minSize > *maxSize) return refuse(MaxSizeId);
  f.BestFit = Checked(*this, FitId);
  f.MinSize = *minSize;
  f.MaxSize = *maxSize;
  f.GrowToText = Checked(*this, GrowId);
  if (paragraph_) {
    const std::optional<int32_t> minWidth = read(MinWidthId, 1), maxWidth = read(MaxWidthId, 1);
    if (!minWidth) return refuse(MinWidthId);
    if (!maxWidth) return refuse(MaxWidthId);
    if (*minWidth > *maxWidth) return refuse(MaxWidthId);
    f.BySize = Checked(*this, BySizeId);
    f.MinWidth = *minWidth;
    f.MaxWidth = *maxWidth;
    f.ShareSize = Checked(*this, ShareId);
  }
  // Written last: a refusal above leaves the caller's settings as they were.
  if (fitting_ != nullptr) *fitting_ = f;
  return true;
}
