// The engine's field-definition editor for a text table without a schema file: the fields with
// their type, width and (fixed width) offset, how the file is split, and whether its first line
// names the fields. It opens on the definitions it is given (TextFieldDefs) and answers the
// edited ones.
//
// Without a display the framework's dialog responder answers it through the members below.
#pragma once

#include "platform/dbengine/TextFieldDefs.h"
#include "platform/framework/TDialog.h"

class TListBox;
class TComboBox;
class TEdit;
class TRadioButton;
class TCheckBox;

namespace kadro::platform::dbengine {

class TFieldDefDialog : public TDialog {
 public:
  static constexpr int FieldListId = 101, NameId = 102, TypeId = 103, WidthId = 104, OffsetId = 105, AddId = 106,
                       ChangeId = 107, RemoveId = 108, DelimitedId = 110, FixedId = 111, SeparatorId = 112,
                       DelimiterId = 113, FirstLineId = 114;

  TFieldDefDialog(TWindow* parent, TextFieldDefs definitions);

  // The definitions as they stand, and the user's edits of them.
  const TextFieldDefs& Definitions() const { return defs_; }
  // Fills the field edits (as the user types them); Add appends the field, Change replaces the
  // selected one.
  void EnterField(const std::string& name, const std::string& type, int width, int offset = 0);
  void AddField();
  void ChangeField(int index);
  void RemoveField(int index);
  void SetDelimited(bool delimited);
  void SetSeparator(char c);
  void SetFirstLineNames(bool on);
  TListBox* FieldList() const { return list_; }
  const std::string& GetRefusal() const { return refusal_; }

 protected:
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  void FillList();
  void ShowField(int index);
  bool ReadField(TextFieldDef& out);
  void TakeSplitting();

  TextFieldDefs defs_;
  std::string refusal_;
  TListBox* list_ = nullptr;
  TEdit* name_ = nullptr;
  TComboBox* type_ = nullptr;
  TEdit* width_ = nullptr;
  TEdit* offset_ = nullptr;
  TRadioButton* delimited_ = nullptr;
  TRadioButton* fixed_ = nullptr;
  TEdit* separator_ = nullptr;
  TEdit* delimiter_ = nullptr;
  TCheckBox* firstLine_ = nullptr;
};

}  // namespace kadro::platform::dbengine
