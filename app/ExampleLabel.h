// The example label of a first run: a text, a frame, a counter and a Code 128 of it, saved as a
// label file in the user's documents folder and opened again from there; and a series of it
// printed to PDF and through our label-printer driver.
#pragma once

#include <string>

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
