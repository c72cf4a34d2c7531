/*
 * Edits a variable's definition in a transfer record, by two paths. The choices, check boxes,
 * lists and limits are bound to fields of the record by transfer buffers in the constructor; the
 * name, description, count, steps and time are put in by SetupWindow and read, checked and stored
 * by CanClose. The page chosen at construction decides which of the record's three counting pages
 * is used, which bounds the steps have and which controls are offered. The record must not be null
 * and must outlive the dialog, since the controls point into it.
 */
#include "designwin/TVarPropertiesDialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/framework/TControl.h"
#include "platform/utility/TNumEdit.h"
#include "variables/TVar.h"

namespace {

constexpr int kDateFormat = 6;
constexpr int kTimeFormat = 7;

// The largest count and steps a page takes: a time step is one byte of the variable.
constexpr double kMaxCount = 999999, kMaxStep = 999999, kMaxDateStep = 9999, kMaxTimeStep = 255;

// Cuts a text that is too long and always ends it with a zero: a field of 16 takes 15 characters.
// room must be at least 1, as room - 1 would wrap round at zero.
void CopyText(char* out, size_t room, const std::string& text) {
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

TVarPropertiesDialog::Page TVarPropertiesDialog::PageOf(int formatId) {
  return formatId == kDateFormat ? Page::Date : formatId == kTimeFormat ? Page::Time : Page::Plain;
}

TVarPropertiesDialog::TVarPropertiesDialog(TWindow* parent, TVarDefinitionXfer* record, Page page, TModule* module)
    : THelpDialog(parent, ResourceId, module), record_(record), page_(page) {
  // Needs page_ and record_, which the initialiser list has set by now.
  TVarCountingPage& counting = CountingPage();
  new TEdit(this, NameId);
  new TEdit(this, DescriptionId);
  // The counting choices in one run, so that choosing one clears the others.
  uint16_t* choices[] = {&counting.None, &counting.Up, &counting.Down, &counting.PrintOnly};
  // Relies on the four ids from NoCountId on running in the order of choices: i = 2 gives 105,
  // DownId, bound to counting.Down.
  for (int i = 0; i < 4; ++i) (new TRadioButton(this, NoCountId + i))->SetTransferBuffer(choices[i]);
  new TBoundedNumEdit(this, CountId, 1, kMaxCount, 1);
  const double top = page == Page::Date ? kMaxDateStep : page == Page::Time ? kMaxTimeStep : kMaxStep;
  // A step may be 0, unlike the count, which starts at 1.
  for (int id : {Step1Id, Step2Id, Step3Id}) new TBoundedNumEdit(this, id, 0, top, 1);
  for (int id : {Step1TextId, Step2TextId, Step3TextId}) new TStatic(this, id);
  auto check = [this](int id, uint16_t* state) {
    auto* box = new TCheckBox(this, id);
    box->SetTransferBuffer(state);
  };
  check(RollOverId, &record->RollOver);
  auto* atLimits = new TRadioButton(this, AtLimitsId);
  atLimits->SetTransferBuffer(&record->MinMax);
  auto* byClock = new TRadioButton(this, ByClockId);
  byClock->SetTransferBuffer(&record->DataChange);
  (new TEdit(this, MinId))->SetTransferBuffer(&record->MinValue);
  (new TEdit(this, MaxId))->SetTransferBuffer(&record->MaxValue);
  (new TComboBox(this, ClockListId))->SetTransferBuffer(&record->DateRolloverList);
  (new TComboBox(this, WeekdayId))->SetTransferBuffer(&record->WeekdayList);
  new TEdit(this, TimeId);
  check(OnVariableId, &record->VariableChange);
  (new TComboBox(this, VariableListId))->SetTransferBuffer(&record->VariableList);
}

void TVarPropertiesDialog::KeepLimitsTo(TVar& variable) {
  for (int id : {MinId, MaxId})
    if (auto* edit = dynamic_cast<TEdit*>(ChildWithId(id))) variable.AttachEditValidator(edit);
}

// Returns a reference into the record, so what is stored through it needs no copying back.
TVarCountingPage& TVarPropertiesDialog::CountingPage() {
  return page_ == Page::Date ? record_->DatePage : page_ == Page::Time ? record_->TimePage : record_->PlainPage;
}

// The remainders keep each part to two digits, so the text fits its buffer whatever the record
// holds; 6 h 5 min gives "06:05:00".
std::string TVarPropertiesDialog::TimeText(const SYSTEMTIME& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(time.wHour) % 100u,
                static_cast<unsigned>(time.wMinute) % 100u, static_cast<unsigned>(time.wSecond) % 100u);
  return text;
}

// Takes hours and minutes with or without seconds, so "6:30" is 06:30:00. The time is written
// after the last check, so a refused text leaves it unchanged, and its date fields are never
// touched.
bool TVarPropertiesDialog::ParseTime(const std::string& text, SYSTEMTIME& time) {
  unsigned h = 0, m = 0, s = 0;
  char tail = 0;
  // The trailing %c catches whatever follows the seconds: "12:30:15x" yields four items and is
  // refused by the count below.
  const int n = std::sscanf(text.c_str(), "%u:%u:%u%c", &h, &m, &s, &tail);
  if (n != 2 && n != 3) return false;
  // This also keeps out signs, which %u would accept.
  if (text.find_first_not_of("0123456789: ") != std::string::npos) return false;  // "6:30x" is no time
  if (n == 2 && text.find(':') != text.rfind(':')) return false;  // "12:30:" is no time
  if (h > 23 || m > 59 || s > 59) return false;
  time.wHour = static_cast<WORD>(h);
  time.wMinute = static_cast<WORD>(m);
  time.wSecond = static_cast<WORD>(s);
  time.wMilliseconds = 0;
  return true;
}

void TVarPropertiesDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  ChildWithId(NameId)->SetCaption(record_->Name);
  ChildWithId(DescriptionId)->SetCaption(record_->Description);
  const TVarCountingPage& counting = CountingPage();
  ChildWithId(CountId)->SetCaption(std::to_string(counting.Count));
  const int steps[] = {counting.Step1, counting.Step2, counting.Step3};
  const char* names[3][3] = {{"Step:", "", ""}, {"Days:", "Months:", "Years:"}, {"Seconds:", "Minutes:", "Hours:"}};
  // The rows of names follow the order of Page, so a new page needs its row at the same place. On
  // the date page i = 1 puts "Months:" beside the second step.
  const int p = static_cast<int>(page_);
  for (int i = 0; i < 3; ++i) {
    ChildWithId(Step1TextId + i)->SetCaption(names[p][i]);
    ChildWithId(Step1Id + i)->SetCaption(std::to_string(steps[i]));
  }
  ChildWithId(TimeId)->SetCaption(TimeText(record_->RolloverTime));
  // The plain page has one step and no step before printing.
  if (page_ == Page::Plain)
    for (int id : {Step2Id, Step3Id, Step2TextId, Step3TextId, PrintOnlyId}) ChildWithId(id)->ShowWindow(SW_HIDE);
  // A date or a time counts by its steps alone: it starts again by no limit, clock or variable.
  if (page_ != Page::Plain)
    for (int id : {RollOverId, AtLimitsId, ByClockId, MinId, MaxId, ClockListId, WeekdayId, TimeId, OnVariableId,
                   VariableListId})
      ChildWithId(id)->EnableWindow(false);
}

bool TVarPropertiesDialog::CanClose() {
  if (!THelpDialog::CanClose()) return false;
  const auto refuse = [this](int id) {
    ChildWithId(id)->SetFocus();
    return false;
  };
  // The count, steps, time and name are all checked before the first of them is stored, and a
  // refusal puts the focus on the edit concerned.
  const std::optional<double> count = ValidNumberOf(*this, CountId);
  if (!count) return refuse(CountId);
  std::optional<double> steps[3];
  // The plain page hides its second and third step; they are neither checked nor stored, so the
  // record keeps their values.
  const int used = page_ == Page::Plain ? 1 : 3;
  for (int i = 0; i < used; ++i)
    if (!(steps[i] = ValidNumberOf(*this, Step1Id + i))) return refuse(Step1Id + i);
  // Dates and times keep the record's time, as their edit is disabled; only the plain page parses
  // what is typed.
  SYSTEMTIME time = record_->RolloverTime;
  if (page_ == Page::Plain && !ParseTime(ChildWithId(TimeId)->GetCaption(), time)) return refuse(TimeId);

  // A variable is known by its name (a label's other variables follow it by name): it keeps one,
  // and one no other variable of the label has.
  const std::string name = ChildWithId(NameId)->GetCaption();
  if (name.empty()) return refuse(NameId);
  // An unchanged name needs no search, so the variable cannot clash with its own entry should the
  // list hold one.
  if (name != record_->Name)
    for (const std::string& other : record_->VariableList.Strings)
      if (other == name) return refuse(NameId);
  CopyText(record_->Name, sizeof record_->Name, name);
  CopyText(record_->Description, sizeof record_->Description, ChildWithId(DescriptionId)->GetCaption());
  TVarCountingPage& counting = CountingPage();
  counting.Count = static_cast<int>(std::lround(*count));
  int* fields[] = {&counting.Step1, &counting.Step2, &counting.Step3};
  for (int i = 0; i < used; ++i) *fields[i] = static_cast<int>(std::lround(*steps[i]));
  record_->RolloverTime = time;
  // A limit left empty is none.
  record_->HasMinValue = !ChildWithId(MinId)->GetCaption().empty();
  // Each limit has its own flag, so a variable may have a maximum without a minimum.
  record_->HasMaxValue = !ChildWithId(MaxId)->GetCaption().empty();
  return true;
}
