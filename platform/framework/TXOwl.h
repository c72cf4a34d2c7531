// The runtime's message exception (xmsg) and the class framework's errors built on it (TXOwl).
// A TXOwl may carry the id of a message of the language module; the code that catches it
// reports that id, or shows the text when there is no id.
#pragma once

#include <exception>
#include <string>

class xmsg : public std::exception {
 public:
  explicit xmsg(std::string text) : text_(std::move(text)) {}
  const std::string& why() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

class TXOwl : public xmsg {
 public:
  explicit TXOwl(std::string text, unsigned resId = 0) : xmsg(std::move(text)), resId_(resId) {}
  // A message id of the language module; the text is "Error <id>." until someone loads it.
  explicit TXOwl(unsigned resId) : xmsg("Error " + std::to_string(resId) + "."), resId_(resId) {}
  unsigned GetErrorCode() const { return resId_; }
  unsigned ResId() const { return resId_; }

 private:
  unsigned resId_ = 0;
};

// The application ended its start-up without a main window.
class TXInvalidMainWindow : public TXOwl {
 public:
  TXInvalidMainWindow() : TXOwl("Invalid MainWindow") {}
};

// A window could not be created.
class TXWindow : public TXOwl {
 public:
  using TXOwl::TXOwl;
};

// The compound-document framework's errors (registration, binding of servers).
class TXOle : public TXOwl {
 public:
  using TXOwl::TXOwl;
};
