// The engine's record selection: the records of a result in a list with a check box each, read
// from the result a page at a time as the user goes down the list, and, when labels are counted
// per record, a quantity for each checked record. A row shows its check mark ("[x]") and its
// quantity; the Check button (or a click that selects the row in a list of several selections)
// checks or unchecks the current row. It opens with the records of the previous
// selection checked (DbRecordSelection) and answers the new one.
//
// Without a display the framework's dialog responder answers it: it sees a TRecordSelectDialog
// and checks rows and sets quantities through the members below before pressing a button.
#pragma once

#include "platform/dbengine/DbRecordSelection.h"
#include "platform/framework/TDialog.h"

#include <functional>
#include <string>
#include <vector>

class TMultiListBox;
class TEdit;
class TButton;
class TStatic;

namespace kadro::platform::dbengine {

class TRecordSelectDialog : public TDialog {
 public:
  // Reads the record at a 0-based position of the result; false past its end.
  using RecordSource = std::function<bool(long position, std::vector<std::string>& values)>;

  static constexpr int ListId = 101, QuantityId = 102, SetQuantityId = 103, MoreId = 104, AllId = 105,
                       NoneId = 106, CheckId = 107, HeaderId = 108;
  static constexpr int PageSize = 100;

  TRecordSelectDialog(TWindow* parent, std::vector<std::string> columns, RecordSource source,
                      bool quantityPerRecord, DbRecordSelection initial);

  // Records read so far, and whether the result has no more.
  int LoadedRecords() const { return static_cast<int>(records_.size()); }
  bool AllLoaded() const { return exhausted_; }
  // Reads the next page; false when nothing more came.
  bool LoadMore();
  const std::vector<std::string>& Record(int row) const { return records_.at(static_cast<size_t>(row)); }
  const std::vector<std::string>& Columns() const { return columns_; }
  bool QuantityPerRecord() const { return perRecord_; }

  // Checking a row (0-based, a row read so far) and its quantity, as the user does it.
  void Check(int row, bool on);
  bool IsChecked(int row) const;
  // Sets the quantity of a row through the quantity edit (checks the row).
  void SetQuantity(int row, int quantity);
  int Quantity(int row) const;
  // Checks every record of the result (reading it whole), or none.
  void CheckAll(bool on);

  // The selection as it stands.
  DbRecordSelection Selection() const;

 protected:
  void SetupWindow() override;
  void AdaptTemplate(kadro::platform::DialogResource& res) override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  std::string RowText(int row) const;
  void ShowRow(int row);
  void ShowCurrentQuantity();
  void TakeQuantity();

  std::vector<std::string> columns_;
  RecordSource source_;
  bool perRecord_;
  DbRecordSelection selection_;
  std::vector<std::vector<std::string>> records_;
  bool exhausted_ = false;
  TMultiListBox* list_ = nullptr;
  TEdit* quantity_ = nullptr;
  TButton* setQuantity_ = nullptr;
  TButton* more_ = nullptr;
  TStatic* header_ = nullptr;
};

}  // namespace kadro::platform::dbengine
