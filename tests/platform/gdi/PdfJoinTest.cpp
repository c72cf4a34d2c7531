// Joining PDF documents: the pages of the second after those of the first in one document that
// can be joined again; anything not laid out as our writer lays it out is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/PdfJoin.h"
#include "tests/support/KadroFixture.h"
#include "tests/support/ShellCommands.h"

namespace {

// A small document laid out as our writer lays one out: the catalogue, the page tree, a page, its
// content stream (its length an object of its own) and a font for each text, objects one after
// the other, one cross-reference table, and an information dictionary.
std::string SmallPdf(const std::vector<std::string>& texts) {
  std::vector<std::string> objects;  // object n + 1
  std::string kids;
  for (size_t i = 0; i < texts.size(); ++i) kids += std::to_string(4 + 4 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(texts.size()) + " >>");
  objects.push_back("<< /Producer (kadro test (1 0 R)) >>");
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t page = 4 + 4 * i;
    const std::string content = "BT /F1 12 Tf 10 50 Td (" + texts[i] + ") Tj ET\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 100 ] /Contents " + std::to_string(page + 1) +
                      " 0 R /Resources << /Font << /F1 " + std::to_string(page + 3) + " 0 R >> >> /Note (page 1 0 R) >>");
    objects.push_back("<< /Length " + std::to_string(page + 2) + " 0 R >>\nstream\n" + content + "endstream");
    objects.push_back(std::to_string(content.size()));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  }
  std::string pdf = "%PDF-1.5\n%\xB5\xED\xAE\xFB\n";
  std::vector<size_t> offsets;
  for (size_t n = 0; n < objects.size(); ++n) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + "\n   /Root 1 0 R\n   /Info 3 0 R\n>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class PdfJoinTest : public kadro::test::KadroTest {
 protected:
  // The texts pdftotext reads, one a page (none when it is not installed).
  std::vector<std::string> Pages(const std::string& pdf) {
    const std::string path = WriteFile(InHome("joined.pdf"), pdf);
    std::string text;
    kadro::test::RunCommand("pdftotext " + kadro::test::ShellQuoted(path) + " - 2>/dev/null", &text);
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t ff = text.find('\f'); ff != std::string::npos; start = ff + 1, ff = text.find('\f', start)) {
      std::string page = text.substr(start, ff - start);
      while (!page.empty() && (page.back() == '\n' || page.back() == ' ')) page.pop_back();
      pages.push_back(page);
    }
    return pages;
  }
};

TEST_F(PdfJoinTest, ThePagesOfBothFollowEachOtherAndTheResultJoinsAgain) {
  const auto joined = JoinPdfDocuments(SmallPdf({"one"}), SmallPdf({"two", "three"}));
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->rfind("%PDF-1.5\n", 0), 0u);
  EXPECT_EQ(joined->find("%PDF-", 1), std::string::npos);
  EXPECT_NE(joined->find("/Count 3"), std::string::npos);
  // A literal string that looks like a reference is left as it was on every page.
  int notes = 0;
  for (size_t at = joined->find("(page 1 0 R)"); at != std::string::npos; at = joined->find("(page 1 0 R)", at + 1)) ++notes;
  EXPECT_EQ(notes, 3);
  const auto again = JoinPdfDocuments(*joined, SmallPdf({"four"}));
  ASSERT_TRUE(again);
  EXPECT_NE(again->find("/Count 4"), std::string::npos);
  if (const auto pages = Pages(*again); !pages.empty()) {
    EXPECT_EQ(pages, (std::vector<std::string>{"one", "two", "three", "four"}));
  }
}

TEST_F(PdfJoinTest, DocumentsNotLaidOutAsOursAreRefused) {
  const std::string good = SmallPdf({"one"});
  const size_t startxref = good.rfind("startxref");
  std::string xrefStream = good;
  xrefStream.replace(good.find("xref\n0 "), 4, "1 0 ");  // the table is no table any more
  std::string updated = good;
  updated.insert(good.find("/Root"), "/Prev 9 ");
  std::string encrypted = good;
  encrypted.insert(good.find("/Root"), "/Encrypt 3 0 R ");
  std::string noPages = good;
  noPages.replace(noPages.find("/Pages 2 0 R"), 12, "/Pagez 2 0 R");
  const struct {
    const char* what;
    std::string pdf;
  } cases[] = {
      {"not a PDF", "hello"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"no table at its offset", good.substr(0, startxref) + "startxref\n12\n%%EOF\n"},
      {"a cross-reference stream", xrefStream},
      {"an update of an earlier table", updated},
      {"encrypted", encrypted},
      {"no page tree", noPages},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(JoinPdfDocuments(c.pdf, good));
    EXPECT_FALSE(JoinPdfDocuments(good, c.pdf));
  }
}

}  // namespace
