/*
 * Offers the installed languages and stores the choice for the next start. SetupWindow fills the
 * transfer buffer from DeskTop's language lists, and CanClose reads the selection back from it,
 * updates CurrentModule and saves.
 */
#include "app/TLangDialog.h"

#include "app/LanguageSelection.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "platform/framework/ModalResponder.h"
#include "services/MessageIds.h"

#include <cstdio>

TLangDialog::TLangDialog(TWindow* parent, unsigned resId, TModule* module) : TDialog(parent, resId, module) {
  list_ = new TListBox(this, 101);
  list_->SetTransferBuffer(&Xfer.Languages);
}

void TLangDialog::SetupWindow() {
  TRegProfile other("OTHER", true, true);
  const std::string oem = other.GetString("OEMLanguages", "").substr(0, 255);
  const std::string allowed = oem.empty() ? std::string() : UnscrambleOemLanguages(oem);

  Xfer.Languages.Clear();
  for (int i = 0; i < DeskTop.LanguageCount; ++i) {
    const int id = DeskTop.LanguageIds[i];
    std::string text;
    // Without a resource string for this id, the name from the language list is shown.
    if (LoadResString(nullptr, Msg::LanguageNames + static_cast<unsigned>(id), text) == 0 || text.empty())
      text = DeskTop.LanguageNames[i];
    if (!oem.empty()) {
      char idText[16];
      // The permitted list is searched for two-digit ids, so 3 is looked up as "03".
      std::snprintf(idText, sizeof idText, "%02d", id);
      if (allowed.find(idText) == std::string::npos) continue;
    }
    // The item carries its index in the language list because skipped languages shift the rows:
    // with entry 0 left out, row 0 holds 1.
    Xfer.Languages.AddStringItem(text, static_cast<uint32_t>(i), DeskTop.LanguageModules[i] == DeskTop.CurrentModule);
  }
  TDialog::SetupWindow();
}

bool TLangDialog::CanClose() {
  const bool answer = TDialog::CanClose();
  TransferData(TTransferDirection::Get);
  const int sel = Xfer.Languages.GetSelIndex();
  if (sel >= 0 && sel < static_cast<int>(Xfer.Languages.ItemDatas.size())) {
    const uint32_t entry = Xfer.Languages.ItemDatas[sel];
    // Picking the module already in use shows no message.
    if (entry < DeskTop.LanguageModules.size() && DeskTop.LanguageModules[entry] != DeskTop.CurrentModule) {
      kadro::platform::MessageBox(GetHandle(), LoadResString(Msg::NewLanguageUsedNextStart), LoadResString(Msg::ProgramCaption), MB_OK);
      DeskTop.CurrentModule = DeskTop.LanguageModules[entry];
    }
  }
  DeskTop.Save(true);
  return answer;
}
