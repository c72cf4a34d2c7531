/*
 * Keeps an edit's text within a limit counted in characters, not bytes, and moves it to and from a
 * TKadroContents. Transfer goes through SetContents and GetContents, so text coming from the
 * buffer is cut before it is shown. The cutting and counting helpers walk raw UTF-8 and find
 * characters by their first bytes.
 */
#include "platform/utility/TContentsEdit.h"

TContentsEdit::TContentsEdit(TWindow* parent, int id, int textLimit, TModule* module)
    : TEdit(parent, id, std::string(), module), limit_(textLimit) {}

int CountUtf8Characters(const std::string& text) {
  int n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A limit of 0 or less returns the text whole. The cut falls just before the lead byte of the
// first character too many, so no character is split: "aéb" with limit 2 stops at 'b', index 3,
// and keeps "aé".
std::string CutUtf8Characters(const std::string& text, int limit) {
  if (limit <= 0) return text;
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (n == limit) return text.substr(0, i);
    ++n;
  }
  return text;
}

// The text is set again only when the cut changed it, so a text within the limit is left
// untouched.
void TContentsEdit::SetTextLimit(int limit) {
  limit_ = limit < 0 ? 0 : limit;
  const std::string shown = GetText();
  const std::string cut = CutUtf8Characters(shown, limit_);
  if (cut != shown) SetText(cut);
}

void TContentsEdit::SetContents(const TKadroContents& text) { SetText(CutUtf8Characters(text.Narrow(), limit_)); }

TKadroContents TContentsEdit::GetContents() const { return TKadroContents(GetText()); }

// The buffer is borrowed: Transfer reads and writes through this pointer, so it must outlive its
// use here. Null switches the transfer off.
void TContentsEdit::SetTransferBuffer(TKadroContents* contents) {
  contents_ = contents;
  TransferEnabled = contents != nullptr;
}

void TContentsEdit::Transfer(TTransferDirection direction) {
  if (contents_ == nullptr) return;
  if (direction == TTransferDirection::Set) SetContents(*contents_);
  if (direction == TTransferDirection::Get) *contents_ = GetContents();
}
