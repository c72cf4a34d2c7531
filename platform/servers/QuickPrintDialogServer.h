// "KUtilities5.QuickPrintDialog": the quick-print dialog. It is handed the print settings as
// key=value text and answers the user's choice (0 cancelled, 1 print, 2 simulate) and the
// settings as chosen, in the same form. Without a display, or in a run that must not wait for
// anyone, the dialog answers at once with its default button: print, with the settings it was
// given, so a job file, an automation client or the defaults decide.
#pragma once

#include "platform/ole/TAutoDispatch.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kadro::platform {

// The settings text as the dialog reads and writes it: one key=value a line, in the given order.
class QuickPrintSettings {
 public:
  explicit QuickPrintSettings(const std::string& text);
  std::string Get(const std::string& key, const std::string& def = "") const;
  void Set(const std::string& key, const std::string& value);
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

class QuickPrintDialogServer : public TAutoDispatch {
 public:
  //   1 Initialize(long, long language, text help file) -> 1
  //   2 ShowDialog(long window, text settings, document, prompt list, long start mode) -> code:
  //     0 cancelled, 1 print, 2 simulate, 5 store the label in the printer; the start mode (2 the
  //     print simulation, 3 after a store, else a print) chooses the button Return presses.
  //     Settings whose SetupFlags hold 0x80 ask for the prompted values alone: OK answers 3
  // 201 GetReplyText(text by reference): the settings as chosen
  // 202 PutVarList1(list), 204 PutVarList2(list) -> 1; 203, 205 -> 1 (the lists are let go)
  // The prompt list answers 1 (count), 2 (name of an index), 3 (value of an index), and takes
  // 4 (index, value, window) -> 0, or the id of a value its variable refused (the list says why,
  // over that window), and 5 (index, edit's window handle): that edit gets the value's
  // validator. The dialog shows each prompted value, checks it and hands the edited ones back;
  // a value its validator or its variable refuses keeps the dialog open on that field.
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;

  // Whether the program runs where no one may be asked (job files, automation, silent runs):
  // the dialog then answers at once. Installed by the program at start-up.
  static void SetUnattended(std::function<bool()> unattended);

 private:
  // document: the label's document as the print command hands it (its printer's name, whether
  // that printer keeps labels); none offers storing as any printer could.
  int Show(const std::string& settings, const std::shared_ptr<TAutoDispatch>& prompts, int startMode,
           const std::shared_ptr<TAutoDispatch>& document = nullptr);
  std::string reply_;
  std::shared_ptr<TAutoDispatch> list1_, list2_;
};

}  // namespace kadro::platform
