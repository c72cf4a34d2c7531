// Every text id the program's code can show has its text in the English language module: the
// messages it reports, the texts it loads, the hints and tooltips of the commands its menus and
// bars offer. The code is read as it stands, so a new message without its text fails here and not
// in front of a user.
#include "platform/resources/ResourceModule.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// The folders whose code talks to the user.
const char* const kCodeFolders[] = {"app",       "automation", "database", "designwin", "functions",
                                    "label",     "labelfile",  "labelsetup", "objects", "printer",
                                    "printrun",  "rfid",       "richobjects", "services", "variables",
                                    "wizards",   "platform"};

struct TUse {
  std::string where;  // file:line
  std::string what;   // the argument as written
};

class ShownTextsTest : public kadro::test::KadroTest {
 protected:
  static fs::path SourceRoot() { return fs::path(kadro::test::FixturesDir()).parent_path().parent_path(); }

  // Every source file, read once.
  static const std::map<std::string, std::string>& Sources() {
    static const std::map<std::string, std::string> sources = [] {
      std::map<std::string, std::string> all;
      for (const char* folder : kCodeFolders)
        for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / folder)) {
          const std::string ext = entry.path().extension().string();
          if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            all[fs::relative(entry.path(), SourceRoot()).string()] = ReadFile(entry.path().string());
        }
      return all;
    }();
    return sources;
  }

  // Named numbers the code defines (constants and enumerators) with every value a name has.
  static std::map<std::string, std::set<unsigned>> NamedNumbers() {
    std::map<std::string, std::set<unsigned>> names;
    // "constexpr int kName = 1234;", "Name = 1234," in an enumeration; read line by line, since a
    // pattern over whole files would take seconds.
    static const std::regex constant(R"(\bconst(?:expr)?\s+(?:static\s+)?[\w:]+\s+([A-Za-z_]\w*)\s*=\s*(\d{2,6})\s*;)");
    static const std::regex enumerator(R"((?:^|[{,])\s*([A-Za-z_]\w*)\s*=\s*(\d{2,6})\s*(?=[,}]|$))");
    // A name inside a namespace block is known by its namespace too ("Msg::Import" and
    // "Cmd::Import" are different numbers).
    static const std::regex opens(R"(^namespace\s+(\w+)\s*\{)");
    for (const auto& [file, text] : Sources()) {
      size_t begin = 0;
      std::string space;
      while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        std::smatch opened;
        if (std::regex_search(line, opened, opens)) space = opened[1];
        if (line.rfind("}  // namespace", 0) == 0) space.clear();
        if (line.find('=') == std::string::npos || line.find("==") != std::string::npos) continue;
        const bool isConst = line.find("const") != std::string::npos;
        const std::regex& def = isConst ? constant : enumerator;
        if (!isConst && line.find(';') != std::string::npos) continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), def); it != std::sregex_iterator(); ++it) {
          const auto value = static_cast<unsigned>(std::stoul((*it)[2]));
          names[(*it)[1]].insert(value);
          if (!space.empty()) names[space + "::" + (*it)[1].str()].insert(value);
        }
      }
    }
    return names;
  }

  static int LineOf(const std::string& text, size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  }

  // The arguments of a call that opens at text[open] ('('), split at its top-level commas.
  static std::vector<std::string> Arguments(const std::string& text, size_t open) {
    std::vector<std::string> args(1);
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '(') {
        if (depth++ == 0) continue;
      } else if (c == ')') {
        if (--depth == 0) break;
      } else if (c == ',' && depth == 1) {
        args.emplace_back();
        continue;
      } else if (c == ';' || c == '{') {
        break;
      }
      args.back() += c;
    }
    return args;
  }

  // The id arguments of the calls that show a text: ReportError(window, ID ...),
  // ReportErrorEx(ID, ...), LoadResString(ID), a module's LoadString(ID), and the detail entries
  // a report shows under its message (AddEntry(ID, ...), the lookup's Entry(ID, ...), a check's
  // Explain(ID) of why it refused); and the
  // ids the functions answer from their evaluation, which a print run reports as they come.
  static std::vector<TUse> ShownIds() {
    std::vector<TUse> uses;
    const std::pair<const char*, size_t> calls[] = {{"ReportError(", 1},   {"ReportErrorEx(", 0}, {"LoadResString(", 0},
                                                    {"->LoadString(", 0},  {".LoadString(", 0},   {"AddEntry(", 0},
                                                    {"Entry(", 0},         {"Explain(", 0}};
    for (const auto& [file, text] : Sources())
      for (const auto& [name, index] : calls)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
          // Whole names only: "ReportError(" inside "MyReportError(" is another function.
          if (name[0] != '-' && name[0] != '.' && at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
            continue;
          const std::vector<std::string> args = Arguments(text, at + std::strlen(name) - 1);
          // LoadResString(module, id, text) names the module first.
          const size_t idAt = std::strcmp(name, "LoadResString(") == 0 && args.size() == 3 ? 1 : index;
          // Declarations and definitions of the functions themselves take no id.
          if (args.size() <= idAt || args[idAt].find("unsigned ") != std::string::npos ||
              args[idAt].find("int ") != std::string::npos || args[idAt].find("long ") != std::string::npos)
            continue;
          uses.push_back(TUse{file + ":" + std::to_string(LineOf(text, at)), args[idAt]});
        }
    // A function's evaluation answers a message id by a named constant ("return kNoRecord;").
    static const std::regex answered(R"(\breturn\s+(k[A-Z]\w*)\s*;)");
    for (const auto& [file, text] : Sources()) {
      if (file.size() < 12 || file.compare(file.size() - 12, 12, "Operator.cpp") != 0) continue;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), answered); it != std::sregex_iterator(); ++it)
        uses.push_back(TUse{file + ":" + std::to_string(LineOf(text, static_cast<size_t>(it->position()))), (*it)[1]});
    }
    return uses;
  }
};

TEST_F(ShownTextsTest, EveryTextIdTheCodeShowsHasItsEnglishText) {
  const kadro::platform::ResourceModule english("ENG");
  ASSERT_TRUE(english.IsLoaded());
  const auto names = NamedNumbers();
  static const std::regex token(R"((?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)|\b(\d{3,6})\b)");
  // Words of the language that an argument may hold besides its id.
  static const std::set<std::string> skip = {"static_cast", "int", "unsigned", "UINT", "const", "char", "nullptr"};
  std::vector<std::string> missing;
  size_t checked = 0;
  static const std::regex computed(R"([+*/]|\s-\s)");
  for (const TUse& use : ShownIds()) {
    // An id computed from a base names a range: the texts of its cases are checked by their own tests.
    if (std::regex_search(use.what, computed)) continue;
    for (auto it = std::sregex_iterator(use.what.begin(), use.what.end(), token); it != std::sregex_iterator(); ++it) {
      std::set<unsigned> ids;
      const std::string before = use.what.substr(0, static_cast<size_t>(it->position()));
      const std::string after = use.what.substr(static_cast<size_t>(it->position() + it->length()));
      const auto last = before.find_last_not_of(" \t\n");
      const bool member = last != std::string::npos && (before[last] == '.' || (before[last] == '>' && last > 0 && before[last - 1] == '-'));
      const auto next = after.find_first_not_of(" \t\n");
      const bool called = next != std::string::npos && after[next] == '(';
      if ((*it)[1].matched && (member || called)) continue;
      if ((*it)[2].matched) {
        ids.insert(static_cast<unsigned>(std::stoul((*it)[2])));
      } else if (!skip.count((*it)[1])) {
        // A variable or a parameter names no number: the call that hands it in is checked where
        // its value is written.
        const std::string whole = it->str();
        const auto split = whole.rfind("::");
        const auto qualifier = split == std::string::npos ? std::string::npos : whole.rfind("::", split - 1);
        const std::string qualified = split == std::string::npos ? std::string()
                                      : whole.substr(qualifier == std::string::npos ? 0 : qualifier + 2);
        auto found = qualified.empty() ? names.end() : names.find(qualified);
        if (found == names.end()) found = names.find((*it)[1]);
        if (found != names.end()) ids = found->second;
      }
      for (unsigned id : ids) {
        ++checked;
        if (!english.LoadString(id)) missing.push_back(use.where + ": " + std::to_string(id) + " (" + use.what + ")");
      }
    }
  }
  EXPECT_GT(checked, 200u);
  std::string report;
  for (const std::string& m : missing) report += m + "\n";
  EXPECT_TRUE(missing.empty()) << missing.size() << " texts missing:\n" << report;
}

// Every command button of the bars shows the command's hint text as its tooltip.
TEST_F(ShownTextsTest, EveryCommandButtonOfTheBarsHasItsTooltip) {
  const kadro::platform::ResourceModule english("ENG");
  const std::string bars = ReadFile((SourceRoot() / "platform/toolbars/TKBarWindow.cpp").string());
  static const std::regex button(R"(\{B::(?:Command|TextCommand), (\d+),)");
  std::vector<unsigned> missing;
  int buttons = 0;
  for (auto it = std::sregex_iterator(bars.begin(), bars.end(), button); it != std::sregex_iterator(); ++it) {
    ++buttons;
    const unsigned id = static_cast<unsigned>(std::stoul((*it)[1]));
    const auto text = english.LoadString(id);
    if (!text || text->find('\n') == std::string::npos) missing.push_back(id);
  }
  EXPECT_GT(buttons, 20);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// Every item of every menu the program shows has a status-bar hint: the part of its text before
// the first line feed, which the frame shows while the user is on the item. The placeholders of
// the lists the program fills (recent files, label windows) give the hint of each of their rows.
TEST_F(ShownTextsTest, EveryMenuItemHasItsStatusHint) {
  const kadro::platform::ResourceModule english("ENG");
  ASSERT_TRUE(english.IsLoaded());
  std::vector<std::string> missing;
  size_t items = 0;
  const std::function<void(unsigned, const std::vector<kadro::platform::MenuResourceItem>&)> walk =
      [&](unsigned menu, const std::vector<kadro::platform::MenuResourceItem>& list) {
        for (const auto& item : list) {
          if (item.kind == kadro::platform::MenuResourceItem::Popup) walk(menu, item.items);
          if (item.kind != kadro::platform::MenuResourceItem::Item) continue;
          ++items;
          const std::string text = english.LoadString(item.id).value_or(std::string());
          const std::string hint = text.substr(0, text.find('\n'));
          // A hint says what the item does: a sentence, not the item's own name again.
          if (!kadro::platform::ResourceModule::IsUsableText(hint) || hint.find(' ') == std::string::npos ||
              text.find('\n') == std::string::npos)
            missing.push_back("menu " + std::to_string(menu) + ", item " + std::to_string(item.id) + " \"" + item.text + "\"");
        }
      };
  for (unsigned id : english.MenuIds()) walk(id, english.LoadMenu(id)->items);
  EXPECT_GT(items, 100u);
  std::string report;
  for (const std::string& m : missing) report += m + "\n";
  EXPECT_TRUE(missing.empty()) << missing.size() << " items without a hint:\n" << report;
}

}  // namespace
