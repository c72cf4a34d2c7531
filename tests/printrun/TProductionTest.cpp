#include <gtest/gtest.h>

#include "functions/TConcOperator.h"
#include "functions/TDateAddOperator.h"
#include "richobjects/CreateObjectOfKind.h"
#include "services/TPrintOptions.h"
#include "printrun/TProduction.h"
#include "richobjects/TRTFText.h"
#include "platform/core/SystemTime.h"
#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "variables/TPromptVar.h"
#include "variables/TClockVar.h"
#include "variables/TDatePicture.h"
#include "variables/TFormat.h"
#include "tests/printrun/PrintRunFixture.h"

namespace {

// One planned page: its position states ("1" a label, "0" empty) and the copies of its groups.
struct Page {
  std::string states;
  int copies;
};

class ProductionTest : public PrintRunTest {
 protected:
  // Plans a run the way the print-out asks for it, page by page, without printing.
  std::vector<Page> Plan(int quantity, int skip) {
    InitPrintOptions(options);
    options.Quantity = quantity;
    options.SkipLabels = skip;
    TPrintParamRecord param;
    TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
    production.BeginRun();
    std::vector<Page> pages;
    int r = production.NextLabel(true, nullptr);
    for (int guard = 0; r == 0 && guard < 100; ++guard) {
      Page p;
      for (int i = 0; i < production.LabelsPerPage; ++i) p.states += static_cast<char>('0' + production.GetPositionState(i));
      p.copies = param.Copies;
      pages.push_back(p);
      if (production.Produced >= quantity) break;
      r = production.NextLabel(false, nullptr);
    }
    values.clear();
    watchedValues.clear();
    for (int i = 0; i < production.LabelsPerPage; ++i) {
      TKadroContents v;
      counter->GetValueAt(i, v);
      values.push_back(v.Narrow());
      if (watched == nullptr) continue;
      TKadroContents w;
      watched->GetValueAt(i, w);
      watchedValues.push_back(w.Narrow());
    }
    production.EndRun();
    return pages;
  }
  std::vector<std::string> values;  // the counter in the last page's slots
  TVar* watched = nullptr;          // another variable whose slots a test reads
  std::vector<std::string> watchedValues;
};

// Quantities, skipped positions, sheets across and down, copies made by the printer for groups
// of identical labels, and counters that keep a value for several labels.
TEST_F(ProductionTest, PagesArePlannedAsTheQuantityCopiesAndCountersAsk) {
  struct Case {
    const char* name;
    bool plain;           // a plain printer (no label driver)
    int across, down;
    bool devModeCopies;   // the printer may copy a group of identical labels
    bool counting;        // the counter counts (else every label is alike)
    int labelsPerValue;
    int quantity, skip;
    std::vector<Page> pages;
  } cases[] = {
      {"7 on a 3 x 2 sheet", true, 3, 2, false, true, 1, 7, 0, {{"111111", 1}, {"100000", 1}}},
      {"skipping 2 of the first sheet", true, 3, 2, false, true, 1, 7, 2, {{"001111", 1}, {"111000", 1}}},
      // A group of copies begun at a skipped position fills the positions left; the rest of it
      // goes on the next sheet.
      {"7 alike from a skip, sheets copied", true, 3, 2, true, false, 1, 7, 2, {{"001111", 4}, {"111000", 3}}},
      {"7 alike from a skip on the driver", false, 3, 2, false, false, 1, 7, 2, {{"001111", 4}, {"111000", 3}}},
      {"50 alike, sheets copied", true, 3, 2, true, false, 1, 50, 0, {{"111111", 48}, {"110000", 2}}},
      {"50 alike, no copies", true, 3, 2, false, false, 1, 50, 0,
       {{"111111", 6}, {"111111", 6}, {"111111", 6}, {"111111", 6}, {"111111", 6}, {"111111", 6}, {"111111", 6},
        {"111111", 6}, {"110000", 2}}},
      {"3 per value, the driver copies", false, 1, 1, false, true, 3, 9, 0, {{"1", 3}, {"1", 3}, {"1", 3}}},
      {"alike on the driver: one page of copies", false, 1, 1, false, false, 1, 10, 0, {{"1", 10}}},
      {"2 x 1 sheet, counter per label", false, 2, 1, false, true, 1, 3, 0, {{"11", 1}, {"10", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    MakeLabel("kadro-tl203.model", c.across, c.down, c.plain);
    label->DevModeCopiesOption = c.devModeCopies;
    counter->Count = c.labelsPerValue;
    if (!c.counting) counter->VarIncrement.IncrementType = 0;
    const std::vector<Page> pages = Plan(c.quantity, c.skip);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].states, c.pages[i].states) << "page " << i + 1;
      EXPECT_EQ(pages[i].copies, c.pages[i].copies) << "page " << i + 1;
    }
  }
}

// Each position of a page holds its own values: 7 labels of a counter on a 3 x 2 sheet put
// 7 into the second sheet's first position.
TEST_F(ProductionTest, EachPositionKeepsItsOwnValues) {
  MakeLabel("", 3, 2, true);
  Plan(7, 0);
  EXPECT_EQ(values[0], "000007");
  Plan(4, 0);
  EXPECT_EQ(values, (std::vector<std::string>{"000008", "000009", "000010", "000011", "", ""}));
}

// A function's output is planned per position as the variables it is made of are: a lot text
// joined to the counter gives each position of a sheet its own text, and the printed sheet
// carries them.
TEST_F(ProductionTest, FunctionOutputsArePlannedPerPosition) {
  MakeLabel("", 3, 2, true);
  auto* lot = new TVar(label.get(), 5);
  lot->LongName = "Lot";
  std::snprintf(lot->Name, sizeof lot->Name, "%s", "Lot");
  lot->Length = 10;
  lot->Value = TKadroContents(std::string("LOT"));
  label->Vars.Add(lot);
  auto* marked = new TVar(label.get(), 6);
  marked->LongName = "Marked";
  std::snprintf(marked->Name, sizeof marked->Name, "%s", "Marked");
  marked->InputType = VarFunctionOutput;
  marked->Length = 40;
  label->Vars.Add(marked);
  auto join = std::make_unique<TConcOperator>(label.get(), 1, nullptr, 0);
  join->AppendEntry(lot);
  join->AppendEntry(counter);
  std::snprintf(join->Separator, sizeof join->Separator, "%s", "/");
  join->AddOutput(marked);
  label->Functions.Add(std::move(join));
  ASSERT_TRUE(greeting->LinkVariable(marked, false));
  watched = marked;
  // Planned outside a print run, the second sheet's first label is evaluated afresh, not left
  // with the output of the label before it. (Positions not planned keep what they held.)
  const std::vector<Page> pages = Plan(8, 0);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].states, "110000");
  watchedValues.resize(2);
  EXPECT_EQ(watchedValues, (std::vector<std::string>{"LOT/000007", "LOT/000008"}));
  ASSERT_TRUE(Print(4)) << lastError;
  const std::string text = PdfText(InHome("office.pdf"));
  if (!text.empty()) {
    for (const char* expected : {"LOT/000009", "LOT/000010", "LOT/000011", "LOT/000012"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// A date counted from another: the printed label carries the date the run computed from the
// date variable's value, not what the design view held.
TEST_F(ProductionTest, ADateAdditionPrintsTheDateItMoves) {
  MakeLabel("", 1, 1, true);
  auto datePictured = [&](TVar* v) {
    v->SetFormatID(6);
    v->SetPictureType(PictureDate);
    v->GetInputPicture()->SetText("DD.MM.YYYY");
    v->GetOutputPicture()->SetText("DD.MM.YYYY");
    v->Length = 10;
  };
  auto* made = new TVar(label.get(), 5);
  made->LongName = "Made";
  datePictured(made);
  made->Value = TKadroContents(std::string("31.01.2024"));
  label->Vars.Add(made);
  auto* due = new TVar(label.get(), 6);
  due->LongName = "Due";
  due->InputType = VarFunctionOutput;
  datePictured(due);
  due->Value = TKadroContents(std::string("01.01.2000"));
  label->Vars.Add(due);
  auto add = std::make_unique<TDateAddOperator>(label.get(), 1);
  add->AddInput(made);
  add->InVar = made;
  add->Months = 1;
  add->Days = 2;
  add->AddOutput(due);
  label->Functions.Add(std::move(add));
  ASSERT_TRUE(greeting->LinkVariable(due, false));
  ASSERT_TRUE(Print(1)) << lastError;
  const std::string text = PdfText(InHome("office.pdf"));
  if (!text.empty()) {
    // A month from 31 January 2024 is 29 February; two days more, 2 March.
    EXPECT_NE(text.find("02.03.2024"), std::string::npos) << text;
    EXPECT_EQ(text.find("01.01.2000"), std::string::npos) << text;
  }
}

// Batches every N labels: a trailing separator behind each batch (with the values of the label
// before it), a leading one before each batch (with the values of the label after it), or a new
// sheet for each batch. "3" a trailing, "2" a leading separator.
TEST_F(ProductionTest, BatchesBringSeparatorsAndNewSheets) {
  struct Case {
    const char* name;
    int size;
    bool leading, trailing, newPage;
    int quantity;
    std::vector<std::string> pages;
    std::vector<std::string> firstSheet;  // the counter in the first sheet's positions
    bool fillLeading, fillTrailing;  // the rest of the sheet stays empty behind a separator
  } cases[] = {
      {"trailing every 3", 3, false, true, false, 6, {"111311", "130000"},
       {"000001", "000002", "000003", "000003", "000004", "000005"}, false, false},
      {"leading every 2", 2, true, false, false, 4, {"211211"},
       {"000001", "000001", "000002", "000003", "000003", "000004"}, false, false},
      {"a new sheet every 2", 2, false, false, true, 5, {"110000", "110000", "100000"},
       {"000001", "000002", "", "", "", ""}, false, false},
      {"one batch, trailing at the end", 0, false, true, false, 3, {"111300"},
       {"000001", "000002", "000003", "000003", "", ""}, false, false},
      {"trailing every 3, the sheet ends behind it", 3, false, true, false, 6, {"111300", "111300"},
       {"000001", "000002", "000003", "000003", "", ""}, false, true},
      {"leading every 2, the sheet ends behind it", 2, true, false, false, 4, {"200000", "112000", "110000"},
       {"000001", "", "", "", "", ""}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    MakeLabel("", 3, 2, true);
    label->Batch.Mode = c.size > 0 ? 1 : 0;
    label->Batch.Size = c.size;
    label->Batch.Leading = c.leading;
    label->Batch.Trailing = c.trailing;
    label->Batch.NewPage = c.newPage;
    label->Batch.FillAfterLeading = c.fillLeading;
    label->Batch.FillAfterTrailing = c.fillTrailing;
    InitPrintOptions(options);
    options.Quantity = c.quantity;
    TPrintParamRecord param;
    TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
    production.BeginRun();
    std::vector<std::string> pages;
    std::vector<std::string> first;
    int r = production.NextLabel(true, nullptr);
    for (int guard = 0; r == 0 && guard < 20; ++guard) {
      std::string states;
      for (int i = 0; i < production.LabelsPerPage; ++i) states += static_cast<char>('0' + production.GetPositionState(i));
      if (pages.empty())
        for (int i = 0; i < production.LabelsPerPage; ++i) {
          TKadroContents v;
          if (production.GetPositionState(i) != 0) counter->GetValueAt(i, v);
          first.push_back(v.Narrow());
        }
      pages.push_back(states);
      if (production.Produced >= c.quantity && !production.TrailerPending && !production.SeparatorNext) break;
      r = production.NextLabel(false, nullptr);
    }
    production.EndRun();
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(first, c.firstSheet);
  }
}

// Batches by the value of a variable, and batches that end only where a condition holds; each
// case as the pages' position states.
TEST_F(ProductionTest, BatchesEndWhereAVariableChangesOrAConditionHolds) {
  struct Case {
    const char* name;
    std::function<void(TLabel&, TVar&)> settings;
    int quantity;
    std::vector<std::string> pages;
  } cases[] = {
      {"a new lot every 2 labels",
       [](TLabel& l, TVar& c) {
         c.Count = 2;
         l.Batch.Mode = 2;
         l.Batch.Variable = "Counter";
       },
       6, {"113113", "113000"}},
      {"every 2, but only where the counter reads 4",
       [](TLabel& l, TVar&) {
         l.Batch.Mode = 1;
         l.Batch.Size = 2;
         l.Batch.EndCondition = true;
         l.Batch.EndVariable = "Counter";
         l.Batch.EndValue = "000004";
       },
       6, {"111131", "100000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    MakeLabel("", 3, 2, true);
    label->Batch.Trailing = true;
    c.settings(*label, *counter);
    InitPrintOptions(options);
    options.Quantity = c.quantity;
    TPrintParamRecord param;
    TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
    production.BeginRun();
    std::vector<std::string> pages;
    int r = production.NextLabel(true, nullptr);
    for (int guard = 0; r == 0 && guard < 20; ++guard) {
      std::string states;
      for (int i = 0; i < production.LabelsPerPage; ++i) states += static_cast<char>('0' + production.GetPositionState(i));
      pages.push_back(states);
      if (production.Produced >= c.quantity && !production.TrailerPending && !production.SeparatorNext) break;
      r = production.NextLabel(false, nullptr);
    }
    production.EndRun();
    EXPECT_EQ(pages, c.pages);
  }
}

// The cutter of the label printer: the page action names its element (306) on every page, with
// a count where a cut is due: every 2 labels and at the end of the run.
TEST_F(ProductionTest, TheCutterCutsEveryNLabelsAndAtTheEnd) {
  MakeLabel();
  ASSERT_GT(label->GetVisor().GetObjectInfoCount(), 0) << "the model's printer has a cutter";
  label->GetSettings().CutterMode = true;
  label->GetSettings().DriverValue1 = 1;
  label->GetSettings().DriverValue2 = 2;
  InitPrintOptions(options);
  options.Quantity = 5;
  TPrintParamRecord param;
  TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
  production.BeginRun();
  std::vector<std::pair<int, int>> actions;
  int r = production.NextLabel(true, nullptr);
  for (int guard = 0; r == 0 && guard < 20; ++guard) {
    actions.emplace_back(param.PageAction, param.ActionCount > 0 ? 1 : 0);
    if (production.Produced >= 5) break;
    r = production.NextLabel(false, nullptr);
  }
  production.EndRun();
  EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{306, 0}, {306, 1}, {306, 0}, {306, 1}, {306, 1}}));
  // Without the cutter no action.
  label->GetSettings().CutterMode = false;
  TProduction plain(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
  plain.BeginRun();
  ASSERT_EQ(plain.NextLabel(true, nullptr), 0);
  EXPECT_EQ(param.PageAction, 0);
  plain.EndRun();
}

// The printer's cutter and batch action count labels of their own: a group of identical copies
// ends where the action falls, and the action's count says how many labels it covers.
TEST_F(ProductionTest, ThePrintersActionsBoundTheGroupsOfCopies) {
  struct Case {
    const char* name;
    bool cutter;           // else a batch action on the peeler (element 308: whole actions)
    int every;             // labels per cut or per batch
    bool counting;         // the counter counts every label
    int quantity;
    std::vector<int> copies;        // copies of each page
    std::vector<int> actionCounts;  // ActionCount after each page
    std::vector<std::pair<int, int>> actions;  // the page action and its count
  } cases[] = {
      {"a cut every 3 of 10 alike", true, 3, false, 10, {3, 3, 3, 1}, {3, 3, 3, 3}, {{306, 3}, {306, 3}, {306, 3}, {306, 1}}},
      {"a cut every 3, each label its own", true, 3, true, 4, {1, 1, 1, 1}, {0, 0, 1, 1}, {{306, 0}, {306, 0}, {306, 3}, {306, 1}}},
      {"a batch of 2 on the peeler takes whole batches", false, 2, false, 10, {10}, {2}, {{308, 10}}},
      {"a batch of 4 on the peeler, 6 alike", false, 4, false, 6, {4, 2}, {4, 4}, {{308, 4}, {308, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label = std::make_unique<TLabel>(false);
    label->BarServer = std::make_unique<TLabelBarServer>(&engine);
    label->Document = &document;
    MakeLabel();
    if (!c.counting) counter->VarIncrement.IncrementType = 0;
    label->GetSettings().CutterMode = c.cutter;
    if (c.cutter) {
      label->GetSettings().DriverValue1 = 1;
      label->GetSettings().DriverValue2 = c.every;
    } else {
      label->Batch.Mode = 1;
      label->Batch.Size = c.every;
      label->Batch.ActionKind = 308;
    }
    InitPrintOptions(options);
    options.Quantity = c.quantity;
    TPrintParamRecord param;
    TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
    production.BeginRun();
    std::vector<int> copies, counts;
    std::vector<std::pair<int, int>> actions;
    int r = production.NextLabel(true, nullptr);
    for (int guard = 0; r == 0 && guard < 20; ++guard) {
      copies.push_back(param.Copies);
      counts.push_back(production.ActionCount);
      actions.emplace_back(param.PageAction, param.ActionCount);
      if (production.Produced >= c.quantity) break;
      r = production.NextLabel(false, nullptr);
    }
    production.EndRun();
    EXPECT_EQ(copies, c.copies);
    EXPECT_EQ(counts, c.actionCounts);
    EXPECT_EQ(actions, c.actions);
  }
}

// A counter that follows another variable starts again at its lowest value on the first label
// where that variable's value changes: an item number within each lot.
TEST_F(ProductionTest, ACounterStartsAgainWhereTheVariableItFollowsChanges) {
  MakeLabel("", 3, 3, true);
  counter->Count = 3;  // the lot changes every 3 labels
  auto* item = new TVar(label.get(), 7);
  item->LongName = "Item";
  std::snprintf(item->Name, sizeof item->Name, "%s", "Item");
  item->SetFormatID(1);
  item->Length = 2;
  item->Value = TKadroContents(std::string("01"));
  item->VarIncrement.IncrementType = 1;
  item->VarIncrement.StepInt = 1;
  item->RollOver = item->VariableChange = true;
  item->MinMax = false;
  item->MinValue = TKadroContents(std::string("01"));
  item->SelectedVarName = "Counter";
  label->Vars.Add(item);
  ASSERT_TRUE(greeting->LinkVariable(item, false));
  watched = item;
  Plan(9, 0);
  EXPECT_EQ(values, (std::vector<std::string>{"000001", "000001", "000001", "000002", "000002", "000002", "000003",
                                              "000003", "000003"}));
  EXPECT_EQ(watchedValues, (std::vector<std::string>{"01", "02", "03", "01", "02", "03", "01", "02", "03"}));
  // Without the option the item counts on.
  item->VariableChange = false;
  item->Value = TKadroContents(std::string("01"));
  counter->Value = TKadroContents(std::string("000001"));
  Plan(4, 0);
  EXPECT_EQ(watchedValues[3], "04");
}

// A value given from outside for 2 labels, with no further values waiting: the run prints those 2
// labels and reports that it printed fewer than asked.
TEST_F(ProductionTest, AGivenValueEndsAfterItsLifetime) {
  MakeLabel();
  auto* given = new TVar(label.get(), 7);
  given->LongName = "Given";
  std::snprintf(given->Name, sizeof given->Name, "%s", "Given");
  given->Length = 10;
  given->Value = TKadroContents(std::string("GIVEN"));
  given->InputType = VarGiven;
  given->SavedKind = VarPlain;
  given->Lifetime = 2;
  label->Vars.Add(given);
  ASSERT_TRUE(greeting->LinkVariable(given, false));
  EXPECT_FALSE(Print(5));
  EXPECT_TRUE(std::filesystem::exists(Picture(1)));
  EXPECT_TRUE(std::filesystem::exists(Picture(2)));
  EXPECT_FALSE(std::filesystem::exists(Picture(3)));
}

// A clock the printer keeps cannot go into a text the program joins on a printer that keeps
// clocks: the program stamps it for the run, and hands it back to the printer afterwards. Every
// clock the program stamps takes the time its label is planned at.
TEST_F(ProductionTest, ClocksAreStampedForTheLabelsTheyArePlannedFor) {
  MakeLabel("kadro-tl203.model", 3, 1);
  auto* clock = new TClockVar(label.get());
  clock->ID = 7;
  clock->LongName = "Time";
  std::snprintf(clock->Name, sizeof clock->Name, "%s", "Time");
  clock->SetFormatID(7);
  clock->SetPictureType(PictureTime);
  clock->InputPicture->Text = clock->OutputPicture->Text = "HH:mm";
  clock->InputType = VarPrinterClock;
  label->Vars.Add(clock);
  auto* stamped = new TVar(label.get(), 8);
  stamped->LongName = "Stamped";
  std::snprintf(stamped->Name, sizeof stamped->Name, "%s", "Stamped");
  stamped->InputType = VarFunctionOutput;
  stamped->Length = 40;
  label->Vars.Add(stamped);
  auto join = std::make_unique<TConcOperator>(label.get(), 1, nullptr, 0);
  join->AppendEntry(clock);
  join->AppendEntry(counter);
  std::snprintf(join->Separator, sizeof join->Separator, "%s", " ");
  join->AddOutput(stamped);
  label->Functions.Add(std::move(join));
  ASSERT_TRUE(greeting->LinkVariable(stamped, false));
  ASSERT_TRUE(clock->IsPrinterClockInConcat());
  // Every reading of the clock is a minute later than the one before.
  int64_t now = int64_t{1700000000} * 1000;
  kadro::platform::SetClockForTesting([&] { return now += 60000; });
  InitPrintOptions(options);
  options.Quantity = 3;
  TPrintParamRecord param;
  {
    TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
    production.BeginRun();
    EXPECT_EQ(clock->InputType, VarClock);
    EXPECT_TRUE(clock->WasPrinterClock());
    ASSERT_EQ(production.NextLabel(true, nullptr), 0);
    std::vector<std::string> times;
    for (int i = 0; i < 3; ++i) {
      TKadroContents t;
      clock->GetValueAt(i, t);
      times.push_back(t.Narrow());
    }
    EXPECT_LT(times[0], times[1]);
    EXPECT_LT(times[1], times[2]);
    production.EndRun();
  }
  kadro::platform::SetClockForTesting(nullptr);
  EXPECT_EQ(clock->InputType, VarPrinterClock);
  // A label exported into the printer keeps the printer's clock.
  DeskTop.LabelExportMode = true;
  {
    TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
    production.BeginRun();
    EXPECT_EQ(clock->InputType, VarPrinterClock);
    production.EndRun();
  }
  DeskTop.LabelExportMode = false;
}

// A print with cleared values shows every asked value by its sample text and counts nothing on.
TEST_F(ProductionTest, APrintWithClearedValuesShowsSamplesAndCountsNothing) {
  MakeLabel("", 1, 1, true);
  auto* asked = new TPromptVar(label.get(), 7);
  asked->LongName = "Asked";
  std::snprintf(asked->Name, sizeof asked->Name, "%s", "Asked");
  asked->Length = 10;
  asked->DefaultType = 0;
  asked->Value = TKadroContents(std::string("ASKED"));
  asked->DefaultValue = TKadroContents(std::string("SAMPLE"));
  label->Vars.Add(asked);
  ASSERT_TRUE(greeting->LinkVariable(asked, false));
  watched = asked;
  PrintingClearedValues = true;
  Plan(1, 0);
  PrintingClearedValues = false;
  EXPECT_EQ(watchedValues, (std::vector<std::string>{"SAMPLE"}));
  EXPECT_EQ(counter->Value.Narrow(), "000001");
  // Without the mode the label prints the value asked for, and counts on.
  asked->Value = TKadroContents(std::string("ASKED"));
  Plan(1, 0);
  EXPECT_EQ(watchedValues, (std::vector<std::string>{"ASKED"}));
  EXPECT_EQ(counter->Value.Narrow(), "000002");
}

// The marker line prints on a run's first label only: that label is planned alone, so that the
// copies of the labels alike behind it go without the line.
TEST_F(ProductionTest, TheMarkerLinePrintsOnTheFirstLabelOnly) {
  MakeLabel();
  counter->VarIncrement.IncrementType = 0;
  // The line the printer binding adds to a new label when the preferences ask for it.
  TObject* line = Place(CreateObjectOfKind(label.get(), KindLine, label->NewObjectId()));
  line->MarkerLine = true;
  line->Rect = RECT{0, 2800, 5000, 2900};
  line->SetupUnits();
  ASSERT_TRUE(Print(3)) << lastError;
  // The first label alone, then the two alike as one page the printer prints twice.
  const std::string first = ReadFile(Picture(1)), second = ReadFile(Picture(2));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFile(Picture(3)), second);
  EXPECT_FALSE(std::filesystem::exists(Picture(4)));
  // Without the line the three alike are one page, printed three times.
  line->MarkerLine = false;
  for (int n = 1; n <= 3; ++n) std::filesystem::remove(Picture(n));
  ASSERT_TRUE(Print(3)) << lastError;
  EXPECT_EQ(ReadFile(Picture(3)), ReadFile(Picture(1)));
}

// A rich text keeps the text it was designed with: its own variable, which no function of the
// label fills, gives it nothing to print instead (it printed empty before).
TEST_F(ProductionTest, ARichTextWhoseVariableNoFunctionFillsPrintsItsOwnText) {
  MakeLabel();
  const std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs24 Organic apples\\par}";
  auto* rich = Place(new TRTFText(label.get(), label->NewObjectId(), 300, 300));
  rich->Rect = RECT{300, 300, 4700, 1900};
  rich->Contents = TKadroContents(rtf);
  rich->LinkRtfVariable();
  ASSERT_NE(rich->Variable, nullptr);
  ASSERT_EQ(rich->Variable->InputType, VarExternalOutput);
  InitPrintOptions(options);
  options.Quantity = 1;
  TPrintParamRecord param;
  TProduction production(nullptr, &label->GetPrinter(), label.get(), 0, &options, &param);
  production.BeginRun();
  ASSERT_EQ(production.NextLabel(true, nullptr), 0);
  EXPECT_EQ(production.PrepareLabel(0), 0);
  EXPECT_EQ(rich->Contents.Narrow(), rtf);
  production.EndRun();
}

}  // namespace
