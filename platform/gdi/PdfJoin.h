// Joining two PDF documents into one, so that a print added to a PDF file ("file,APPEND", or the
// later labels of one command line) gives a document of all the pages instead of two documents
// one after the other, of which a viewer shows only the last.
#pragma once

#include <optional>
#include <string>

// The pages of `second` after those of `first`, as one document; none when either is not a
// document of the form our PDF writer makes (one cross-reference table, objects one after the
// other, a page tree from the catalogue).
std::optional<std::string> JoinPdfDocuments(const std::string& first, const std::string& second);

// Whether the bytes are a PDF document.
inline bool IsPdfDocument(const std::string& bytes) { return bytes.rfind("%PDF-", 0) == 0; }
