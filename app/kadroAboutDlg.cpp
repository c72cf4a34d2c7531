/*
 * Fills and draws the about box: a picture with the product's texts and a web address over it, and
 * OK in a row below. SetupWindow collects the texts from the version data, an ini file and the
 * string resources, then lays out the windows. Paint draws the texts and records in LinkRect where
 * the address landed, which HandleMessage consults for the pointer's shape and for clicks. The
 * functions at the end build the version line from their arguments alone.
 */
#include "app/kadroAboutDlg.h"

#include "app/kadroApp.h"
#include "platform/core/SpawnProgram.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/WinGdi.h"
#include "services/MessageIds.h"
#include "services/ProjectRCVersion.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TKadroProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kAboutPictureId = 22006;
constexpr unsigned kAboutTemplate = 22001;
constexpr unsigned kAboutPictureBitmap = 12000;
constexpr int kAboutWidth = 500;
constexpr int kAboutHeight = 400;
constexpr int kAboutTextLeft = 170;
constexpr int kAboutLineStep = 18;
constexpr unsigned kAboutWindowIcon = 1001;

// The host part of an address ("https://example.org/x" gives "example.org").
std::string HostOfAddress(const std::string& address) {
  std::string host = address;
  // The scheme has to go first: otherwise the search for "/" would stop inside "://" and leave
  // "https:".
  if (const auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
  if (const auto slash = host.find('/'); slash != std::string::npos) host.erase(slash);
  return host;
}

}  // namespace

TAboutBitmap::TAboutBitmap(TWindow* parent, TModule* module)
    : TBitmapButton(parent, kAboutPictureId, kAboutPictureBitmap, std::string(), module) {
  WebHost = HostOfAddress(kadroApp::MakerWebAddress());
}

void TAboutBitmap::Paint(TDC& dc, bool erase, const RECT& rect) {
  TBitmapButton::Paint(dc, erase, rect);
  const RECT item = GetClientRect();
  const std::string& face = DeskTop.DialogFontFace;
  // Above 100 dots per inch the dialog face reads poorly at this size; a scalable one is used.
  const TFont textFont(dc.GetDeviceCaps(LOGPIXELSX) > 100 ? "Arial" : face.c_str(), 12, 0, 0, 0, FW_NORMAL,
                       DEFAULT_PITCH | FF_DONTCARE, 0, 0, 0, DEFAULT_CHARSET);
  const TFont linkFont(face.c_str(), 12, 0, 0, 0, FW_NORMAL, DEFAULT_PITCH | FF_DONTCARE, 0, 1, 0, DEFAULT_CHARSET);
  const TFont titleFont(face.c_str(), 15, 0, 0, 0, FW_NORMAL, DEFAULT_PITCH | FF_DONTCARE, 0, 0, 0, DEFAULT_CHARSET);
  dc.SetBkMode(TRANSPARENT);
  // In a client area 400 high the address is drawn at 380, the closing text at 362, the legal line
  // at 344 and the title at 304. An empty text takes no line, so without a legal line the title
  // moves down to 322.
  int y = item.bottom - 20;
  dc.SelectObject(linkFont);
  dc.SetTextColor(RGB(0, 0, 255));
  dc.TextOut(kAboutTextLeft, y, WebHost);
  // Measured while the link font is still selected, so that LinkRect matches the drawn address.
  const SIZE extent = dc.GetTextExtent(WebHost);
  LinkRect = RECT{kAboutTextLeft, y, kAboutTextLeft + extent.cx, y + extent.cy};
  y -= kAboutLineStep;
  dc.SelectObject(textFont);
  dc.SetTextColor(RGB(0, 0, 0));
  for (const Slot slot : {ClosingText, LegalLine}) {
    if (Texts[slot].empty()) continue;
    dc.TextOut(kAboutTextLeft, y, Texts[slot]);
    y -= kAboutLineStep;
  }
  y -= kAboutLineStep;
  dc.SelectObject(titleFont);
  dc.TextOut(kAboutTextLeft, y - kAboutLineStep / 4, Texts[ProductName] + " " + Texts[VersionLine]);
  // The fonts are locals that end with this method, so the device context must let go of them
  // first.
  dc.RestoreFont();
}

// The right and bottom edges lie outside. Before the first Paint LinkRect is all zero and holds no
// point.
bool TAboutBitmap::OverLink(POINT p) const {
  return p.x >= LinkRect.left && p.x < LinkRect.right && p.y >= LinkRect.top && p.y < LinkRect.bottom;
}

LRESULT TAboutBitmap::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETCURSOR && LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT) {
    // The pointer turns into the pointing hand over the address only: it tells what a click does.
    const POINT p = ScreenToClient(kadro::platform::GetCursorPos());
    TCursor::Set(TCursor(OverLink(p) ? IDC_HAND : IDC_ARROW), this);
    return 1;
  }
  if (msg == WM_LBUTTONDOWN) {
    // The casts to short keep the sign: 0xFFFF is -1, a point left of or above the picture, and
    // not 65535.
    const POINT p{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
    if (OverLink(p)) {
      // The address goes to the desktop's opener as one argument; no shell reads it.
      kadro::platform::StartProgram("xdg-open", {kadroApp::MakerPageAddress(2)});
      return 0;
    }
  }
  return TBitmapButton::HandleMessage(msg, wParam, lParam);
}

kadroAboutDlg::kadroAboutDlg(TWindow* parent, TModule* module)
    : THelpDialog(parent, kAboutTemplate, module, HelpTopic), picture_(new TAboutBitmap(this, module)) {}

void kadroAboutDlg::SetupWindow() {
  THelpDialog::SetupWindow();
  ProjectRCVersion version;
  const char* name = nullptr;
  const char* productVersion = nullptr;
  // Name and version are taken only together; if either is absent, both slots stay empty. The
  // legal line and the closing text do not depend on them.
  if (version.GetProductName(name) && version.GetProductVersion(productVersion) && name && productVersion) {
    long build = 0;
    std::optional<long> buildNumber;
    std::string distribution, word;
    // Without a build number the distribution file is not read and the version line gets no
    // parentheses.
    if (version.GetBuildNumber(build)) {
      buildNumber = build;
      distribution = TKadroProfile("Version", DeskTop.LocalSystemDir + "/distrib.ini").ReadString("Version");
      if (distribution.size() > 128) distribution.resize(128);
      LoadResString(nullptr, Msg::AboutBuildWord, word);
    }
    picture_->Texts[TAboutBitmap::ProductName] = name;
    picture_->Texts[TAboutBitmap::VersionLine] = AboutVersionLine(productVersion, buildNumber, distribution, word);
  }
  const char* legal = nullptr;
  if (version.GetLegalCopyright(legal) && legal) picture_->Texts[TAboutBitmap::LegalLine] = legal;
  LoadResString(nullptr, Msg::AboutClosingText, picture_->Texts[TAboutBitmap::ClosingText]);
  // The box carries the program's own icon, as its other windows do.
  SetIcon(nullptr, kAboutWindowIcon);
  // The picture fills the window's width; OK lies in a row of its own below it, so that neither
  // covers the other. The window is centred on the screen.
  TWindow* ok = ChildWithId(IDOK);
  // OK is at least 80 by 28. At that size the window is 400 + 28 + 16 = 444 high and the button
  // starts at 408, with 8 free above and below it. Without an OK button the window ends with the
  // picture.
  const int okW = ok ? std::max(80, ok->Attr.W) : 0, okH = ok ? std::max(28, ok->Attr.H) : 0;
  const int height = kAboutHeight + (ok ? okH + 16 : 0);
  const SIZE screen = GetWindowBackend().ScreenSize();
  MoveWindow(static_cast<int>((screen.cx - kAboutWidth) / 2), static_cast<int>((screen.cy - height) / 2), kAboutWidth,
             height, true);
  picture_->MoveWindow(0, 0, kAboutWidth, kAboutHeight);
  if (ok) ok->MoveWindow(kAboutWidth - okW - 12, kAboutHeight + 8, okW, okH, true);
}

// "5.0 SR2" gives "5 SR2" and "5.10.0" gives "5.10". Only one final ".0" goes, so "5.0.0" gives
// "5.0".
std::string AboutVersion(const std::string& productVersion) {
  std::string text = productVersion;
  if (const auto at = productVersion.find(".0 "); at != std::string::npos)
    text = productVersion.substr(0, at) + " " + productVersion.substr(at + 3);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.erase(text.size() - 2);
  return text;
}

// "5.1.207" gives 207. Text without digits after the last dot gives 0, which AboutVersionLine
// treats as a real number, unlike the -1 for empty text.
long DistributionNumber(const std::string& text) {
  if (text.empty()) return -1;
  const auto dot = text.rfind('.');
  return std::strtol(text.c_str() + (dot == std::string::npos ? 0 : dot + 1), nullptr, 10);
}

// With version "5.1.0", word "build" and build 120, an empty distribution gives "5.1 (build 120)",
// "5.1.125" gives "5.1 (build 125)" and "5.1.7" gives "5.1 (build 120.7)".
std::string AboutVersionLine(const std::string& productVersion, std::optional<long> build,
                             const std::string& distribution, const std::string& buildWord) {
  std::string line = AboutVersion(productVersion);
  if (!build) return line;
  const long b = *build;
  const long n = DistributionNumber(distribution);
  // A very long word is cut at 159 characters by snprintf, which then also drops the number and
  // the closing parenthesis.
  char part[160];
  // The test for -1 must come before the comparisons, or a missing distribution would show as
  // "120.-1".
  if (b == n || n == -1)
    std::snprintf(part, sizeof part, " (%s %ld)", buildWord.c_str(), b);
  else if (b < n)
    std::snprintf(part, sizeof part, " (%s %ld)", buildWord.c_str(), n);
  else
    std::snprintf(part, sizeof part, " (%s %ld.%ld)", buildWord.c_str(), b, n);
  return line + part;
}
