// "KStockManager5.StockManager": the stock-management server. A stock is a definition file of
// key=value lines, "<type>/<name>.stock", in the folder "stocks" of the user's data or of the
// program data (the user's wins), optionally with the stock's printer settings beside it
// ("<name>.devmode", the DEVMODE bytes) and its background picture ("<name>.bmp").
#pragma once

#include "platform/ole/TAutoDispatch.h"

#include <optional>
#include <string>
#include <vector>

namespace kadro::platform {

// Failures the server reports as its error code (message ids of the language module).
inline constexpr int32_t kStockNotFound = 1186;
inline constexpr int32_t kStockUnreadable = 1187;

class StockManagerServer : public TAutoDispatch {
 public:
  // The folders searched, first match wins; empty: the user's, then the program's stock folder.
  explicit StockManagerServer(std::vector<std::string> folders = {});

  // 3 types (out text), 4 names of a type (type, out text): each in double quotes, an inner
  //   quote doubled, followed by a comma; 0.
  // 5 Initialize: 1. 7 stock level: 0 (never low). 2 the manager window (modal), 8 the warning: 0.
  // 9 (property) the last error code; 203 (out text) the last error text.
  // 201 (type, name, printer-settings file, picture file, out definition): the definition,
  //     with "DevMode" and "BgPic" naming the files the settings and picture were copied to;
  //     "*ERROR*" when the stock is not there or cannot be read.
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;
  int32_t GetIdOfName(const std::string& name) const override;

  // The definition of a stock (as member 201 answers it), or none with the error set.
  std::optional<std::string> Definition(const std::string& type, const std::string& name,
                                        const std::string& devModeFile, const std::string& pictureFile);
  std::vector<std::string> Types() const;
  std::vector<std::string> Names(const std::string& type) const;

  // The manager window's work, on the user's stock folder (the first one) only: the program's
  // own stocks are read, never changed. Save writes a definition text (key=value lines) under
  // its type and name; false for a name that may not become a path or a failed write. Remove
  // deletes the user's stock with its printer settings and picture.
  bool SaveUserStock(const std::string& type, const std::string& name, const std::string& text);
  bool RemoveUserStock(const std::string& type, const std::string& name);
  // The definition file's text as the user edits it; none when the stock is not there.
  std::optional<std::string> StockText(const std::string& type, const std::string& name) const;
  // Member 2: the manager window, modal: a list of every stock ("type/name"), the type, name and
  // key=value text of the chosen one, and Save, Delete and Close.
  void OpenManagerWindow();

  int32_t LastErrorCode = 0;
  std::string LastErrorText;

 private:
  std::vector<std::string> folders_;
};

// Whether a stock type or name may become part of a path: not empty, no separator, no "..",
// no control character.
bool IsSafeStockName(const std::string& name);

}  // namespace kadro::platform
