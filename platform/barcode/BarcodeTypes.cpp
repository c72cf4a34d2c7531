/*
 * Holds the fixed table of barcode types and answers questions about it. FindType picks a row by
 * its number, AllTypes hands out the whole table, and LengthOf boils a row's length fields down to
 * one figure and a fixed flag. Rows are filled by position, so their values must follow the field
 * order of BarcodeType; swapping two neighbouring flags or numbers would still compile. The vector
 * is built during static initialisation, so static initialisers in other source files must not
 * count on it being filled. After that it is only read.
 */
#include "platform/barcode/BarcodeTypes.h"

#include <zint.h>

#include <algorithm>

namespace kadro::platform::barcode {
namespace {

using S = SymbolShape;
using R = DataRule;

// id, name, zint, zint with check, shape, rule, format, min, max, check length, even, FNC1,
// multi-line, printer value, native, module, height, quiet, quiet V, text position
const std::vector<BarcodeType> kTypes = {
    {TypeCode39, "Code 39", BARCODE_CODE39, 0, S::Linear, R::Any, FormatCode39, 1, 85, 0, false, false, false, true, true, 25, 1500, 10, 0, 1},
    {TypeCode39FullAscii, "Code 39 Full ASCII", BARCODE_EXCODE39, 0, S::Linear, R::Any, FormatAscii, 1, 85, 0, false, false, false, true, true, 25, 1500, 10, 0, 1},
    {TypeCode93, "Code 93", BARCODE_CODE93, 0, S::Linear, R::Any, FormatAscii, 1, 107, 0, false, false, false, true, true, 25, 1500, 10, 0, 1},
    {TypeCode128, "Code 128", BARCODE_CODE128, 0, S::Linear, R::Any, FormatAnyByte, 1, 80, 0, false, false, false, true, true, 25, 1500, 10, 0, 1},
    {TypeEan13, "EAN-13", BARCODE_EANX, BARCODE_EANX_CHK, S::Linear, R::Digits, FormatDigits, 12, 13, 13, false, false, false, true, true, 33, 2285, 11, 0, 1},
    {TypeEan8, "EAN-8", BARCODE_EANX, BARCODE_EANX_CHK, S::Linear, R::Digits, FormatDigits, 7, 8, 8, false, false, false, true, true, 33, 1823, 7, 0, 1},
    {TypeUpcA, "UPC-A", BARCODE_UPCA, BARCODE_UPCA_CHK, S::Linear, R::Digits, FormatDigits, 11, 12, 12, false, false, false, true, true, 33, 2285, 9, 0, 1},
    {TypeUpcE, "UPC-E", BARCODE_UPCE, BARCODE_UPCE_CHK, S::Linear, R::Digits, FormatDigits, 7, 8, 8, false, false, false, true, true, 33, 2285, 9, 0, 1},
    {TypeInterleaved2of5, "Interleaved 2 of 5", BARCODE_C25INTER, 0, S::Linear, R::Digits, FormatDigits, 2, 80, 0, true, false, false, true, true, 25, 1500, 10, 0, 1},
    {TypeItf14, "ITF-14", BARCODE_ITF14, 0, S::Linear, R::Digits, FormatDigits, 13, 14, 14, false, false, false, true, true, 50, 3200, 10, 0, 1},
    {TypeCodabar, "Codabar", BARCODE_CODABAR, 0, S::Linear, R::Any, FormatCodabar, 1, 60, 0, false, false, false, true, true, 25, 1500, 10, 0, 1},
    {TypeCode11, "Code 11", BARCODE_CODE11, 0, S::Linear, R::Any, FormatCode39, 1, 121, 0, false, false, false, false, false, 25, 1500, 10, 0, 1},
    {TypeMsiPlessey, "MSI Plessey", BARCODE_MSI_PLESSEY, 0, S::Linear, R::Digits, FormatDigits, 1, 65, 0, false, false, false, true, true, 25, 1500, 12, 0, 1},
    {TypeIndustrial2of5, "Industrial 2 of 5", BARCODE_C25IND, 0, S::Linear, R::Digits, FormatDigits, 1, 45, 0, false, false, false, true, true, 25, 1500, 10, 0, 1},
    {TypePostnet, "POSTNET", BARCODE_POSTNET, 0, S::Postal, R::Digits, FormatDigits, 5, 38, 0, false, false, false, true, true, 50, 0, 0, 0, 0},
    {TypePdf417, "PDF417", BARCODE_PDF417, 0, S::Stacked, R::Any, FormatAnyByte, 1, 2710, 0, false, false, true, true, true, 25, 0, 2, 2, 0},
    {TypeQrCode, "QR Code", BARCODE_QRCODE, 0, S::Matrix, R::Any, FormatAnyByte, 1, 2953, 0, false, false, true, true, true, 50, 0, 4, 4, 0},
    {TypeDataMatrix, "DataMatrix", BARCODE_DATAMATRIX, 0, S::Matrix, R::Any, FormatAnyByte, 1, 1558, 0, false, false, true, true, true, 50, 0, 1, 1, 0},
    {TypeMaxiCode, "MaxiCode", BARCODE_MAXICODE, 0, S::Hexagon, R::Any, FormatAnyByte, 1, 138, 0, false, false, false, true, true, 88, 0, 1, 1, 0},
    {TypeAztec, "Aztec", BARCODE_AZTEC, 0, S::Matrix, R::Any, FormatAnyByte, 1, 3067, 0, false, false, true, false, false, 50, 0, 0, 0, 0},
    {TypeDataBarOmni, "GS1 DataBar Omnidirectional", BARCODE_DBAR_OMN, 0, S::Linear, R::Digits, FormatDigits, 1, 14, 0, false, false, false, true, true, 33, 1100, 1, 0, 1},
    {TypeDataBarExpanded, "GS1 DataBar Expanded", BARCODE_DBAR_EXP, 0, S::Linear, R::Gs1, FormatGs1, 1, 74, 0, false, true, false, true, true, 33, 1100, 1, 0, 1},
    {TypeGs1DataMatrix, "GS1 DataMatrix", BARCODE_DATAMATRIX, 0, S::Matrix, R::Gs1, FormatGs1, 1, 1558, 0, false, true, false, true, true, 50, 0, 1, 1, 0},
    {TypeDataBarLimited, "GS1 DataBar Limited", BARCODE_DBAR_LTD, 0, S::Linear, R::Digits, FormatDigits, 1, 14, 0, false, false, false, true, true, 33, 1000, 1, 0, 1},
    {TypeGs1_128, "GS1-128", BARCODE_GS1_128, 0, S::Linear, R::Gs1, FormatGs1, 1, 48, 0, false, true, false, true, true, 50, 3200, 10, 0, 1},
    {TypeDataBarStacked, "GS1 DataBar Stacked", BARCODE_DBAR_STK, 0, S::Stacked, R::Digits, FormatDigits, 1, 14, 0, false, false, false, false, false, 33, 0, 1, 0, 0},
    {TypeDataBarExpandedStacked, "GS1 DataBar Expanded Stacked", BARCODE_DBAR_EXPSTK, 0, S::Stacked, R::Gs1, FormatGs1, 1, 74, 0, false, true, false, false, false, 33, 0, 1, 0, 0},
    {TypeSscc18, "SSCC-18", BARCODE_NVE18, 0, S::Linear, R::Digits, FormatDigits, 17, 18, 18, false, false, false, true, true, 50, 3200, 10, 0, 1},
    {TypeRoyalMail, "Royal Mail 4-State", BARCODE_RM4SCC, 0, S::Postal, R::Any, FormatUpperAlnum, 1, 50, 0, false, false, false, false, false, 50, 0, 0, 0, 0},
    {TypeUspsIntelligentMail, "USPS Intelligent Mail", BARCODE_USPS_IMAIL, 0, S::Postal, R::Any, FormatDigits, 20, 32, 0, false, false, false, false, false, 50, 0, 0, 0, 0},
    {TypeAustraliaPost, "Australia Post", BARCODE_AUSPOST, 0, S::Postal, R::Any, FormatAusPost, 8, 23, 0, false, false, false, false, false, 50, 0, 0, 0, 0},
    {TypeMicroPdf417, "MicroPDF417", BARCODE_MICROPDF417, 0, S::Stacked, R::Any, FormatAnyByte, 1, 366, 0, false, false, true, false, false, 25, 0, 1, 1, 0},
    {TypeMicroQr, "Micro QR Code", BARCODE_MICROQR, 0, S::Matrix, R::Any, FormatAnyByte, 1, 35, 0, false, false, false, false, false, 50, 0, 2, 2, 0},
    {TypePharmacode, "Pharmacode", BARCODE_PHARMA, 0, S::Linear, R::Digits, FormatDigits, 1, 6, 0, false, false, false, false, false, 50, 800, 6, 0, 0},
    {TypeGs1QrCode, "GS1 QR Code", BARCODE_QRCODE, 0, S::Matrix, R::Gs1, FormatGs1, 1, 2953, 0, false, true, false, true, true, 50, 0, 4, 4, 0},
    {TypeEan14, "EAN-14", BARCODE_EAN14, 0, S::Linear, R::Digits, FormatDigits, 13, 14, 14, false, true, false, true, true, 50, 3200, 10, 0, 1},
    {TypeGs1_128Unchecked, "GS1-128 (unchecked)", BARCODE_GS1_128, 0, S::Linear, R::Gs1, FormatGs1, 1, 48, 0, false, true, false, true, true, 50, 3200, 10, 0, 1},
};

}  // namespace

// Hands out the table itself, not a copy, so row addresses taken from it agree with the pointers
// FindType returns. A row's index is not its number: 15 is missing, so TypePostnet, number 16,
// sits at index 14.
const std::vector<BarcodeType>& AllTypes() { return kTypes; }

// Searches by number from the front because the numbers have gaps, such as 15 and 36 to 70. A
// number in a gap gives null, so a caller holding a number from stored data must test the result
// before using it.
const BarcodeType* FindType(int32_t id) {
  // The first match wins, so a second row with the same number would never be found here.
  auto it = std::find_if(kTypes.begin(), kTypes.end(), [id](const BarcodeType& t) { return t.id == id; });
  // The pointer goes straight into the table. It stays good because the vector is const and never
  // reallocates; the caller does not own it.
  return it == kTypes.end() ? nullptr : &*it;
}

// Tries the cases from the most special to the general one, and the first that fits decides. Only
// the length and the fixed flag come back, so other limits, such as the lower bound of 20 for
// TypeUspsIntelligentMail or the even count of TypeInterleaved2of5, must be read from the row
// itself.
TypeLength LengthOf(const BarcodeType& type) {
  // Answers length 0, not fixed, whatever maximum the row holds: TypeGs1_128 has 48 there and
  // still reports 0. The test is on the rule and not on fnc1Start, so TypeEan14, which may start
  // with FNC1 but has the Digits rule, goes on to the next test and reports 13, fixed.
  if (type.rule == DataRule::Gs1) return {};
  // Matches rows whose two accepted lengths differ by the check digit alone. TypeEan8 has minimum
  // 7, maximum 8 and check length 8, so it reports 7, fixed. Without this case it would fall
  // through to the last line and report 8, not fixed.
  if (type.checkLength > 0 && type.maxLength == type.checkLength && type.minLength == type.checkLength - 1)
    return {type.minLength, true};
  // The test against 0 matters because 0 means no limit in both fields; a row with 0 and 0 must
  // not pass for a fixed length of zero.
  if (type.minLength > 0 && type.minLength == type.maxLength) return {type.maxLength, true};
  // Everything else has a range, and its upper end is reported: TypeCode39 gives 85, not fixed.
  return {type.maxLength, false};
}

}  // namespace kadro::platform::barcode
