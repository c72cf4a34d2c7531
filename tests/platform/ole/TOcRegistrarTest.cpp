/*
 * These tests run a registrar on different command lines and look at what it leaves in the
 * registry and in its own flags. The registrar takes the application's table, a factory, the
 * command line and the document templates; merely building it with a registration option changes
 * the registry, while Run is what calls the factory. Results are read back through the default
 * values of keys under HKEY_CLASSES_ROOT.
 */
#include "platform/core/Folders.h"
#include "platform/framework/TApplication.h"
#include "platform/ole/TOcRegistrar.h"
#include "platform/registry/Registry.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::platform::RegGetString;

const TRegList kApp = {{"progid", "Test.Application"}, {"clsid", "{11111111-2222-3333-4444-555555555555}"},
                       {"description", "Test App"}, {"cmdline", "/Automation"}};

// Reads the default value, the one with the empty name. A key that cannot be opened gives
// "<missing>", so a test can check that a key is gone.
std::string DefaultOf(const std::string& key) {
  HKEY h = 0;
  std::string v;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
  RegGetString(h, "", &v);
  RegCloseKey(h);
  return v;
}

class TOcRegistrarTest : public kadro::test::KadroTest {
 protected:
  TDocTemplate doc{TRegList{{"progid", "Test.Doc.1"}, {"description", "Test Doc"}, {"extension", "tdc"},
                            {"docfilter", "*.tdc"}, {"docflags", "0x00200002"}}};
  // Has an extension like the template above but other docflags and no docfilter; the registration
  // test expects that its extension is not written.
  TDocTemplate hidden{TRegList{{"progid", "Test.Hidden.1"}, {"description", "Hidden"}, {"extension", "thd"},
                               {"docflags", "0x02000002"}}};
};

TEST_F(TOcRegistrarTest, AnswersTheRegistrationOptions) {
  struct Case {
    const char* line;
    bool reg, unreg, any, embedding, automation;
  };
  // Options start with '-' or '/', ignore letter case and must match as a whole word, so
  // "-RegServerX" is none. "-TypeLib" counts as a registration option without asking to register
  // or unregister. Words behind the option do not disturb it.
  const Case cases[] = {
      {"", false, false, false, false, false},
      {"-RegServer", true, false, true, false, false},
      {"/unregserver", false, true, true, false, false},
      {"-RegServerX", false, false, false, false, false},
      {"-TypeLib", false, false, true, false, false},
      {"-Embedding", false, false, false, true, false},
      {"/Automation a.lbl", false, false, false, false, true},
  };
  for (const auto& c : cases) {
    TOcRegistrar r(TRegList{}, nullptr, c.line, {});
    EXPECT_EQ(r.IsRegisterRequested(), c.reg) << c.line;
    EXPECT_EQ(r.IsUnregisterRequested(), c.unreg) << c.line;
    EXPECT_EQ(r.AnyRegOption(), c.any) << c.line;
    EXPECT_EQ(r.IsEmbedding(), c.embedding) << c.line;
    EXPECT_EQ(r.IsAutomation(), c.automation) << c.line;
  }
}

TEST_F(TOcRegistrarTest, RegisterWritesTheTableAndUnregisterRemovesIt) {
  // The expected commands are built from the running program's own path, because that is what the
  // registrar writes.
  const std::string program = kadro::platform::ProgramFile();
  { TOcRegistrar r(kApp, nullptr, "-RegServer", {&doc, &hidden}); }
  EXPECT_EQ(DefaultOf("Test.Application"), "Test App");
  EXPECT_EQ(DefaultOf("Test.Application\\CLSID"), "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(DefaultOf("CLSID\\{11111111-2222-3333-4444-555555555555}\\LocalServer32"),
            "\"" + program + "\" /Automation");
  EXPECT_EQ(DefaultOf("CLSID\\{11111111-2222-3333-4444-555555555555}\\ProgID"), "Test.Application");
  EXPECT_EQ(DefaultOf("Test.Doc.1\\DefaultIcon"), "\"" + program + "\",0");
  // The quotes around %1 keep a document path with blanks together as one argument.
  EXPECT_EQ(DefaultOf("Test.Doc.1\\shell\\open\\command"), "\"" + program + "\" \"%1\"");
  EXPECT_EQ(DefaultOf(".tdc"), "Test.Doc.1");
  EXPECT_EQ(DefaultOf(".thd"), "<missing>");  // its template does not register the extension

  { TOcRegistrar r(kApp, nullptr, "-UnregServer", {&doc, &hidden}); }
  for (const char* key : {"Test.Application", "CLSID\\{11111111-2222-3333-4444-555555555555}", "Test.Doc.1",
                          "Test.Hidden.1", ".tdc"})
    EXPECT_EQ(DefaultOf(key), "<missing>") << key;
}

TEST_F(TOcRegistrarTest, UnregisterKeepsAnExtensionAnotherProgramTookOver) {
  { TOcRegistrar r(kApp, nullptr, "-RegServer", {&doc}); }
  HKEY h = 0;
  // The key already exists from the registration, so this opens it, and its default value then
  // names another program's document type. Unregistering must leave it alone because it no longer
  // says "Test.Doc.1".
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".tdc", KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
  kadro::platform::RegSetString(h, "", "Other.Doc");
  RegCloseKey(h);
  { TOcRegistrar r(kApp, nullptr, "-UnregServer", {&doc}); }
  EXPECT_EQ(DefaultOf(".tdc"), "Other.Doc");
}

TEST_F(TOcRegistrarTest, RunBuildsRunsAndDeletesTheApplication) {
  // Its message loop returns at once with 17, a value that can be recognised as the result of Run.
  // The destructor reports through a pointer because the object is gone when the test looks.
  class TQuitApp : public TApplication {
   public:
    explicit TQuitApp(bool* deleted) : deleted_(deleted) {}
    ~TQuitApp() override { *deleted_ = true; }
    void InitMainWindow() override { SetMainWindow(new TFrameWindow(nullptr, "main")); }
    int MessageLoop() override { return 17; }
    bool* deleted_;
  };
  // Both variables are declared before the registrar, so they outlive it and the factory that
  // refers to them.
  bool deleted = false;
  TOcRegistrar* seen = nullptr;
  TOcRegistrar r(kApp, [&](TOcRegistrar& reg) -> std::unique_ptr<TApplication> {
    seen = &reg;
    return std::make_unique<TQuitApp>(&deleted);
  }, "", {});
  EXPECT_EQ(r.Run(), 17);
  EXPECT_EQ(seen, &r);
  // The registrar is still alive here, so it was Run that deleted the application, and the
  // registrar must not keep a pointer to it.
  EXPECT_TRUE(deleted);
  EXPECT_EQ(r.GetApplication(), nullptr);
}

}  // namespace
