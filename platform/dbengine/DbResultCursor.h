// A movable window on one query result over a forward-only statement. It keeps only the
// current row: moving back or to a bookmark runs the statement again up to that row, and Last
// walks to the end, so no table is ever loaded whole.
#pragma once

#include "platform/dbengine/DbBackend.h"

#include <optional>

namespace kadro::platform::dbengine {

class DbResultCursor {
 public:
  DbResultCursor(std::shared_ptr<DbBackend> backend, std::string sql, std::vector<DbParam> params);
  ~DbResultCursor();
  DbResultCursor(const DbResultCursor&) = delete;
  DbResultCursor& operator=(const DbResultCursor&) = delete;

  // Runs the statement and stands on its first row; false with error when it cannot run.
  bool Activate(std::string& error);
  void Close();
  // Moves: true = moved.
  bool First(std::string& error);
  bool Next(std::string& error);
  bool Prior(std::string& error);
  bool Last(std::string& error);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // 1-based row number of the current row (0 when there is none).
  int32_t Bookmark() const { return position_ >= 0 && !eof_ ? static_cast<int32_t>(position_ + 1) : 0; }
  bool GotoBookmark(int32_t bookmark, std::string& error);
  // The value of a column of the current row: 0 read, 1 no such column or no row. NULL reads empty.
  int Value(const std::string& column, std::string& out) const;
  int ColumnCount() const { return static_cast<int>(names_.size()); }
  const std::vector<std::string>& ColumnNames() const { return names_; }
  // The values of every column of the current row (NULL reads empty); false when there is none.
  bool RowValues(std::vector<std::string>& out) const;

 private:
  bool Restart(std::string& error);
  // Stands on row n (0-based), running the statement again when n lies behind.
  bool FetchTo(long n, std::string& error);
  void KeepRow();

  std::shared_ptr<DbBackend> backend_;
  std::string sql_;
  std::vector<DbParam> params_;
  std::unique_ptr<DbStatement> statement_;
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> row_;
  long position_ = -1;  // row the cursor stands on
  long fetched_ = 0;    // rows the statement has delivered since it was started
  bool exhausted_ = false;
  bool bof_ = true, eof_ = true;
};

}  // namespace kadro::platform::dbengine
