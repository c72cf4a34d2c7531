/*
 * Runs the check-digit tool: it fills the algorithm list, then recomputes whenever the selection
 * or the typed data changes. EvCommand and SetupWindow both lead to Compute, which reads the two
 * input controls, asks the library and rewrites all three result texts. The library object and the
 * text module are held by reference and pointer, so both must outlive the dialog.
 */
#include "platform/checkdigit/TCheckDigitDialog.h"

#include "platform/checkdigit/TAlgo.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TControl.h"
#include "platform/resources/ResourceModule.h"
#include "platform/servers/ServerDialogTemplates.h"

namespace {

// The text of a result code of the library is this id plus the code.
constexpr unsigned kFirstResultText = 4340;

}  // namespace

TCheckDigitDialog::TCheckDigitDialog(TWindow* parent, const TAlgo& algo, int algorithmId,
                                     const kadro::platform::ResourceModule* texts)
    : TDialog(parent, kadro::platform::CheckDigitTemplate,
              kadro::platform::ServerDialogModule(kadro::platform::CheckDigitTemplate)),
      algo_(algo),
      first_(algorithmId >= 0 && algorithmId < algo.GetCount() ? algorithmId : 0),
      texts_(texts) {
  algorithm_ = new TComboBox(this, AlgorithmId);
  data_ = new TEdit(this, DataId);
  check_ = new TStatic(this, CheckId);
  code_ = new TStatic(this, CodeId);
  message_ = new TStatic(this, MessageId);
  new TButton(this, IDCANCEL);
}

void TCheckDigitDialog::SetupWindow() {
  TDialog::SetupWindow();
  // The list index is later handed to the library as the identifier, so the names must stay in the
  // order GetNames gives them.
  for (const std::string& name : algo_.GetNames()) algorithm_->AddString(name);
  algorithm_->SetSelIndex(first_);
  // Compute reads the selection, so the list has to be filled and selected first.
  Compute();
}

void TCheckDigitDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if ((id == AlgorithmId && notifyCode == CBN_SELCHANGE) || (id == DataId && notifyCode == EN_CHANGE)) {
    Compute();
    return;
  }
  TDialog::EvCommand(id, control, notifyCode);
}

// Like TypeData, this does not call Compute itself; the results change only through the
// notifications that EvCommand handles.
void TCheckDigitDialog::ChooseAlgorithm(int algorithmId) { algorithm_->Pick(algorithmId); }

void TCheckDigitDialog::TypeData(const std::string& data) { data_->Type(data); }

int TCheckDigitDialog::Algorithm() const { return algorithm_->GetSelIndex(); }
std::string TCheckDigitDialog::CheckCharacters() const { return check_->GetText(); }
std::string TCheckDigitDialog::CompleteCode() const { return code_->GetText(); }
std::string TCheckDigitDialog::Message() const { return message_->GetText(); }

std::string TCheckDigitDialog::Text(unsigned id) const {
  // A text the given module lacks is looked up in the "ENG" module, and one missing there too
  // becomes an empty string.
  if (texts_ != nullptr)
    if (auto text = texts_->LoadString(id)) return *text;
  static const kadro::platform::ResourceModule english("ENG");
  return english.LoadString(id).value_or(std::string());
}

void TCheckDigitDialog::Compute() {
  std::string data = data_->GetText();
  std::string check, code, message;
  if (data.empty()) {
    message = Text(kFirstResultText + TAlgo::EmptyData);
  } else {
    int error = TAlgo::Ok;
    // Check may change data. With Modulo 43, "a1" becomes "A1" with check "B", so the code reads
    // "A1B" while the edit field keeps what was typed.
    check = algo_.Check(Algorithm(), data, &error);
    if (error == TAlgo::Ok) {
      // The library may raise small letters for an alphabet of capitals: the code shows what it
      // computed on.
      code = data + check;
    } else {
      check.clear();
      message = Text(kFirstResultText + static_cast<unsigned>(error));
    }
  }
  check_->SetText(check);
  code_->SetText(code);
  message_->SetText(message);
}
