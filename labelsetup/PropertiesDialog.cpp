/*
 * Shows a label's file data, summary texts and file information on the pages of one dialog and
 * writes the edited summary back after an agreed OK. On opening, values run from the label's
 * settings into a record shared by the whole process and from there into the controls; on closing
 * they take the same way back. Tables that pair a control id with a record member drive both
 * directions, so a row describes a field once. The size and time functions turn raw numbers into
 * text by the user's regional settings and need no open dialog.
 */
#include "labelsetup/PropertiesDialog.h"

#include "functions/TSubsetOperator.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "labelsetup/TLabelPreview.h"
#include "platform/core/FileTimes.h"
#include "platform/core/SystemTime.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TModule.h"
#include "platform/registry/International.h"
#include "services/ProjectRCVersion.h"
#include "services/TDeskTop.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

// The list reports a changed selection here, which keeps the kind and comment edits in step with
// the chosen revision.
DEFINE_RESPONSE_TABLE1(PropertiesDialog, TMultiPage)
EV_CHILD_NOTIFY(PropertiesDialog::RevisionListId, LBN_SELCHANGE, EvRevisionSelChange),
EV_COMMAND(PropertiesDialog::SpareCheck1Id, CmNothing),
EV_COMMAND(PropertiesDialog::SpareCheck2Id, CmNothing),
EV_COMMAND(PropertiesDialog::SpareCheck3Id, CmNothing),
EV_COMMAND(PropertiesDialog::SpareButton1Id, CmNothing),
EV_COMMAND(PropertiesDialog::SpareButton2Id, CmNothing),
END_RESPONSE_TABLE;

namespace {

// The edits of the transfer record, in its order, with the bytes each may hold.
struct PropertiesEditField {
  int id;
  std::string PropertiesDialogXfer::*field;
  size_t room;
};
constexpr size_t kSummaryRoom = 255;
// Row i of this table belongs to entry i of kSummaryIndex: SetupWindow and CanClose walk both with
// one counter. A row added, removed or moved here needs the same change there, or texts land in
// the wrong summary slot.
const PropertiesEditField kSummaryFields[] = {
    {947, &PropertiesDialogXfer::Title, kSummaryRoom},     {948, &PropertiesDialogXfer::Subject, kSummaryRoom},
    {949, &PropertiesDialogXfer::Author, kSummaryRoom},    {950, &PropertiesDialogXfer::Category, kSummaryRoom},
    {951, &PropertiesDialogXfer::Keywords, kSummaryRoom},  {952, &PropertiesDialogXfer::Comments, kSummaryRoom},
    {953, &PropertiesDialogXfer::RevisionNumber, kSummaryRoom},
};
// These two pass through the record but CanClose does not copy them into the label, so text typed
// there leaves the history as it is.
const PropertiesEditField kRevisionFields[] = {
    {PropertiesDialog::RevisionKindId, &PropertiesDialogXfer::RevisionKind, 255},
    {PropertiesDialog::RevisionCommentId, &PropertiesDialogXfer::RevisionComment, 1024},
};
// Each with its terminator in the room of 32, 32 and 2048.
const PropertiesEditField kFileInfoFields[] = {
    {PropertiesDialog::FileInfo1Id, &PropertiesDialogXfer::FileInfo1, 31},
    {PropertiesDialog::FileInfo2Id, &PropertiesDialogXfer::FileInfo2, 31},
    {PropertiesDialog::FileInfo3Id, &PropertiesDialogXfer::FileInfo3, 2047},
};
// The label's summary texts in the order of the seven edits (title, subject, author, category,
// keywords, comments, revision number).
constexpr int kSummaryIndex[7] = {0, 1, 2, 6, 3, 4, 5};
// The version text this program's label writer stores in every label it writes: a label that
// holds it was written by this program, whose own version the page shows instead.
constexpr const char* kOwnWriterVersion = "2.5.0";
// Controls of the template that mean nothing here (Windows' archive and system attributes, the
// spare check boxes and buttons): the pages show every control of theirs, so these are hidden
// again after each change of page.
constexpr int kUnusedControls[] = {PropertiesDialog::ArchiveId,     PropertiesDialog::SystemId,
                                   PropertiesDialog::SpareCheck1Id, PropertiesDialog::SpareCheck2Id,
                                   PropertiesDialog::SpareCheck3Id, PropertiesDialog::SpareButton1Id,
                                   PropertiesDialog::SpareButton2Id};
// Texts of the revision kinds 1 to 3.
constexpr unsigned kRevisionKindTexts[3] = {9079, 9080, 9081};

std::string Fit(const std::string& text, size_t room) { return std::string(kadro::platform::CutUtf8(text, room)); }

// A date or time picture of the regional settings: d dd ddd dddd, M MM MMM MMMM, yy yyyy,
// h hh H HH, m mm, s ss, t tt; text in single quotes as it stands.
std::string FormatTimePicture(const SYSTEMTIME& t, const std::string& picture) {
  std::string out;
  // The remainder by 100 lets one helper serve years as well: 5 gives "05" and 2024 gives "24".
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return std::string(b);
  };
  // Works run by run: a run of one letter is a single field whose length picks the form. On 5
  // March 2024 the picture dd.MM.yyyy is read as dd, a dot, MM, a dot and yyyy, and gives
  // 05.03.2024.
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      // A quote without a partner takes the rest of the picture as literal text, and i then moves
      // to the end so the loop stops.
      const size_t end = picture.find('\'', i + 1);
      out += picture.substr(i + 1, (end == std::string::npos ? picture.size() : end) - i - 1);
      i = end == std::string::npos ? picture.size() : end + 1;
      continue;
    }
    size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == c) ++n;
    // Hour 0 reads as 12 and hour 13 as 1, as a twelve-hour clock shows them.
    const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    switch (c) {
      case 'd':
        if (n >= 3) {
          // SYSTEMTIME counts Sunday as 0 while the name lookup is given 7 for it; Monday to
          // Saturday have the same numbers in both.
          const int weekday = t.wDayOfWeek == 0 ? 7 : t.wDayOfWeek;  // Monday 1 .. Sunday 7
          out += kadro::platform::LocaleDayName(weekday, n == 3);
        } else {
          out += n == 2 ? two(t.wDay) : std::to_string(t.wDay);
        }
        break;
      case 'M':
        if (n >= 3)
          out += kadro::platform::LocaleMonthName(t.wMonth, n == 3);
        else
          out += n == 2 ? two(t.wMonth) : std::to_string(t.wMonth);
        break;
      // One or two letters give the last two digits; a longer run gives the whole year.
      case 'y': out += n <= 2 ? two(t.wYear) : std::to_string(t.wYear); break;
      case 'h': out += n >= 2 ? two(hour12) : std::to_string(hour12); break;
      case 'H': out += n >= 2 ? two(t.wHour) : std::to_string(t.wHour); break;
      case 'm': out += n >= 2 ? two(t.wMinute) : std::to_string(t.wMinute); break;
      case 's': out += n >= 2 ? two(t.wSecond) : std::to_string(t.wSecond); break;
      case 't': {
        // The regional settings supply the half-day marks, with AM and PM as the defaults handed
        // to the lookup.
        const std::string half = kadro::platform::UserInternational(t.wHour < 12 ? "s1159" : "s2359", t.wHour < 12 ? "AM" : "PM");
        out += n >= 2 ? half : half.substr(0, 1);
        break;
      }
      // Separators and letters without a meaning are copied with their full run, because i moves
      // on by n whatever the case did.
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

}  // namespace

// The static record is built on the first call and lives until the process ends, so fields that a
// dialog does not refill still hold what an earlier one left.
PropertiesDialogXfer& PropertiesXfer() {
  static PropertiesDialogXfer record;
  return record;
}

// If the program's own version cannot be read, the stored text is returned after all. The version
// text is copied into the result while the object that supplied the pointer still exists.
std::string WrittenByVersion(const std::string& stored) {
  if (stored != kOwnWriterVersion) return stored;
  const char* version = nullptr;
  ProjectRCVersion own;
  return own.GetProductVersion(version) && version != nullptr ? std::string(version) : stored;
}

std::string FormatThousands(uint64_t number) {
  const std::string digits = std::to_string(number);
  const std::string separator = kadro::platform::UserInternational("sThousand", ",");
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // The test looks at the digits still to come: in 1234567 a separator goes in at i = 1 with six
    // left and at i = 4 with three left, giving 1,234,567. The check on i keeps a separator from
    // standing before the first digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string FormatFileSize(uint64_t size) {
  constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (size < kKB) return FormatThousands(size) + " bytes";
  // GB is the largest unit, so 1024 GB stays "1,024 GB" instead of moving up.
  const char* unit = size < kMB ? " KB" : size < kGB ? " MB" : " GB";
  const uint64_t divisor = size < kMB ? kKB : size < kGB ? kMB : kGB;
  const std::string decimal = kadro::platform::UserDecimalSeparator();
  // The hundredths from the remainder: size * 100 would overflow for the largest sizes.
  const uint64_t hundredths = (size % divisor) * 100 / divisor;
  char fraction[16];
  std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(hundredths));
  std::string text = FormatThousands(size / divisor) + decimal + fraction;
  const std::string zeroes = decimal + "00";
  // The fraction goes only when both digits are zero: "1.00" becomes "1" while "1.50" keeps its
  // last digit. The comparison includes the decimal separator, so the zeroes of a whole number
  // such as 100 are not touched.
  if (text.size() >= zeroes.size() && text.compare(text.size() - zeroes.size(), zeroes.size(), zeroes) == 0)
    text.resize(text.size() - zeroes.size());
  return text + unit;
}

std::string FormatFileTime(int64_t utcMilliseconds) {
  const SYSTEMTIME local = kadro::platform::ToSystemTime(utcMilliseconds, true);
  return FormatTimePicture(local, kadro::platform::UserInternational("sLongDate", "dddd, MMMM d, yyyy")) + ", " +
         FormatTimePicture(local, kadro::platform::UserInternational("sTimeFormat", "HH:mm:ss"));
}

bool GetFileTimeTexts(const std::string& path, std::string& created, std::string& modified, std::string& accessed) {
  const std::optional<kadro::platform::FileTimes> times = kadro::platform::GetFileTimes(path);
  if (!times) return false;
  created = times->created ? FormatFileTime(*times->created) : std::string();
  modified = FormatFileTime(times->modified);
  accessed = FormatFileTime(times->accessed);
  return true;
}

// The child objects are created on the template's ids and no pointer to them is kept; later code
// finds them again with ChildWithId and a cast. A control created with another class would
// therefore be passed over without a message.
PropertiesDialog::PropertiesDialog(TWindow* parent, TLabel* label, TModule* module)
    : TMultiPage(parent,
                 {{"IDSEC_PROPERTIES_GENERAL", 9126},
                  {"IDSEC_PROPERTIES_SUMMARY", 9127},
                  {"IDSEC_PROPERTIES_PREVIEW", 9129},
                  {"IDSEC_PROPERTIES_FILEINFO", 9130, 0, 1}},
                 4, 1, Template, module),
      label_(label) {
  new TLabelIconButton(this, IconId);
  // This loop and the next rely on consecutive ids, 936 to 942 for the statics and 943 to 946 for
  // the check boxes. FillGeneralPage clears the same two ranges.
  for (int id = NameId; id <= AccessedId; ++id) new TStatic(this, id);
  for (int id = ReadOnlyId; id <= SystemId; ++id) new TCheckBox(this, id);
  for (const auto& f : kSummaryFields) new TEdit(this, f.id);
  new TListBox(this, RevisionListId);
  for (const auto& f : kRevisionFields) new TEdit(this, f.id);
  for (const auto& f : kFileInfoFields) new TEdit(this, f.id);
  for (int id : {SpareCheck1Id, SpareCheck2Id, SpareCheck3Id}) new TCheckBox(this, id);
  for (int id : {SpareButton1Id, SpareButton2Id}) new TButton(this, id);
  new TLabelPreviewButton(this, label, PreviewId);
}

// The label belongs to the caller: the dialog drops its pointer and deletes nothing.
PropertiesDialog::~PropertiesDialog() { label_ = nullptr; }

// A missing id and a control of another class both give an empty text, so a caller cannot tell
// them from an empty field.
std::string PropertiesDialog::TextOf(int id) const {
  const auto* control = dynamic_cast<const TStatic*>(ChildWithId(id));
  return control ? control->GetText() : std::string();
}

uint16_t PropertiesDialog::CheckOf(int id) const {
  const auto* box = dynamic_cast<const TCheckBox*>(ChildWithId(id));
  return box ? box->GetCheck() : uint16_t{0};
}

// Serves both directions with the same rows: Set copies the record into the controls, Get reads
// them back and cuts texts to their room. A Size request is left at once and moves no data.
void PropertiesDialog::TransferFields(TTransferDirection direction) {
  if (direction == TTransferDirection::Size) return;
  PropertiesDialogXfer& x = PropertiesXfer();
  auto edits = [&](const auto& fields) {
    for (const PropertiesEditField& f : fields) {
      auto* edit = dynamic_cast<TEdit*>(ChildWithId(f.id));
      if (!edit) continue;
      if (direction == TTransferDirection::Set) edit->SetText(x.*f.field);
      else x.*f.field = Fit(edit->GetText(), f.room);
    }
  };
  edits(kSummaryFields);
  if (auto* list = dynamic_cast<TListBox*>(ChildWithId(RevisionListId))) {
    // The list borrows the record's rows for this one call. Taking the buffer away again keeps a
    // later transfer of the list itself from reaching into the record.
    list->SetTransferBuffer(&x.Revisions);
    list->Transfer(direction);
    list->SetTransferBuffer(nullptr);
  }
  edits(kRevisionFields);
  edits(kFileInfoFields);
  const struct {
    int id;
    uint16_t PropertiesDialogXfer::*state;
  } checks[] = {{SpareCheck1Id, &PropertiesDialogXfer::SpareCheck1},
                {SpareCheck2Id, &PropertiesDialogXfer::SpareCheck2},
                {SpareCheck3Id, &PropertiesDialogXfer::SpareCheck3}};
  for (const auto& c : checks)
    if (auto* box = dynamic_cast<TCheckBox*>(ChildWithId(c.id))) {
      if (direction == TTransferDirection::Set) box->SetCheck(x.*c.state);
      else x.*c.state = box->GetCheck();
    }
}

// The order matters: the record is filled from the label before the transfer shows it, and
// FillRevisions then replaces the transferred rows and selects the first, which
// ShowSelectedRevision needs. Hiding comes last because changing pages shows the unused controls
// again. Without a label the record is shown as it stands.
void PropertiesDialog::SetupWindow() {
  TMultiPage::SetupWindow();
  FillGeneralPage();
  // The revision history has no page of its own: its controls stay out of sight.
  for (int id = RevisionListId; id <= 957; ++id)
    if (TWindow* w = ChildWithId(id)) w->ShowWindow(SW_HIDE);

  PropertiesDialogXfer& x = PropertiesXfer();
  if (label_) {
    const TLabelSettings& s = label_->GetSettings();
    // The index table bridges two orders: row 3, the category, reads SummaryTexts[6], and row 4,
    // the keywords, reads SummaryTexts[3].
    for (size_t i = 0; i < std::size(kSummaryFields); ++i)
      x.*kSummaryFields[i].field = Fit(s.SummaryTexts[kSummaryIndex[i]].Narrow(), kSummaryRoom);
    x.FileInfo1 = Fit(WrittenByVersion(s.ProgramVersionText), 31);
    x.FileInfo2 = Fit(s.FormatText, 31);
    x.FileInfo3 = Fit(s.FeatureNotes, 2047);
  }
  TransferFields(TTransferDirection::Set);
  FillRevisions();
  ShowSelectedRevision();
  ChangeProperty();
  HideUnusedControls();
}

void PropertiesDialog::PageEntered(int page) {
  TMultiPage::PageEntered(page);
  HideUnusedControls();
}

void PropertiesDialog::HideUnusedControls() {
  for (int id : kUnusedControls)
    if (TWindow* w = ChildWithId(id)) w->ShowWindow(SW_HIDE);
}

bool PropertiesDialog::IsShown(int id) const {
  const TWindow* w = ChildWithId(id);
  return w != nullptr && w->IsWindowVisible();
}

void PropertiesDialog::FillGeneralPage() {
  const std::string path = label_ && label_->GetDocument() ? label_->GetDocument()->GetDocPath() : std::string();
  auto set = [this](int id, const std::string& text) {
    if (auto* s = dynamic_cast<TStatic*>(ChildWithId(id))) s->SetText(text);
  };
  auto check = [this](int id, bool on) {
    if (auto* b = dynamic_cast<TCheckBox*>(ChildWithId(id))) b->SetCheck(on ? BF_CHECKED : BF_UNCHECKED);
  };
  // Everything is blanked first, so a label without a file, or a file whose data cannot be read,
  // leaves no values of an earlier call on the page.
  for (int id = NameId; id <= AccessedId; ++id) set(id, std::string());
  for (int id = ReadOnlyId; id <= SystemId; ++id) check(id, false);
  if (path.empty()) return;

  // "/labels/box.lbt" splits into the name "box.lbt", the folder "/labels" and the extension
  // ".lbt". For a file in the root the folder comes out empty, and the slash at position 0 makes
  // the page show "/".
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  set(NameId, name);
  set(FolderId, folder.empty() && slash == 0 ? "/" : folder);
  set(TypeId, kadro::platform::EqualsNoCase(extension, ".lbt") ? "kadro Label (text)" : "kadro Label");

  const std::optional<kadro::platform::FileTimes> times = kadro::platform::GetFileTimes(path);
  // Size and times appear only for a file that can also be opened for reading. The read-only box
  // further down depends on the file times alone.
  if (std::ifstream(path, std::ios::binary).good() && times) {
    set(SizeId, FormatFileSize(times->size) + " (" + FormatThousands(times->size) + " bytes)");
    std::string created, modified, accessed;
    if (GetFileTimeTexts(path, created, modified, accessed)) {
      set(CreatedId, created);
      set(ModifiedId, modified);
      set(AccessedId, accessed);
    }
  }
  // Linux keeps no archive or system attribute; a name starting with "." is hidden.
  check(ReadOnlyId, times && !times->writable);
  check(HiddenId, !name.empty() && name[0] == '.');
}

// Walks the history backwards, so its last line becomes the top row. Field 1 of a line is its
// number and fields 3 and 4 fill the other columns; ShowSelectedRevision reads fields 2 and 5.
void PropertiesDialog::FillRevisions() {
  auto* list = dynamic_cast<TListBox*>(ChildWithId(RevisionListId));
  if (!list) return;
  list->ClearList();
  if (!label_) return;
  const std::vector<std::string>& lines = label_->GetSettings().Revisions;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::string number = ExtractDelimitedField(*it, 1, '"', ',');
    const int row = list->AddString(number + "\t" + ExtractDelimitedField(*it, 3, '"', ',') + "\t" +
                                    ExtractDelimitedField(*it, 4, '"', ','));
    // The row carries the line's number, from which ShowSelectedRevision finds the line again.
    // Text without leading digits gives 0, which is turned down there.
    list->SetItemData(row, static_cast<uint32_t>(std::strtoul(number.c_str(), nullptr, 10)));
  }
  if (list->GetCount() > 0) list->SetSelIndex(0);
}

void PropertiesDialog::ShowSelectedRevision() {
  auto* list = dynamic_cast<TListBox*>(ChildWithId(RevisionListId));
  auto* kind = dynamic_cast<TEdit*>(ChildWithId(RevisionKindId));
  auto* comment = dynamic_cast<TEdit*>(ChildWithId(RevisionCommentId));
  if (!list || !kind || !comment || !label_ || list->GetSelIndex() < 0) return;
  const uint32_t n = list->GetItemData(list->GetSelIndex());
  const std::vector<std::string>& lines = label_->GetSettings().Revisions;
  // A number that names no line of the history shows no comment: nothing is read past the list.
  if (n < 1 || n > lines.size()) {
    kind->SetText("???");
    comment->SetText(std::string());
    return;
  }
  // Numbers count from 1: a row with number 3 shows lines[2].
  const std::string& line = lines[n - 1];
  const long k = std::strtol(ExtractDelimitedField(line, 2, '"', ',').c_str(), nullptr, 10);
  std::string kindText = "???";
  // Kinds 1 to 3 map to entries 0 to 2 of the text table. Another kind, a missing module or a text
  // that fails to load keeps the question marks.
  if (k >= 1 && k <= 3) {
    TModule* module = GetModule();
    const std::optional<std::string> text = module ? module->LoadString(kRevisionKindTexts[k - 1]) : std::nullopt;
    if (text) kindText = *text;
  }
  kind->SetText(kindText);
  comment->SetText(Fit(ExtractDelimitedField(line, 5, '"', ','), 1024));
}

void PropertiesDialog::ChangeProperty() {
  TMultiPage::ChangeProperty();
  FillGeneralPage();
}

bool PropertiesDialog::CanClose() {
  const bool answer = TMultiPage::CanClose();
  // The controls are read even when the base refuses, so the record holds the typed texts either
  // way; the label is touched only in the branch below.
  TransferFields(TTransferDirection::Get);
  // Only an agreed OK changes the label: a refused one followed by Cancel must leave it as it was.
  if (answer && label_) {
    const PropertiesDialogXfer& x = PropertiesXfer();
    TLabelSettings& s = label_->GetSettings();
    for (size_t i = 0; i < std::size(kSummaryFields); ++i)
      s.SummaryTexts[kSummaryIndex[i]] = TKadroContents(x.*kSummaryFields[i].field);
    // Title, author and comments are kept a second time outside SummaryTexts, the comments under
    // Description. Both places are written together so that they agree.
    s.Title = x.Title;
    s.Description = x.Comments;
    s.Author = x.Author;
  }
  return answer;
}

int ShowLabelProperties(TWindow* parent, TLabel& label, TModule* module) {
  PropertiesDialog dialog(parent, &label, module);
  if (DeskTop.DialogModes & 0x2) dialog.SetAdvanced(true);
  const int result = dialog.Execute();
  // OK marks the document as changed even when no text was edited, since nothing here compares old
  // and new values.
  if (result == IDOK) SetDocumentDirty(label.GetDocument(), true);
  return result;
}
