/*
 * Computes y = A * x + B, or y = B + x / A when Divide is set, and gives the result as fixed-point
 * text to the first output. A and B each come from a variable when one is linked and flagged,
 * otherwise from the number at the start of a constant text. Variable links are plain pointers,
 * kept as IDs in a file and as names between SaveLinksByName and RestoreLinksByName.
 */
#include "functions/TLinFuncOperator.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "services/TIO.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {
constexpr int kDivisionByZero = 1262;
constexpr int kLinksVersion = 24;
// A result that is no finite number has no text a variable could take.
constexpr int kNoNumber = 1262;

int IdOf(const TVar* v) { return v ? v->ID : 0; }
std::string NameOf(const TVar* v) { return v ? v->LongName : std::string(); }
TVar* ByName(const TVars& list, const std::string& name) {
  return name.empty() ? nullptr : FindVarByName(list, name, -1);
}
}  // namespace

double ReadLeadingDouble(const std::string& text) {
  // strtod would read the decimal point of the user's locale, which the toolkit switches on.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // from_chars accepts a minus but no plus, so " +2.5mm" gives 2.5 only because both the space and
  // the sign are skipped.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  return result.ec == std::errc() || result.ec == std::errc::result_out_of_range ? value : 0.0;
}

std::string FormatFixed(double value, int decimals) {
  // The largest double has 309 digits before the point; with sign, point and 8 decimals that makes
  // 319 characters.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return std::string();
  return std::string(text, result.ptr);
}

long ReadLeadingLong(const std::string& text) {
  return std::strtol(text.c_str(), nullptr, 10);
}

void TLinFuncOperator::InitKind() {
  OperatorKind = OpLinear;
  AConst.clear();
  BConst.clear();
  bVarA = bVarB = Divide = false;
  VarA = VarB = InVar = nullptr;
}

TLinFuncOperator::TLinFuncOperator(const TOperator& common) : TOperator(common) { InitKind(); }
TLinFuncOperator::TLinFuncOperator(TLabelCore* label, int id) : TOperator(label, id) { InitKind(); }

bool TLinFuncOperator::Save(TIO& io) {
  TOperator::Save(io);
  io.WriteString(AConst, "AConst");
  io.WriteString(BConst, "BConst");
  io.WriteInt(IdOf(InVar), "InVarID");
  // Two flags in one number: 3 means divide by a variable, 2 divide by the constant, 1 multiply by
  // a variable.
  io.WriteUShort(static_cast<unsigned short>((bVarA ? 1 : 0) + (Divide ? 2 : 0)), "bVarA");
  if (bVarA) io.WriteInt(IdOf(VarA), "VarAID");
  io.WriteBool(bVarB, "bVarB");
  if (bVarB) io.WriteInt(IdOf(VarB), "VarBID");
  return true;
}

bool TLinFuncOperator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  InitKind();
  io.ReadString(AConst);
  io.ReadString(BConst);
  // Older files end after the constants; InVar stays null, so Evaluate answers kNoSource until it
  // is linked.
  if (FileVersion() < kLinksVersion) return true;
  int id = 0;
  io.ReadInt(id);
  InVar = FindVarByID(InVars, id);
  unsigned short flag = 0;
  io.ReadUShort(flag);
  Divide = flag > 1;
  bVarA = Divide ? flag != 2 : flag != 0;
  if (bVarA) {
    io.ReadInt(id);
    VarA = FindVarByID(InVars, id);
    // An ID not found among the inputs makes Evaluate use the constant.
    bVarA = VarA != nullptr;
  }
  io.ReadBool(bVarB);
  if (bVarB) {
    io.ReadInt(id);
    VarB = FindVarByID(InVars, id);
    bVarB = VarB != nullptr;
  }
  return true;
}

int TLinFuncOperator::Evaluate() {
  if (!InVar) return kNoSource;
  const double x = InVar->GetNumber();
  const double a = bVarA && VarA ? VarA->GetNumber() : ReadLeadingDouble(AConst);
  const double b = bVarB && VarB ? VarB->GetNumber() : ReadLeadingDouble(BConst);
  double y = 0;
  if (Divide) {
    // A constant text without a number reads as 0 and is refused here too.
    if (a == 0) return kDivisionByZero;
    y = b + x / a;
  } else {
    y = a * x + b;
  }
  TVar* out = FirstOutput();
  if (!out) return kNoSource;
  // An overflow to infinity (or a NaN from infinite inputs) is refused like a division by zero;
  // its text would be "inf", which no numeric output can hold.
  if (!std::isfinite(y)) return kNoNumber;
  // For y = 2.7 this gives "3"; the other branch gives "2.70000000".
  if (out->Format && out->Format->ID == 1) return GiveOutput(out, TKadroContents(FormatFixed(y, 0)));
  return GiveOutputNumber(out, TKadroContents(FormatFixed(y, 8)));
}

void TLinFuncOperator::ReplaceVariable(TVar* oldVar, TVar* newVar) {
  if (InVar == oldVar) InVar = newVar;
  if (VarA == oldVar) VarA = newVar;
  if (VarB == oldVar) VarB = newVar;
}

void TLinFuncOperator::SaveLinksByName() {
  InVarName = NameOf(InVar);
  VarAName = NameOf(VarA);
  VarBName = NameOf(VarB);
  LinksAreSaved = true;
}

void TLinFuncOperator::RestoreLinksByName() {
  // Without this test, a call with no saved names would clear the links.
  if (!LinksAreSaved) return;
  InVar = ByName(InVars, InVarName);
  VarA = ByName(InVars, VarAName);
  VarB = ByName(InVars, VarBName);
  LinksAreSaved = false;
}

void TLinFuncOperator::CopyFrom(const TOperator& other) {
  TOperator::CopyFrom(other);
  OperatorKind = OpLinear;
  const auto* o = dynamic_cast<const TLinFuncOperator*>(&other);
  // Another kind of operator supplies just the base part.
  if (!o) return;
  AConst = o->AConst;
  BConst = o->BConst;
  bVarA = o->bVarA;
  bVarB = o->bVarB;
  InVar = o->InVar;
  Divide = o->Divide;
  InVarName = o->InVarName;
  VarAName = o->VarAName;
  VarBName = o->VarBName;
  if (bVarA) VarA = o->VarA;
  if (bVarB) VarB = o->VarB;
}
