// Tools > Check digits: the check-digit library's tool, reached through the application's command.
#include <gtest/gtest.h>

#include "platform/checkdigit/TAlgo.h"
#include "platform/checkdigit/TCheckDigitDialog.h"
#include "services/CommandIds.h"
#include "services/GlobalServices.h"
#include "tests/app/AppWindowFixture.h"

namespace {

class CheckDigitToolTest : public kadro::test::AppWindowTest {
 protected:
  void TearDown() override {
    ReleaseCheckDigitLibrary();
    AppWindowTest::TearDown();
  }
};

// The user picks an algorithm, types data and reads the check characters and the whole code;
// data outside the algorithm's alphabet says so and shows no code.
TEST_F(CheckDigitToolTest, TheToolComputesWhatTheUserTypesWithTheAlgorithmPicked) {
  CreateCheckDigitLibrary(InHome(""), ResModule);
  const TAlgo& algo = *GlobalAlgo();
  const struct {
    const char* algorithm;
    const char* data;
    const char* check;  // "" with a message instead
    const char* code;
  } cases[] = {
      {"GS1 Modulo 10", "400638133393", "1", "4006381333931"},
      {"Luhn Modulo 10", "7992739871", "3", "79927398713"},
      {"ISBN Modulo 11", "030640615", "2", "0306406152"},
      {"Modulo 43", "code39", "W", "CODE39W"},  // small letters are raised for Code 39
      {"GS1 Modulo 10", "12A4", "", ""},
      {"GS1 Modulo 10", "", "", ""},
  };
  int runs = 0;
  SetDialogResponder([&](TWindow& window) {
    auto* dialog = dynamic_cast<TCheckDigitDialog*>(&window);
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return IDCANCEL;
    // It opens on the first algorithm and waits for data.
    EXPECT_EQ(dialog->Algorithm(), 0);
    EXPECT_EQ(dialog->Message(), "Type the data to compute its check characters.");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.algorithm) + " " + c.data);
      dialog->ChooseAlgorithm(algo.GetID(c.algorithm));
      dialog->TypeData(c.data);
      EXPECT_EQ(dialog->CheckCharacters(), c.check);
      EXPECT_EQ(dialog->CompleteCode(), c.code);
      EXPECT_EQ(dialog->Message().empty(), *c.check != '\0');
    }
    dialog->ChooseAlgorithm(algo.GetID("GS1 Modulo 10"));
    dialog->TypeData("12A4");
    EXPECT_EQ(dialog->Message(), "The data holds a character that this algorithm does not accept.");
    // Another algorithm takes the data already typed.
    dialog->TypeData("7992739871");
    dialog->ChooseAlgorithm(algo.GetID("Luhn Modulo 10"));
    EXPECT_EQ(dialog->CompleteCode(), "79927398713");
    ++runs;
    return IDCANCEL;
  });
  Command(Cmd::CheckDigits);
  EXPECT_EQ(runs, 1);
}

// Without the library the command does nothing.
TEST_F(CheckDigitToolTest, WithoutTheLibraryTheCommandOpensNothing) {
  int runs = 0;
  SetDialogResponder([&](TWindow&) {
    ++runs;
    return IDCANCEL;
  });
  Command(Cmd::CheckDigits);
  EXPECT_EQ(runs, 0);
}

}  // namespace
