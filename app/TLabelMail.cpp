/*
 * Sends a label by mail in a fixed order: get the mailer, make a private folder, let the caller
 * write the copy there, then hand the copy over. A failure at one step ends the send with false.
 */
#include "app/TLabelMail.h"

#include "platform/core/Folders.h"
#include "services/ErrorReport.h"

namespace {
constexpr int kNoMailer = 1269;
}  // namespace

std::string MailAttachmentName(const std::string& title) {
  const std::string name = title.empty() ? std::string("Document") : title;
  // "Box" becomes "Box.lbl", while "a.lbl.old" stays as it is because the match may be anywhere.
  return name.find(".lbl") != std::string::npos ? name : name + ".lbl";
}

std::string MailAttachmentFileName(const std::string& name) {
  std::string file = name;
  // "A/B.lbl" becomes "A_B.lbl". The cast keeps bytes from 0x80 up, so UTF-8 letters survive.
  for (char& c : file)
    if (c == '/' || c == ';' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  if (file.find_first_not_of('.') == std::string::npos) file = std::string("_").append(file);
  return file;
}

bool TLabelMail::CanSend(bool hasCurrentDocument) const {
  if (MailerNotYetCreated) return hasCurrentDocument;
  return Mailer && hasCurrentDocument && Mailer->IsAvailable();
}

TMailer* TLabelMail::MailerForUse() {
  if (MailerNotYetCreated) {
    // Cleared before the attempt, so a failed creation is not repeated.
    MailerNotYetCreated = false;
    Mailer = TMailer::Create();
    if (!Mailer) ReportError(nullptr, kNoMailer);
  }
  if (!Mailer) return nullptr;
  if (!Mailer->IsAvailable()) {
    ReportError(nullptr, kNoMailer);
    return nullptr;
  }
  return Mailer.get();
}

bool TLabelMail::Send(const std::string& title, const std::function<bool(const std::string& path)>& writeCopy) {
  TMailer* mailer = MailerForUse();
  if (!mailer) return false;
  const std::string name = MailAttachmentName(title);
  const std::string folder = kadro::platform::MakeTempFolder(kadro::platform::TempDir(), "kmail");
  if (folder.empty()) return false;
  const std::string copy = kadro::platform::JoinPath(folder, MailAttachmentFileName(name));
  if (!writeCopy(copy)) return false;
  return mailer->SendDocuments(MainWindowHandle(), copy, name, 0);
}
