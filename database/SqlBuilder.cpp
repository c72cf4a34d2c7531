/*
 * Turns a lookup definition into SQL and makes that SQL ready to run. BuildSelectStatement writes
 * the SELECT with a colon and a variable name for each compared value, doubling colons that belong
 * to names. SubstituteVariables later reads that text once, puts a question mark in place of each
 * placeholder and collects the values in the same order, so markers and values match by position.
 * MakeTopOneStatement shortens either form to a query for one row. The quoting done while building
 * and the scanning done while substituting depend on each other and have to change together.
 */
#include "database/SqlBuilder.h"

#include "functions/TSubsetOperator.h"
#include "database/TKadroDatabase.h"
#include "database/TSeekOperator.h"
#include "platform/core/TextConv.h"
#include "variables/TLabelCore.h"
#include "variables/TVar.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

using kadro::platform::CutUtf8;
using kadro::platform::EqualsNoCase;

namespace {

// Compared without regard to case in IsPlainIdentifier. Keep the array size equal to the number of
// words: a larger size would leave null pointers at the end, which the loop would pass on to
// EqualsNoCase.
constexpr std::array<const char*, 219> kReservedWords = {
    "ACTIVE", "ADD", "ALL", "AFTER", "ALTER", "AND", "ANY", "AS", "ASC", "ASCENDING", "AT", "AUTO",
    "AUTOINC", "AVG", "BASE_NAME", "BEFORE", "BEGIN", "BETWEEN", "BLOB", "BOOLEAN", "BOTH", "BY", "BYTES", "CLOSE",
    "CLOSED", "CATALOG", "CACHE", "CAST", "CHAR", "CHARACTER", "CHECK", "CHECK_POINT_LENGTH", "COLLATE", "COLUMN",
    "COMMIT", "COMMITTED", "COMPUTED", "CONDITIONAL", "CONSTRAINT", "CONTAINING", "COUNT", "CREATE", "CSTRING",
    "CURRENT", "CURSOR", "DATABASE", "DATE", "DAY", "DEBUG", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DESC",
    "DESCENDING", "DISTINCT", "DO", "DOMAIN", "DOUBLE", "DROP", "ELSE", "END", "ENTRY_POINT", "ESCAPE", "EXCEPTION",
    "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "EXTRACT", "FILE", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL",
    "FUNCTION", "GDSCODE", "GENERATOR", "GEN_ID", "GRANT", "GROUP", "GROUP_COMMIT_WAIT_TIME", "HAVING", "HOUR", "IF",
    "IN", "INT", "INACTIVE", "INDEX", "INNER", "INPUT_TYPE", "INSERT", "INTEGER", "INTO", "IS", "ISOLATION", "JOIN",
    "KEY", "LANGUAGE", "LONG", "LENGTH", "LOGFILE", "LOWER", "LEADING", "LEFT", "LEVEL", "LIKE", "LOG_BUFFER_SIZE",
    "MANUAL", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MESSAGE", "MIN", "MINUTE", "MODULE_NAME", "MONEY", "MONTH", "NAMES",
    "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUM_LOG_BUFFERS", "NUMERIC", "OF", "ON", "ONLY", "OPTION",
    "OR", "ORDER", "OUTER", "OUTPUT_TYPE", "OVERFLOW", "PAGE_SIZE", "PAGE", "PAGES", "PARAMETER", "PASSWORD", "PLAN",
    "POSITION", "POST_EVENT", "PRECISION", "PROCEDURE", "PROTECTED", "PRIMARY", "PRIVILEGES", "RAW_PARTITIONS",
    "RDB$DB_KEY", "READ", "REAL", "RECORD_VERSION", "REFERENCES", "RESERV", "RESERVING", "RETAIN", "RETURNING_VALUES",
    "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "SECOND", "SEGMENT", "SELECT", "SET", "SHARED", "SHADOW", "SCHEMA",
    "SINGULAR", "SIZE", "SMALLINT", "SNAPSHOT", "SOME", "SORT", "SQLCODE", "STABILITY", "STARTING", "STARTS",
    "STATISTICS", "SUB_TYPE", "SUBSTRING", "SUM", "SUSPEND", "TABLE", "THEN", "TIME", "TIMESTAMP", "TIMEZONE_HOUR",
    "TIMEZONE_MINUTE", "TO", "TRAILING", "TRANSACTION", "TRIGGER", "TRIM", "UNCOMMITTED", "UNION", "UNIQUE", "UPDATE",
    "UPPER", "USER", "VALUE", "VALUES", "VARCHAR", "VARIABLE", "VARYING", "VIEW", "WAIT", "WHEN", "WHERE", "WHILE",
    "WITH", "WORK", "WRITE", "YEAR"};

// Chosen field names are cut to this limit before they are compared with the sort and condition
// names; the larger limit below applies to names when Utf8Names is set.
constexpr size_t kNameCut = 99;
constexpr size_t kNarrowNameLimit = 255;

struct Quotes {
  std::string open, close;
};

// MSACCESS and EXCEL must match exactly, while MySQL may stand anywhere in the driver name. Any
// other driver gets double quotes.
Quotes QuotesFor(const std::string& driver) {
  if (driver == "MSACCESS") return {"[", "]"};
  if (driver == "EXCEL" || driver.find("MySQL") != std::string::npos) return {"`", "`"};
  return {"\"", "\""};
}

// open + name + close, the closing quote doubled inside the name so that it cannot end early.
std::string Quoted(const Quotes& q, const std::string& name) {
  std::string out = q.open;
  for (char c : name) {
    out += c;
    // Only the closing quote is doubled: for MSACCESS the name a]b becomes [a]]b], while an
    // opening bracket inside the name stays single.
    if (q.close.size() == 1 && c == q.close[0]) out += c;
  }
  return out + q.close;
}

std::string FromUtf8Name(const std::string& name, bool utf8) {
  return utf8 ? std::string(CutUtf8(name, kNarrowNameLimit)) : name;
}

struct SortItem {
  std::string name;
  bool descending = false;
  bool seen = false;
};

// Bytes from 0x80 up count as name characters, so a UTF-8 letter outside ASCII does not end a
// placeholder's name halfway.
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

std::string VarName(const TVar* v) { return v->LongName.empty() ? std::string(v->Name) : v->LongName; }

}  // namespace

bool IsPlainIdentifier(const std::string& name, bool allowDotAndDollar) {
  // An empty name passes as plain.
  if (name.empty()) return true;
  for (const char* word : kReservedWords)
    if (EqualsNoCase(name, word)) return false;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // strchr also finds the terminating zero of its list, hence the extra test; a zero byte is
    // then turned down by the control character check below. Bytes from 0x80 up pass as plain.
    if (std::strchr(" #%&@-+*/()^,?!:;'\"`[]", ch) != nullptr && ch != '\0') return false;
    if (c < 0x20 || c == 0x7F) return false;
    if ((ch == '$' || ch == '.') && !allowDotAndDollar) return false;
  }
  return true;
}

void EscapeColons(std::string& name) {
  // The search goes on two places further, behind both colons, or it would find the inserted one
  // again and never end. "a:b" becomes "a::b", which SubstituteVariables turns back into "a:b"
  // inside a quoted name.
  for (size_t at = name.find(':'); at != std::string::npos; at = name.find(':', at + 2)) name.insert(at, 1, ':');
}

std::string EscapeSingleQuotes(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string SplitDescending(const std::string& item, bool& descending) {
  // At least one character must stand before the suffix, so " DESC" alone remains a name. "Name
  // DESC" gives "Name" with descending set; the test is case-sensitive.
  descending = item.size() >= 6 && item.compare(item.size() - 5, 5, " DESC") == 0;
  return descending ? item.substr(0, item.size() - 5) : item;
}

// The sort list is built first, because the loop over the chosen fields marks which sort and
// condition columns are already selected. Those left unmarked are appended to the SELECT list
// afterwards. AdvancedOrder takes precedence over Index.
std::string BuildSelectStatement(const TSelectInput& in) {
  const Quotes q = QuotesFor(in.DriverType);
  // The sort list
  std::vector<SortItem> sort;
  if (!in.AdvancedOrder.empty()) {
    for (int n = 1;; ++n) {
      std::string item = ExtractDelimitedField(in.AdvancedOrder, n, '"', ',');
      // ExtractDelimitedField answers an empty string beyond the last field, which ends the loop.
      // An empty item in the middle ends it as well: "A,,B" sorts by A only.
      if (item.empty()) break;
      const size_t first = item.find_first_not_of(' ');
      item = first == std::string::npos ? std::string() : item.substr(first, item.find_last_not_of(' ') - first + 1);
      SortItem s;
      s.name = SplitDescending(item, s.descending);
      sort.push_back(s);
    }
  } else if (!in.Index.empty()) {
    sort.push_back({in.Index, false, false});
  }
  // Table reference and alias
  std::string alias, tableRef;
  // A plain table name, dots and dollars allowed, serves as its own alias. Any other name, and
  // every EXCEL table, is quoted and given the alias T, as in FROM "Order Items" T.
  if (IsPlainIdentifier(in.Table, true) && in.DriverType != "EXCEL") {
    alias = tableRef = in.Table;
  } else {
    alias = "T";
    tableRef = Quoted(q, in.Table);
  }
  // Writes a column for the conditions and the sort order: a plain name stands bare, anything else
  // is quoted behind the alias with its colons doubled, so that SubstituteVariables does not take
  // part of the name for a placeholder.
  auto column = [&](std::string name, bool plainTest) {
    name = FromUtf8Name(name, in.Utf8Names);
    if (plainTest && IsPlainIdentifier(name, false)) return name;
    EscapeColons(name);
    return alias + "." + Quoted(q, name);
  };
  // The three condition lists run in parallel by index; the shortest sets the count, so no index
  // goes past the end of another list.
  const size_t conditions = std::min({in.ConditionFields.size(), in.ConditionVariables.size(),
                                      in.ConditionOperators.size()});
  std::vector<bool> covered(conditions, false);
  // The chosen fields
  std::string sql = "SELECT ";
  for (size_t i = 0; i < in.Chosen.size(); ++i) {
    if (i) sql += ", ";
    const std::string name(CutUtf8(in.Chosen[i], kNameCut));
    for (SortItem& s : sort)
      if (s.name == name) s.seen = true;
    for (size_t c = 0; c < conditions; ++c) {
      if (in.ConditionFields[c] == name) covered[c] = true;
      // A condition on a sort column counts as covered too, since the sort column is either chosen
      // or appended below; otherwise it would be selected twice.
      for (const SortItem& s : sort)
        if (in.ConditionFields[c] == s.name) covered[c] = true;
    }
    std::string shown = in.Utf8Names ? std::string(CutUtf8(FromUtf8Name(name, true), kNameCut)) : name;
    if (IsPlainIdentifier(shown, false)) {
      sql += shown;
    } else {
      EscapeColons(shown);
      sql += alias + "." + Quoted(q, shown);
    }
  }
  // Sort columns and condition columns that were not chosen
  for (const SortItem& s : sort)
    if (!s.seen) sql += ", " + alias + "." + Quoted(q, FromUtf8Name(s.name, in.Utf8Names));
  for (size_t c = 0; c < conditions; ++c)
    if (!covered[c]) sql += ", " + alias + "." + Quoted(q, FromUtf8Name(in.ConditionFields[c], in.Utf8Names));
  // The table
  sql += "\r\nFROM " + tableRef;
  if (alias != tableRef) sql += " " + alias;
  // The conditions
  if (in.Where) {
    sql += "\r\nWHERE ";
    for (size_t c = 0; c < conditions; ++c) {
      if (c) sql += " AND\r\n          ";
      // Field Art, operator = and variable Nr give "Art = :Nr", which SubstituteVariables later
      // turns into "Art = ?" with the value of Nr.
      sql += column(in.ConditionFields[c], true) + " " + in.ConditionOperators[c] + " :" + in.ConditionVariables[c];
    }
  }
  // The sort order
  if (!sort.empty()) {
    sql += "\r\nORDER BY ";
    for (size_t i = 0; i < sort.size(); ++i) {
      if (i) sql += ", ";
      sql += column(sort[i].name, true);
      if (sort[i].descending) sql += " DESC";
    }
  }
  return sql;
}

namespace {

// A number never starts with a zero that another digit follows: "08123", a post code or a part
// number kept as text, is a text key. Bound as the number 8123 it would match no text "08123".
bool IsTextKey(const std::string& value) {
  // Leading blanks and signs are skipped first, so "-012" is a text key. "0" and "0.5" are not,
  // because no digit follows the zero directly.
  size_t i = value.find_first_not_of(" +-");
  return i != std::string::npos && i + 1 < value.size() && value[i] == '0' && value[i + 1] >= '0' && value[i + 1] <= '9';
}

// The value of one placeholder of variable v, typed by the conditions that compare it.
TBoundValue PlaceholderValue(TVar* v, TSeekOperator& f) {
  // Takes the variable's printed text and looks through the conditions for the field types it is
  // compared with. One agreed, known type decides how the value is bound; with none, or with
  // conflicting types, the variable's own format decides.
  TKadroContents printed;
  v->GetPrintText(printed, nullptr);
  std::string value = printed.Narrow();
  bool found = false, same = true, like = false;
  uint16_t type = 0;
  for (const auto& param : f.Parameters) {
    if (param->Variable != v) continue;
    TKadroField* field = f.FindField(param->Field);
    if (!field) continue;
    // Before the first query the cursor knows no fields: the type the definition read stays.
    if (f.Cursor && f.Cursor->Open) {
      if (const uint16_t known = f.Cursor->GetFieldType(param->Field)) field->Type = known;
    }
    if (found && field->Type != type) same = false;
    type = field->Type;
    found = true;
    if (param->Relation == 6) like = true;
  }
  const bool typed = found && same && type != 0;
  // Without a usable field type, a variable of FormatID 1 is bound as a number, unless its text
  // has a leading zero that must survive.
  if (!typed) return {v->FormatID == 1 && !IsTextKey(value) ? TBoundValue::Number : TBoundValue::Text, value};
  switch (type) {
    case 1:
    case 23:
    case 24:
    case 38:
      // The value becomes a search pattern: "AB" turns into "AB%", a prefix search, and for
      // MSACCESS into "%AB%". A value that already ends in % is left as it is.
      if (like) {
        const bool access = f.Database && f.Database->DriverType == "MSACCESS";
        if (value.empty())
          value = access ? "*" : "%";
        else if (value.back() != '%')
          value = access ? "%" + value + "%" : value + "%";
      }
      return {TBoundValue::Text, value};
    case 9:
    case 10:
    case 11:
    case 15:  // long texts are texts too
    case 16: return {TBoundValue::Text, value};
    default: return {TBoundValue::Number, value};
  }
}

}  // namespace

TBoundStatement SubstituteVariables(const std::string& statement, TSeekOperator& f) {
  // Longer names first, so that :Name2 is never taken for :Name followed by 2.
  std::vector<TVar*> vars;
  TLabelCore::FillByNameLength(f.InVars, vars);
  TBoundStatement out;
  const std::string& s = statement;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'') {  // a literal is text, placeholders and all
      // A doubled quote inside the literal is stepped over as a pair, so 'O''Brien' is one
      // literal. If the closing quote is missing, the rest of the statement is copied as text.
      size_t end = i + 1;
      while (end < s.size() && !(s[end] == '\'' && (end + 1 >= s.size() || s[end + 1] != '\''))) end += s[end] == '\'' ? 2 : 1;
      out.Text.append(s, i, std::min(end + 1, s.size()) - i);
      i = end + 1;
      continue;
    }
    if (c == '"' || c == '`' || c == '[') {  // a quoted name: only "::" means one colon
      const char close = c == '[' ? ']' : c;
      out.Text += c;
      size_t j = i + 1;
      while (j < s.size()) {
        if (s[j] == close) {
          // A doubled closing quote belongs to the name and is copied as two, because the engine
          // still has to read the quoted form.
          if (j + 1 < s.size() && s[j + 1] == close) {
            out.Text.append(2, close);
            j += 2;
            continue;
          }
          break;
        }
        // Undoes EscapeColons. A single colon in a quoted name is copied unchanged and never
        // starts a placeholder.
        if (s[j] == ':' && j + 1 < s.size() && s[j + 1] == ':') {
          out.Text += ':';
          j += 2;
          continue;
        }
        out.Text += s[j++];
      }
      if (j < s.size()) out.Text += s[j];
      i = j + 1;
      continue;
    }
    if (c != ':') {
      out.Text += c;
      ++i;
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == ':') {
      out.Text += ':';
      i += 2;
      continue;
    }
    TVar* match = nullptr;
    for (TVar* v : vars) {
      const std::string name = VarName(v);
      // The name has to end where the placeholder ends: variable Name does not match :Name2, even
      // when no variable Name2 exists.
      if (!name.empty() && s.compare(i + 1, name.size(), name) == 0 &&
          (i + 1 + name.size() >= s.size() || !IsNameChar(static_cast<unsigned char>(s[i + 1 + name.size()])))) {
        match = v;
        break;
      }
    }
    if (match) {
      out.Text += '?';
      // One value is added for each marker, so a variable used twice is bound twice.
      out.Values.push_back(PlaceholderValue(match, f));
      i += 1 + VarName(match).size();
      continue;
    }
    size_t end = i + 1;
    while (end < s.size() && IsNameChar(static_cast<unsigned char>(s[end]))) ++end;
    // A colon with no name character behind it is ordinary text.
    if (end == i + 1) {
      out.Text += ':';
      ++i;
      continue;
    }
    // A placeholder of no input variable: running without its value would widen the query.
    out.Ok = false;
    out.Error = "The query's placeholder :" + s.substr(i + 1, end - i - 1) +
                " names no input variable of the lookup function.";
    // Text and Values hold only the part read so far, so callers must test Ok before they use
    // them.
    return out;
  }
  return out;
}

// Everything from WHERE on is dropped, including an ORDER BY behind it. A statement without WHERE
// comes back unchanged, with no row limit added.
std::string MakeTopOneStatement(const std::string& s, const std::string& driverType) {
  size_t where = s.find("WHERE");
  if (where == std::string::npos) where = s.find("where");
  if (where == std::string::npos) return s;
  const std::string cut = s.substr(0, where);
  size_t select = cut.find("SELECT");
  if (select == std::string::npos) select = cut.find("select");
  if (select == std::string::npos) return cut;
  // The 6 is the length of SELECT. "SELECT Name FROM Items " becomes "SELECT TOP 1 Name FROM Items
  // " here and "SELECT Name FROM Items LIMIT 1" for the other drivers.
  if (driverType == "SQL Server") return "SELECT TOP 1" + cut.substr(select + 6);
  std::string text = "SELECT" + cut.substr(select + 6);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text + " LIMIT 1";
}

TBoundStatement MakeTopOneStatement(const TBoundStatement& statement, const std::string& driverType) {
  TBoundStatement out = statement;
  out.Text = MakeTopOneStatement(statement.Text, driverType);
  // Markers before the cut keep their values; those behind it go.
  size_t kept = 0;
  // Must find the same place as the text version above, upper case before lower case, or the
  // values kept would not fit the markers left in the text.
  const size_t where = statement.Text.find(statement.Text.find("WHERE") != std::string::npos ? "WHERE" : "where");
  const std::string before = where == std::string::npos ? statement.Text : statement.Text.substr(0, where);
  bool literal = false;
  for (char c : before) {
    // A question mark inside a literal is no marker. A doubled quote switches the flag twice and
    // so leaves it as it was.
    if (c == '\'') literal = !literal;
    if (c == '?' && !literal) ++kept;
  }
  // The minimum lets the list only shrink; a plain resize could append default values that belong
  // to no marker.
  out.Values.resize(std::min(kept, out.Values.size()));
  return out;
}
