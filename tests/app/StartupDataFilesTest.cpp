// The data files start-up reads from the system folder: currencies, default pictures, the
// default-object blocks and the provider slots.
#include "app/StartupDataFiles.h"
#include "services/CurrencyTable.h"
#include "services/DefaultObjectBlocks.h"
#include "services/DefaultPictures.h"
#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "services/TExternalOpProvider.h"
#include "services/TKadroProfile.h"
#include "services/TRegProfile.h"
#include "platform/core/GlobalMemory.h"
#include "objects/TObjectDefaults.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TXOwl.h"
#include "services/StartState.h"
#include "variables/TFormat.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

using namespace kadro::platform;

namespace {

// Each test gets its own system folder below the test home and writes just the files it needs
// there. The readers fill program-wide tables, so the fixture empties those between tests.
class StartupDataFilesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    InstallStartupDataFiles();
    folder = InHome("system");
    std::filesystem::create_directories(folder);
    // Profile files are read through a cache. It is dropped whenever a file may have changed, so
    // that a reader sees the text on disk.
    DropProfileCache();
  }
  void TearDown() override {
    ReleaseCurrencyTable();
    ReleaseDefaultPictures();
    ReleaseExternalProviders();
    // Freeing sets the handles to 0, so this does no harm after a test that has already freed the
    // blocks itself.
    FreeDefaultObjectBlocks(blocks);
    DropProfileCache();
    RunLogPath.clear();
    KadroTest::TearDown();
  }
  // Gives back what WriteFile returns, which one test uses as the path of the file to change its
  // permissions.
  std::string Put(const std::string& name, const std::string& text) { return WriteFile(folder + "/" + name, text); }
  bool Exists(const std::string& name) { return std::filesystem::exists(folder + "/" + name); }

  std::string folder;
  // Starts zeroed, as TearDown passes it to the freeing function even after tests that never read
  // a block.
  HGLOBAL blocks[DefaultObjectKinds] = {};
};

TEST_F(StartupDataFilesTest, CurrenciesTakeNameAsSymbolAndRateAsDecimal) {
  Put("EURO.DEF",
      "[GENERAL]\nnCurrencies=4\n"
      "[CURRENCY1]\nName=Euro\nSymbol=EUR\nRate=1\n"
      "[CURRENCY2]\nName=Tolar\nRate=239.64\n"
      "[CURRENCY3]\nName=Euro\nSymbol=second\nRate=abc\n");
  // The count comes from nCurrencies and not from the sections found: three sections are written,
  // four entries come back.
  ASSERT_EQ(ReadCurrencyTable(folder), 4);
  EXPECT_EQ(CurrencyTable[0].Symbol, "EUR");
  EXPECT_EQ(CurrencyTable[1].Symbol, "Tolar");  // no symbol: the name stands for it
  EXPECT_DOUBLE_EQ(CurrencyTable[1].Rate, 239.64);
  EXPECT_DOUBLE_EQ(CurrencyTable[2].Rate, 0.0);  // not a number
  // The missing fourth section: empty name and symbol, the rate "1".
  EXPECT_EQ(CurrencyTable[3].Name, "");
  EXPECT_EQ(CurrencyTable[3].Symbol, "");
  EXPECT_DOUBLE_EQ(CurrencyTable[3].Rate, 1.0);
  // Lookups are exact and the first match wins.
  ASSERT_NE(FindCurrency("Euro"), nullptr);
  // The third section is named Euro as well, with the symbol "second", so "EUR" proves that the
  // first entry answered.
  EXPECT_EQ(FindCurrency("Euro")->Symbol, "EUR");
  EXPECT_EQ(FindCurrency("euro"), nullptr);
  ReleaseCurrencyTable();
  // The release resets the count together with the table; the lookup after it has to cope with no
  // table at all.
  EXPECT_EQ(CurrencyCount, 0);
  EXPECT_EQ(FindCurrency("Euro"), nullptr);
}

TEST_F(StartupDataFilesTest, NoCurrenciesFromMissingOrNonPositiveCounts) {
  EXPECT_EQ(ReadCurrencyTable(folder), 0);  // no file
  EXPECT_FALSE(CurrencyTable);
  // Zero, a negative number and a word give the same result: no table, even though a well-formed
  // CURRENCY1 section follows.
  for (const char* count : {"0", "-3", "many"}) {
    DropProfileCache();
    Put("EURO.DEF", std::string("[GENERAL]\nnCurrencies=") + count + "\n[CURRENCY1]\nName=Euro\n");
    EXPECT_EQ(ReadCurrencyTable(folder), 0) << count;
    EXPECT_EQ(FindCurrency("Euro"), nullptr);
  }
}

TEST_F(StartupDataFilesTest, DefaultPicturesKeepFileOrderAndFillGaps) {
  // The lower-case name start-up checks for is the same file.
  Put("pictures.def",
      "[Default pictures]\nNumber of pictures=3\n"
      "PictureType1=1\nPicture1=DD.MM.YYYY\n"
      "PictureType2=3\nJustOutput2=1\n"
      "PictureType3=2\nPicture3=hh:mm\n");
  ASSERT_EQ(ReadDefaultPictures(folder), 3);
  EXPECT_EQ(DefaultPictures[0]->Picture, "DD.MM.YYYY");
  EXPECT_EQ(DefaultPictures[0]->Type, 1);
  EXPECT_FALSE(DefaultPictures[0]->JustOutput);
  // Picture2 is absent from the file, but its slot is kept with an empty text. Otherwise the third
  // picture would move up and no longer stand at its number minus one.
  EXPECT_EQ(DefaultPictures[1]->Picture, "");
  EXPECT_TRUE(DefaultPictures[1]->JustOutput);
  EXPECT_EQ(DefaultPictures[2]->Picture, "hh:mm");
  // Reading again replaces, it does not append.
  EXPECT_EQ(ReadDefaultPictures(folder), 3);
  std::filesystem::remove(folder + "/pictures.def");
  // With the old text still cached, the removed file could go on supplying its three pictures.
  DropProfileCache();
  EXPECT_EQ(ReadDefaultPictures(folder), 0);
}

// Spells a version as the four bytes of DEFVER.DV, lowest byte first: 260 is 0x0104 and becomes 04
// 01 00 00. The braces build the string from single characters, so zero bytes stay in it and
// Version(0) is four bytes long, not empty.
std::string Version(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                     static_cast<char>(v >> 24)};
}

TEST_F(StartupDataFilesTest, OlderDefaultObjectFilesAreRetiredExceptEllipseAndRichText) {
  const char* all[] = {"DR.DOB", "DL.DOB", "DE.DOB", "DI.DOB", "DT.DOB", "DG.DOB", "DB.DOB", "DP.DOB", "DRTF.DOB"};
  for (const char* f : all) Put(f, "x");
  // One below the current version 260, so the file is sound but old.
  Put("DEFVER.DV", Version(259));
  ReadDefaultObjectBlocks(folder, blocks);
  for (const char* f : all) {
    bool kept = std::strcmp(f, "DE.DOB") == 0 || std::strcmp(f, "DRTF.DOB") == 0;
    EXPECT_EQ(Exists(f), kept) << f;
  }
  // The version is brought up to date in the same call, so files written from now on are not
  // retired at the next start.
  EXPECT_EQ(ReadFile(folder + "/DEFVER.DV"), Version(260));
  // Retiring comes before reading: the ellipse file that was kept is loaded, while the rectangle
  // file existed at the call and still gives no block.
  EXPECT_NE(blocks[DefaultEllipse], 0u);
  EXPECT_EQ(blocks[DefaultRectangle], 0u);
}

// No version file at all is treated like an old layout and retires the files, in contrast to a
// version file with unusable content, which keeps them.
TEST_F(StartupDataFilesTest, MissingVersionFileCountsAsOld) {
  Put("DT.DOB", "x");
  ReadDefaultObjectBlocks(folder, blocks);
  EXPECT_FALSE(Exists("DT.DOB"));
  EXPECT_EQ(ReadFile(folder + "/DEFVER.DV"), Version(260));
}

// A version file that holds no version is damage, not an old layout: every default-object file
// stays, the user is told once, and the file holds the current version afterwards.
TEST_F(StartupDataFilesTest, DamagedVersionFileKeepsEveryDefaultObjectFile) {
  const char* all[] = {"DR.DOB", "DL.DOB", "DE.DOB", "DI.DOB", "DT.DOB", "DG.DOB", "DB.DOB", "DP.DOB", "DRTF.DOB"};
  // One byte, no byte, five bytes that begin with a valid version, zero, one above the current
  // version, and all bits set. Both the length and the value must fit; 261 counts as damage,
  // whereas 259 in the test above is merely old.
  const std::string damaged[] = {std::string("\x01"), std::string(), Version(260) + "x", Version(0), Version(261),
                                 std::string("\xff\xff\xff\xff")};
  for (const std::string& versionFile : damaged) {
    SCOPED_TRACE(kadro::test::Hex(versionFile));
    // Each file's text names the file, so a swapped or rewritten file would be noticed as well as
    // a deleted one.
    for (const char* f : all) Put(f, std::string("defaults of ") + f);
    Put("DEFVER.DV", versionFile);
    RunLogPath = InHome("run.log");
    // The log starts empty in each round, so the count of lines below belongs to this damage
    // alone.
    std::filesystem::remove(RunLogPath);
    TDeskTop desk;
    desk.SystemDir = folder;
    LoadDefaultObjectBlocks(desk);
    for (const char* f : all) EXPECT_EQ(ReadFile(folder + "/" + f), std::string("defaults of ") + f);
    for (int kind = 0; kind < DefaultObjectKinds; ++kind) EXPECT_NE(DefaultObjectBlocks()[kind], 0u) << kind;
    EXPECT_EQ(ReadFile(folder + "/DEFVER.DV"), Version(260));
    const auto log = kadro::test::RunLogLines(RunLogPath);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Warning: " + DamagedVersionFileText(folder));
    // The next start finds a sound version file and says nothing.
    LoadDefaultObjectBlocks(desk);
    // The log was not cleared in between, so a count still at one means that the second load added
    // nothing.
    EXPECT_EQ(kadro::test::RunLogLines(RunLogPath).size(), 1u);
    // These are the program's own blocks, not the fixture's array, so TearDown would not free
    // them.
    FreeDefaultObjectBlocks(DefaultObjectBlocks());
  }
}

// Without a format the start ends; the message says whether the file could not be read (the
// folder's permissions) or was read and is damaged, naming the file.
TEST_F(StartupDataFilesTest, FormatsFailureSaysWhatIsWrongWithWhichFile) {
  RunLogPath = InHome("run.log");
  TDeskTop desk;
  desk.SystemDir = folder;
  // Loads with a fresh log and cache, expects the load to end by throwing an xmsg that says
  // "break", and returns the first log line, or an empty string if nothing was logged.
  auto messageOfLoad = [&] {
    std::filesystem::remove(RunLogPath);
    DropProfileCache();
    try {
      LoadGlobalFormats(desk);
      ADD_FAILURE() << "a start without formats goes on";
    } catch (const xmsg& e) {
      EXPECT_EQ(e.why(), "break");
    }
    const auto log = kadro::test::RunLogLines(RunLogPath);
    return log.empty() ? std::string() : log[0];
  };
  EXPECT_EQ(messageOfLoad(), "Error: " + FormatsFileErrorText(folder));
  Put("FORMATS.DEF", std::string("\x01\x02[FORMAT0]\nID=none\n\xff"));
  // A damaged file gets the same message: the application is reinstalled either way.
  EXPECT_EQ(messageOfLoad(), "Error: " + FormatsFileErrorText(folder));
  // A single usable format is enough for the load to go through.
  Put("FORMATS.DEF", "[FORMAT0]\nID=0\nName=All\nCodes=1..255\n");
  DropProfileCache();
  EXPECT_NO_THROW(LoadGlobalFormats(desk));
  ClearFormatList();
}

// The user who started the program reads why it stops in a box; a start that serves automation
// or a job leaves it to the log and the error output, as nobody is there to press OK.
TEST_F(StartupDataFilesTest, AStartWithoutFormatsTellsTheUserInABoxUnlessNobodyWatches) {
  std::vector<TMessageBoxInfo> boxes;
  // Records the box and answers OK at once, so that no test waits for a person.
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box);
    return IDOK;
  });
  struct Case {
    const char* start;
    bool automation, unattended, silent;
    size_t boxes;
  } cases[] = {{"from the desktop", false, false, false, 1},
               {"for automation", true, false, false, 0},
               {"for a job file", false, true, false, 0},
               {"silent", false, false, true, 0}};
  for (const Case& c : cases) {
    boxes.clear();
    // The three switches are set on the global DeskTop and on SilentSwitch, while the local desk
    // only supplies the folder. The choice between box and log follows the globals.
    DeskTop.AutomationLaunch = c.automation;
    DeskTop.UnattendedStart = c.unattended;
    SilentSwitch = c.silent;
    TDeskTop desk;
    desk.SystemDir = folder;
    // The start ends in each of the four cases; only the way of telling it differs.
    EXPECT_THROW(LoadGlobalFormats(desk), xmsg) << c.start;
    ASSERT_EQ(boxes.size(), c.boxes) << c.start;
    if (c.boxes == 1) {
      EXPECT_EQ(boxes[0].caption, "Error");
      EXPECT_EQ(boxes[0].text, FormatsFileErrorText(folder));
      EXPECT_EQ(boxes[0].owner, HWND{0});
      // The low four bits of a message box type hold its buttons. Masking them leaves out the icon
      // and other flags, which this test does not fix.
      EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
    }
  }
  // TearDown does not reset these globals, and a later test would otherwise run as an unattended
  // start.
  DeskTop.AutomationLaunch = DeskTop.UnattendedStart = SilentSwitch = false;
  SetMessageBoxResponder(nullptr);
}

TEST_F(StartupDataFilesTest, BlocksHoldTheFilesFirstBytesZeroFilled) {
  Put("DEFVER.DV", Version(260));
  // Longer than the text block but shorter than the barcode block: of these 600 bytes a 1024-byte
  // block holds all and fills the remaining 424 with zeros, while a 512-byte block keeps only the
  // first 512.
  Put("DB.DOB", std::string(600, '\x11'));
  Put("DT.DOB", std::string(600, '\x22'));
  Put("DL.DOB", "");
  // Taken away below is the right to write, not the right to read, and that alone is enough to get
  // no block.
  const std::string readOnly = Put("DR.DOB", "read only");
  ::chmod(readOnly.c_str(), 0444);
  ReadDefaultObjectBlocks(folder, blocks);

  ASSERT_NE(blocks[DefaultBarcode], 0u);
  ASSERT_EQ(GlobalSize(blocks[DefaultBarcode]), 1024u);
  auto* b = static_cast<const unsigned char*>(GlobalLock(blocks[DefaultBarcode]));
  // Offset 599 is the last byte from the file and 600 the first filler byte, so the two checks pin
  // down the exact border.
  EXPECT_EQ(b[599], 0x11);
  EXPECT_EQ(b[600], 0x00);
  EXPECT_EQ(b[1023], 0x00);
  GlobalUnlock(blocks[DefaultBarcode]);

  ASSERT_EQ(GlobalSize(blocks[DefaultText]), 512u);
  auto* t = static_cast<const unsigned char*>(GlobalLock(blocks[DefaultText]));
  EXPECT_EQ(t[511], 0x22);
  GlobalUnlock(blocks[DefaultText]);

  EXPECT_NE(blocks[DefaultLine], 0u);  // an empty file gives a zero block
  // Permission bits do not stop root from writing, so the check would fail in a container that
  // runs as root.
  if (::geteuid() != 0) {
    EXPECT_EQ(blocks[DefaultRectangle], 0u);  // no write access, no block
  }
  EXPECT_EQ(blocks[DefaultParagraph], 0u);  // no file
  EXPECT_TRUE(Exists("DB.DOB"));  // the current version deletes nothing
  FreeDefaultObjectBlocks(blocks);
  for (HGLOBAL h : blocks) EXPECT_EQ(h, 0u);
}

class ProviderSlotsTest : public StartupDataFilesTest {
 protected:
  // Rewrites the whole machine hive with one Special section. The values are lines in registry
  // file syntax, and a second call replaces the first.
  void Special(const std::string& values) {
    WriteFile(HivePath(HKEY_LOCAL_MACHINE), "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" +
                                                std::string(ProductRegistryKey) + "\\Special]\n" + values);
  }
};

TEST_F(ProviderSlotsTest, MissingEntriesLeaveTheirSlotEmptyAndFailuresKeepTheProvider) {
  // Three providers are announced, but the entry for the second is left out on purpose.
  Special("\"nExtProviders\"=dword:00000003\n\"ExtProviderClass1\"=\"Acme.Provider\"\n"
          "\"ExtProviderClass3\"=\"Broken.Provider\"\n");
  RunLogPath = InHome("run.log");
  std::vector<std::string> shown;
  TRegProfile special("Special", false, false);
  ReadExternalProviders(
      special,
      [](TExternalOpProvider& p) {
        if (p.ClassName == "Broken.Provider") throw TXOwl("Provider is not registered");
        p.FunctionName = "Lookup";
      },
      [&](const std::string& text) { shown.push_back(text); });
  ASSERT_TRUE(ExternalProviders[0]);
  // Number is the slot index plus one. The gap at 2 does not shift the later provider, which stays
  // number 3 in slot 2.
  EXPECT_EQ(ExternalProviders[0]->Number, 1);
  EXPECT_EQ(ExternalProviders[0]->FunctionName, "Lookup");
  EXPECT_FALSE(ExternalProviders[1]);
  ASSERT_TRUE(ExternalProviders[2]);
  EXPECT_EQ(ExternalProviders[2]->Number, 3);
  EXPECT_EQ(ExternalProviders[2]->ClassName, "Broken.Provider");
  // The text of the exception reaches the display callback once; the empty slot is not reported.
  EXPECT_EQ(shown, std::vector<std::string>{"Provider is not registered"});
  const std::string log = ReadFile(RunLogPath);
  EXPECT_NE(log.find(".CP: xxxx\r\n"), std::string::npos);
  EXPECT_NE(log.find("* ClassName: Acme.Provider\r\n"), std::string::npos);
  // Each run-log line carries its time; the broken provider gets no "INIT OK".
  size_t inits = 0;
  // Counts the occurrences by searching again from one character after each hit.
  for (size_t at = log.find("* INIT OK\r\n"); at != std::string::npos; at = log.find("* INIT OK\r\n", at + 1)) ++inits;
  EXPECT_EQ(inits, 1u);
  ReleaseExternalProviders();
  for (const auto& slot : ExternalProviders) EXPECT_FALSE(slot);
}

TEST_F(ProviderSlotsTest, OnlyFifteenProvidersAreRead) {
  // The value is hexadecimal: 00000014 is 20, five more than the slots that are read.
  std::string values = "\"nExtProviders\"=dword:00000014\n";
  for (int i = 1; i <= 20; ++i) values += "\"ExtProviderClass" + std::to_string(i) + "\"=\"P" + std::to_string(i) + "\"\n";
  Special(values);
  TRegProfile special("Special", false, false);
  int inits = 0;
  ReadExternalProviders(special, [&](TExternalOpProvider&) { ++inits; }, nullptr);
  EXPECT_EQ(inits, 15);
  ASSERT_TRUE(ExternalProviders[14]);
  // Slot 14 holds the fifteenth entry, P15, so the surplus is cut from the end of the list.
  EXPECT_EQ(ExternalProviders[14]->ClassName, "P15");
}

}  // namespace

namespace {

// The currencies the program ships read as they are meant: the euro first, its sign as symbol.
TEST_F(StartupDataFilesTest, ShippedCurrencyFileReads) {
  const std::string shipped = kadro::test::BuildDir() + "/share/kadro";
  ASSERT_EQ(ReadCurrencyTable(shipped), 21);
  EXPECT_EQ(CurrencyTable[0].Name, "Euro");
  EXPECT_EQ(CurrencyTable[0].Symbol, "\xE2\x82\xAC");
  ASSERT_NE(FindCurrency("Deutsche Mark"), nullptr);
  EXPECT_DOUBLE_EQ(FindCurrency("Deutsche Mark")->Rate, 1.95583);
}

}  // namespace

namespace {

// Random damage to each start-up file: the readers take what they can and never crash, hang or
// read out of bounds (the sanitizer build watches the latter). Bounded so that CI stays quick.
TEST_F(StartupDataFilesTest, ReadersSurviveRandomDamage) {
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"EURO.DEF", "[GENERAL]\nnCurrencies=2\n[CURRENCY1]\nName=Euro\nSymbol=EUR\nRate=1\n"
                   "[CURRENCY2]\nName=Tolar\nRate=239.64\n"},
      {"PICTURES.DEF", "[Default pictures]\nNumber of pictures=2\nPictureType1=1\nPicture1=DD.MM.YYYY\n"
                       "PictureType2=2\nPicture2=hh:mm\nJustOutput2=1\n"},
      {"FORMATS.DEF", "[FORMAT0]\nID=0\nName=All\nCan increment=true\nCodes=1..255\n"
                      "[FORMAT1]\nID=1\nName=Digits\nDefault pad character=<#30>\nCodes=48..57\n"},
      {"DEFVER.DV", Version(260)},
  };
  // Mostly characters with a meaning in these files, such as brackets, equals signs and line ends,
  // because damage there reaches more of the parsing than random bytes would.
  const char alphabet[] = "[]=\n\r.,<>#0123456789-abcxyz \xff";
  // A fixed seed gives the same damage in each run, so a failure can be repeated.
  uint32_t seed = 4711;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, so the lowest eight are dropped.
    return seed >> 8;
  };
  for (int round = 0; round < 100; ++round) {
    for (const auto& f : files) {
      // Each round damages the sound text afresh with one to three edits; the damage does not pile
      // up over the rounds.
      std::string text = f.text;
      for (int e = 1 + static_cast<int>(next() % 3); e > 0; --e) {
        // The position may equal the length, which is valid for inserting at the end. Erasing and
        // overwriting need an existing byte and check for it.
        const size_t at = next() % (text.size() + 1);
        switch (next() % 3) {
          case 0: if (at < text.size()) text.erase(at, 1 + next() % 6); break;
          case 1: text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
          default: if (at < text.size()) text[at] = static_cast<char>(next());
        }
      }
      Put(f.name, text);
    }
    // Written anew in each round, since a damaged version that reads as an old one makes the
    // reader delete this file.
    Put("DT.DOB", "text defaults");
    DropProfileCache();
    ReadCurrencyTable(folder);
    ReadDefaultPictures(folder);
    ClearFormatList();
    // This overload takes the folder and is expected to return even when no format survives. The
    // one that takes a TDeskTop throws in that case, which would end the test here.
    LoadGlobalFormats(folder);
    ClearFormatList();
    ReadDefaultObjectBlocks(folder, blocks);
    FreeDefaultObjectBlocks(blocks);
  }
}

}  // namespace
