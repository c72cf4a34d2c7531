// Printing to a queue of a real print scheduler: the fixture starts a private CUPS scheduler with
// a queue whose device is a file, and the page printed arrives there as a PDF.
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinter.h"
#include "printer/TKadroPrinters.h"
#include "platform/framework/TPrintout.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/print/CupsQueues.h"
#include "platform/print/Printers.h"
#include "tests/printer/CupsScheduler.h"
#include "tests/support/KadroFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using kadro::test::CupsScheduler;
using ::testing::HasSubstr;

// The tests of this suite share one scheduler, and with it one output file and one job history.
// Each test points CUPS_SERVER at it and puts the earlier value back.
class CupsSchedulerTest : public kadro::test::KadroTest {
 protected:
  // Runs once, before the first test. A failed start is only remembered here, and SetUp turns it
  // into a skip or a failure for each test. The reason is copied first because it belongs to the
  // object being deleted.
  static void SetUpTestSuite() {
    scheduler_ = new CupsScheduler;
    if (!scheduler_->Start()) {
      startError_ = scheduler_->Error();
      delete scheduler_;
      scheduler_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    // The destructor stops the daemon and removes its folder; after a failed start the pointer is
    // null and the delete does nothing.
    delete scheduler_;
    scheduler_ = nullptr;
  }
  void SetUp() override {
    KadroTest::SetUp();
    if (!scheduler_) {
      // Where CI is exactly "true" a missing scheduler fails the test; elsewhere it is skipped.
      // Both macros return from SetUp, so CUPS_SERVER is left alone.
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true") FAIL() << "the print scheduler cannot start: " << startError_;
      GTEST_SKIP() << "the print scheduler cannot start (scripts/install-deps installs it): " << startError_;
    }
    // Kept as a copy, because the pointer from getenv may no longer hold after setenv.
    previous_ = std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER") : "";
    ::setenv("CUPS_SERVER", scheduler_->Socket().c_str(), 1);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a skip or failure in SetUp, hence the check: without a
    // scheduler the variable was never changed.
    if (scheduler_) ::setenv("CUPS_SERVER", previous_.c_str(), 1);
    KadroPrinters.Flush();
    KadroTest::TearDown();
  }

  // Waits for the queue's device file to be complete, then reads its text with pdftotext.
  static std::string PrintedText() {
    const std::string out = scheduler_->OutputFile();
    // Waits up to 150 times 100 ms, about 15 seconds. A size above zero could be a half-written
    // file, so the loop also looks for the marker that ends a PDF.
    for (int i = 0; i < 150; ++i) {
      std::error_code ec;
      if (std::filesystem::file_size(out, ec) > 0 && ReadFile(out).find("%%EOF") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The lone dash sends the text to standard output, and 2>&1 adds error messages, so a failed
    // conversion shows its reason in the assertion.
    FILE* pipe = ::popen(("pdftotext -layout '" + out + "' - 2>&1").c_str(), "r");
    std::string text;
    std::array<char, 512> buf{};
    while (pipe && std::fgets(buf.data(), buf.size(), pipe)) text += buf.data();
    if (pipe) ::pclose(pipe);
    return text;
  }

  // Static because GoogleTest makes a new fixture object for each test.
  static CupsScheduler* scheduler_;
  static std::string startError_;
  std::string previous_;
};

CupsScheduler* CupsSchedulerTest::scheduler_ = nullptr;
std::string CupsSchedulerTest::startError_;

TEST_F(CupsSchedulerTest, TheSchedulersQueuesAreInstalledPlainPrinters) {
  const auto queue = kadro::platform::FindPrinter(CupsScheduler::QueueName);
  ASSERT_TRUE(queue);
  EXPECT_TRUE(queue->IsCupsQueue);
  EXPECT_FALSE(queue->IsLabelPrinter());
  EXPECT_EQ(queue->Driver, "Kadro PDF File");
  EXPECT_EQ(queue->Port, "file://" + scheduler_->OutputFile());
  EXPECT_EQ(kadro::platform::CupsDefaultQueue(), CupsScheduler::QueueName);

  // The count is 1 because the private queue is the one printer there.
  EXPECT_EQ(VerifyPrinters(nullptr, false), 1);
  std::string name;
  GetDefaultLabelPrinter(name);
  EXPECT_EQ(name, CupsScheduler::QueueName);
  const DEVMODE* dm = GetPrinterDevMode(CupsScheduler::QueueName);
  ASSERT_NE(dm, nullptr);
  EXPECT_FALSE(HasKadroDriverData(*dm));
  // 9 is DMPAPER_A4, the default page size in the queue's PPD.
  EXPECT_EQ(dm->dmPaperSize(), 9);

  // Changed settings of a queue are kept for it.
  DEVMODE changed = *dm;
  // The change is made to a copy, since dm points to constant data. Reading the settings again
  // below shows that they were stored.
  changed.SetOrientation(DMORIENT_LANDSCAPE);
  ASSERT_EQ(kadro::platform::SetPrinterDevMode(*queue, changed), ERROR_SUCCESS);
  EXPECT_EQ(kadro::platform::GetPrinterDevMode(*queue)->dmOrientation(), DMORIENT_LANDSCAPE);
}

TEST_F(CupsSchedulerTest, APagePrintedToAQueueArrivesAsAPdfWithItsText) {
  ASSERT_EQ(VerifyPrinters(nullptr, false), 1);
  TKadroPrintDC dc("", CupsScheduler::QueueName, "", nullptr);
  ASSERT_TRUE(dc.IsValid()) << dc.LoadError();
  // These calls answer a positive number on success. They are asserted, not just expected, because
  // each step needs the one before it.
  ASSERT_GT(dc.StartDoc("Shipping labels", ""), 0);
  ASSERT_GT(dc.StartPage(), 0);
  TFont font("Liberation Sans", 100);
  dc.SelectObject(font);
  dc.TextOut(300, 300, "Parcel 4711 to Dock Seven");
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);
  // pdftotext finds this only if the line reached the PDF as text and not as a picture of it.
  EXPECT_THAT(PrintedText(), HasSubstr("Parcel 4711 to Dock Seven"));
}

// Three pages, drawn with their number.
class NumberedPages : public TPrintout {
 public:
  NumberedPages() : TPrintout("Numbered pages") {}
  // Pages count from 1, and the first false, at page 4, marks the end.
  bool HasPage(int page) override { return page <= 3; }
  void PrintPage(int page, const RECT& rect, unsigned) override {
    // A call with this left edge must draw nothing, so it returns before touching dc_.
    if (rect.left == -2) return;
    TFont font("Liberation Sans", 100);
    dc_->SelectObject(font);
    dc_->TextOut(300, 300, "Page " + std::to_string(page));
  }
};

// The jobs the queue has finished.
int CompletedJobs() {
  // lpstat inherits CUPS_SERVER and so asks the private scheduler. It prints one line per job, and
  // its errors are dropped so that they are not counted as jobs.
  FILE* pipe = ::popen((std::string("lpstat -W completed -o ") + CupsScheduler::QueueName + " 2>/dev/null").c_str(), "r");
  int lines = 0;
  std::array<char, 512> buf{};
  while (pipe && std::fgets(buf.data(), buf.size(), pipe)) ++lines;
  if (pipe) ::pclose(pipe);
  return lines;
}

// A long job split for the queue arrives as one job per part; into a file it stays one job.
TEST_F(CupsSchedulerTest, ASplitJobArrivesAsSeveralJobs) {
  ASSERT_EQ(VerifyPrinters(nullptr, false), 1);
  // The history may already hold jobs of earlier tests, so only the increase is compared.
  const int before = CompletedJobs();
  TKadroPrinter printer(CupsScheduler::QueueName);
  ASSERT_TRUE(printer.IsValid());
  // Two pages to a job: three pages make one job with pages 1 and 2 and another with page 3.
  printer.SetSplitJob(2);
  NumberedPages pages;
  ASSERT_TRUE(printer.BeginSession(pages, nullptr, false));
  EXPECT_TRUE(printer.PrintPageBands());
  EXPECT_TRUE(printer.EndSession());
  int jobs = 0;
  // The count is taken inside the condition, so jobs holds the latest figure even when the roughly
  // 20 seconds run out.
  for (int i = 0; i < 200 && (jobs = CompletedJobs() - before) < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(jobs, 2) << "pages 1-2 and page 3";
  // Both jobs go to the same device file. After waiting for the two of them, it holds the last
  // one, with page 3.
  EXPECT_THAT(PrintedText(), HasSubstr("Page 3"));
}

}  // namespace
