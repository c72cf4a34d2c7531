// An edit of wide text whose transfer field is a TKadroContents: the text travels as UTF-8 in
// the edit and keeps its characters whatever the code page of the dialog. The glyph button
// beside it (control id + 28000) opens the special-character menu of its owner.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/TKadroContents.h"

class TContentsEdit : public TEdit {
 public:
  static constexpr int GlyphOffset = 28000;

  TContentsEdit(TWindow* parent, int id, int textLimit, TModule* module = nullptr);

  // 0: no limit. Longer text in the edit is cut on a character boundary.
  void SetTextLimit(int limit);
  int GetTextLimit() const { return limit_; }
  void SetContents(const TKadroContents& text);
  TKadroContents GetContents() const;

  void SetTransferBuffer(TKadroContents* contents);
  void Transfer(TTransferDirection direction) override;

 private:
  int limit_;
  TKadroContents* contents_ = nullptr;
};

// The first `limit` characters of a UTF-8 text (the whole text when limit is 0 or more).
std::string CutUtf8Characters(const std::string& text, int limit);
// The number of characters of a UTF-8 text.
int CountUtf8Characters(const std::string& text);
