/*
 * Runs the modal choice of a font face and size for the toolbars. SetupWindow fills the transfer
 * buffers from the caller's KBarsFontData, and CanClose reads them back, checks them and only then
 * writes to that same structure. A refused entry therefore leaves the caller's data as it was and
 * the dialog open.
 */
#include "platform/toolbars/KBarsFontDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/TNumberText.h"

namespace {

constexpr int kFontFaceId = 1136, kFontSizeId = 1138;

struct KBarsFontXfer {
  TComboBoxData Faces;
  std::string Size;
};

class KBarsFontDialog : public TDialog {
 public:
  KBarsFontDialog(TWindow* parent, TModule* module, KBarsFontData& data)
      : TDialog(parent, KBarsFontDialogId, module), data_(data) {
    faces_ = new TComboBox(this, kFontFaceId);
    faces_->SetTransferBuffer(&xfer_.Faces);
    size_ = new TEdit(this, kFontSizeId);
    size_->SetTransferBuffer(&xfer_.Size);
  }

  bool CanClose() override {
    TransferData(TTransferDirection::Get);
    // A negative index means that no row is chosen, so the text of the field counts as the face.
    const std::string face = xfer_.Faces.SelIndex >= 0 ? xfer_.Faces.Strings[static_cast<size_t>(xfer_.Faces.SelIndex)]
                                                       : xfer_.Faces.Selection;
    // A font that must exist is one of the list.
    if ((data_.Flags & 0x10000) && std::find(xfer_.Faces.Strings.begin(), xfer_.Faces.Strings.end(), face) ==
                                       xfer_.Faces.Strings.end())
      return false;
    const std::optional<double> points = ParseNumberText(xfer_.Size);
    if (!points || *points <= 0) return false;
    // Sizes are kept in tenths: "10.5" becomes 105. The upper limit is applied last, so it wins
    // should the two limits conflict.
    int tenths = static_cast<int>(std::lround(*points * 10));
    if (data_.SizeMin > 0) tenths = std::max(tenths, data_.SizeMin);
    if (data_.SizeMax > 0) tenths = std::min(tenths, data_.SizeMax);
    std::memset(data_.Font.lfFaceName, 0, sizeof data_.Font.lfFaceName);
    // One byte less than the field is copied over the zeroed array, so a long name is cut but
    // still ends in a zero.
    std::strncpy(data_.Font.lfFaceName, face.c_str(), sizeof data_.Font.lfFaceName - 1);
    data_.PointSize = tenths;
    return TDialog::CanClose();
  }

 protected:
  void SetupWindow() override {
    std::set<std::string> seen;
    std::vector<std::string> faces;
    auto add = [&](const LOGFONT& lf, const TEXTMETRIC&, int) {
      const std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
      // The set drops repeated names while the vector keeps the order of enumeration, which makes
      // a position in the vector the row number selected below.
      if (!name.empty() && seen.insert(name).second) faces.push_back(name);
      return true;
    };
    if (data_.PrinterDC != nullptr) data_.PrinterDC->EnumFontFamilies(nullptr, add);
    xfer_.Faces.Clear();
    for (const std::string& f : faces) xfer_.Faces.AddString(f);
    const std::string current(data_.Font.lfFaceName, strnlen(data_.Font.lfFaceName, sizeof data_.Font.lfFaceName));
    const auto it = std::find(faces.begin(), faces.end(), current);
    if (it != faces.end()) xfer_.Faces.Select(static_cast<int>(it - faces.begin()));
    else xfer_.Faces.Selection = current;
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", data_.PointSize / 10.0);
    xfer_.Size = size;
    TDialog::SetupWindow();
  }

 private:
  KBarsFontData& data_;
  KBarsFontXfer xfer_;
  TComboBox* faces_;
  TEdit* size_;
};

}  // namespace

int KBarsSelectFontDialog(TModule* module, TWindow* parent, KBarsFontData& data) {
  KBarsFontDialog dialog(parent, module, data);
  return dialog.Execute();
}
