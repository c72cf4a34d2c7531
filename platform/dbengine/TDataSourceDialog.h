// The engine's choice of a data source: one of unixODBC's data sources, a SQLite database file
// or a folder of text tables, with the user name and password the source asks for. It reads the
// connection text it is given and answers a new one (DbBackend.h lists the keys); a password the
// user types travels in that text to the caller, which keeps it apart from the connection.
//
// Without a display the framework's dialog responder answers it through the members below.
#pragma once

#include "platform/dbengine/DbBackend.h"
#include "platform/framework/TDialog.h"

#include <string>
#include <vector>

class TComboBox;
class TEdit;
class TRadioButton;
class TButton;

namespace kadro::platform::dbengine {

class TDataSourceDialog : public TDialog {
 public:
  enum Kind { OdbcSource = 0, SqliteFile = 1, TextFolder = 2 };
  static constexpr int OdbcId = 101, SqliteId = 102, TextId = 103, SourceListId = 110, PathId = 111,
                       BrowseId = 112, UserId = 113, PasswordId = 114;

  TDataSourceDialog(TWindow* parent, const std::string& connection, std::vector<std::string> dataSources);

  // What the user does.
  void ChooseKind(Kind kind);
  Kind GetKind() const { return kind_; }
  void ChooseDataSource(const std::string& name);
  void TypePath(const std::string& path);
  void TypeUser(const std::string& user);
  void TypePassword(const std::string& password);
  TComboBox* SourceList() const { return sources_; }
  TEdit* PathEdit() const { return path_; }

  // The connection text of the choice (valid after OK).
  const std::string& GetConnection() const { return result_; }
  // Why OK was refused last, empty when it was not.
  const std::string& GetRefusal() const { return refusal_; }

 protected:
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  void ShowKind();
  void BrowseFile();
  std::string Build() const;

  DbConnectionText given_;
  std::vector<std::string> dataSources_;
  Kind kind_ = SqliteFile;
  std::string result_, refusal_;
  TRadioButton* radios_[3] = {};
  TComboBox* sources_ = nullptr;
  TEdit* path_ = nullptr;
  TButton* browse_ = nullptr;
  TEdit* user_ = nullptr;
  TEdit* password_ = nullptr;
};

}  // namespace kadro::platform::dbengine
