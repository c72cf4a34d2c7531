// The check-digit tool: the user picks an algorithm of the check-digit library and types the
// data; the dialog shows the check characters the algorithm adds and the complete code (data and
// check characters), or why the data has none (a character outside the algorithm's alphabet).
// The result follows every keystroke and every change of the algorithm.
//
// Without a display the framework's dialog responder answers it through the members below.
#pragma once

#include "platform/framework/TDialog.h"

#include <string>

class TAlgo;
class TComboBox;
class TEdit;
class TStatic;

namespace kadro::platform {
class ResourceModule;
}

class TCheckDigitDialog : public TDialog {
 public:
  static constexpr int AlgorithmId = 101, DataId = 102, CheckId = 103, CodeId = 104, MessageId = 105;

  // algorithmId: the algorithm shown first; one the library does not know shows the first.
  TCheckDigitDialog(TWindow* parent, const TAlgo& algo, int algorithmId,
                    const kadro::platform::ResourceModule* texts);

  // What the user does: picks an algorithm by its identifier, types the data.
  void ChooseAlgorithm(int algorithmId);
  void TypeData(const std::string& data);
  // What the dialog shows.
  int Algorithm() const;
  std::string CheckCharacters() const;
  std::string CompleteCode() const;
  std::string Message() const;

 protected:
  void SetupWindow() override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  void Compute();
  std::string Text(unsigned id) const;

  const TAlgo& algo_;
  int first_;
  const kadro::platform::ResourceModule* texts_;
  TComboBox* algorithm_ = nullptr;
  TEdit* data_ = nullptr;
  TStatic* check_ = nullptr;
  TStatic* code_ = nullptr;
  TStatic* message_ = nullptr;
};
