// Sending the current label by e-mail: the mailer made on first use, the copy of the label
// written under the attachment's name into a folder of its own, and the mail program started
// with it.
#pragma once

#include "platform/framework/TMailer.h"

#include <functional>
#include <memory>
#include <string>

// The attachment's name for a label title: ".lbl" appended unless the title holds it already;
// "Document" for an empty title.
std::string MailAttachmentName(const std::string& title);
// The attachment's name as a file name that cannot leave its folder: "/" and control
// characters become "_", and a name of dots only gets a "_" in front.
std::string MailAttachmentFileName(const std::string& name);

class TLabelMail {
 public:
  // The enabler: before the first use, whether a label is open; afterwards also whether the
  // mailer exists and is available.
  bool CanSend(bool hasCurrentDocument) const;
  // The mailer for a send: made on first use (1269 reported once when there is none); 1269
  // again whenever it is not available. Null when nothing can be sent.
  TMailer* MailerForUse();
  // Writes the label through `writeCopy` (which gets the copy's path) into a fresh folder only
  // the user may enter, under the attachment's name, and hands it to the mail program. The
  // copy stays for the mail program to read. True when the mail program took it.
  bool Send(const std::string& title, const std::function<bool(const std::string& path)>& writeCopy);

  bool MailerNotYetCreated = true;
  std::unique_ptr<TMailer> Mailer;
};
