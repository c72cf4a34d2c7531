/*
 * Joins two PDF files by reading each into a map of numbered objects, moving the second's numbers
 * past the first's highest, and writing everything out with a new cross-reference table.
 * ReadDocument refuses input that departs from the narrow form it knows, so JoinPdfDocuments can
 * work on plain text searches. Only an object's head is searched and renumbered; its stream is
 * copied byte for byte. The second page tree becomes a kid of the first, whose catalogue then
 * leads to all the pages.
 */
#include "platform/gdi/PdfJoin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) { return IsSpace(c) || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')'; }

// Reads an unsigned number at pos (after blanks); -1 when there is none.
long ReadNumber(const std::string& s, size_t& pos) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
  if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos]))) return -1;
  long n = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    // Tested before the multiplication, so an overlong run of digits counts as no number instead
    // of overflowing. The position then stays inside the digits.
    if (n > 100000000000L) return -1;
    n = n * 10 + (s[pos++] - '0');
  }
  return n;
}

// The object number of a reference "n 0 R" behind a key of a dictionary text; -1 when absent.
long ReferenceAfter(const std::string& text, const std::string& key) {
  size_t at = text.find(key);
  // The key must end at a delimiter: a search for "/Root" passes over "/RootX" and tries the next
  // match.
  while (at != std::string::npos && at + key.size() < text.size() && !IsDelimiter(text[at + key.size()]))
    at = text.find(key, at + 1);
  if (at == std::string::npos) return -1;
  size_t pos = at + key.size();
  const long n = ReadNumber(text, pos);
  // Only generation 0 is accepted, which lets the rest of the code write references as "n 0 R"
  // without keeping a generation.
  if (ReadNumber(text, pos) != 0) return -1;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos < text.size() && text[pos] == 'R' ? n : -1;
}

// Head, stream and tail put together give the object's text back unchanged.
struct PdfObject {
  std::string head;    // "n 0 obj" and the dictionary or value, references in it
  std::string stream;  // "stream" ... "endstream" as written, or empty
  std::string tail;    // what follows: "endobj"
};

struct PdfDocument {
  std::string version;  // "%PDF-1.5"
  std::map<long, PdfObject> objects;
  // -1 means absent. A document without a root is refused, one without information is not.
  long root = -1, info = -1;
};

// Splits an object's text into the part that may hold references and its stream.
bool SplitObject(const std::string& text, PdfObject& out) {
  size_t at = 0;
  for (;;) {
    at = text.find("stream", at);
    if (at == std::string::npos) break;
    // The word opens a stream only after a blank or '>' and before a line end. The one inside
    // "endstream" has a 'd' before it and is passed over.
    const bool before = at > 0 && (IsSpace(text[at - 1]) || text[at - 1] == '>');
    const bool after = at + 6 < text.size() && (text[at + 6] == '\r' || text[at + 6] == '\n');
    if (before && after) break;
    at += 6;
  }
  if (at == std::string::npos) {
    out.head = text;
    return true;
  }
  // Searched from the back, so that the same word occurring inside binary stream data does not cut
  // the stream short.
  const size_t end = text.rfind("endstream");
  if (end == std::string::npos || end < at) return false;
  out.head = text.substr(0, at);
  out.stream = text.substr(at, end + 9 - at);
  out.tail = text.substr(end + 9);
  return true;
}

// Starts from the last "startxref", reads the table it points to, then cuts the file at the
// offsets found there. Any mismatch gives nothing, so a caller gets a whole document or none.
std::optional<PdfDocument> ReadDocument(const std::string& pdf) {
  PdfDocument doc;
  if (!IsPdfDocument(pdf)) return std::nullopt;
  doc.version = pdf.substr(0, pdf.find_first_of("\r\n"));
  if (doc.version.size() > 16) return std::nullopt;
  const size_t startxref = pdf.rfind("startxref");
  if (startxref == std::string::npos) return std::nullopt;
  size_t pos = startxref + 9;
  const long xref = ReadNumber(pdf, pos);
  if (xref <= 0 || static_cast<size_t>(xref) + 4 > pdf.size() || pdf.compare(static_cast<size_t>(xref), 4, "xref") != 0)
    return std::nullopt;
  // The table: sections of "first count", each entry "offset generation n|f".
  pos = static_cast<size_t>(xref) + 4;
  std::vector<std::pair<long, long>> used;  // offset, object number
  for (;;) {
    while (pos < pdf.size() && IsSpace(pdf[pos])) ++pos;
    // At the end of the data this comparison fails and ReadNumber gives -1, so a table without a
    // trailer is refused instead of looping.
    if (pdf.compare(pos, 7, "trailer") == 0) break;
    const long first = ReadNumber(pdf, pos), count = ReadNumber(pdf, pos);
    if (first < 0 || count < 0 || count > 1000000) return std::nullopt;
    for (long i = 0; i < count; ++i) {
      const long offset = ReadNumber(pdf, pos), generation = ReadNumber(pdf, pos);
      while (pos < pdf.size() && IsSpace(pdf[pos])) ++pos;
      if (offset < 0 || generation < 0 || pos >= pdf.size()) return std::nullopt;
      const char kind = pdf[pos++];
      if (kind == 'n') {
        // Objects must lie before the table, since the last one is taken to end where the table
        // starts.
        if (generation != 0 || offset >= xref) return std::nullopt;
        // Entries are numbered from the section's first: in a section "5 3" the entries are
        // objects 5, 6 and 7.
        used.emplace_back(offset, first + i);
      } else if (kind != 'f') {
        return std::nullopt;
      }
    }
  }
  const std::string trailer = pdf.substr(pos, startxref - pos);
  // Updates of an earlier table, or an encrypted document, are not of our writer.
  if (trailer.find("/Prev") != std::string::npos || trailer.find("/Encrypt") != std::string::npos) return std::nullopt;
  doc.root = ReferenceAfter(trailer, "/Root");
  doc.info = ReferenceAfter(trailer, "/Info");
  if (doc.root < 0) return std::nullopt;
  // Each object runs up to the next one (or the table): the writer puts them one after the other.
  std::sort(used.begin(), used.end());
  for (size_t i = 0; i < used.size(); ++i) {
    const size_t from = static_cast<size_t>(used[i].first);
    // With offsets 15 and 120 in the sorted list, the first object is bytes 15 to 119.
    const size_t to = i + 1 < used.size() ? static_cast<size_t>(used[i + 1].first) : static_cast<size_t>(xref);
    std::string text = pdf.substr(from, to - from);
    size_t p = 0;
    // The number written at the offset must be the one the table gives, which catches a table that
    // does not fit the file.
    if (ReadNumber(text, p) != used[i].second || ReadNumber(text, p) != 0) return std::nullopt;
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (text.compare(p, 3, "obj") != 0) return std::nullopt;
    PdfObject object;
    if (!SplitObject(text, object)) return std::nullopt;
    if (!doc.objects.emplace(used[i].second, std::move(object)).second) return std::nullopt;
  }
  if (!doc.objects.count(doc.root)) return std::nullopt;
  return doc;
}

// The text with every object number (the object's own and its references) moved by delta.
std::string Renumbered(const std::string& text, long delta) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    // A literal string is copied as it is.
    if (text[i] == '(') {
      int depth = 0;
      const size_t start = i;
      for (; i < text.size(); ++i) {
        // An escaped character is skipped together with its backslash, so "(a\)b)" ends at the
        // last parenthesis, not at the escaped one.
        if (text[i] == '\\') {
          ++i;
          continue;
        }
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
      out.append(text, start, i - start);
      continue;
    }
    // Digits inside a name or behind a decimal point are not starts: "/F12" and the 5 of "1.5"
    // stay as they are.
    const bool starts = std::isdigit(static_cast<unsigned char>(text[i])) && (i == 0 || IsDelimiter(text[i - 1]));
    if (starts) {
      size_t p = i;
      const long n = ReadNumber(text, p);
      const size_t afterNumber = p;
      const long generation = ReadNumber(text, p);
      while (p < text.size() && IsSpace(text[p])) ++p;
      const bool reference = generation == 0 && p < text.size() && text[p] == 'R' && (p + 1 == text.size() || IsDelimiter(text[p + 1]));
      const bool header = generation == 0 && text.compare(p, 3, "obj") == 0;
      if (n >= 0 && (reference || header)) {
        // With a delta of 10, "3 0 R" becomes "13 0 R". The blanks and the generation are copied
        // as written, and the R or "obj" follows through the ordinary copying below.
        out += std::to_string(n + delta);
        out.append(text, afterNumber, p - afterNumber);
        i = p;
        continue;
      }
      // Only the first number is passed, because the next may begin a reference: in "5 3 0 R" the
      // 5 is copied and "3 0 R" is then recognised.
      out.append(text, i, afterNumber - i);
      i = afterNumber;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// The number written behind a key ("/Count 3"); -1 when absent.
long NumberAfter(const std::string& text, const std::string& key, size_t* at = nullptr) {
  const size_t k = text.find(key);
  if (k == std::string::npos) return -1;
  size_t pos = k + key.size();
  const long n = ReadNumber(text, pos);
  if (at) *at = k;
  return n;
}

}  // namespace

std::optional<std::string> JoinPdfDocuments(const std::string& first, const std::string& second) {
  std::optional<PdfDocument> a = ReadDocument(first), b = ReadDocument(second);
  if (!a || !b) return std::nullopt;
  const long pagesA = ReferenceAfter(a->objects[a->root].head, "/Pages");
  const long pagesB = ReferenceAfter(b->objects[b->root].head, "/Pages");
  if (pagesA < 0 || pagesB < 0 || !a->objects.count(pagesA) || !b->objects.count(pagesB)) return std::nullopt;
  // A reference into the map, so the edit of the head below must be done before the objects are
  // moved out.
  PdfObject& treeA = a->objects[pagesA];
  const PdfObject& treeB = b->objects[pagesB];
  size_t countAt = 0;
  const long countA = NumberAfter(treeA.head, "/Count", &countAt);
  const long countB = NumberAfter(treeB.head, "/Count");
  const size_t kidsEnd = treeA.head.find(']', treeA.head.find("/Kids"));
  const size_t dictB = treeB.head.find("<<");
  if (countA < 0 || countB < 0 || treeA.head.find("/Kids") == std::string::npos || kidsEnd == std::string::npos ||
      dictB == std::string::npos || treeB.head.find("/Parent") != std::string::npos)
    return std::nullopt;
  // If the first document's highest number is 12, the second's object 1 becomes 13, and no two
  // numbers meet.
  const long delta = a->objects.rbegin()->first;
  // The second document's page tree hangs under the first's, as its last kid.
  {
    std::string head = treeA.head;
    head.insert(kidsEnd, " " + std::to_string(pagesB + delta) + " 0 R ");
    // Looked up again, as the inserted kid moves "/Count" along when it stands behind "/Kids".
    NumberAfter(head, "/Count", &countAt);
    size_t numberStart = countAt + 6;
    while (numberStart < head.size() && IsSpace(head[numberStart])) ++numberStart;
    size_t numberEnd = numberStart;
    while (numberEnd < head.size() && std::isdigit(static_cast<unsigned char>(head[numberEnd]))) ++numberEnd;
    // "/Count" tells the pages below the node, not its direct kids: 3 pages and 2 pages give 5,
    // though only one kid was added.
    head.replace(numberStart, numberEnd - numberStart, std::to_string(countA + countB));
    treeA.head = head;
  }
  std::map<long, PdfObject> objects = std::move(a->objects);
  for (auto& [n, o] : b->objects) {
    // The second document's catalogue and information go: the first's stand for both.
    if (n == b->root || n == b->info) continue;
    PdfObject moved{Renumbered(o.head, delta), o.stream, o.tail};
    if (n == pagesB) {
      const size_t open = moved.head.find("<<");
      // The parent's number is not moved by delta, because the first document keeps its numbers. A
      // tree that already had a "/Parent" was refused above.
      moved.head.insert(open + 2, " /Parent " + std::to_string(pagesA) + " 0 R");
    }
    objects.emplace(n + delta, std::move(moved));
  }
  // Compared as text: "%PDF-1.5" is greater than "%PDF-1.4", so the later version is kept.
  const std::string version = std::max(a->version, b->version);
  std::string out = version + "\n%\xB5\xED\xAE\xFB\n";
  const long size = objects.rbegin()->first + 1;
  // One slot for each number up to the highest. Zero marks a gap, as no object can start at 0,
  // where the version line stands.
  std::vector<size_t> offsets(static_cast<size_t>(size), 0);
  for (const auto& [n, o] : objects) {
    offsets[static_cast<size_t>(n)] = out.size();
    out += o.head;
    out += o.stream;
    out += o.tail;
    if (out.back() != '\n') out += '\n';
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n";
  // An entry must be exactly 20 bytes, blank and line end included, since readers find entries by
  // their position.
  char entry[32];
  for (long n = 0; n < size; ++n) {
    if (n == 0 || offsets[static_cast<size_t>(n)] == 0)
      std::snprintf(entry, sizeof entry, "%010d %05d f \n", 0, n == 0 ? 65535 : 0);
    else
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[static_cast<size_t>(n)]);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(size) + "\n   /Root " + std::to_string(a->root) + " 0 R\n";
  if (a->info >= 0) out += "   /Info " + std::to_string(a->info) + " 0 R\n";
  out += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}
