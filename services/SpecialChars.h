// The control characters and barcode function characters that texts carry as a mnemonic between
// "<" and ">" ("<GS>", "<FNC1>"). One table serves the escaping of texts and the edit controls'
// menu of special characters, so that a mnemonic the menu inserts is always one the decoder reads.
#pragma once

#include <cstddef>

struct SpecialCharRow {
  char16_t code;
  const char* mnemonic;
  const char* description;
};

// In menu order. A mnemonic that starts a longer one ("SO" of "SOH") comes after it, which the
// decoder relies on when it searches the rows in order.
inline constexpr SpecialCharRow SpecialCharTable[] = {
    {1, "SOH", "Start of Heading"},
    {2, "STX", "Start of Text"},
    {3, "ETX", "End of Text"},
    {4, "EOT", "End of Transmission"},
    {23, "ETB", "End Transmission Block"},
    {25, "EM", "End of Medium"},
    {5, "ENQ", "Enquiry"},
    {6, "ACK", "Acknowledgement"},
    {7, "BEL", "Bell"},
    {8, "BS", "Back Space"},
    {9, "HT", "Horizontal Tab"},
    {11, "VT", "Vertical Tab"},
    {13, "CR", "Carriage Return"},
    {10, "LF", "Line Feed"},
    {12, "FF", "Form Feed"},
    {14, "SO", "Shift Out"},
    {15, "SI", "Shift In"},
    {16, "DLE", "Data Link Escape"},
    {17, "DC1", "XON - Device Control 1"},
    {18, "DC2", "Device Control 2"},
    {19, "DC3", "XOFF - Device Control 3"},
    {20, "DC4", "Device Control 4"},
    {28, "FS", "File Separator"},
    {29, "GS", "Group Separator"},
    {30, "RS", "Record Separator"},
    {31, "US", "Unit Separator"},
    {21, "NAK", "Negative Acknowledgement"},
    {22, "SYN", "Synchronous Idle"},
    {24, "CAN", "Cancel"},
    {26, "SUB", "Substitute"},
    {27, "ESC", "Escape"},
    {0xBC, "FNC1", "Function Code 1"},
    {0xBD, "FNC2", "Function Code 2"},
    {0xBE, "FNC3", "Function Code 3"},
    {0xBF, "FNC4", "Function Code 4"},
};
inline constexpr size_t SpecialCharCount = sizeof(SpecialCharTable) / sizeof(SpecialCharTable[0]);
