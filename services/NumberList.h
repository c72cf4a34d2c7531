// Number lists with ranges ("1,3,5", "65.70").
#pragma once

// Reads numbers and ranges into values[0..size): "," separates, "." makes a range a..b (none
// when a > b); blanks before a separator are skipped and anything up to the next digit after
// it. Every element is cleared first. Returns the count stored, or -1 at a character that is
// not accepted (nothing stored then beyond what came before).
int ParseNumberList(const char* text, int* values, int size);
