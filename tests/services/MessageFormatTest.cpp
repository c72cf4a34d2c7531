#include "services/MessageFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageFormat, FillsTextAndNumberPlaceholdersInOrderAndLeavesTheRest) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {"Not with %s (%s).", {"two across", "two across"}, "Not with two across (two across)."},
      {"%d labels on %s", {"3", "roll"}, "3 labels on roll"},
      {"100%% sure: %s", {"yes"}, "100% sure: yes"},
      // Placeholders a translator may have typed stay literal and read no argument.
      {"%n %x %5s %p %s", {"a"}, "%n %x %5s %p a"},
      {"%s and %s", {"only"}, "only and "},
      {"ends with %", {}, "ends with %"},
      {"%s", {"%s%d"}, "%s%d"},  // an argument is never read as a format
      {"", {"x"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMessageText(c.format, c.args), c.expected) << c.format;
}

}  // namespace
