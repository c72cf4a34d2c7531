// The properties of the active label document: General (the label file's name, type, folder,
// size, times and attributes), Summary (title, subject, author, category, keywords, comments,
// revision number; edited here), Preview and File information. OK writes the summary into the
// label.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/TMultiPage.h"

#include <cstdint>
#include <string>

class TLabel;
class TLabelIconButton;
class TLabelPreviewButton;

// The dialog's transfer record, one for the process; fields in the order they transfer.
struct PropertiesDialogXfer {
  std::string Title, Subject, Author, Category, Keywords, Comments, RevisionNumber;
  TListBoxData Revisions;
  std::string RevisionKind, RevisionComment;
  std::string FileInfo1, FileInfo2, FileInfo3;
  uint16_t SpareCheck1 = 0, SpareCheck2 = 0, SpareCheck3 = 0;
  std::string Spare1, Spare2;
};
PropertiesDialogXfer& PropertiesXfer();

class PropertiesDialog : public TMultiPage {
 public:
  static constexpr unsigned Template = 97;
  // Controls of the General page.
  static constexpr int IconId = 935, NameId = 936, TypeId = 937, FolderId = 938, SizeId = 939, CreatedId = 940,
                       ModifiedId = 941, AccessedId = 942, ReadOnlyId = 943, HiddenId = 944, ArchiveId = 945,
                       SystemId = 946;
  // Summary edits 947 (title) to 953 (revision number); the revision history; file information.
  static constexpr int FirstSummaryId = 947, RevisionListId = 954, RevisionKindId = 955, RevisionCommentId = 956,
                       PreviewId = 958, FileInfo1Id = 969, FileInfo2Id = 970, FileInfo3Id = 971;
  // Hidden controls the template keeps in its tab order; their commands are answered and do nothing.
  static constexpr int SpareCheck1Id = 239, SpareCheck2Id = 836, SpareCheck3Id = 1637, SpareButton1Id = 837,
                       SpareButton2Id = 1638;

  PropertiesDialog(TWindow* parent, TLabel* label, TModule* module = nullptr);
  ~PropertiesDialog() override;

  void TransferFields(TTransferDirection direction) override;
  // OK: the summary goes into the label when the base agrees.
  bool CanClose() override;
  void ChangeProperty() override;

  // The text of a static or edit of the dialog ("" when there is none).
  std::string TextOf(int id) const;
  uint16_t CheckOf(int id) const;
  // Whether the control is on screen (its page current and itself not hidden).
  bool IsShown(int id) const;

 protected:
  void SetupWindow() override;
  void PageEntered(int page) override;

 private:
  void HideUnusedControls();
  void FillGeneralPage();
  void FillRevisions();
  void ShowSelectedRevision();
  void EvRevisionSelChange() { ShowSelectedRevision(); }
  void CmNothing() {}

  TLabel* label_;

  DECLARE_RESPONSE_TABLE(PropertiesDialog);
};

// The number with the user's thousands separator before every group of three digits.
std::string FormatThousands(uint64_t number);
// A file size: "512 bytes", "1 KB", "1.50 KB", "1.20 GB" (decimal separator of the user).
std::string FormatFileSize(uint64_t size);
// The creation, last-write and last-access times of a file as "long date, time"; a time the
// file system does not keep stays empty. False (texts untouched) when the file cannot be looked
// at.
bool GetFileTimeTexts(const std::string& path, std::string& created, std::string& modified, std::string& accessed);
// The "written by" version of a label's file information: the stored version text, or this
// program's own version when the text is the one this program's writer stores.
std::string WrittenByVersion(const std::string& stored);
// A time (UTC milliseconds since the epoch) in the user's local time as the long date, ", ",
// and the time format.
std::string FormatFileTime(int64_t utcMilliseconds);

// The design window's properties command: the dialog on the label (advanced when bit 0x2 of the
// preference DialogModes is set); after OK the label's document is marked changed. Answers the
// dialog's result.
int ShowLabelProperties(TWindow* parent, TLabel& label, TModule* module = nullptr);
