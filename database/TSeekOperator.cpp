/*
 * Looks up database records for a label: input variables supply the conditions of a statement, and
 * the columns found are written to output variables. StartLifetime connects and prepares the
 * cursor, Evaluate queries when NeedQuery is set and transfers one record (or several joined
 * ones), and EndLifetime closes the cursor or keeps it for the next run. The flags NeedQuery,
 * ReuseCursor, KeepCursor and ReopenCursor carry the cursor's state between these calls, so they
 * have to come in that order. Save and Load exchange the whole definition in a fixed order that
 * depends on the file version.
 */
#include "database/TSeekOperator.h"
#include "services/PrintRunMode.h"

#include "functions/FunctionKinds.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TXOwl.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/StartState.h"
#include "services/NumberText.h"
#include "services/TExtKadroError.h"
#include "variables/TFPPicture.h"
#include "variables/TVar.h"

namespace {

constexpr const char* kModule = "Database Module";
// The result column TakeQuantity reads when bEnteredForEachRecord is set; its value goes to the
// variable named !Quantity.
constexpr const char* kQuantityField = "AZ_N_INT_QUANTITY";
// Outputs of this input type do not count as a use of the function, and NormalEvaluate passes over
// them in the transfer.
constexpr int kOutsideKind = 6;
constexpr int kFieldLimit = 512;

// Result codes of the evaluation.
constexpr int kNoCursor = 1085;
constexpr int kConnectFailed = 1086;
constexpr int kOpenFailed = 1087;
constexpr int kNoRecord = 1271;
constexpr int kEndOfResult = 5500;
constexpr int kSelectionRefused = 160003;
// Detail entries.
constexpr long kEntryEnd = 15012;
constexpr long kEntrySkip = 15013;
constexpr long kEntryNoMatch = 15014;
constexpr long kEntryField = 1167;
constexpr long kEntryValue = 1095;
constexpr long kEntryCondition = 1368;

// Sub-streams of the record.
constexpr int kOrderStream = 28;
// This number occurs twice in a binary record: first for FieldDefs, later for SavedSelection.
// Position alone tells the two apart, so Save and Load must keep the same order.
constexpr int kFieldDefsStream = 17;
constexpr int kFieldTypeStream = 20;
constexpr int kReservedStream = 6;
constexpr int kReservedTextStream = 7;
constexpr int kFilterStream = 10;
constexpr int kCollectStream = 11;
constexpr int kReservedTexts = 20;
constexpr int kReservedBytes = 80;

void Entry(long id, const std::string& text = std::string()) { ExtKadroError().AddEntry(id, TKadroContents(text)); }

std::string VarDescription(const TVar* v, int capacity) {
  // One zero byte more than the call is told about, so a text that fills the whole capacity still
  // ends.
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '\0');
  v->GetDescriptionText(buffer.data(), capacity, false);
  return std::string(buffer.data());
}

std::string PrintText(TVar* v) {
  TKadroContents text;
  v->GetPrintText(text, nullptr);
  return text.Narrow();
}

// Decides whether Query substitutes variables at all. The words are matched as plain text, in all
// capitals or all small letters.
bool HasWhereOrOrder(const std::string& sql) {
  for (const char* word : {"WHERE", "where", "ORDER BY", "order by"})
    if (sql.find(word) != std::string::npos) return true;
  return false;
}

bool HasWhere(const std::string& sql) {
  return sql.find("WHERE") != std::string::npos || sql.find("where") != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TSeekOperator::TSeekOperator(TLabelCore* label, int32_t id)
    : TOperator(label, id), Database(std::make_unique<TKadroDatabase>(label)), Parameters(label) {
  OperatorKind = OpDatabaseLookup;
  Lifetime = 1;
  Fields.Label = Label;
}

TSeekOperator::TSeekOperator(const TOperator& common)
    : TOperator(common), Database(std::make_unique<TKadroDatabase>(common.Label)), Parameters(common.Label) {
  OperatorKind = OpDatabaseLookup;
  Lifetime = 1;
  Fields.Label = Label;
}

TSeekOperator::~TSeekOperator() {
  // The cursor reads through the definition: it goes first.
  Cursor.reset();
}

void TSeekOperator::CopyFrom(const TOperator& other) {
  TOperator::CopyFrom(other);
  OperatorKind = OpDatabaseLookup;
  // The cursor was made with a plain pointer to the old definition, so it goes before that
  // definition is replaced.
  Cursor.reset();
  Database = std::make_unique<TKadroDatabase>(Label);
  nFields = 0;
  SeekType = 1;
  Lifetime = 1;
  CustomSQL = false;
  SkipRecords = 0;
  bUseFilter = false;
  Navigating = ReuseCursor = KeepCursor = InSelection = false;
  // The column types belong to the old definition; the next query has to fetch them again before
  // Fields can be passed along as records.
  FieldsUnbound = true;
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool TSeekOperator::Recalculating() const { return Label && Label->Recalculating; }
bool TSeekOperator::RenderingPreview() const { return Label && Label->RenderingPreview; }

namespace {
// The designer shows a record even when the conditions match nothing; a label driven by an
// automation client or a job file prints what the conditions select, so nothing then.
bool DesignerFallbackAllowed() { return !AutomationStart && !JobFileRunning; }
}  // namespace
long TSeekOperator::LabelWindow() const {
  return Label && Label->Window ? static_cast<long>(Label->Window->GetHandle()) : 0;
}

// An output counts when it is not of the outside kind and the label uses it. Without one,
// StartLifetime and Evaluate skip the database, except as a recalculation requires.
bool TSeekOperator::AnyOutputInUse() const {
  for (TVar* v : OutVars)
    if (v->InputType != kOutsideKind && v->IsUsed(false)) return true;
  return false;
}

// Adds the function's name, database alias and table to the pending error report, to show where a
// lookup failed.
void TSeekOperator::AddD1() const {
  const std::string d1 = std::string(Name) + ":\r\n" + Database->Alias + ", " + TableName;
  ExtKadroError().Add(TKadroContents(d1), TKadroContents(kModule));
}

// Adds the conditions with the values their variables have now, to show what was searched for.
// Conditions without a variable are left out, and the separator goes only between entries really
// written.
void TSeekOperator::AddD2() const {
  std::string d2;
  bool first = true;
  for (const auto& p : Parameters) {
    if (!p->Variable) continue;
    if (!first) d2 += ",\r\n";
    first = false;
    d2 += p->Field + p->OperatorText() + PrintText(p->Variable);
  }
  ExtKadroError().Add(TKadroContents(d2), TKadroContents(kModule));
}

// The printed input values, each closed by a semicolon: inputs 12 and A give "12;A;". Comparing
// this with LastInputKey tells whether an open selection still answers the present inputs.
std::string TSeekOperator::InputKey() const {
  std::string key;
  for (TVar* v : InVars) key += PrintText(v) + ";";
  return key;
}

// Needs a cursor that already knows its fields. Clearing FieldsUnbound makes later queries hand
// Fields to the cursor instead of null.
void TSeekOperator::FetchFieldTypes() {
  for (TKadroField& f : Fields) f.Type = Cursor->GetFieldType(f.Name);
  FieldsUnbound = false;
}

// ---------------------------------------------------------------------------------------------
// Lifetime

int TSeekOperator::StartLifetime(int quantity, bool force) {
  // Connects, creates the cursor on first use and, for a cursor left from earlier, sets KeepCursor
  // for EndLifetime and ReuseCursor for the next query. With no output in use and no recalculation
  // it returns 0 early, having made no cursor, so callers can't take a zero result as proof that
  // one exists.
  TOperator::StartLifetime(quantity, force);
  if (!AnyOutputInUse() && !Recalculating()) return 0;
  // Off in one combination only. For SeekType 2 it is the same one in which InputsReady leaves the
  // answer to the base class.
  Database->SelectFlag = !(Lifetime == -2 && !BasedOnQuantity && !bCollect && SeekType == 2);
  if (!Database->Connected && !Database->Connect(LabelWindow(), &TableName)) return kConnectFailed;
  if (!Cursor) {
    Cursor = std::make_unique<TKadroCursor>(Database.get());
  } else if (SeekType != 2 || (Cursor->Open && Cursor->SeekType == 2)) {
    // Reached with an existing cursor, except when SeekType is 2 and that cursor is closed or was
    // opened with another type; that one has nothing to keep and is simply opened again by the
    // query.
    const bool run = Label != nullptr && Label->GetProduction() != nullptr;
    const int mode = run ? Label->GetRunMode() : RunFromDialog;
    if (!Recalculating() && run) {
      KeepCursor = true;
      // A simulation, a Lifetime of -2 or a forced start must not use up records: the position is
      // saved here and EndLifetime returns to it. Otherwise the cursor stays where the run leaves
      // it.
      if (mode == RunSimulate || Lifetime == -2 || force) {
        Cursor->SaveBookmark();
        ReopenCursor = true;
      } else {
        ReopenCursor = false;
      }
    }
    if (Cursor->Open) {
      // Set when the open result may not be read on and a new query is due: printing, quiet
      // computing and previews for types other than 2, and collecting for every type.
      bool other = false;
      if (SeekType != 2)
        other = (run && (mode == RunPrint || mode == RunComputeQuietly)) || RenderingPreview();
      if (bCollect) other = true;
      // A filtered result depends on the input values, so with a filter only a selection of
      // records is reused; DoSelectRecords and KeepsSelectionOnInputChange compare those values
      // themselves.
      if ((SeekType == 2 || !bUseFilter) && !other) ReuseCursor = true;
    }
  }
  NeedQuery = true;
  RecordsRead = 0;
  return 0;
}

int TSeekOperator::EndLifetime() {
  // The cursor survives only if StartLifetime marked it as kept and it either needs no new query
  // or is due to go back to its saved position.
  if (!KeepCursor || !Cursor || (NeedQuery && !ReopenCursor)) {
    // The cursor is closed and freed before the connection it reads through is dropped.
    if (Cursor) Cursor->Close();
    Cursor.reset();
    Database->Disconnect();
  } else {
    if (ReopenCursor) {
      if (bUseFilter) {
        // The kept cursor goes back onto the statement of the last query, with its values.
        const int seek = SeekType == 2 && !ShowSelection ? 1 : SeekType;
        Cursor->OpenSQL(LastStatement.Text, LastStatement.Values, TableName, FieldDefs, seek, LabelWindow(),
                        bEnteredForEachRecord, FieldsUnbound ? nullptr : &Fields);
        if (FieldsUnbound) FetchFieldTypes();
      }
      // An empty result has no record to return to; ReopenCursor then stays set.
      if (!Cursor->IsEmpty()) {
        Cursor->RestoreBookmark();
        ReopenCursor = false;
      }
    }
    KeepCursor = false;
  }
  ReuseCursor = false;
  return 0;
}

bool TSeekOperator::InputsReady() {
  // SeekType 0 and 3 always go on to the base class. Other types do so only with Lifetime -2, no
  // quantity and no collecting: SeekType 1 with Lifetime 1 answers false whatever the inputs hold.
  if (SeekType != 0 && SeekType != 3 && (Lifetime != -2 || BasedOnQuantity || bCollect)) return false;
  return TOperator::InputsReady();
}

// ---------------------------------------------------------------------------------------------
// Evaluation

int TSeekOperator::Evaluate() {
  // In this pair of modes nothing is queried; the outputs that are asked for at printing are only
  // marked as changed.
  if (Label && Label->GetPrinterVarMode() == 1 && Label->GetPrintMode() == 1) {
    for (TVar* v : OutVars)
      if (v->MustPromptAtPrint(Label)) v->Changed = true;
    return 0;
  }
  // A recalculation fills outputs even when the label does not use them, but rendering a preview
  // does not.
  if (!AnyOutputInUse() && !(Recalculating() && !RenderingPreview())) return 0;
  if (!Cursor) return kNoCursor;
  return Busy ? CheckEvaluate() : NormalEvaluate();
}

// Opens the cursor in one of three ways: a statement with variables substituted, a custom
// statement as typed, or the plain table. Returns 0 on success, -1 when the substitution fails,
// and otherwise what the cursor's open call gave. hadWords tells whether the first way was taken;
// sample is filled only there, after the open.
int TSeekOperator::Query(int seekType, bool check, TBoundStatement& sample, bool& hadWords) {
  // Decided before any types are fetched below: fields that are unbound on entry go to the cursor
  // as null for this whole call, and only the next query passes Fields.
  const TFieldArray* records = FieldsUnbound ? nullptr : &Fields;
  const long window = LabelWindow();
  int result = 0;
  // A check looks for WHERE only. A statement with just ORDER BY is therefore substituted in a
  // normal evaluation, while a check opens the custom text or the plain table.
  hadWords = check ? HasWhere(SQL) : HasWhereOrOrder(SQL);
  if (hadWords) {
    // The open result is read on; the statement is not rebuilt, and sample stays empty.
    if (!check && ReuseCursor) return 0;
    // Both branches give the cursor its field list before SubstituteVariables runs. Unbound fields
    // have no types yet, so the list is read from the table first.
    if (FieldsUnbound) {
      Database->GetFields(TableName, &Cursor->Fields, nullptr, nullptr);
      FetchFieldTypes();
    } else {
      Cursor->SetFields(Fields);
    }
    const TBoundStatement statement = SubstituteVariables(SQL, *this);
    if (!statement.Ok) {
      ExtKadroError().Add(TKadroContents(statement.Error), TKadroContents(kModule));
      return -1;
    }
    // The choice stored with the label goes in before the cursor opens; KeepSelection at the end
    // takes back whatever the opening made of it.
    Cursor->Selection = SavedSelection;
    // EndLifetime opens this statement again, with these values, when a filtered cursor must
    // return to its saved position.
    LastStatement = statement;
    result = Cursor->OpenSQL(statement.Text, statement.Values, TableName, FieldDefs, seekType, window,
                             bEnteredForEachRecord, records);
    sample = MakeTopOneStatement(statement, Database->DriverType);
  } else {
    Cursor->Selection = SavedSelection;
    if (CustomSQL) {
      LastStatement = TBoundStatement{true, SQL, {}, {}};
      result = Cursor->OpenSQL(SQL, {}, TableName, FieldDefs, seekType, window, bEnteredForEachRecord, records);
      if (FieldsUnbound && result == 0) FetchFieldTypes();
      // The statement was opened anew. With the flag still set, NormalEvaluate would take the
      // cursor for one already standing on a record and skip the positioning.
      ReuseCursor = false;
    } else if (!check && ReuseCursor) {
      result = 0;
    } else {
      result = Cursor->OpenTable(TableName, FieldDefs, seekType, window, bEnteredForEachRecord, records);
      if (FieldsUnbound && result == 0) FetchFieldTypes();
    }
  }
  KeepSelection();
  return result;
}

// Queries if NeedQuery is set, positions the cursor, writes the current record into the linked
// outputs and then moves on, so the next call finds its record waiting. A failure returns before
// NeedQuery is cleared or reports the field that could not be taken over.
int TSeekOperator::NormalEvaluate() {
  if (NeedQuery) {
    if (RecordsRead > 0) {
      // NeedQuery after records were read means an unfiltered result is used up. A negative
      // Lifetime does not end here but queries again.
      if (!bUseFilter && Lifetime >= 0) {
        ExtKadroError().Clear();
        Entry(kEntryEnd);
        return kEndOfResult;
      }
      if (bUseFilter) {
        bool ready = true;
        for (TVar* v : InVars) ready = ready && v->IsValueReady();
        // An input not known in advance (a clock, an outside function) queries again for each
        // label, also when the run's labels are alike: ending here would end the run after its
        // first label.
        if (ready) {
          ExtKadroError().Clear();
          AddD1();
          Entry(kEntryEnd);
          return kEndOfResult;
        }
      }
    }
    // SeekType 2 is lowered to 1 in a recalculation unless DoSelectRecords has set ShowSelection.
    // In a run it stays 2.
    const int seek = Recalculating() && SeekType == 2 && !ShowSelection ? 1 : SeekType;
    TBoundStatement sample;
    bool hadWords = false;
    int result = Query(seek, false, sample, hadWords);
    const bool designing = Recalculating() && bUseFilter && DesignerFallbackAllowed();
    // While designing, a failed open goes on to the fallback below. Elsewhere -2 becomes the
    // refused selection, and -1 becomes an open failure without a filter or a missing record, with
    // the conditions listed, when there is one.
    if ((result == -1 || result == -2) && !designing) {
      if (result == -2) return kSelectionRefused;
      if (!bUseFilter) return kOpenFailed;
      AddD2();
      AddD1();
      return kNoRecord;
    }
    if (result == 1) return -1;
    // A reused cursor already stands on its record: skipping or moving it here would lose that
    // record. The flag holds for one evaluation.
    if (ReuseCursor) {
      ReuseCursor = false;
    } else {
      if (designing && !RenderingPreview()) {
        const int plainSeek = SeekType == 2 && !ShowSelection ? 1 : SeekType;
        const TFieldArray* records = FieldsUnbound ? nullptr : &Fields;
        if (result != 0) {
          // The designer shows the first record of the plain table (or of the statement cut
          // before its conditions) when the conditions match nothing.
          if (Database->DriverType == "SQL Server")
            Cursor->OpenSQL(sample.Text, sample.Values, TableName, FieldDefs, plainSeek, LabelWindow(),
                            bEnteredForEachRecord, records);
          else
            Cursor->OpenTable(TableName, FieldDefs, plainSeek, LabelWindow(), bEnteredForEachRecord, records);
          if (FieldsUnbound) FetchFieldTypes();
        } else if (!InSelection && Cursor->IsEmpty()) {
          // The query worked but matched nothing, so the table's own first record is shown. While
          // records are being chosen the empty result stays as it is.
          Cursor->Close();
          Cursor->OpenTable(TableName, FieldDefs, plainSeek, LabelWindow(), bEnteredForEachRecord, records);
          if (FieldsUnbound) FetchFieldTypes();
        }
      }
      // SeekType 3 reads the last record, so skipping from the front has no meaning there.
      // Otherwise SkipRecords 2 moves over records 1 and 2 and the Next below lands on record 3. A
      // result too short to skip through ends the run.
      if (SeekType != 3) {
        for (int i = 0; i < SkipRecords; ++i)
          if (!Cursor->Next()) {
            ExtKadroError().Clear();
            AddD1();
            Entry(kEntrySkip);
            return kEndOfResult;
          }
      }
      RecordsRead = 0;
      const bool found = SeekType == 3 ? Cursor->Last() : Cursor->Next();
      if (!found) {
        if (bUseFilter) {
          AddD1();
          Entry(kEntryNoMatch);
        } else {
          AddD2();
          AddD1();
        }
        return kNoRecord;
      }
    }
    NeedQuery = false;
  }

  // Transfer.
  RecordsRead += 1;
  std::vector<std::string> joined;
  // Joining moves the cursor through several records, so it is done once for all columns, before
  // the first value is transferred.
  if (bCollect) joined = Collect(true);
  for (int j = 0; j < Fields.GetItemsInContainer(); ++j) {
    const TKadroField& field = Fields[j];
    TVar* v = field.Variable;
    if (!v) continue;
    if (v->InputType == kOutsideKind) continue;
    // A run fills only the outputs the label uses; a recalculation fills every linked one.
    if (!Recalculating() && !v->IsUsed(false)) continue;
    std::string value;
    if (!FieldValue(field, v, bCollect ? &joined : nullptr, j, value)) {
      // A column that cannot be read ends a run if its variable is used. In a recalculation the
      // variable gets an empty text and the remaining columns are still transferred.
      if (v->IsUsed(false) && !Recalculating()) {
        Entry(kEntryField, "Fields=" + field.Name);
        return kEndOfResult;
      }
      value.clear();
    }
    // A refused value stops the transfer with the variable's own result code; outputs set before
    // it keep their new values.
    if (const int r = v->SetValue(TKadroContents(value))) {
      Entry(kEntryValue, VarDescription(v, 1024));
      return r;
    }
    v->Changed = true;
  }
  TakeQuantity();
  // Set by DoSelectRecords: the cursor must stay on the record just chosen. The flag is used up
  // here, so the next evaluation moves on as usual.
  if (Navigating) {
    Navigating = false;
  } else if (!Recalculating()) {
    // Three records with SeekType 1, no filter and Lifetime 1: the first two evaluations find a
    // next record, the third does not and sets NeedQuery with RecordsRead at 3, and the fourth
    // returns kEndOfResult. SeekType 0 and 3 query afresh every time.
    if (Cursor->Next()) {
      if (SeekType == 0 || SeekType == 3) NeedQuery = true;
    } else {
      // Running out of records is no error for the record just transferred, so the entries left by
      // Next are dropped.
      ExtKadroError().Clear();
      NeedQuery = true;
    }
  }
  return 0;
}

// The evaluation used while Busy. It ignores ReuseCursor, opens SeekType 2 as 1, has no designer
// fallback and fills only selected fields in use. It neither clears NeedQuery nor moves on after
// the transfer, so repeating it reads the same place again.
int TSeekOperator::CheckEvaluate() {
  if (NeedQuery) {
    if (RecordsRead > 0 && Lifetime > 0 && !bUseFilter) {
      ExtKadroError().Clear();
      Entry(kEntryEnd);
      return kEndOfResult;
    }
    const int seek = SeekType == 2 ? 1 : SeekType;
    TBoundStatement sample;
    bool hadWords = false;
    const int result = Query(seek, true, sample, hadWords);
    if (result == -1 || result == -2) {
      if (result == -2) return kSelectionRefused;
      if (!bUseFilter) return kOpenFailed;
      AddD1();
      return kNoRecord;
    }
    if (SeekType != 3) {
      for (int i = 0; i < SkipRecords; ++i)
        if (!Cursor->Next()) {
          ExtKadroError().Clear();
          Entry(kEntrySkip);
          return kEndOfResult;
        }
    }
    RecordsRead = 0;
    const bool found = SeekType == 3 ? Cursor->Last() : Cursor->Next();
    if (!found) {
      // The input the substitution visited last: the shortest name, the last of equal ones. Without
      // a substitution there is none, and the entry carries an empty text.
      std::string text;
      if (hadWords && !InVars.Empty()) {
        TVar* last = nullptr;
        size_t shortest = std::string::npos;
        for (TVar* v : InVars) {
          const size_t n = (v->LongName.empty() ? std::string(v->Name) : v->LongName).size();
          // Starts from the largest size, so the first input is always taken. The inputs Code,
          // Item and Number, in that order, end with Item.
          if (n <= shortest) {
            shortest = n;
            last = v;
          }
        }
        if (last) text = VarDescription(last, 1024);
      }
      Entry(kEntryCondition, text);
      AddD1();
      Entry(kEntryNoMatch);
      return kNoRecord;
    }
  }
  std::vector<std::string> joined;
  if (bCollect) joined = Collect(false);
  for (int j = 0; j < Fields.GetItemsInContainer(); ++j) {
    const TKadroField& field = Fields[j];
    TVar* v = field.Variable;
    if (!field.bSelected || !v || !v->IsUsed(false)) continue;
    std::string value;
    if (!FieldValue(field, v, bCollect ? &joined : nullptr, j, value)) {
      AddD1();
      Entry(kEntryField, "FieldName=" + field.Name);
      return kEndOfResult;
    }
    if (const int r = v->SetValue(TKadroContents(value))) {
      Entry(kEntryValue, VarDescription(v, 10240));
      return r;
    }
  }
  TakeQuantity();
  return 0;
}

// Joins each column over up to CollectLimit records, beginning at the current one; entry j belongs
// to Fields[j]. With a limit below 1 nothing is joined, and FieldValue falls back on the record's
// own values.
std::vector<std::string> TSeekOperator::Collect(bool decodeSeparator) {
  std::string separator;
  if (decodeSeparator) {
    char decoded[11] = {};
    DecodeEscapedText(CollectSeparator, decoded, 10);
    // Taken by its counted length, at most 10 bytes, and not up to the first zero byte. A check
    // uses the separator as typed, escapes included.
    separator.assign(decoded, static_cast<size_t>(std::min(EscapedTextLength(CollectSeparator), 10)));
  } else {
    separator = CollectSeparator;
  }
  std::vector<std::string> joined;
  int n = 1;
  while (n <= CollectLimit) {
    for (int j = 0; j < Fields.GetItemsInContainer(); ++j) {
      TKadroContents value;
      // An unreadable value still adds an empty text, which keeps the entries in step with the
      // fields.
      if (!Cursor->ReadField(Fields[j].Name, value)) value = TKadroContents(std::string());
      if (static_cast<int>(joined.size()) > j)
        joined[static_cast<size_t>(j)] += separator + value.Narrow();
      else
        joined.push_back(value.Narrow());
    }
    ++n;
    if (!Cursor->Next()) break;
  }
  if (decodeSeparator) {
    // n ends one above the number of records read, and NormalEvaluate has already counted one of
    // them. Values A, B and C under a limit of 10 leave n at 4, add 2 here and bring RecordsRead
    // to 3.
    RecordsRead += n - 2;
    NeedQuery = false;
  }
  // The loop may have run past the last record, yet FieldValue still reads each field before
  // taking the joined text, so the cursor must stand on a record again.
  Cursor->First();
  return joined;
}

// Returns false only when the cursor cannot read the field. That read comes first even if a joined
// text then replaces the value.
bool TSeekOperator::FieldValue(const TKadroField& field, TVar* v, const std::vector<std::string>* joined, int j,
                               std::string& value) {
  TKadroContents read;
  if (!Cursor->ReadField(field.Name, read)) return false;
  value = read.Narrow();
  if (joined && static_cast<int>(joined->size()) > j) value = (*joined)[static_cast<size_t>(j)];
  TPicture* picture = v->GetOutputPicture();
  // A variable without an output picture gives null here as well, and its text passes through
  // unchanged.
  auto* number = dynamic_cast<TFPPicture*>(picture);
  if (field.Type == 6 && number && number->GetType() == PictureNumber) {
    const std::string sep = GetDecimalSeparator(".");
    const std::string found = DetectDecimalSeparator(number->GetText());
    // Equal separators leave the text alone. Otherwise the number is normalized, which is enough
    // when the separator in force is a point; with a comma it is also read as a number and written
    // out through the picture.
    if (sep != found) {
      value = NormalizeNumberText(value);
      if (sep != ".") {
        TKadroContents formatted;
        number->FormatValue(formatted, TPictureValue::FromReal(std::strtod(value.c_str(), nullptr)));
        value = formatted.Narrow();
      }
    }
  }
  return true;
}

// Hands the record's quantity column to the first label variable named !Quantity, in any letter
// case. A result without that column changes nothing.
void TSeekOperator::TakeQuantity() {
  if (!bEnteredForEachRecord || !Label) return;
  TKadroContents quantity;
  if (!Cursor->ReadField(kQuantityField, quantity)) return;
  for (TVar* v : Label->LabelVars()) {
    const std::string name = v->LongName.empty() ? std::string(v->Name) : v->LongName;
    if (strcasecmp(name.c_str(), "!Quantity") == 0) {
      if (v->SetValue(quantity) != 0) return;  // a refused value is left as it was
      // In a run the record's own number of labels is how long this record lasts: the run set
      // the lifetimes from the first record's number only.
      const long labels = std::strtol(quantity.Narrow().c_str(), nullptr, 10);
      // A quantity of 3 makes this record last three labels, counted from zero again. Text that is
      // no number reads as 0 and leaves the lifetime unchanged; larger values are held to the
      // 32-bit maximum.
      if (BasedOnQuantity && labels > 0 && !Recalculating() && Label->GetProduction()) {
        Lifetime = static_cast<int32_t>(std::min<long>(labels, INT32_MAX));
        v->Lifetime = Lifetime;
        v->LifetimeCounter = 0;
      }
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Record selection

bool TSeekOperator::HasOpenSelection() const {
  // The cursor's own type is checked too, because a recalculation may have opened it with 1
  // although the function's type is 2.
  return SeekType == 2 && Cursor && Cursor->Open && Cursor->SeekType == 2 && Cursor->RecordCount > 0;
}

bool TSeekOperator::KeepsSelectionOnInputChange() {
  if (!HasOpenSelection()) return false;
  if (!bUseFilter) return true;
  const TKadroContents key(InputKey());
  const bool same = key == LastInputKey;
  // Stored even when the values differ, so a change is reported once. Clearing KeepCursor then
  // makes EndLifetime close the outdated selection.
  LastInputKey = key;
  if (!same) KeepCursor = false;
  return same;
}

// Lets the user choose records and shows the result in the label. An open selection that still
// fits the inputs is offered again; otherwise the cursor is closed and a new query opens it.
// Returns the number of records chosen, 0 when there is nothing to choose from, and -1 when the
// lifetime cannot start.
int TSeekOperator::DoSelectRecords(long window) {
  if (SeekType != 2) return 0;
  bool same = false;
  if (HasOpenSelection()) {
    same = true;
    if (bUseFilter) {
      const TKadroContents key(InputKey());
      same = key == LastInputKey;
      LastInputKey = key;
    }
  }
  auto report = [this](int r) {
    // The error is reported with SilentMode on, and the caller's setting is put back afterwards.
    const bool silent = SilentMode;
    SilentMode = true;
    ReportError(Label ? Label->Window : nullptr, r);
    SilentMode = silent;
  };
  if (same) {
    Cursor->ParentWindow = window;
    Cursor->SelectRecords(LabelWindow(), bEnteredForEachRecord);
    KeepSelection();
    // Together these make the evaluation read the chosen record from the open cursor without a
    // query and stay on it.
    ReuseCursor = Navigating = true;
    // Goes on before StartLifetime, which then leaves KeepCursor and the saved position alone.
    // Each way out has to take it back.
    if (Label) Label->Recalculating = true;
    if (const int r = StartLifetime(1, false)) {
      if (Label) Label->Recalculating = false;
      report(r);
      return -1;
    }
    Evaluate();
    Navigating = false;
    if (Label) Label->Recalculating = false;
  } else {
    // Without this EndLifetime might keep the old cursor, and the outdated result with it.
    KeepCursor = false;
    EndLifetime();
    if (const int r = StartLifetime(1, false)) {
      report(r);
      return -1;
    }
    // ShowSelection keeps SeekType at 2 in the query, Navigating holds the cursor on the chosen
    // record, and InSelection prevents the plain table from replacing an empty result.
    ShowSelection = Navigating = InSelection = true;
    if (Label) Label->Recalculating = true;
    if (Cursor) Cursor->ParentWindow = window;
    Evaluate();
    // Records the values this selection was made with, for the comparison on the next call.
    if (bUseFilter) LastInputKey = TKadroContents(InputKey());
    InSelection = ShowSelection = false;
    if (Label) Label->Recalculating = false;
    // StartLifetime succeeds without making a cursor when no output is in use.
    if (!Cursor) return 0;
  }
  const int count = Cursor->RecordCount;
  Cursor->ParentWindow = 0;
  return count;
}

// The records chosen are kept with the label: another choice is a change of the label, which
// closing asks to save.
void TSeekOperator::KeepSelection() {
  if (!Cursor || Cursor->Selection == SavedSelection) return;
  SavedSelection = Cursor->Selection;
  if (Label) Label->SetDirty(true);
}

int TSeekOperator::GetSelectedRecordCount() const {
  // -1 means that no selection is open, as distinct from an open one with 0 records.
  if (SeekType != 2) return -1;
  return Cursor && Cursor->Open && Cursor->SeekType == 2 ? Cursor->RecordCount : -1;
}

// ---------------------------------------------------------------------------------------------
// Variables

namespace {

// The name a variable goes by in a statement's placeholders and in the saved links.
std::string LinkName(const TVar& v) { return v.LongName.empty() ? std::string(v.Name) : v.LongName; }

// Every placeholder of the one variable takes the other's name.
void RenamePlaceholder(std::string& sql, const TVar& from, const TVar& to) {
  const std::string old = ":" + LinkName(from), now = ":" + LinkName(to);
  if (old == now) return;
  // The search goes on behind the inserted name. Renaming :Code to :Code2 would otherwise find
  // :Code inside its own result and never end.
  for (size_t at = sql.find(old); at != std::string::npos; at = sql.find(old, at + now.size()))
    sql.replace(at, old.size(), now);
}

}  // namespace

void TSeekOperator::ReplaceVariable(TVar* oldVar, TVar* newVar) {
  if (oldVar != newVar)
    for (const auto& p : Parameters)
      if (p->Variable == oldVar) p->Variable = newVar;
  // The text is edited rather than rebuilt, so a custom statement keeps its wording. Without a new
  // variable the placeholder keeps the old name.
  if (oldVar && newVar) RenamePlaceholder(SQL, *oldVar, *newVar);
}

// Asks for this very object, not for a condition with equal contents.
bool TSeekOperator::HasCondition(const TSeekParam& condition) const {
  for (const auto& p : Parameters)
    if (p.get() == &condition) return true;
  return false;
}

// Points a condition at another variable and brings the statement and input list into line. The
// old variable leaves only when no other condition reads it: with two conditions on Code,
// relinking one keeps Code as an input, and its placeholder in a custom statement. A null or
// unchanged variable does nothing.
void TSeekOperator::LinkCondition(TSeekParam& condition, TVar* var) {
  TVar* old = condition.Variable;
  if (var == nullptr || var == old) return;
  condition.Variable = var;
  if (!HasInput(var->ID)) AddInput(var);
  bool oldStillRead = false;
  for (const auto& p : Parameters) oldStillRead = oldStillRead || (p.get() != &condition && p->Variable == old);
  if (!CustomSQL) {
    BuildSQL();
  } else if (old != nullptr && !oldStillRead) {
    RenamePlaceholder(SQL, *old, *var);
  }
  if (old != nullptr && !oldStillRead && HasInput(old->ID)) RemoveInput(old);
}

// Notes the links by name so that RelinkVariables can restore them on other variable objects. A
// condition without a variable keeps the name it had, which BuildSQL still needs; a field without
// one gets an empty name, read later as no link.
void TSeekOperator::StoreVariableNames() {
  for (const auto& p : Parameters)
    if (p->Variable) p->SavedVariableName = LinkName(*p->Variable);
  for (TKadroField& f : Fields) f.SavedVariableName = f.Variable ? LinkName(*f.Variable) : std::string();
  LinksAreSaved = true;
}

// Works on the noted names only, so a variable renamed between storing and relinking is still
// found.
void TSeekOperator::RenameSavedLink(const std::string& from, const std::string& to) {
  for (const auto& p : Parameters)
    if (p->SavedVariableName == from) p->SavedVariableName = to;
  for (TKadroField& f : Fields)
    if (f.SavedVariableName == from) f.SavedVariableName = to;
}

void TSeekOperator::RelinkVariables() {
  // Without a preceding StoreVariableNames the noted names may be out of date, and the present
  // links are left alone. Conditions search among the inputs, fields among the outputs, so both
  // lists must be filled first.
  if (!LinksAreSaved) return;
  for (const auto& p : Parameters) p->Variable = FindVarByName(InVars, p->SavedVariableName, -1);
  for (TKadroField& f : Fields) {
    if (f.SavedVariableName.empty()) {
      f.Variable = nullptr;
      continue;
    }
    f.Variable = FindVarByName(OutVars, f.SavedVariableName, -1);
    if (f.Variable) f.VariableID = f.Variable->ID;
  }
  LinksAreSaved = false;
}

// ---------------------------------------------------------------------------------------------
// Texts

int TSeekOperator::GetDescriptionText(char* buffer, int size, bool append) const {
  // Returns 0 when the text was written, otherwise the size needed, leaving the buffer untouched.
  // If the base part alone does not fit, its demand is added: 80 bytes here and 200 asked there
  // give 280.
  std::string text = append && buffer ? std::string(buffer) : std::string();
  std::vector<char> work(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  const int asked = TOperator::GetDescriptionText(work.data(), size, false);
  int remembered = 0;
  if (asked == 0)
    text += work.data();
  else
    remembered = asked;
  text += "FuncDatabase=" + Database->Alias + "\r\n";
  text += "FuncDatabaseName=" + Database->Name + "\r\n";
  text += "FuncTable=" + TableName + "\r\n";
  text += "FuncSQL=" + SQL + "\r\n";
  const int needed = static_cast<int>(text.size()) + remembered;
  if (!buffer || size < needed) return needed;
  const size_t n = std::min(text.size(), static_cast<size_t>(size));
  std::memcpy(buffer, text.data(), n);
  // A text of exactly size bytes is copied without a closing zero, so the caller's buffer needs a
  // spare byte.
  if (n < static_cast<size_t>(size)) buffer[n] = '\0';
  return 0;
}

void TSeekOperator::GetVariableDriverText(const TVar* v, std::string& out) const {
  out.clear();
  if (!v) return;
  for (TVar* o : OutVars) {
    if (o->ID != v->ID) continue;
    char text[64];
    // XXX holds the place of a three-digit count of the characters behind it. ID 7 gives nine
    // characters, so 9 - 6 = 3 and the text after the two escape characters is #003007; ID 1234
    // gives #0041234. A variable that is no output leaves the text empty.
    std::snprintf(text, sizeof text, "%c%c#XXX%03d", 27, 27, static_cast<int>(o->ID));
    out = text;
    char count[16];
    std::snprintf(count, sizeof count, "%03d", static_cast<int>(out.size()) - 6);
    out.replace(3, 3, count, 3);
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// Statement and queries

void TSeekOperator::BuildSQL() {
  // Overwrites SQL whatever it held, so a custom statement must be ruled out first, as
  // LinkCondition does. The three condition lists are filled together, because one index stands
  // for one condition in all of them.
  TSelectInput in;
  for (const auto& param : Parameters) {
    in.ConditionFields.push_back(param->Field);
    in.ConditionOperators.push_back(param->OperatorText());
    // A condition that lost its variable keeps the placeholder of the name it had, which then
    // stops the query with a message naming it instead of matching more than asked.
    in.ConditionVariables.push_back(param->Variable ? (param->Variable->LongName.empty() ? std::string(param->Variable->Name)
                                                                                       : param->Variable->LongName)
                                                    : param->SavedVariableName);
  }
  for (const TKadroField& f : Fields)
    if (f.bSelected) in.Chosen.push_back(f.Name);
  in.DriverType = Database->DriverType;
  in.Table = TableName;
  in.Index = Index;
  in.AdvancedOrder = AdvancedOrder;
  in.Where = bUseFilter;
  in.Utf8Names = Database->HasUtf8FieldNames();
  SQL = BuildSelectStatement(in);
}

// The pointer leads into the array and holds only until records are added or removed.
TKadroField* TSeekOperator::FindField(const std::string& name) {
  const int i = Fields.FindByName(name);
  return i < 0 ? nullptr : &Fields[i];
}

// Runs the statement outside the lifetime calls, making a cursor if there is none and leaving it
// open for the caller. It does not connect the database itself. An engine exception becomes -1
// with the engine's details added to the report.
int TSeekOperator::RunQuery(long window) {
  if (!Cursor) Cursor = std::make_unique<TKadroCursor>(Database.get());
  const TBoundStatement statement = SubstituteVariables(SQL, *this);
  if (!statement.Ok) {
    ExtKadroError().Add(TKadroContents(statement.Error), TKadroContents(kModule));
    return -1;
  }
  try {
    return Cursor->OpenSQL(statement.Text, statement.Values, TableName, FieldDefs, SeekType, window, false,
                           Fields.GetItemsInContainer() > 0 ? &Fields : nullptr);
  } catch (const TXOwl&) {
    AddEngineErrorDetails();
    return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// The record

void TSeekOperator::WriteFields(TIO& io, int version) const {
  // Load reads as many records as this count says, so nFields must equal the number of records in
  // Fields.
  io.WriteInt(nFields, "nFields");
  // The number of values in each record, seven once FieldOffset is written. A value added to the
  // loop must be counted here and in Load.
  BeginList(io, version >= 28 ? 7 : 6, "Fields");
  for (const TKadroField& f : Fields) {
    io.WriteInt(f.Number, "FieldNum");
    io.WriteString(f.Name, "FieldName");
    io.WriteInt(f.Length, "FieldLen");
    if (version >= 28) io.WriteInt(f.Offset, "FieldOffset");
    io.WriteBool(f.bSelected, "FieldSelected");
    io.WriteInt(f.VariableID, "FieldVar");
    io.WriteSubStream(kFieldTypeStream, [&] { io.WriteUShort(f.Type, "FieldType"); });
  }
  EndList(io);
}

// The order of the calls is the file format: Load reads the values back in the same order, under
// the same version conditions.
bool TSeekOperator::Save(TIO& io) {
  TOperator::Save(io);
  const int version = FileVersion();
  // Without a label, the kind of stream decides which form is written.
  const bool profile = Label ? Label->IsProfileMode() : dynamic_cast<TProfileIO*>(&io) != nullptr;
  const bool xml = Label ? Label->IsXmlStorage() : dynamic_cast<TXmlIO*>(&io) != nullptr;
  if (version <= 24)
    io.WriteString(Database->Name, "DatabaseName");
  else
    Database->Write(io);
  io.WriteString(TableName, "TableName");
  if (version <= 22) {
    // Files of that age hold two lists: the table's other columns by name, then the chosen
    // columns with the variables they feed. Written the same way, such a file reads back.
    std::vector<const TKadroField*> plain, chosen;
    for (const TKadroField& f : Fields) (f.bSelected ? chosen : plain).push_back(&f);
    io.WriteInt(static_cast<int>(plain.size()), "nFields");
    for (const TKadroField* f : plain) io.WriteString(f->Name, "FieldName");
    io.WriteInt(static_cast<int>(chosen.size()), "nSelected");
    for (const TKadroField* f : chosen) {
      io.WriteString(f->Name, "FieldName");
      io.WriteInt(f->VariableID, "FieldVar");
    }
  } else {
    WriteFields(io, version);
  }
  io.WriteString(Index, "Index");
  io.WriteSubStream(kOrderStream, [&] { io.WriteString(AdvancedOrder, "AdvancedOrder"); });
  io.WriteInt(SeekType, "SeekType");
  io.WriteInt(Lifetime, "Lifetime");
  io.WriteString(SQL, "SQL");
  io.WriteBool(CustomSQL, "CustomSQL");
  io.WriteInt(Parameters.GetItemsInContainer(), "nParameters");
  // The count is written above with its key; the conditions follow without keys.
  {
    auto* profileIO = dynamic_cast<TProfileIO*>(&io);
    if (profileIO) profileIO->StartCounter(3);
    for (const auto& p : Parameters) p->Save(io);
    if (profileIO) profileIO->StopCounter();
  }
  // Always false: for versions 14 to 22 a true value would make Load expect a list of text-file
  // columns here, and none is written.
  if (version >= 14) io.WriteBool(false, "ASCIIDefined");
  io.WriteSubStream(kFieldDefsStream, [&] { io.WriteString(FieldDefs, "FieldDefs"); });
  if (version >= 25) io.WriteLong(SkipRecords, "SkipRecords");
  if (!profile && !xml) {
    io.WriteSubStream(kReservedStream, [&] {
      for (int i = 0; i < 4; ++i) io.WriteLong(0);
      const char zeros[kReservedBytes] = {};
      io.WriteBytes(zeros, kReservedBytes);
    });
    // The binary form alone carries the chosen records; profile and XML files leave them out.
    io.WriteSubStream(kFieldDefsStream, [&] { io.WriteString(SavedSelection); });
    io.WriteSubStream(kReservedTextStream, [&] {
      for (int i = 0; i < kReservedTexts; ++i) io.WriteString(std::string());
    });
  }
  io.WriteSubStream(kFilterStream, [&] { io.WriteBool(bUseFilter, "bUseFilter"); });
  io.WriteSubStream(kCollectStream, [&] {
    io.WriteBool(bEnteredForEachRecord, "bEnteredForEachRecord");
    io.WriteBool(bCollect, "bCollect");
    io.WriteLong(CollectLimit, "CollectLimit");
    // At most four characters are kept in the file.
    char separator[5] = {};
    std::memcpy(separator, CollectSeparator, std::min<size_t>(std::strlen(CollectSeparator), 4));
    io.WriteText(separator, "CollectSeparator");
  });
  return true;
}

// Rebuilds the function from any file version, filling in what older ones lack. The definition
// comes before the fields, which take their name encoding from it, and the variables must already
// be loaded, since links are resolved by ID on the way.
bool TSeekOperator::Load(TIO& io, TVars& variables) {
  TOperator::Load(io, variables);
  OperatorKind = OpDatabaseLookup;
  const int version = FileVersion();
  const bool profile = Label ? Label->IsProfileMode() : dynamic_cast<TProfileIO*>(&io) != nullptr;

  // The definition
  if (version >= 25) {
    Database->Read(io);
  } else {
    // Files this old store only a name. The first of the label's databases with that name is
    // copied; if none matches, the definition stays as constructed.
    std::string name;
    io.ReadString(name);
    if (Label)
      for (const auto& db : Label->GetDatabases())
        if (db && db->Name == name) {
          *Database = *db;
          break;
        }
  }
  // The table
  io.ReadString(TableName);
  Fields.Flush();
  nFields = 0;
  // The fields
  auto addField = [&](const TKadroField& f) {
    // Records past the array's limit are read and dropped.
    if (Fields.Add(f)) ++nFields;
  };
  if (version >= 23) {
    int count = 0;
    io.ReadInt(count);
    BeginList(io, version >= 28 ? 7 : 6, "Fields");
    int running = 0;
    bool typesRead = false;
    for (int i = 0; i < count; ++i) {
      TKadroField f;
      io.ReadInt(f.Number);
      io.ReadString(f.Name);
      io.ReadInt(f.Length);
      f.Utf8Name = Database->HasUtf8FieldNames();
      if (version >= 28) {
        io.ReadInt(f.Offset);
      } else {
        // Older files have no offsets, so they are summed from the lengths: 10, 5 and 20 give 0,
        // 10 and 15.
        f.Offset = running;
        running += f.Length;
      }
      io.ReadBool(f.bSelected);
      io.ReadInt(f.VariableID);
      f.Variable = FindVarByID(variables, f.VariableID);
      uint16_t type = 0;
      if (io.ReadSubStream(kFieldTypeStream, [&] { io.ReadUShort(type); }))
        typesRead = true;
      else
        type = 0;
      f.Type = type;
      addField(f);
    }
    EndList(io);
    // One stored type is enough to treat the fields as bound. Otherwise the first query fetches
    // the types from the cursor.
    if (typesRead) FieldsUnbound = false;
  } else {
    int count = 0;
    io.ReadInt(count);
    for (int i = 0; i < count; ++i) {
      TKadroField f;
      io.ReadString(f.Name);
      addField(f);
    }
    int second = 0;
    io.ReadInt(second);
    for (int i = 0; i < second; ++i) {
      TKadroField f;
      io.ReadString(f.Name);
      int id = -1;
      io.ReadInt(id);
      // Only the records before this entry's own position count (the first list's records and
      // the earlier entries of this list, as far as they are there).
      bool taken = false;
      for (int k = 0; k < i && k < Fields.GetItemsInContainer(); ++k)
        if (Fields[k].VariableID == id) taken = true;
      if (taken) {
        f.VariableID = -1;
        f.Variable = nullptr;
        f.bSelected = false;
      } else {
        f.VariableID = id;
        f.Variable = FindVarByID(variables, id);
        f.bSelected = true;
      }
      addField(f);
    }
  }
  io.ReadString(Index);
  AdvancedOrder.clear();
  if (!io.ReadSubStream(kOrderStream, [&] { io.ReadString(AdvancedOrder); })) AdvancedOrder.clear();
  io.ReadInt(SeekType);
  io.ReadInt(Lifetime);
  io.ReadString(SQL);
  CustomSQL = false;
  if (version >= 18) io.ReadBool(CustomSQL);
  Parameters.Read(io, variables);
  // The old lifetime
  if (Lifetime == -1) {
    // A stored -1 takes the lifetime from the conditions, which therefore had to be read first.
    // The last variable with a positive value decides: 5 followed by 3 gives 3, and none at all
    // leaves 1.
    Lifetime = 1;
    for (const auto& p : Parameters) {
      if (!p->Variable) continue;
      if (p->Variable->BasedOnQuantity) BasedOnQuantity = true;
      if (p->Variable->GetLifetimeLabels(1) > 0) Lifetime = p->Variable->GetLifetimeLabels(1);
    }
  }
  // Text-file definitions of old files
  if (version >= 14) {
    bool ascii = false;
    io.ReadBool(ascii);
    if (version <= 22) {
      if (ascii) {
        int count = 0;
        io.ReadInt(count);
        // Collects the fields in the order of the column definitions. Each match moves over from
        // Fields; definitions naming no field, and fields no definition names, are dropped.
        TFieldArray defined = TFieldArray::ForFunction();
        for (int i = 0; i < count; ++i) {
          std::string name;
          int length = 0;
          io.ReadString(name);
          io.ReadInt(length);
          const int at = Fields.FindByName(name);
          if (at < 0) continue;
          TKadroField f = Fields[at];
          Fields.Destroy(at);
          f.Number = i;
          f.Length = length;
          f.Offset = 0;
          defined.Add(f);
        }
        Fields = defined;
        // The assignment also brought over the temporary array's null label.
        Fields.Label = Label;
        nFields = Fields.GetItemsInContainer();
      }
      // Outputs that no field feeds any more leave the function and the label.
      std::vector<TVar*> orphans;
      for (TVar* v : OutVars) {
        bool linked = false;
        for (const TKadroField& f : Fields) linked = linked || f.Variable == v;
        if (!linked) orphans.push_back(v);
      }
      for (TVar* v : orphans) {
        // The variable leaves the function before the label's own list, which owns it.
        OutVars.Remove(v, false);
        if (Label) Label->LabelVars().Remove(v, true);
      }
    }
  }
  // The engine's field definitions
  const bool haveDefs = io.ReadSubStream(kFieldDefsStream, [&] { io.ReadString(FieldDefs); });
  if (!haveDefs) FieldDefs.clear();
  // FieldDefs must have been read by now. The first step serves records that bring none, an empty
  // text counting as none in a profile; the second runs whenever the table can be prepared. Both
  // use a cursor of their own and leave the function's alone.
  if (Database->IsTextDatabase()) {
    if ((!haveDefs || (profile && FieldDefs.empty())) && Database->Browsable) {
      Database->PrepareTable(0, TableName, false, true);
      TKadroCursor temporary(Database.get());
      temporary.WriteSchemaFile(TableName, &Fields, true, FieldDefs);
    }
    if (Database->PrepareTable(0, TableName, false, true)) {
      TKadroCursor temporary(Database.get());
      temporary.WriteSchemaFile(TableName, &Fields, false, FieldDefs);
    }
  }
  SkipRecords = 0;
  if (version >= 25) {
    long skip = 0;
    io.ReadLong(skip);
    SkipRecords = static_cast<int32_t>(skip);
  }
  // The compound-file block. The XML form never carries it and reads its values in order,
  // so reading it there would take the values that follow.
  const bool xml = Label ? Label->IsXmlStorage() : dynamic_cast<TXmlIO*>(&io) != nullptr;
  if (!profile && !xml) {
    io.ReadSubStream(kReservedStream, [&] {
      long reserved = 0;
      for (int i = 0; i < 4; ++i) io.ReadLong(reserved);
      char bytes[kReservedBytes];
      io.ReadBytes(bytes, kReservedBytes);
    });
    SavedSelection.clear();
    if (!io.ReadSubStream(kFieldDefsStream, [&] { io.ReadString(SavedSelection); })) SavedSelection.clear();
    io.ReadSubStream(kReservedTextStream, [&] {
      std::string ignored;
      for (int i = 0; i < kReservedTexts; ++i) io.ReadString(ignored);
    });
  }
  // Records without this flag use their conditions whenever they have any.
  if (!io.ReadSubStream(kFilterStream, [&] { io.ReadBool(bUseFilter); }))
    bUseFilter = Parameters.GetItemsInContainer() > 0;
  // Read into locals first, so a missing block gives the defaults below and not a mixture with
  // earlier values.
  bool each = false, collect = false;
  long limit = 10;
  char separator[5] = {};
  if (io.ReadSubStream(kCollectStream, [&] {
        io.ReadBool(each);
        io.ReadBool(collect);
        io.ReadLong(limit);
        io.ReadText(separator, sizeof separator);
      })) {
    bEnteredForEachRecord = each;
    bCollect = collect;
    CollectLimit = static_cast<int32_t>(limit);
    // Zeroed throughout before at most four bytes are copied, so the separator always ends.
    std::memset(CollectSeparator, 0, sizeof CollectSeparator);
    std::memcpy(CollectSeparator, separator, std::min<size_t>(std::strlen(separator), 4));
  } else {
    bEnteredForEachRecord = false;
    bCollect = false;
    CollectLimit = 10;
    std::memset(CollectSeparator, 0, sizeof CollectSeparator);
  }
  return true;
}

void RegisterLookupFunction() {
  // The factory receives an operator's common part and gives back a lookup function that holds a
  // copy of it.
  RegisterFunctionKind(OpDatabaseLookup,
                       [](const TOperator& common) -> std::unique_ptr<TOperator> { return std::make_unique<TSeekOperator>(common); });
}
