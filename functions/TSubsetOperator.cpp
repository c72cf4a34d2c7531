/*
 * Cuts a piece out of the input's printed text, by position or as one field of a delimited text,
 * and gives it to the output. Evaluate first has UpdateOutputDefinition prepare the output, then
 * picks the piece and hands it to GiveOutput. One template does the field search for narrow and
 * UTF-16 text, so positions count units of the string type in use.
 */
#include "functions/TSubsetOperator.h"

#include <algorithm>

#include "services/TIO.h"
#include "variables/TVar.h"

namespace {
constexpr int kDelimitedStream = 4;

template <class S>
S ExtractField(const S& text, int n, typename S::value_type quote, typename S::value_type separator, int* start,
               int* end) {
  using C = typename S::value_type;
  size_t i = 0;
  // With a,"b,c",d and n = 2 the pass starts at 2, the quote there makes the comma at 4 plain
  // text, and the comma at 7 ends the field: the answer is b,c with start 3 and end 6. An n below
  // 1 matches no field, so the answer is empty.
  for (int field = 1;; ++field) {
    const size_t fieldStart = i;
    S collected;
    bool quoted = false;
    while (i < text.size()) {
      const C c = text[i];
      if (!quoted && (c == separator || c == C('\r'))) break;
      if (c == quote) {
        // A doubled quote is a character only once the field has text: "a""b" gives a"b, while ""
        // alone opens and closes an empty field.
        if (i + 1 < text.size() && text[i + 1] == quote && !collected.empty()) {
          collected += quote;
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      collected += c;
      ++i;
    }
    if (field == n) {
      // The collected text is searched for in the source, so a field whose quotes were dropped
      // from its middle may not be found and then reports 0 and 0. An empty field reports its
      // starting place twice.
      const size_t at = text.find(collected, fieldStart);
      const bool found = at != S::npos;
      if (start) *start = found ? static_cast<int>(at) : 0;
      if (end) *end = found ? static_cast<int>(at + collected.size()) : 0;
      return collected;
    }
    if (i >= text.size()) return S();
    ++i;  // the separator or CR that ended the field
  }
}
}  // namespace

std::string ExtractDelimitedField(const std::string& text, int n, char quote, char separator, int* start, int* end) {
  return ExtractField(text, n, quote, separator, start, end);
}

std::u16string ExtractDelimitedFieldW(const std::u16string& text, int n, char16_t quote, char16_t separator,
                                      int* start, int* end) {
  return ExtractField(text, n, quote, separator, start, end);
}

void TSubsetOperator::InitKind() {
  OperatorKind = OpSubset;
  Offset = 0;
  Length = 10;
  Delimited = false;
  Delimiter = '"';
  Separator = ',';
  FieldNumber = 1;
}

TSubsetOperator::TSubsetOperator(const TOperator& common) : TOperator(common) { InitKind(); }
TSubsetOperator::TSubsetOperator(TLabelCore* label, int id) : TOperator(label, id) { InitKind(); }

bool TSubsetOperator::Save(TIO& io) {
  TOperator::Save(io);
  io.WriteInt(Offset, "Offset");
  io.WriteInt(Length, "Length");
  io.WriteSubStream(kDelimitedStream, [&] {
    io.WriteBool(Delimited, "Delimited");
    io.WriteChar(Delimiter, "Delimiter");
    io.WriteChar(Separator, "Separator");
    io.WriteInt(FieldNumber, "FieldNumber");
  });
  return true;
}

bool TSubsetOperator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  // The base Load has just overwritten the kind with the number in the record.
  OperatorKind = OpSubset;
  io.ReadInt(Offset);
  io.ReadInt(Length);
  const bool read = io.ReadSubStream(kDelimitedStream, [&] {
    io.ReadBool(Delimited);
    io.ReadChar(Delimiter);
    io.ReadChar(Separator);
    io.ReadInt(FieldNumber);
  });
  // Resets all four settings, so a failed read cannot leave a mixture of stored and earlier
  // values.
  if (!read) {
    Delimited = false;
    Delimiter = '"';
    Separator = ',';
    FieldNumber = 1;
  }
  return true;
}

int TSubsetOperator::Evaluate() {
  UpdateOutputDefinition();
  TVar* out = FirstOutput();
  TVar* in = FirstInput();
  if (!out || !in) return kNoSource;
  TKadroContents text;
  in->GetPrintText(text, nullptr);
  std::u16string result;
  const std::u16string wide = text.Wide();
  // By position, substr shortens a stretch that runs past the end: Offset 2 and Length 3 take CDE
  // from ABCDEF but C from ABC. An offset at or beyond the end gives an empty output.
  if (Delimited) {
    // Where char is signed, widening it directly would turn 0xE4 into 0xFFE4 and the character
    // would not match; the casts keep it 0x00E4.
    result = ExtractDelimitedFieldW(wide, FieldNumber, static_cast<unsigned char>(Delimiter),
                                    static_cast<unsigned char>(Separator));
  } else if (Offset >= 0 && Length > 0 && static_cast<size_t>(Offset) < wide.size()) {
    // A negative offset or length takes nothing rather than reading outside the text.
    result = wide.substr(static_cast<size_t>(Offset), static_cast<size_t>(Length));
  }
  return GiveOutput(out, TKadroContents(result));
}

void TSubsetOperator::UpdateOutputDefinition() {
  TVar* out = FirstOutput();
  if (!out) return;
  // A field's size depends on the text, so the delimited mode leaves the output's length alone.
  if (!Delimited) out->Length = Length;
  RefreshOutputObjects(out);
}

void TSubsetOperator::CopyFrom(const TOperator& other) {
  TOperator::CopyFrom(other);
  // CopyCommon took the other function's kind number, which may differ. If the other is not a
  // subset function, the settings below keep their values.
  OperatorKind = OpSubset;
  if (const auto* o = dynamic_cast<const TSubsetOperator*>(&other)) {
    Offset = o->Offset;
    Length = o->Length;
    Delimited = o->Delimited;
    Delimiter = o->Delimiter;
    Separator = o->Separator;
    FieldNumber = o->FieldNumber;
  }
}
