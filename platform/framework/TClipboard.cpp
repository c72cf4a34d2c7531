/*
 * Keeps the process's clipboard in one static store that all TClipboard objects share, and numbers
 * registered formats by their place in a list of names. While the store is marked ours, data and
 * availability queries are answered from it alone; otherwise they go to the window back end under
 * the format's name. Writing claims the store, and the back end hears of it once, when the object
 * that wrote is destroyed.
 */
#include "platform/framework/TClipboard.h"

#include "platform/framework/TWindowBackend.h"

#include <algorithm>

namespace {

std::vector<std::string>& Registered() {
  static std::vector<std::string> names;
  return names;
}

constexpr UINT kFirstRegistered = 0xC000;

}  // namespace

// An id is 0xC000 plus the name's place in the list, so names must never be removed or reordered:
// the third distinct name gets 0xC002. An empty name gives 0, which SetClipboardData refuses.
UINT RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  auto& names = Registered();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return kFirstRegistered + static_cast<UINT>(i);
  names.push_back(name);
  return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

std::string GetClipboardFormatName(UINT format) {
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: return "UTF8_STRING";
    case CF_BITMAP: return "image/png";
    case CF_HDROP: return "text/uri-list";
    default: break;
  }
  const auto& names = Registered();
  if (format >= kFirstRegistered && format - kFirstRegistered < names.size()) return names[format - kFirstRegistered];
  return {};
}

UINT ClipboardFormatOfTarget(const std::string& target) {
  // All text targets answer CF_UNICODETEXT, the one id under which SetClipboardData stores text.
  if (target == "UTF8_STRING" || target == "text/plain;charset=utf-8" || target == "STRING" || target == "TEXT")
    return CF_UNICODETEXT;
  if (target == "image/png") return CF_BITMAP;
  if (target == "text/uri-list") return CF_HDROP;
  const auto& names = Registered();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == target) return kFirstRegistered + static_cast<UINT>(i);
  return 0;
}

TClipboard::Store& TClipboard::Contents() {
  static Store store;
  return store;
}

TClipboard::TClipboard(HWND) {}

TClipboard::~TClipboard() {
  if (changed_) GetWindowBackend().ClipboardChanged();
}

bool TClipboard::EmptyClipboard() {
  Contents().items.clear();
  Contents().ours = true;
  changed_ = true;
  return true;
}

bool TClipboard::SetClipboardData(UINT format, const std::string& bytes) {
  if (!format) return false;
  auto& store = Contents();
  // A first write without EmptyClipboard also takes ownership, dropping what the store held so
  // that old entries do not mix with new ones.
  if (!store.ours) {
    store.items.clear();
    store.ours = true;
  }
  // The two text formats are one: both hold UTF-8 here.
  if (format == CF_TEXT) format = CF_UNICODETEXT;
  // Putting a format again replaces its bytes but keeps its place in the order Formats reports.
  auto it = std::find_if(store.items.begin(), store.items.end(), [&](const auto& i) { return i.first == format; });
  if (it != store.items.end())
    it->second = bytes;
  else
    store.items.emplace_back(format, bytes);
  changed_ = true;
  return true;
}

std::optional<std::string> TClipboard::GetClipboardData(UINT format) const {
  if (format == CF_TEXT) format = CF_UNICODETEXT;
  const auto& store = Contents();
  if (store.ours) {
    for (const auto& [f, bytes] : store.items)
      if (f == format) return bytes;
    return std::nullopt;
  }
  return GetWindowBackend().ReadClipboard(GetClipboardFormatName(format));
}

bool TClipboard::IsClipboardFormatAvailable(UINT format) const {
  if (format == CF_TEXT) format = CF_UNICODETEXT;
  const auto& store = Contents();
  if (store.ours) {
    for (const auto& [f, bytes] : store.items)
      if (f == format) return true;
    return false;
  }
  return GetWindowBackend().ClipboardOffers(GetClipboardFormatName(format));
}

std::vector<UINT> TClipboard::Formats() const {
  std::vector<UINT> out;
  for (const auto& [f, bytes] : Contents().items) out.push_back(f);
  return out;
}
