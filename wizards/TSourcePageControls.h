#pragma once

#include <cstdint>
#include <string>

class TCheckBox;
class TEdit;
class TExNumEdit;
class TKadroContents;
class TRadioButton;
class TUnicodeKadroEdit;
class TWindow;

// Makes the controls of the text and barcode wizards' shared pages, each bound to its field of
// the wizard's transfer record. Edits and number edits that have focus rows in the wizards'
// tables report their focus changes.
class TSourcePageControls {
 public:
  explicit TSourcePageControls(TWindow* wizard) : wizard_(wizard) {}

  TCheckBox* Check(int id, uint16_t* field) const;
  TRadioButton* Radio(int id, uint16_t* field) const;
  TEdit* Edit(int id, std::string* field) const;
  TExNumEdit* Number(int id, double* field, double lo, double hi) const;
  // A Unicode edit of `limit` characters; only an edit with `glyphButton` shows the
  // special-character button beside it.
  TUnicodeKadroEdit* Wide(int id, TKadroContents* field, int limit, bool glyphButton) const;

 private:
  TWindow* wizard_;
};
