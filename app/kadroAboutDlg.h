// The about box's texts: the product's version line as the box shows it.
#pragma once

#include <optional>
#include <string>

// The ProductVersion as shown: its first ".0 " becomes " ", and a final ".0" goes.
std::string AboutVersion(const std::string& productVersion);
// The distribution number of the "Version" text of "distrib.ini": the decimal number after its
// last ".", or the whole text without one; -1 for an empty text.
long DistributionNumber(const std::string& text);
// The version line: the shown version, and with a build number the build part in parentheses
// ("word build", "word distribution" when that is higher, else "word build.distribution").
std::string AboutVersionLine(const std::string& productVersion, std::optional<long> build,
                             const std::string& distribution, const std::string& buildWord);

#include "platform/utility/TBitmapButton.h"
#include "platform/utility/THelpDialog.h"

class TDC;

// The picture that fills the about box, with the product's texts drawn over it from the bottom
// up and the maker's web address as a link.
class TAboutBitmap : public TBitmapButton {
 public:
  TAboutBitmap(TWindow* parent, TModule* module);
  enum Slot { ProductName, VersionLine, LegalLine, ClosingText, SlotCount };
  std::string Texts[SlotCount];
  // The address shown (the host of the maker's address) and where the link was drawn.
  std::string WebHost;
  RECT LinkRect{};
  void Paint(TDC& dc, bool erase, const RECT& rect) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Whether a point of the picture lies on the drawn address.
  bool OverLink(POINT p) const;
};

class kadroAboutDlg : public THelpDialog {
 public:
  static constexpr unsigned HelpTopic = 22000;
  kadroAboutDlg(TWindow* parent, TModule* module);
  TAboutBitmap& Picture() { return *picture_; }

 protected:
  void SetupWindow() override;

 private:
  TAboutBitmap* picture_;  // a child: the dialog's window list owns it
};
