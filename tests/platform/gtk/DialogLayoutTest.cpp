// Every dialog template the program ships, laid out on the display at the theme's fonts and
// control sizes: no two controls over each other unless one holds the other (a group box), no
// caption or field cut short, and the window holds all of its contents.
#include "platform/dbengine/TDataSourceDialog.h"
#include "platform/dbengine/TFieldDefDialog.h"
#include "platform/dbengine/TRecordSelectDialog.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TModule.h"
#include "platform/servers/QuickPrintDialogServer.h"
#include "platform/utility/TPagedDialog.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace {

using kadro::test::GtkTest;

// The wizards' frame, and the frame of the property pages.
constexpr unsigned kWizardFrame = 44;
constexpr unsigned kPropertiesFrame = 97;

class DialogLayoutTest : public GtkTest {
 protected:
  static std::string Describe(const TDialog::TTemplatePlace& p) {
    std::ostringstream out;
    out << p.kind << ' ' << p.control->GetId() << " \"" << p.control->GetCaption() << "\" (" << p.control->Attr.X
        << ',' << p.control->Attr.Y << ' ' << p.control->Attr.W << 'x' << p.control->Attr.H << ')';
    return out.str();
  }
  static RECT Place(const TWindow& w) { return RECT{w.Attr.X, w.Attr.Y, w.Attr.X + w.Attr.W, w.Attr.Y + w.Attr.H}; }
  static bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  }
  static bool Meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }

  // What is wrong with a dialog as the display shows it, one line each.
  std::vector<std::string> Faults(TDialog& dlg) {
    std::vector<std::string> faults;
    std::vector<const TDialog::TTemplatePlace*> shown;
    for (const auto& p : dlg.TemplatePlaces())
      if (p.control->IsWindow() && p.control->IsWindowVisible()) shown.push_back(&p);
    for (const auto* p : shown) {
      const TWindow& c = *p->control;
      const RECT at = Place(c);
      if (at.right > dlg.Attr.W || at.bottom > dlg.Attr.H)
        faults.push_back("outside the window (" + std::to_string(dlg.Attr.W) + "x" + std::to_string(dlg.Attr.H) +
                         "): " + Describe(*p));
      // GTK gives a widget more than its place when the place is less than it must have.
      if (const auto real = Backend().ShownRect(c); real && (real->Width() > at.Width() || real->Height() > at.Height()))
        faults.push_back("shown larger than its place (" + std::to_string(real->Width()) + "x" +
                         std::to_string(real->Height()) + "): " + Describe(*p));
      if (p->kind != "EDITTEXT" && p->kind != "LISTBOX" && p->kind != "OWNERBUTTON" && !c.GetCaption().empty()) {
        auto need = Backend().NaturalSize(*p->control, 0);
        if (need && p->kind == "LTEXT" && need->cx > at.Width()) need = Backend().NaturalSize(*p->control, at.Width());
        if (need && (need->cx > at.Width() || need->cy > at.Height()))
          faults.push_back("cut (needs " + std::to_string(need->cx) + "x" + std::to_string(need->cy) +
                           "): " + Describe(*p));
      }
      if (p->kind == "COMBOBOX") {
        const auto need = Backend().NaturalSize(*p->control, 0);
        if (need && at.Height() > need->cy + need->cy / 2)
          faults.push_back("a combo box taller than its one line: " + Describe(*p));
      }
    }
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const RECT a = Place(*shown[i]->control), b = Place(*shown[j]->control);
        if (!Meet(a, b)) continue;
        // Controls the template puts in one place are alternatives: the dialog shows one of them.
        if (shown[i]->x == shown[j]->x && shown[i]->y == shown[j]->y && shown[i]->cx == shown[j]->cx) continue;
        if ((shown[i]->kind == "GROUPBOX" && Inside(b, a)) || (shown[j]->kind == "GROUPBOX" && Inside(a, b))) continue;
        faults.push_back("over each other: " + Describe(*shown[i]) + " and " + Describe(*shown[j]));
      }
    return faults;
  }

  void Check(TDialog& dlg, const std::string& name, std::vector<std::string>& all) {
    ASSERT_TRUE(dlg.Create()) << name;
    Backend().Flush(100);
    for (const std::string& f : Faults(dlg)) all.push_back(name + ": " + f);
    dlg.Destroy();
  }
};

TEST_F(DialogLayoutTest, EveryShippedTemplateShowsEveryControlWholeAndApart) {
  auto module = TModule::LoadLanguageModule("RESENG.DLL");
  ASSERT_TRUE(module->IsLoaded());
  const auto* resources = module->Resources();
  std::vector<std::string> faults;
  const auto ids = resources->DialogIds();
  const auto names = resources->DialogNames();
  ASSERT_GT(ids.size() + names.size(), 40u);
  for (unsigned id : ids) {
    TDialog dlg(nullptr, id, module.get());
    Check(dlg, "dialog " + std::to_string(id), faults);
  }
  // A page shows in the frame that holds it.
  for (const std::string& name : names) {
    const unsigned frame = name.rfind("IDSEC_PROPERTIES_", 0) == 0 ? kPropertiesFrame : kWizardFrame;
    TPagedDialog dlg(nullptr, {TWizzardCategory{name, 0}}, frame, module.get());
    Check(dlg, name, faults);
  }
  std::string report;
  for (const std::string& f : faults) report += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report;
}

// The quick-print dialog adds a row to its template for each prompted value, in columns side by
// side when there are many: laid out on the display with the most it shows (the production kind
// and the prompts), nothing overlaps or is cut, and up to 28 values leave the window within the
// screen (1280 x 1024 here), its buttons within reach.
TEST_F(DialogLayoutTest, TheQuickPrintDialogWithItsPromptedValuesShowsEveryControlWholeAndApart) {
  class Prompts : public TAutoDispatch {
   public:
    explicit Prompts(int count) : count_(count) {}
    TAutoVal Invoke(int32_t id, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
      static const char16_t* const names[] = {u"Batch number of the day", u"Weight", u"Shelf"};
      ok = true;
      if (id == 1) return TAutoVal(int32_t{count_});
      if (id == 2) return TAutoVal(names[args.at(0).AsLong() % 3]);
      if (id == 3) return TAutoVal(u"value");
      return TAutoVal(int32_t{1});
    }

   private:
    int count_;
  };
  // The print form, and the form that asks for the values alone (an export into the printer).
  struct Form {
    const char16_t* settings;
    int count;
  };
  const Form forms[] = {{u"Quantity=1,ProdKind=2,SetupFlags=8", 3}, {u"Quantity=1,ProdKind=2,SetupFlags=8", 14},
                        {u"Quantity=1,ProdKind=2,SetupFlags=8", 15}, {u"Quantity=1,ProdKind=2,SetupFlags=8", 28},
                        {u"Quantity=1,ProdKind=2,SetupFlags=8", 50}, {u"SetupFlags=128", 3},
                        {u"SetupFlags=128", 28}};
  for (const auto& [settings, count] : forms) {
    const bool valuesOnly = std::u16string_view(settings).find(u"128") != std::u16string_view::npos;
    std::vector<std::string> faults;
    int prompts = 0, quantities = 0;
    SetDialogResponder([&](TWindow& w) {
      auto& dlg = dynamic_cast<TDialog&>(w);
      Backend().Flush(100);
      for (const auto& p : dlg.TemplatePlaces()) {
        prompts += p.control->GetId() >= 200 && p.control->GetId() < 250;
        quantities += p.control->GetId() == 110;
      }
      faults = Faults(dlg);
      // Room for the window's title bar and a panel.
      if (count <= 28 && (dlg.Attr.W > 1280 || dlg.Attr.H > 1024 - 80))
        faults.push_back("larger than the screen: " + std::to_string(dlg.Attr.W) + "x" + std::to_string(dlg.Attr.H));
      dlg.PostMessage(WM_COMMAND, IDCANCEL);
      return 0;
    });
    kadro::platform::QuickPrintDialogServer server;
    std::vector<TAutoVal> args{TAutoVal(int32_t{0}), TAutoVal(settings), TAutoVal(),
                               TAutoVal(std::shared_ptr<TAutoDispatch>(std::make_shared<Prompts>(count))),
                               TAutoVal(int32_t{2})};
    bool ok = false;
    EXPECT_EQ(server.Invoke(2, TDispatchKind::Method, args, ok).AsLong(), 0);
    SetDialogResponder(nullptr);
    EXPECT_EQ(prompts, count);
    EXPECT_EQ(quantities, valuesOnly ? 0 : 1);
    std::string report;
    for (const std::string& f : faults) report += f + "\n";
    EXPECT_TRUE(faults.empty()) << count << " prompts" << (valuesOnly ? ", values alone" : "") << ":\n" << report;
  }
}

TEST_F(DialogLayoutTest, AFieldRowGrowsForItsCaptionAndADialogCentresOnTheScreen) {
  const std::string folder = InHome("module");
  WriteFile(folder + "/dialogs.txt",
            "DIALOG 700 \"Grow\" 0 0 120 60\n"
            "  LTEXT -1 \"A caption far longer than its cell:\" 4 6 30 10\n"
            "  EDITTEXT 101 \"\" 36 4 60 14\n"
            "  COMBOBOX 102 \"\" 36 22 60 80\n"
            "  LTEXT 103 \"One\\r\\nTwo\" 4 40 60 18\n"
            "END\n");
  TModule module("test", std::make_shared<kadro::platform::ResourceModule>(
                             kadro::platform::ResourceModule::FromFolder(folder, "TST")));
  TDialog dlg(nullptr, 700, &module);
  ASSERT_TRUE(dlg.Create());
  Backend().Flush(100);
  TWindow* edit = dlg.ChildWithId(101);
  TWindow* combo = dlg.ChildWithId(102);
  TWindow* lines = dlg.ChildWithId(103);
  ASSERT_TRUE(edit && combo && lines);
  // The field moved right of its whole caption and kept its column with the combo box below.
  const auto caption = Backend().NaturalSize(*dlg.TemplatePlaces().front().control, 0);
  ASSERT_TRUE(caption);
  EXPECT_GE(edit->Attr.X, caption->cx);
  EXPECT_EQ(combo->Attr.X, edit->Attr.X);
  EXPECT_EQ(combo->Attr.W, edit->Attr.W);
  // The combo box is one line high, not its list's height.
  EXPECT_LT(combo->Attr.H, 2 * edit->Attr.H);
  // CR LF is a line break: two lines, no glyph for the CR.
  const auto shown = Backend().ShownCaption(*lines);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->first, "One\nTwo");
  EXPECT_TRUE(Faults(dlg).empty());
  // Without an owner the dialog sits in the middle of the screen.
  const SIZE screen = Backend().ScreenSize();
  EXPECT_NEAR(dlg.Attr.X + dlg.Attr.W / 2, screen.cx / 2, 2);
  EXPECT_NEAR(dlg.Attr.Y + dlg.Attr.H / 2, screen.cy / 2, 2);
  dlg.Destroy();
}

// The database engine's dialogs change their templates as they open: the record selection drops
// its row of labels per record when labels are not counted so, and gives the names of many
// columns more lines. Each as it opens shows every control whole and apart, within the screen.
TEST_F(DialogLayoutTest, TheDatabaseEngineDialogsShowEveryControlWholeAndApartAsTheyOpen) {
  using namespace kadro::platform::dbengine;
  const auto threeRecords = [](long position, std::vector<std::string>& values) {
    if (position >= 3) return false;
    values = {std::to_string(position + 1), "Item " + std::to_string(position + 1)};
    return true;
  };
  std::vector<std::string> manyColumns;
  for (int i = 1; i <= 40; ++i) manyColumns.push_back("Column number " + std::to_string(i));
  TextFieldDefs defs;
  defs.Table = "orders";
  defs.Fields = {{"Code", "CHAR", 4, 0}, {"Quantity", "INTEGER", 6, 5}};
  struct Case {
    std::string name;
    std::function<std::unique_ptr<TDialog>()> make;
  };
  const Case cases[] = {
      {"records, labels per record",
       [&] {
         return std::make_unique<TRecordSelectDialog>(nullptr, std::vector<std::string>{"Code", "Name"}, threeRecords,
                                                      true, DbRecordSelection::Parse("2*3"));
       }},
      {"records",
       [&] {
         return std::make_unique<TRecordSelectDialog>(nullptr, std::vector<std::string>{"Code", "Name"}, threeRecords,
                                                      false, DbRecordSelection());
       }},
      {"records of 40 columns",
       [&] {
         return std::make_unique<TRecordSelectDialog>(nullptr, manyColumns, threeRecords, true, DbRecordSelection());
       }},
      {"field definitions", [&] { return std::make_unique<TFieldDefDialog>(nullptr, defs); }},
      {"SQLite file",
       [&] {
         return std::make_unique<TDataSourceDialog>(nullptr, "Driver=SQLITE\r\nDatabase=/tmp/x.db",
                                                    std::vector<std::string>{});
       }},
      {"text folder",
       [&] {
         return std::make_unique<TDataSourceDialog>(nullptr, "Driver=TEXT\r\nDatabase=/tmp", std::vector<std::string>{});
       }},
      {"ODBC source",
       [&] {
         return std::make_unique<TDataSourceDialog>(nullptr, "Driver=ODBC\r\nDSN=stock\r\nUser=anna",
                                                    std::vector<std::string>{"stock", "orders"});
       }},
  };
  const SIZE screen = Backend().ScreenSize();
  std::vector<std::string> faults;
  int perRecordHeight = 0, plainHeight = 0;
  for (const Case& c : cases) {
    std::unique_ptr<TDialog> dlg = c.make();
    ASSERT_TRUE(dlg->Create()) << c.name;
    Backend().Flush(100);
    EXPECT_TRUE(dlg->HasTemplate()) << c.name;
    for (const std::string& f : Faults(*dlg)) faults.push_back(c.name + ": " + f);
    if (dlg->Attr.W > screen.cx || dlg->Attr.H > screen.cy)
      faults.push_back(c.name + ": larger than the screen (" + std::to_string(dlg->Attr.W) + "x" +
                       std::to_string(dlg->Attr.H) + ")");
    if (c.name == "records, labels per record") perRecordHeight = dlg->Attr.H;
    if (c.name == "records") {
      plainHeight = dlg->Attr.H;
      EXPECT_EQ(dlg->ChildWithId(TRecordSelectDialog::QuantityId), nullptr);
    }
    dlg->Destroy();
  }
  EXPECT_LT(plainHeight, perRecordHeight) << "the row of labels per record leaves no gap";
  std::string report;
  for (const std::string& f : faults) report += f + "\n";
  EXPECT_TRUE(faults.empty()) << report;
}

}  // namespace
