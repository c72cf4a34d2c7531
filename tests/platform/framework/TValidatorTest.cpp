/*
 * Checks picture templates and character-set filters against sample texts. Each picture case asks
 * two questions of one text: may it stand while still being typed, and is it complete. The rows
 * drive one loop, so another template needs just another row.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/framework/TValidator.h"

namespace {

struct Case {
  const char* text;
  bool typed;      // IsValidInput
  bool completed;  // IsValid
};

// A number counts repeats only after a star: 3# wants the character 3 and then a digit, while
// *2#.## wants two digits before the point.
TEST(TValidatorTest, PictureTemplatesWithAlternativesGroupsAndRepeats) {
  struct Picture {
    const char* picture;
    std::initializer_list<Case> cases;
  } pictures[] = {
      {"[A,B,C]", {{"", true, true}, {"A", true, true}, {"C", true, true}, {"AB", false, false}, {"D", false, false}}},
      {"###-####", {{"555", true, false}, {"555-1234", true, true}, {"5551234", false, false}, {"55a", false, false}}},
      {"{#,?}", {{"7", true, true}, {"x", true, true}, {"-", false, false}}},
      {"*#", {{"", true, true}, {"123456", true, true}, {"12a", false, false}}},
      {"3#", {{"3", true, false}, {"31", true, true}, {"41", false, false}}},
      {"*2#.##", {{"12.34", true, true}, {"1.34", false, false}, {"12.", true, false}}},
      {"AB;,C", {{"AB,C", true, true}, {"AB", true, false}, {"ABC", false, false}}},
      {"{RED,GREEN}[ ##]", {{"GREEN", true, true}, {"GREEN 12", true, true}, {"RE", true, false}, {"BLUE", false, false}}},
  };
  for (const Picture& p : pictures) {
    TPXPictureValidator v(p.picture);
    for (const Case& c : p.cases) {
      // IsValidInput works on this string and IsValid on the table's text, so nothing the first
      // changes reaches the second.
      std::string text = c.text;
      EXPECT_EQ(v.IsValidInput(text, false), c.typed) << p.picture << " typed \"" << c.text << "\"";
      EXPECT_EQ(v.IsValid(c.text), c.completed) << p.picture << " completed \"" << c.text << "\"";
    }
  }
}

TEST(TValidatorTest, FilterSetsReadRangesAndLiteralDashes) {
  TFilterValidator v("0-9,.-");
  EXPECT_TRUE(v.IsValid("-1,234.5"));
  EXPECT_FALSE(v.IsValid("1/2"));
  // The two bytes of é are listed singly after X; d lies just past the range.
  TFilterValidator letters("a-cX\xC3\xA9");
  EXPECT_TRUE(letters.IsValid("abcX\xC3\xA9"));
  EXPECT_FALSE(letters.IsValid("d"));
  std::string typed = "bd";
  EXPECT_FALSE(letters.IsValidInput(typed, false));
}

}  // namespace
