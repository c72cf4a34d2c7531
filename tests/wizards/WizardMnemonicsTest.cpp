// Alt and a letter reach one control: on every page of every wizard and set-up dialog the program
// ships, and in every dialog, no two controls shown together mark the same letter.
#include "tests/wizards/WizardMnemonics.h"

#include "platform/resources/ResourceModule.h"

#include <gtest/gtest.h>

namespace {

using kadro::platform::DialogResource;
using kadro::platform::ResourceModule;
using kadro::test::MnemonicClashes;
using kadro::test::MnemonicOf;

// The frame that holds a page: the property pages have their own, every wizard shares one.
constexpr unsigned kWizardFrame = 44;
constexpr unsigned kPropertiesFrame = 97;

std::vector<std::string> Captions(const DialogResource& d) {
  std::vector<std::string> out;
  // A hidden control is one the page shows in some state: it counts as well.
  for (const auto& c : d.controls) out.push_back(c.text);
  return out;
}

TEST(WizardMnemonicsTest, ACaptionMarksOneLetterAndADoubledAmpersandIsPlain) {
  struct Case {
    const char* caption;
    std::optional<char> letter;
  };
  for (const Case& c : {Case{"&Next >", 'n'}, Case{"Show at s&tart", 't'}, Case{"Save && &Print", 'p'},
                        Case{"R&&D", std::nullopt}, Case{"Cancel", std::nullopt}, Case{"Trailing &", std::nullopt}})
    EXPECT_EQ(MnemonicOf(c.caption), c.letter) << c.caption;
  EXPECT_EQ(MnemonicClashes({"&Fixed", "&Finish", "&Next", "&next"}).size(), 2u);
  EXPECT_TRUE(MnemonicClashes({"&Back", "&Next >", "&Finish", "Cancel"}).empty());
}

TEST(WizardMnemonicsTest, EveryPageWithItsFrameAndEveryDialogMarksEachLetterOnce) {
  const ResourceModule module("ENG");
  ASSERT_TRUE(module.IsLoaded());
  const DialogResource* wizardFrame = module.LoadDialog(kWizardFrame);
  const DialogResource* propertiesFrame = module.LoadDialog(kPropertiesFrame);
  ASSERT_TRUE(wizardFrame && propertiesFrame);
  // The frame's own letters are what every page must leave free.
  for (const char letter : {'b', 'n', 'f', 's', 't'}) {
    bool marked = false;
    for (const std::string& c : Captions(*wizardFrame)) marked = marked || MnemonicOf(c) == letter;
    EXPECT_TRUE(marked) << letter;
  }
  std::vector<std::string> faults;
  const auto names = module.DialogNames();
  ASSERT_GT(names.size(), 30u);
  for (const std::string& name : names) {
    const bool properties = name.rfind("IDSEC_PROPERTIES_", 0) == 0;
    std::vector<std::string> shown = Captions(*module.LoadNamedDialog(name));
    for (std::string& c : Captions(properties ? *propertiesFrame : *wizardFrame)) shown.push_back(std::move(c));
    for (const std::string& clash : MnemonicClashes(shown)) faults.push_back(name + " " + clash);
  }
  for (const unsigned id : module.DialogIds())
    for (const std::string& clash : MnemonicClashes(Captions(*module.LoadDialog(id))))
      faults.push_back("dialog " + std::to_string(id) + " " + clash);
  std::string report;
  for (const std::string& f : faults) report += f + "\n";
  EXPECT_TRUE(faults.empty()) << report;
}

}  // namespace
