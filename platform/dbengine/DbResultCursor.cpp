/*
 * Gives a forward-only statement movement in both directions by counting the rows it has delivered
 * and starting it again when a wanted row lies behind. Activate comes first: until a statement has
 * been taken from the backend, the moves return false. The moves set the end flags and leave the
 * stepping to FetchTo, except for Last, which also steps by itself. KeepRow copies the row a move
 * ends on, and Value and RowValues answer from that copy.
 */
#include "platform/dbengine/DbResultCursor.h"

#include "platform/core/TextConv.h"

namespace kadro::platform::dbengine {

DbResultCursor::DbResultCursor(std::shared_ptr<DbBackend> backend, std::string sql, std::vector<DbParam> params)
    : backend_(std::move(backend)), sql_(std::move(sql)), params_(std::move(params)) {}

DbResultCursor::~DbResultCursor() { Close(); }

void DbResultCursor::Close() {
  // The statement goes back under its SQL text, the same key Restart takes it with.
  if (statement_) backend_->ReturnStatement(sql_, std::move(statement_));
  statement_.reset();
  position_ = -1;
  bof_ = eof_ = true;
}

bool DbResultCursor::Restart(std::string& error) {
  if (!statement_) {
    statement_ = backend_->TakeStatement(sql_, error);
    if (!statement_) return false;
  }
  if (!statement_->Execute(params_, error)) return false;
  names_.clear();
  for (int i = 0; i < statement_->ColumnCount(); ++i) names_.push_back(statement_->ColumnName(i));
  // The count starts over with the statement. position_ is left alone here; FetchTo changes it
  // only once the wanted row is reached.
  fetched_ = 0;
  exhausted_ = false;
  return true;
}

void DbResultCursor::KeepRow() {
  row_.assign(names_.size(), std::nullopt);
  for (size_t i = 0; i < names_.size(); ++i) {
    std::string value;
    if (statement_->ColumnValue(static_cast<int>(i), value)) row_[i] = std::move(value);
  }
}

bool DbResultCursor::FetchTo(long n, std::string& error) {
  if (n < 0) return false;
  // A rerun is needed when the row has been passed, or was the last one fetched but is not the one
  // kept. Standing on row 5 and asking for 4, fetched_ is 6, so 4 < 5 restarts the statement and
  // steps five rows.
  if (n < fetched_ - 1 || (n == fetched_ - 1 && position_ != n)) {
    if (!Restart(error)) return false;
  }
  if (n == fetched_ - 1 && position_ == n) return true;
  while (fetched_ <= n) {
    if (exhausted_) return false;
    const int rc = statement_->Step(error);
    if (rc <= 0) {
      exhausted_ = true;
      return false;
    }
    ++fetched_;
  }
  KeepRow();
  position_ = n;
  return true;
}

bool DbResultCursor::Activate(std::string& error) {
  if (!Restart(error)) return false;
  // Tells a failed step from an empty result: an empty one still counts as activated, with both
  // end flags set.
  std::string stepError;
  position_ = -1;
  if (FetchTo(0, stepError)) {
    bof_ = eof_ = false;
  } else {
    if (!stepError.empty()) {
      error = stepError;
      return false;
    }
    bof_ = eof_ = true;
  }
  return true;
}

bool DbResultCursor::First(std::string& error) {
  if (!statement_) return false;
  if (!FetchTo(0, error)) {
    bof_ = eof_ = true;
    return false;
  }
  bof_ = eof_ = false;
  return true;
}

bool DbResultCursor::Next(std::string& error) {
  if (!statement_ || eof_) return false;
  // When this fails position_ stays on the last row, which Prior relies on to come back from the
  // end.
  if (!FetchTo(position_ + 1, error)) {
    eof_ = true;
    return false;
  }
  bof_ = false;
  return true;
}

bool DbResultCursor::Prior(std::string& error) {
  if (!statement_) return false;
  if (eof_ && position_ >= 0) {
    // Past the end: the last row read is the one before.
    eof_ = false;
    return FetchTo(position_, error);
  }
  if (position_ <= 0) {
    bof_ = true;
    return false;
  }
  if (!FetchTo(position_ - 1, error)) return false;
  eof_ = false;
  return true;
}

bool DbResultCursor::Last(std::string& error) {
  if (!statement_) return false;
  if (position_ < 0 && !FetchTo(0, error)) return false;
  // After a failed jump past the end the statement is ahead of the kept row. Going back to that
  // row restarts it and clears exhausted_ for the walk below.
  if (position_ != fetched_ - 1 && !FetchTo(position_, error)) return false;
  while (!exhausted_) {
    const int rc = statement_->Step(error);
    if (rc < 0) return false;
    if (rc == 0) {
      exhausted_ = true;
      break;
    }
    ++fetched_;
    KeepRow();
    position_ = fetched_ - 1;
  }
  bof_ = eof_ = false;
  return true;
}

bool DbResultCursor::GotoBookmark(int32_t bookmark, std::string& error) {
  if (!statement_ || bookmark <= 0) return false;
  if (!FetchTo(bookmark - 1, error)) return false;
  bof_ = eof_ = false;
  return true;
}

int DbResultCursor::Value(const std::string& column, std::string& out) const {
  out.clear();
  if (position_ < 0 || eof_ || row_.size() != names_.size()) return 1;
  size_t found = names_.size();
  for (size_t i = 0; i < names_.size() && found == names_.size(); ++i)
    if (names_[i] == column) found = i;
  // An exact name wins over one that differs only in case; among equal names the first column is
  // taken.
  for (size_t i = 0; i < names_.size() && found == names_.size(); ++i)
    if (EqualsNoCase(names_[i], column)) found = i;
  if (found == names_.size()) return 1;
  if (row_[found]) out = *row_[found];
  return 0;
}

bool DbResultCursor::RowValues(std::vector<std::string>& out) const {
  out.clear();
  if (position_ < 0 || eof_ || row_.size() != names_.size()) return false;
  for (const auto& value : row_) out.push_back(value ? *value : std::string());
  return true;
}

}  // namespace kadro::platform::dbengine
