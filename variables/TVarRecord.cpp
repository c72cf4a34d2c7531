// A variable's record in the label file, in the binary, profile and XML forms of the stream.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/TextConversions.h"
#include "services/StringResources.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "platform/core/SystemTime.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/VarText.h"

namespace {

constexpr int kBreakLinesStream = 1;
constexpr int kRollOverStream = 5;
constexpr int kSettingsStream = 17;
constexpr int kWideTextStream = 19;
constexpr int kDateRolloverStream = 24;
constexpr int kScriptStream = 29;
constexpr int kWeekRolloverStream = 41;
constexpr int kLongText = 1024;
constexpr int kUserFormatText = 9061;
constexpr int kBasedOnQuantity = -10;
// The data generation this writer stores with a label; list pictures of older ones get quoted.
constexpr int kQuotedListsGeneration = 10;
// A variable's length (and its lines' length and count) as a label file gives it: a value longer
// than this is no label's, and a damaged or hostile file would otherwise have every print fill
// and measure texts of gigabytes.
constexpr int32_t kMaxStoredVariableLength = 65535;

int LabelVersion(const TVar& v) { return varlink::Version(v.Label); }

// Whether the program that wrote the label gave its version as the number 7.
bool WrittenByVersion7(const TVar& v) {
  const std::string text = varlink::WriterVersion(v.Label);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  return std::strtol(text.c_str(), nullptr, 10) == 7;
}

// The two places a money picture fills with its symbol and placement stay free in the profile
// form for every other picture, so that every variable takes the same number of entries.
void SkipMoneyPlaces(TIO& io, const TPicture& picture) {
  if (picture.Type == PictureMoney) return;
  if (auto* profile = dynamic_cast<TProfileIO*>(&io)) {
    profile->GetNextTopic();
    profile->GetNextTopic();
  }
}

// A narrow copy in the main stream and the full text in the wide-text sub-stream.
void WriteTwice(TIO& io, const TKadroContents& text, const char* key) {
  io.WriteString(text.Narrow(), key);
  io.WriteSubStream(kWideTextStream, [&] { io.WriteContents(text, key); });
}
void ReadTwice(TIO& io, TKadroContents& text) {
  std::string narrow;
  io.ReadString(narrow);
  TKadroContents full;
  if (io.ReadSubStream(kWideTextStream, [&] { io.ReadContents(full); }))
    text = full;
  else
    text = TKadroContents(narrow);
}

std::string ReadLong(TIO& io) {
  std::vector<char> buffer(kLongText + 1, '\0');
  io.ReadText(buffer.data(), kLongText + 1);
  return std::string(buffer.data());
}

// Step record: for date steps the day and month do not fit their byte places and are split.
void WriteIncrement(TIO& io, const TVarIncrement& inc) {
  io.WriteInt(inc.StepKind, "StepKind");
  io.WriteInt(inc.StepInt, "StepInt");
  if (inc.StepKind == 1) {
    io.WriteUChar(static_cast<unsigned char>(inc.StepDay % 256), "StepDay");
    io.WriteUChar(static_cast<unsigned char>(inc.StepMon % 256), "StepMon");
    io.WriteInt(inc.StepYear, "StepYear");
    io.WriteUChar(static_cast<unsigned char>((inc.StepDay / 256) & 0xFF), "StepDay");
    io.WriteUChar(static_cast<unsigned char>((inc.StepMon / 256) & 0xFF), "StepMin");
    io.WriteUChar(255, "StepSec");
  } else {
    io.WriteUChar(1, "StepDay");
    io.WriteUChar(0, "StepMon");
    io.WriteInt(inc.StepYear, "StepYear");
    io.WriteUChar(inc.StepHour, "StepHour");
    io.WriteUChar(inc.StepMin, "StepMin");
    io.WriteUChar(inc.StepSec, "StepSec");
  }
}

void ReadIncrement(TIO& io, TVarIncrement& inc) {
  unsigned char day = 0, mon = 0, b6 = 0, b7 = 0, b8 = 0;
  io.ReadInt(inc.StepKind);
  io.ReadInt(inc.StepInt);
  io.ReadUChar(day);
  io.ReadUChar(mon);
  io.ReadInt(inc.StepYear);
  io.ReadUChar(b6);
  io.ReadUChar(b7);
  io.ReadUChar(b8);
  if (inc.StepKind == 1 && b8 == 255) {
    inc.StepDay = 256 * b6 + day;
    inc.StepMon = 256 * b7 + mon;
    inc.StepHour = 1;
    inc.StepMin = 0;
    inc.StepSec = 0;
  } else {
    inc.StepDay = day;
    inc.StepMon = mon;
    inc.StepHour = b6;
    inc.StepMin = b7;
    inc.StepSec = b8;
  }
}

// Old labels stored list items unquoted: each item is quoted as a value list needs it.
std::string QuoteListItems(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    QuoteValue(items[i]);
    out += (i ? "," : "") + items[i];
  }
  return out;
}

}  // namespace

bool TVar::SaveTagged(TIO& io) {
  auto* xml = dynamic_cast<TXmlIO*>(&io);
  if (!xml) return Save(io);
  xml->Createtag("Variable");
  const bool ok = Save(io);
  xml->CloseCurrentTag();
  return ok;
}

bool TVar::Save(TIO& io) {
  // A value given from outside is stored as what it was before.
  if (InputType == VarGiven) {
    InputType = SavedKind;
    Lifetime = SavedLifetime;
  }
  if (Format) FormatID = Format->ID;
  io.WriteInt(ID, "ID");
  io.WriteInt(PromptOrder, "PromptOrder");
  io.WriteText(Name, "Name");
  io.WriteString(Description, "Description");
  WriteTwice(io, Prefix, "Prefix");
  WriteTwice(io, Suffix, "Suffix");
  io.WriteInt(InputType, "InputType");
  io.WriteInt(FormatID, "FormatID");
  io.WriteInt(Justification, "Justification");
  io.WriteBool(FixedLength, "FixedLength");
  io.WriteInt(Length, "Length");
  io.WriteBool(VarQuantity, "VarQuantity");
  io.WriteBool(StrictChecking, "StrictChecking");
  io.WriteBool(MultiLine, "MultiLine");
  io.WriteBool(WordWrap, "WordWrap");
  if (InputType != VarStored) io.WriteSubStream(kBreakLinesStream, [&] { io.WriteBool(BreakLines, "BreakLines"); });
  io.WriteInt(LineLength, "LineLength");
  if (LabelVersion(*this) >= 11) io.WriteInt(nLines, "nLines");
  io.WriteBool(HasMinValue, "HasMinValue");
  WriteTwice(io, MinValue, "MinValue");
  io.WriteBool(HasMaxValue, "HasMaxValue");
  WriteTwice(io, MaxValue, "MaxValue");
  io.WriteChar(static_cast<char>(PadCharacter), "PadCharacter");
  io.WriteInt(BasedOnQuantity ? kBasedOnQuantity : Lifetime, "Lifetime");
  io.WriteInt(VarIncrement.IncrementType, "IncrementType");
  WriteIncrement(io, VarIncrement);
  io.WriteInt(Count, "Count");
  io.WriteBool(TraceOn, "TraceOn");
  // Older files have no "Used"; writing for such a version leaves it out as their reader does.
  if (LabelVersion(*this) >= 15) io.WriteBool(IsUsed(false), "Used");
  InputPicture->Save(io, true);
  SkipMoneyPlaces(io, *InputPicture);
  OutputPicture->Save(io, false);
  SkipMoneyPlaces(io, *OutputPicture);
  if (Label) {
    io.WriteSubStream(kRollOverStream, [&] { io.WriteBool(RollOver, "RollOver"); });
    io.WriteSubStream(kSettingsStream, [&] {
      io.WriteBool(MinMax, "MinMax");
      io.WriteBool(DataChange, "DataChange");
      io.WriteBool(VariableChange, "VariableChange");
      io.WriteText(SelectedVarName.c_str(), "SelectedVarName");
      io.WriteText(OldSelectedVarName.Narrow().c_str(), "OldSelectedVarName");
      io.WriteText(sCustomSequence.c_str(), "sCustomSequence");
      io.WriteText(LongName.c_str(), "LongName");
      io.WriteText(DBFunctionName.c_str(), "DBFunctionName");
      io.WriteBool(Disabled, "bDisabled");
    });
  }
  io.WriteSubStream(kDateRolloverStream, [&] { io.WriteInt(DateRolloverType, "DateRolloverType"); });
  io.WriteSubStream(kScriptStream, [&] {
    io.WriteULong(SpecialVar, "SpecialVar");
    io.WriteText(VarScript.Narrow().c_str(), "VarScript");
    io.WriteBool(ZeroFill, "ZeroFill");
  });
  io.WriteSubStream(kWeekRolloverStream, [&] {
    io.WriteInt(WeekRoloverType, "WeekRoloverType");
    io.WriteInt(RolloverTime.wHour, "Hour");
    io.WriteInt(RolloverTime.wMinute, "Min");
    io.WriteInt(RolloverTime.wSecond, "Second");
  });
  return true;
}

bool TVar::Load(TIO& io) {
  const int version = LabelVersion(*this);
  io.ReadInt(ID);
  io.ReadInt(PromptOrder);
  io.ReadText(Name, sizeof Name);
  io.ReadString(Description);
  ReadTwice(io, Prefix);
  ReadTwice(io, Suffix);
  io.ReadInt(InputType);
  io.ReadInt(FormatID);
  Format = FindFormatByID(varlink::Formats(Label), FormatID);
  io.ReadInt(Justification);
  io.ReadBool(FixedLength);
  io.ReadInt(Length);
  Length = std::clamp(Length, 0, kMaxStoredVariableLength);
  io.ReadBool(VarQuantity);
  io.ReadBool(StrictChecking);
  io.ReadBool(MultiLine);
  io.ReadBool(WordWrap);
  if (MultiLine) FixedLength = false;
  if (InputType != VarStored && !io.ReadSubStream(kBreakLinesStream, [&] { io.ReadBool(BreakLines); }))
    BreakLines = !WordWrap;
  io.ReadInt(LineLength);
  LineLength = std::clamp(LineLength, 0, kMaxStoredVariableLength);
  if (version < 11)
    nLines = LineLength == 0 ? 1 : (Length - 1) / LineLength + 1;
  else
    io.ReadInt(nLines);
  nLines = std::clamp(nLines, 0, kMaxStoredVariableLength);
  io.ReadBool(HasMinValue);
  ReadTwice(io, MinValue);
  io.ReadBool(HasMaxValue);
  ReadTwice(io, MaxValue);
  char pad = ' ';
  io.ReadChar(pad);
  PadCharacter = static_cast<unsigned char>(pad);
  io.ReadInt(Lifetime);
  BasedOnQuantity = Lifetime == kBasedOnQuantity;
  if (!BasedOnQuantity && (Lifetime == 0 || Lifetime < -1)) Lifetime = -1;
  io.ReadInt(VarIncrement.IncrementType);
  ReadIncrement(io, VarIncrement);
  if (version <= 15) VarIncrement.StepKind = FormatID == 7 ? 2 : (FormatID == 6 ? 1 : 0);
  io.ReadInt(Count);
  if (Count == 0) Count = 1;
  io.ReadBool(TraceOn);
  if (version >= 15) {
    bool storedUsed = false;
    io.ReadBool(storedUsed);
  }
  for (bool input : {true, false}) {
    int type = 0;
    io.ReadInt(type);
    std::unique_ptr<TPicture>& picture = input ? InputPicture : OutputPicture;
    if (!picture || type != picture->Type) picture = MakePicture(type);
    picture->Load(io);
    SkipMoneyPlaces(io, *picture);
    if (input && picture->Type == PictureList && !picture->Text.empty() && Label &&
        varlink::DataGeneration(Label) < kQuotedListsGeneration)
      picture->Text = QuoteListItems(picture->Text);
  }
  if (Label) {
    bool rollOver = false;
    RollOver = io.ReadSubStream(kRollOverStream, [&] { io.ReadBool(rollOver); }) && rollOver;
    const bool settingsRead = io.ReadSubStream(kSettingsStream, [&] {
      io.ReadBool(MinMax);
      io.ReadBool(DataChange);
      io.ReadBool(VariableChange);
      SelectedVarName = ReadLong(io);
      OldSelectedVarName = TKadroContents(ReadLong(io));
      sCustomSequence = ReadLong(io);
      LongName = ReadLong(io);
      DBFunctionName = ReadLong(io);
      io.ReadBool(Disabled);
    });
    if (!settingsRead) {
      MinMax = true;
      DataChange = VariableChange = false;
      SelectedVarName.clear();
      OldSelectedVarName = TKadroContents(std::string());
      sCustomSequence.clear();
      DBFunctionName.clear();
      LongName = Name;
      Disabled = false;
    }
    if (RollOver && MinMax && (MinValue.IsEmpty() || MaxValue.IsEmpty())) MinMax = false;
    if (LongName.empty() && Name[0] != '\0') LongName = Name;
    if (FormatID >= 500 && FormatID <= 999 && !Format) {
      auto user = std::make_unique<TFormat>(FormatID, TKadroContents(LoadResString(kUserFormatText)));
      user->CanIncrement = true;
      user->CharList = sCustomSequence;
      for (uint32_t c : vartext::Decode(sCustomSequence))
        if (c < 256) user->SetAllowed(c, true);
      AddGlobalFormat(std::move(user));
      TFormats& formats = varlink::Formats(Label);
      if (&formats != &FormatList() && !FindFormatByID(formats, FormatID))
        AddFormat(formats, FindFormatByID(FormatList(), FormatID));
      Format = FindFormatByID(formats, FormatID);
    }
  }
  int dateType = 1;
  DateRolloverType = io.ReadSubStream(kDateRolloverStream, [&] { io.ReadInt(dateType); }) ? dateType : 1;
  SpecialVar = 0;
  VarScript = TKadroContents(std::string());
  ZeroFill = false;
  io.ReadSubStream(kScriptStream, [&] {
    unsigned long special = 0;
    io.ReadULong(special);
    SpecialVar = static_cast<uint32_t>(special);
    const std::string script = ReadLong(io);
    bool zeroFill = false;
    io.ReadBool(zeroFill);
    VarScript = TKadroContents(script);
    ZeroFill = zeroFill;
  });
  int week = 0, hour = 0, minute = 0, second = 0;
  if (io.ReadSubStream(kWeekRolloverStream, [&] {
        io.ReadInt(week);
        io.ReadInt(hour);
        io.ReadInt(minute);
        io.ReadInt(second);
      })) {
    WeekRoloverType = week;
    RolloverTime = kadro::platform::GetLocalTime();
    RolloverTime.wHour = static_cast<WORD>(hour);
    RolloverTime.wMinute = static_cast<WORD>(minute);
    RolloverTime.wSecond = static_cast<WORD>(second);
    RolloverTime.wMilliseconds = 0;
  } else {
    WeekRoloverType = 0;
    RolloverTime = kadro::platform::GetLocalTime();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The prompted variable's fields behind the base record

bool TPromptVar::Save(TIO& io) {
  TVar::Save(io);
  io.WriteString(Prompt, "Prompt");
  io.WriteInt(PromptType, "PromptType");
  WriteTwice(io, DefaultValue, "DefaultValue");
  io.WriteInt(DefaultType, "DefaultType");
  io.WriteBool(DynamicValue, "DynamicValue");
  if (LabelVersion(*this) >= 17) io.WriteBool(ValueRequired, "ValueRequired");
  return true;
}

bool TPromptVar::Load(TIO& io) {
  TVar::Load(io);
  io.ReadString(Prompt);
  io.ReadInt(PromptType);
  // The program's version 7 numbered the prompt choices one higher, with the fixed value first.
  if (WrittenByVersion7(*this)) PromptType = PromptType - 1 == -1 ? 3 : PromptType - 1;
  ReadTwice(io, DefaultValue);
  io.ReadInt(DefaultType);
  io.ReadBool(DynamicValue);
  ValueRequired = false;
  if (LabelVersion(*this) >= 17) io.ReadBool(ValueRequired);
  // A lifetime in labels is the n of a value asked every n labels, which the variable's page
  // shows and keeps: it stays. Any other lifetime is left over from a run (a counter's would
  // start it again at its default every n labels): it goes.
  if (Lifetime > 0 && PromptType != 1) Lifetime = -1;
  return true;
}
