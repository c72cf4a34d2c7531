// The database wizard: five pages in which the user picks a database file or a data source of
// the engine, its table, the fields that become variables, how records are read at print time,
// where the number of labels per record comes from, and whether text objects are made. It edits
// the working data (TDBWizData) only; the connection set-up writes the label.
#pragma once

#include "platform/utility/TWizzard.h"

#include <string>

struct TDBWizData;
class TComboBox;
class TEdit;
class TUtf8ListBox;
class TRadioButton;
class TStatic;

class TDBWizzard : public TWizzard {
 public:
  static constexpr int FileKindId = 141, SourceKindId = 142, PathId = 103, BrowseId = 104, SourceListId = 143,
                       TableListId = 136, TableCaptionId = 137, Text1Id = 139, Text2Id = 140, EditFieldsId = 146,
                       FieldListId = 105, EveryRecordId = 116, SelectedRecordsId = 117, OnePerRecordId = 1001,
                       FromFieldId = 1002, PerRecordId = 1003, QuantityListId = 119, TextObjectsId = 112,
                       NoTextObjectsId = 111;
  enum Page { TablePage = 0, FieldsPage, NavigPage, QuantityPage, TextPage, EndPage };
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1543;

  TDBWizzard(TWindow* parent, TDBWizData* data, TModule* module = nullptr);
  ~TDBWizzard() override = default;

  bool CanClose() override;
  unsigned GetBitmapID(int) override { return PictureId; }
  void ChangeProperty() override;
  int GetNextPage(int page) override;
  void CBShowModeClicked() override;
  bool CanFinish() override;
  bool CanGoNext() override;
  void NextClicked() override;

  // Reads the chosen table's fields into the working data and the lists.
  void LoadFields();
  void Browse();
  void SourceKindClicked();
  void DataSourceChanged();
  void EditTableQuery();
  void MarkChosenFields();
  void UpdateQuantityOptions();
  void FillQuantityList();
  // The path edit was left: a changed path of an existing file loads its fields.
  void PathLeft();

  TDBWizData* Data() const { return data_; }
  bool LoadFailed() const { return loadFailed_; }
  TRadioButton* FileKind() const { return fileKind_; }
  TRadioButton* SourceKind() const { return sourceKind_; }
  TEdit* PathEdit() const { return path_; }
  TComboBox* SourceList() const { return sources_; }
  TComboBox* TableList() const { return tables_; }
  TUtf8ListBox* FieldList() const { return fields_; }
  TUtf8ListBox* QuantityList() const { return quantity_; }
  TRadioButton* Radio(int id) const;

 protected:
  void SetupWindow() override;

 private:
  void PathChanged();
  void TableChanged();
  void FieldsChanged() { MarkChosenFields(); }
  // One field gives the quantity: the row clicked last is the only one chosen.
  void QuantityChosen();
  void UpdateSourceControls();
  void ShowTableList(bool show);
  bool Checked(int id) const;
  void Check(int id);
  // Rereads the fields after the engine's editor gave new definitions.
  void RereadFields();
  bool Refuse(TWindow* control, int message);

  TDBWizData* data_;
  std::string dataSourceName_;
  bool loadFailed_ = false;
  bool queryPending_ = false;
  bool queryRequested_ = false;
  bool tableChanging_ = false;
  bool pathChanged_ = false;

  TRadioButton* fileKind_;
  TRadioButton* sourceKind_;
  TEdit* path_;
  TButton* browse_;
  TComboBox* sources_;
  TComboBox* tables_;
  TStatic* tableCaption_;
  TButton* editFields_;
  TUtf8ListBox* fields_;
  TUtf8ListBox* quantity_;
  TRadioButton* radios_[9];

  DECLARE_RESPONSE_TABLE(TDBWizzard);
};
