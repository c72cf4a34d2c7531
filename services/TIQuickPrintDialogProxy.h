// Client of the outside quick-print dialog ("KUtilities5.QuickPrintDialog"), one per print command.
#pragma once

#include "platform/core/TextConv.h"
#include "platform/ole/TAutoProxy.h"

#include <string>

class TIQuickPrintDialogProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "KUtilities5.QuickPrintDialog";
  void Initialize(int32_t product, int32_t languageId, const std::string& helpFile) {
    Call(1, {product, languageId, kadro::platform::Utf8ToUtf16(helpFile)});
  }
  // 2: parent, settings text, the document's and the variables' objects, the caller's flag;
  // 1 or 2 = the user chose to print.
  long ShowDialog(long parent, const std::string& settings, std::shared_ptr<TAutoDispatch> document,
                  std::shared_ptr<TAutoDispatch> variables, long flag) {
    return Call(2, {int32_t(parent), kadro::platform::Utf8ToUtf16(settings), std::move(document), std::move(variables),
                    int32_t(flag)})
        .AsLong();
  }
  long PutVarList1(std::shared_ptr<TAutoDispatch> list) { return Call(202, {std::move(list)}).AsLong(); }
  long PutVarList2(std::shared_ptr<TAutoDispatch> list) { return Call(204, {std::move(list)}).AsLong(); }
  long Call203() { return Call(203).AsLong(); }
  long Call205() { return Call(205).AsLong(); }
  // 201: the dialog's reply text.
  std::string GetReplyText() {
    std::u16string reply;
    Call(201, {&reply});
    return kadro::platform::Utf16ToUtf8(reply);
  }
};
