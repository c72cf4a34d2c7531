// EPC conversions through the outside RFID dialog server's conversion method. The modes are
// the server's: 1 encode (the EPC as hexadecimal digits), 2 part lengths ("|"-separated bit
// counts), 3 the encoding id a header value stands for, 4 the bit length of an encoding id.
#pragma once

#include <string>

class TRFIDTagData;

// One call of the conversion method on a server bound for it; empty on any failure (a failure
// the server reports is reported with its own message id and text).
std::string RunRFIDConversion(int mode, const std::string& input);
// The encoding id of the field's EPC header; 0 when the server knows none.
int EpcEncodingFromHeader(const TRFIDTagData& field);
// The number of bits of the field's EPC encoding; 0 when unknown.
int EpcEncodingBitLength(const TRFIDTagData& field);
