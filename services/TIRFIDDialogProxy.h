// Client of the outside RFID dialog ("KRFIDDialog5.RFIDDialog"), bound for one dialog or run.
#pragma once

#include "platform/core/TextConv.h"
#include "platform/ole/TAutoProxy.h"

#include <string>

class TIRFIDDialogProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "KRFIDDialog5.RFIDDialog";
  // 1: product code, language id, help file; right after binding.
  void Initialize(int32_t product, int32_t languageId, const std::string& helpFile) {
    Call(1, {product, languageId, kadro::platform::Utf8ToUtf16(helpFile)});
  }
  // The dialogs (modes 0, 2, 1, 3): parent window, exchange file, the label's object; 0 = accepted.
  long ShowTagDialog(long parent, const std::string& file, std::shared_ptr<TAutoDispatch> label) {
    return ShowDialog(2, parent, file, std::move(label));
  }
  long ShowObjectDialog(long parent, const std::string& file, std::shared_ptr<TAutoDispatch> label) {
    return ShowDialog(8, parent, file, std::move(label));
  }
  long ShowDialogMode1(long parent, const std::string& file, std::shared_ptr<TAutoDispatch> label) {
    return ShowDialog(9, parent, file, std::move(label));
  }
  long ShowDialogMode3(long parent, const std::string& file, std::shared_ptr<TAutoDispatch> label) {
    return ShowDialog(203, parent, file, std::move(label));
  }
  // 3: operation 1 (hex pairs) or 2 ("|"-separated numbers) of the tag data; non-zero = failure.
  long EncodeTagData(long operation, const std::string& data, std::string& result) {
    std::u16string reply;
    const long r = Call(3, {int32_t(operation), kadro::platform::Utf8ToUtf16(data), &reply}).AsLong();
    result = kadro::platform::Utf16ToUtf8(reply);
    return r;
  }
  // 4: the message id of the last failure.
  long GetErrorCode() { return Get(4).AsLong(); }
  // 202: the text of the last failure.
  std::string GetErrorText() {
    std::u16string reply;
    Call(202, {&reply});
    return kadro::platform::Utf16ToUtf8(reply);
  }

 private:
  long ShowDialog(int32_t id, long parent, const std::string& file, std::shared_ptr<TAutoDispatch> label) {
    return Call(id, {int32_t(parent), kadro::platform::Utf8ToUtf16(file), std::move(label)}).AsLong();
  }
};
