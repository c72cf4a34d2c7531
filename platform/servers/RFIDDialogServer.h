// "KRFIDDialog5.RFIDDialog": the RFID tag dialog server. Its four dialogs edit the exchange file
// the program writes (the tag, the printer's tag and field types, an object's read range) and
// write it back when the user accepts; its conversion method computes EPCs (see EpcCodec.h).
//
// Members:
//   1   Initialize(product, language id, help file) -> 0
//   2   tag dialog (mode 0), 9 settings dialog (mode 1), 8 object read dialog (mode 2),
//       203 read-and-store dialog (mode 3): (parent window, exchange file, label object)
//       -> 0 when the user accepted, 1 when cancelled, 2 when the file cannot be read or written
//   3   conversion (mode, input, out text by reference) -> 0, or 1 with the error kept:
//       1 encode: the EPC in hexadecimal digits; 2 part lengths: bits per part joined by "|";
//       3 the encoding id of a decimal header value; 4 the bit length of an encoding id
//   4   property get: the message id of the last failure
//   202 (out text by reference): the text of the last failure
//
// Without a display the dialogs are answered by the framework's dialog responder, which sees a
// TRFIDDialogWindow and may edit its values before pressing a button.
#pragma once

#include "platform/framework/TDialog.h"
#include "platform/ole/TAutoDispatch.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TListBox;

namespace kadro::platform {

// The exchange file as ordered sections of ordered key=value lines.
class ExchangeIni {
 public:
  bool Load(const std::string& path);
  bool Save(const std::string& path) const;
  std::string Get(const std::string& section, const std::string& key, const std::string& def = "") const;
  void Set(const std::string& section, const std::string& key, const std::string& value);

 private:
  struct Section {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Lines;
  };
  Section* Find(const std::string& name);
  const Section* Find(const std::string& name) const;
  std::vector<Section> sections_;
};

// A variable of the label, as the dialog offers it for the tag's data.
struct TLabelVariableEntry {
  std::string Name;
  int32_t Id = -1;
};

class TRFIDDialogWindow : public TDialog {
 public:
  TRFIDDialogWindow(TWindow* parent, int mode, ExchangeIni& ini, std::vector<TLabelVariableEntry> variables);

  int GetMode() const { return mode_; }
  // What the dialog shows and edits.
  std::string Value(const std::string& section, const std::string& key) const { return ini_.Get(section, key); }
  void SetValue(const std::string& section, const std::string& key, const std::string& value) {
    ini_.Set(section, key, value);
  }
  // The label's variables, by name, offered for binding blocks.
  std::vector<std::string> Variables() const;
  // Pressing OK: a tag type the user picked becomes the tag's type (put to use in the label, with
  // one data field of the type's first field type when it changed), and a variable the user
  // picked fills the first block of the tag's first data field. What the user did not touch
  // stays as the exchange file holds it.
  void CloseWindow(int retVal = IDOK) override;

 protected:
  void SetupWindow() override;

 private:
  // The index of the printer's tag type section ("kdmRFID<i>") the type list shows at row.
  int TypeSectionAt(int row) const;
  // The blocks of a data field of that field type (0: the tag type's own memory) on the tag type
  // the exchange file names now; at least 1.
  int BlocksOfField(uint32_t fieldType) const;
  void WriteChosenType(int section);
  void WriteChosenVariable(const TLabelVariableEntry& variable);

  int mode_;
  ExchangeIni& ini_;
  std::vector<TLabelVariableEntry> variables_;
  std::vector<int> typeSections_;
  int shownType_ = -1;
  TListBox* variableList_ = nullptr;
  TListBox* typeList_ = nullptr;
};

class RFIDDialogServer : public TAutoDispatch {
 public:
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;

  int32_t errorCode = 0;
  std::string errorText;

 private:
  long RunDialog(int mode, intptr_t parent, const std::string& file, const std::shared_ptr<TAutoDispatch>& label);
  long Convert(int mode, const std::string& input, std::string& out);
};

// The variables a label's automation object lists ("Variables": "Count", "Item", then "Name"
// and "ID" by name); empty without an object.
std::vector<TLabelVariableEntry> ListLabelVariables(const std::shared_ptr<TAutoDispatch>& label);

}  // namespace kadro::platform
