/*
 * Appends the check characters of the algorithm named in AlgoName to the input's text and gives
 * the result to the output variable. Evaluate first refreshes the output's length through
 * UpdateOutputDefinition, and both find the algorithm by name in the same library on each call, so
 * a changed AlgoName takes effect at once.
 */
#include "functions/TAlgoOperator.h"

#include <cstring>
#include <vector>

#include "services/GlobalServices.h"
#include "services/TIO.h"
#include "platform/checkdigit/TAlgo.h"
#include "variables/TVar.h"

namespace {
constexpr int kUnknownAlgorithm = 1164;
constexpr int kCheckRoom = 10;
TAlgo* testLibrary = nullptr;
}  // namespace

// A library that was set wins over the global one; setting null brings the global one back. The
// pointer is only borrowed.
TAlgo* TAlgoOperator::Library() { return testLibrary ? testLibrary : GlobalAlgo(); }
void TAlgoOperator::SetLibraryForTesting(TAlgo* algo) { testLibrary = algo; }

TAlgoOperator::TAlgoOperator(const TOperator& common) : TOperator(common) { OperatorKind = OpCheckDigit; }
TAlgoOperator::TAlgoOperator(TLabelCore* label, int id) : TOperator(label, id) { OperatorKind = OpCheckDigit; }

bool TAlgoOperator::Save(TIO& io) {
  TOperator::Save(io);
  io.WriteString(AlgoName, "AlgoName");
  return true;
}

bool TAlgoOperator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  OperatorKind = OpCheckDigit;
  io.ReadString(AlgoName);
  return true;
}

int TAlgoOperator::Evaluate() {
  UpdateOutputDefinition();
  TVar* out = FirstOutput();
  TVar* in = FirstInput();
  if (!out || !in) return kNoSource;
  TKadroContents text;
  in->GetPrintText(text, nullptr);
  TAlgo* algo = Library();
  const int id = algo ? algo->GetID(AlgoName) : -1;
  if (id == -1) return kUnknownAlgorithm;
  const std::string input = text.Narrow();
  // Calc gets a writable, zero-terminated copy with spare room: 12 input characters make a buffer
  // of 23 bytes.
  std::vector<char> data(input.size() + kCheckRoom + 1, '\0');
  std::memcpy(data.data(), input.data(), input.size());
  char check[kCheckRoom] = {};
  algo->Calc(id, data.data(), check, kCheckRoom);
  // Forces an end to the check text, which can therefore be 9 characters long at most.
  check[kCheckRoom - 1] = '\0';
  return GiveOutput(out, TKadroContents(std::string(data.data()) + check));
}

void TAlgoOperator::UpdateOutputDefinition() {
  TVar* out = FirstOutput();
  TVar* in = FirstInput();
  if (!out || !in) return;
  TAlgo* algo = Library();
  const int id = algo ? algo->GetID(AlgoName) : -1;
  // An unknown algorithm still reserves one check character: an input of length 12 then gives an
  // output length of 13.
  const int checkLength = id == -1 ? 1 : algo->GetCDLen(id);
  out->Length = in->GetTotalLength() + checkLength;
  RefreshOutputObjects(out);
}

int TAlgoOperator::GetDescriptionText(char* buffer, int size, bool append) const {
  std::string text = append && buffer ? std::string(buffer) : std::string();
  text += "FuncName=";
  text += Name;
  text += "\r\nFuncAlgoName=" + AlgoName + "\r\n";
  const int length = static_cast<int>(text.size());
  // Answers 0 once the text is written, otherwise the length needed without the terminating zero.
  // A text of 40 characters does not fit a size of 40; it takes 41.
  if (!buffer || length >= size) return length;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

void TAlgoOperator::CopyFrom(const TOperator& other) {
  TOperator::CopyFrom(other);
  OperatorKind = OpCheckDigit;
  // Copying from a function of another kind keeps the present AlgoName.
  if (const auto* o = dynamic_cast<const TAlgoOperator*>(&other)) AlgoName = o->AlgoName;
}
