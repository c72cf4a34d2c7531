// The example label of a first run: a text, a frame, a counter and a Code 128 of it, saved as a
// label file in the user's documents folder and opened again from there; and a series of it
// printed to PDF and through our label-printer driver.
#pragma once

#include <cstdint>
#include <string>

class TLabel;
class TPromptVar;

// A prompted series counter of six digits from 000001, one up per label, added to the label's
// variables: the counter of every example label. Its start is asked at print time with the
// prompt, which the counter must have: the text wizard finishes no counter that asks without one.
TPromptVar* AddSixDigitCounter(TLabel& label, const char* name, int32_t id, const char* prompt);

// Builds, saves and reopens the example label. Answers its path, or "" with the reason in *error.
std::string MakeExampleLabel(std::string* error);

struct ExamplePrintResult {
  std::string Pdf;           // the PDF of the plain printer
  std::string Stream;        // the label printer's job as its driver wrote it
  std::string PicturesFrom;  // the first of the pictures of the labels printed
  int Labels = 0;
};
// Prints `count` labels of the saved label on two printers it declares for this user when they
// are missing: "kadro example PDF" and "kadro example label printer", both writing into files
// beside the label. False with the reason in *error.
bool PrintExampleSeries(const std::string& path, int count, ExamplePrintResult* result, std::string* error);

// A second example: a label that looks each product's name up in a small SQLite table it makes
// beside it ("kadro products.db"), keyed by its counter; saved as "kadro products.lbl" in the
// folder and opened again. Answers its path, or "" with the reason in *error.
std::string MakeExampleLookupLabel(const std::string& folder, std::string* error);
// Prints `count` labels of it through our label-printer driver on the printer "kadro example
// products", declared for this user when missing, whose job goes to "kadro products.prn" with
// one picture per label beside it. False with the reason in *error.
bool PrintExampleLookupSeries(const std::string& path, int count, ExamplePrintResult* result, std::string* error);
