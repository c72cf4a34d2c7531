#include "platform/print/labeldriver/LabelDriver.h"

#include "platform/print/RecordBytes.h"
#include "platform/barcode/BarSymbol.h"
#include "platform/barcode/TBarRecordCanvas.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/core/EscapedText.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/labeldriver/InBandCommands.h"
#include "platform/print/labeldriver/LabelText.h"
#include "platform/print/labeldriver/LzUnpack.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace kadro::platform {

namespace {

constexpr size_t RecordHeader = 6;
// The most times one page is printed that a job's pictures follow (the largest copy count the
// program asks of any printer).
constexpr uint32_t kMaxPageCopies = 9999;

// The language block's counts and where they put it: 83 bytes before the end, in front of the
// counts (61 to 53 bytes before the end) and of the tail (the last 15).
constexpr int16_t LanguageCountA = 1, LanguageCountB = 2, LanguageCountC = 8, LanguageCountD = 4;
constexpr int16_t LanguageBlockVersion = 4;

// The text with the first `from` in it replaced by `to` (as it was when `from` is not there).
std::u16string ReplaceFirst(const std::u16string& text, const std::u16string& from, const std::u16string& to) {
  const size_t at = from.empty() ? std::u16string::npos : text.find(from);
  if (at == std::u16string::npos) return text;
  std::u16string out = text;
  out.replace(at, from.size(), to);
  return out;
}

// A counter's value stepped by `by`, as the printer counts: its last run of digits is the number,
// which keeps its width when it was written with leading zeros; with limits it rolls over from
// one end to the other. A value without digits stays as it is.
std::string StepDigits(const std::string& value, long long by, bool limits, long long min, long long max) {
  const size_t end = value.find_last_of("0123456789");
  if (end == std::string::npos) return value;
  size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(value[begin - 1]))) --begin;
  const std::string digits = value.substr(begin, end + 1 - begin);
  if (digits.size() > 18) return value;
  long long n = std::stoll(digits) + by;
  if (limits && max >= min) {
    const long long span = max - min + 1;
    n = min + ((n - min) % span + span) % span;
  }
  n = std::max(0LL, n);
  std::string out = std::to_string(n);
  if (digits.size() > 1 && digits[0] == '0' && out.size() < digits.size()) out.insert(0, digits.size() - out.size(), '0');
  return value.substr(0, begin) + out + value.substr(end + 1);
}

}  // namespace

LabelDriver::LabelDriver(LabelPrinterModel model, DEVMODE devMode)
    : model_(std::move(model)), devMode_(std::move(devMode)) {
  NewPage();
}

void LabelDriver::NewPage() {
  ++pageNumber_;
  // The page is the head's width by the label's length, turned for a landscape label, as the
  // physical page size answers it.
  long width = model_.PrintWidth;
  long length = std::clamp<long>(model_.LengthInDots(devMode_.dmPaperLength()), 1, std::max(1, model_.MaxLength));
  if (devMode_.dmOrientation() == DMORIENT_LANDSCAPE) std::swap(width, length);
  pageWidth_ = static_cast<int>(width);
  pageHeight_ = static_cast<int>(length);
  pageFresh_ = true;
  pageCopies_ = 1;
  pending_.clear();
  handed_.reset();
  current_.reset();
  last_.reset();
  objectBand_ = ObjectBand::None;
  counters_.clear();
  kept_.clear();
  countedPageSteps_.clear();
  pageCounts_ = false;
}

void LabelDriver::TakePaper(const DEVMODE& devMode) {
  devMode_.SetPaperWidth(devMode.dmPaperWidth());
  devMode_.SetPaperLength(devMode.dmPaperLength());
  devMode_.SetOrientation(devMode.dmOrientation());
}

void LabelDriver::BeginJobPage() {
  storingLabel_ = false;
  pageBandGiven_ = false;
  namedBands_.clear();
  objectBand_ = ObjectBand::None;
}

RECT LabelDriver::PageBand() const {
  // The page as the device reports it: the head's width by the label's length.
  if (model_.Faults.ZeroPage) return RECT{};
  long width = model_.PrintWidth;
  long length = model_.LengthInDots(devMode_.dmPaperLength());
  if (devMode_.dmOrientation() == DMORIENT_LANDSCAPE) std::swap(width, length);
  return RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(length)};
}

const LabelPage& LabelDriver::Page() const {
  if (pageFresh_) {
    // A page of the same size is whitened in place, not made anew.
    if (page_.Width() == pageWidth_ && page_.Height() == pageHeight_ && page_.IsColour() == model_.Colour) page_.Clear();
    else page_ = LabelPage(pageWidth_, pageHeight_, model_.Colour);
    pageFresh_ = false;
  }
  if (handed_) {
    RunSteps(*handed_, page_);
    handed_.reset();
  }
  RunSteps(pending_, page_);
  pending_.clear();
  return page_;
}

void LabelDriver::RunSteps(const Steps& steps, LabelPage& page) {
  // Far enough ahead that what is asked for has come by the time its step runs, near enough that
  // it is still in the cache then.
  constexpr size_t kAhead = 3;
  const size_t n = steps.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      for (const void* piece : steps[i + kAhead].Warm)
        if (piece != nullptr) __builtin_prefetch(piece);
    steps[i].Run(page);
  }
}

RECT LabelDriver::PutArea(int x, int y, int w, int h, const RECT& clip) const {
  return RECT{std::max({x, static_cast<int>(clip.left), 0}), std::max({y, static_cast<int>(clip.top), 0}),
              std::min({x + w, static_cast<int>(clip.right), pageWidth_}),
              std::min({y + h, static_cast<int>(clip.bottom), pageHeight_})};
}

void LabelDriver::Draw(Step step) {
  const auto under = [&step](const Step& before) {
    if (step.Covers && before.Covers) {
      const RECT& a = *before.Covers;
      const RECT& b = *step.Covers;
      const bool empty = a.left >= a.right || a.top >= a.bottom;
      return empty || (a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom);
    }
    return !step.Same.empty() && before.Same == step.Same;
  };
  std::erase_if(pending_, under);
  if (!counters_.empty()) {
    std::erase_if(countedPageSteps_, under);
    countedPageSteps_.push_back(step);
    if (step.ForTime) pageCounts_ = true;
  }
  pending_.push_back(std::move(step));
  // A long run of records without a page between them is drawn now and then, so that what
  // waits stays small.
  if (pending_.size() >= 4096) Page();
}

std::vector<const DriverRecord*> LabelDriver::RecordsOf(int16_t code) const {
  std::vector<const DriverRecord*> out;
  for (const auto& r : records_)
    if (r.Code == code) out.push_back(&r);
  return out;
}

int LabelDriver::Escape(int escape, std::span<uint8_t> input) {
  switch (escape) {
    case QUERYESCSUPPORT: {
      const int32_t asked = GetI32(input, 0);
      return asked == QUERYESCSUPPORT || asked == PASSTHROUGH || asked == GETPHYSPAGESIZE ||
                     asked == GETPRINTINGOFFSET || asked == NEXTBAND
                 ? 1
                 : 0;
    }
    case PASSTHROUGH: return Passthrough(input, input, false);
    default: return 0;
  }
}

int LabelDriver::ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) {
  switch (escape) {
    case QUERYESCSUPPORT: {
      std::vector<uint8_t> copy(input.begin(), input.end());
      return Escape(escape, copy);
    }
    case PASSTHROUGH: return Passthrough(input, output, true);
    case NEXTBAND: {
      // Two askers share the escape. An announcement of an older interface has its band named
      // here once, then an empty band says that band is done. Outside such an announcement the
      // printer's page loop asks: the whole page as the first band, then an empty band ends the
      // page (an announcement of a newer interface carries its band in its answer and leaves
      // the escape to the page loop).
      if (output.size() < sizeof(RECT)) return -1;
      RECT band{};
      switch (objectBand_) {
        case ObjectBand::ToName:
          band = current_->Band;
          objectBand_ = ObjectBand::Named;
          namedBands_.push_back({*current_, false});
          break;
        case ObjectBand::Named: objectBand_ = ObjectBand::None; break;
        case ObjectBand::None:
          if (!pageBandGiven_) band = PageBand();
          pageBandGiven_ = true;
          break;
      }
      std::memcpy(output.data(), &band, sizeof(RECT));
      return 1;
    }
    case GETPHYSPAGESIZE: {
      // The printable width of the head by the label's length, in dots.
      long width = model_.PrintWidth;
      long length = model_.LengthInDots(devMode_.dmPaperLength());
      if (devMode_.dmOrientation() == DMORIENT_LANDSCAPE) std::swap(width, length);
      PutI32(output, 0, static_cast<int32_t>(width));
      PutI32(output, 4, static_cast<int32_t>(length));
      return output.size() >= 8 ? 1 : -1;
    }
    case GETPRINTINGOFFSET:
      PutI32(output, 0, 0);
      PutI32(output, 4, 0);
      return output.size() >= 8 ? 1 : -1;
    default: return 0;
  }
}

int LabelDriver::Passthrough(std::span<const uint8_t> input, std::span<uint8_t> output, bool byExtEscape) {
  if (input.size() < RecordHeader) return -1;
  size_t length = GetU16(input, 0);
  // A record too long for the length word runs to the end of the input.
  if (length == 0xFFFF && input.size() > length + 2) length = input.size() - 2;
  if (length < 4 || length + 2 > input.size()) return -1;
  const size_t recordSize = length + 2;
  const int16_t code = GetI16(input, 2);
  const std::span<const uint8_t> payload = input.subspan(RecordHeader, recordSize - RecordHeader);

  if (code < 0) {
    // Release notice: the program is done with the answer of the last record of that code.
    ++releaseNotices_;
    // Once the kept records are cut, the record released is not among them: no search.
    for (auto it = records_.rbegin(); !recordsCut_ && it != records_.rend(); ++it)
      if (it->Code == -code && it->ByExtEscape && !it->Released) {
        it->Released = true;
        break;
      }
    return model_.Faults.FailRelease ? -1 : static_cast<int>(recordSize);
  }

  if (model_.Faults.Fail.count(code)) return -1;
  if (const auto after = model_.Faults.FailAfter.find(code);
      after != model_.Faults.FailAfter.end() && exchanges_[code]++ >= after->second)
    return -1;
  if (model_.Faults.FailFirst.count(code) && !failedOnce_.count(code)) {
    failedOnce_.insert(code);
    return -1;
  }

  if (jobFailed_) return -1;
  if (code == 6098 || code == 6120) NewPage();
  if (std::string why; !Take(code, payload, why)) {
    DriverRecord refused;
    refused.Code = code;
    refused.Payload.assign(payload.begin(), payload.end());
    refused.ByExtEscape = byExtEscape;
    refused.Refused = true;
    refused.Reason = std::move(why);
    records_.push_back(std::move(refused));
    return -1;
  }

  // Records of object data carry nothing back: their answer is the record as sent, and a
  // bitmap's rows are not copied for it.
  const bool dataOnly = code == 6096 || code == 6097 || code == 6114 || code == 6115 || code == 6116 ||
                        (code >= 6129 && code <= 6131);
  std::vector<uint8_t> answer;
  if (!dataOnly) answer.assign(payload.begin(), payload.end());
  const int16_t reply = dataOnly ? 0 : Answer(code, answer);
  if (const auto shortReply = model_.Faults.Short.find(code); shortReply != model_.Faults.Short.end()) {
    const size_t kept = static_cast<size_t>(std::max(0, shortReply->second));
    for (size_t i = kept; i < answer.size(); ++i) answer[i] = payload[i];
  }

  WriteToJob(input.first(recordSize));
  // Data for an object of an older interface whose band was named: the object came as records,
  // not as drawing in its band.
  if (dataOnly && !namedBands_.empty() && current_ && namedBands_.back().Object.Number == current_->Number)
    namedBands_.back().HasData = true;
  if (code == 6095 || code == 6096 || code == 6097 || code == 6114 || code == 6115 || code == 6116 ||
      (code >= 6129 && code <= 6131))
    pageDrawn_ = true;

  // The answer: the frame as received, with the reply word and the filled payload. Input and
  // output may be the same bytes (the old way answers in place), so the header is staged and the
  // record is kept before the output is written.
  uint8_t header[RecordHeader];
  std::copy_n(input.begin(), RecordHeader, header);
  PutI16(std::span<uint8_t>(header, RecordHeader), 4, reply);

  const bool keep = keptBytes_ < KeptRecordBytes;
  DriverRecord record;
  if (keep) {
    record.Code = code;
    record.Payload.assign(payload.begin(), payload.end());
    record.Reply = reply;
    record.ByExtEscape = byExtEscape;
  } else {
    recordsCut_ = true;
  }
  std::copy_n(header, std::min(RecordHeader, output.size()), output.begin());
  if (output.size() > RecordHeader) {
    const std::span<uint8_t> rest = output.subspan(RecordHeader);
    if (!dataOnly)
      std::copy_n(answer.begin(), std::min(answer.size(), rest.size()), rest.begin());
    else if (rest.data() != payload.data())
      std::copy_n(payload.begin(), std::min(payload.size(), rest.size()), rest.begin());
  }
  if (keep) {
    // The answer moves into the kept record once it is written out: a bitmap is not copied again.
    keptBytes_ += payload.size() + answer.size() + sizeof record;
    record.Answered = std::move(answer);
    records_.push_back(std::move(record));
  }
  return static_cast<int>(recordSize);
}

std::vector<uint8_t> LabelDriver::BlockAnswer(int code) const {
  if (const auto* block = model_.Block(code)) return *block;
  // A model that leaves a block out answers it empty.
  std::vector<uint8_t> empty(static_cast<size_t>(LabelDriverBlockSize(code)), 0);
  PutU16(empty, 0, static_cast<uint16_t>(empty.size()));
  return empty;
}

int LabelDriver::CountFor(int code, size_t actual) const {
  const auto it = model_.Faults.Count.find(code);
  return it != model_.Faults.Count.end() ? it->second : static_cast<int>(actual);
}

std::vector<std::pair<int16_t, uint8_t>> LabelDriver::DialogueRound() const {
  // The values the printer keeps itself (317) are asked for in a round of their own, before the
  // rest: the program sends those records in that round and draws the label in a round that
  // asks for no printer-kept values.
  std::vector<std::pair<int16_t, uint8_t>> kept, rest;
  for (const auto& k : model_.DialogueKinds) (k.first == 317 ? kept : rest).push_back(k);
  if (storingLabel_) rest.insert(rest.end(), model_.StoredLabelKinds.begin(), model_.StoredLabelKinds.end());
  std::vector<std::vector<std::pair<int16_t, uint8_t>>> rounds;
  if (!kept.empty()) rounds.push_back(std::move(kept));
  if (!rest.empty()) rounds.push_back(std::move(rest));
  return dialogueRound_ < static_cast<int>(rounds.size()) ? rounds[static_cast<size_t>(dialogueRound_)]
                                                           : std::vector<std::pair<int16_t, uint8_t>>{};
}

int16_t LabelDriver::Answer(int16_t code, std::span<uint8_t> p) {
  if (LabelDriverBlockSize(code) > 0) {
    // An information block: filled as far as the caller's size word and the payload allow.
    const std::vector<uint8_t> block = BlockAnswer(code);
    const size_t sizeWord = GetU16(p, 0);
    const size_t room = std::min({p.size(), sizeWord, block.size()});
    if (room > 2) std::copy(block.begin() + 2, block.begin() + room, p.begin() + 2);
    return 1;
  }
  switch (code) {
    case 5:
    case 6132:
    case 6113: {
      const size_t entry = code == 5 ? 52 : code == 6132 ? 26 : 266;
      const size_t have = code == 5 ? model_.Formats.size() : code == 6132 ? model_.Elements.size() : model_.Graphics.size();
      if (p.empty()) return static_cast<int16_t>(CountFor(code, have));
      const size_t n = std::min(have, p.size() / entry);
      for (size_t i = 0; i < n; ++i) {
        std::span<uint8_t> e = p.subspan(i * entry, entry);
        if (code == 5) std::copy(model_.Formats[i].begin(), model_.Formats[i].end(), e.begin());
        if (code == 6132) std::copy(model_.Elements[i].begin(), model_.Elements[i].end(), e.begin());
        if (code == 6113) {
          // The graphic's number, its name, then its stored size in dots.
          PutU16(e, 2, static_cast<uint16_t>(i + 1));
          PutText(e, 4, 256, model_.Graphics[i]);
          PutI16(e, 260, model_.GraphicSizes[i].first);
          PutI16(e, 262, model_.GraphicSizes[i].second);
        }
      }
      return static_cast<int16_t>(n);
    }
    case 15:
    case 16: {
      const auto& pictures = code == 15 ? model_.DatePictures : model_.TimePictures;
      const size_t n = std::min(pictures.size(), p.size() / 16);
      for (size_t i = 0; i < n; ++i) PutText(p, 16 * i, 16, pictures[i]);
      return 1;
    }
    case 6125: {
      const size_t index = GetU16(p, 2);
      const auto& types = model_.TagTypes;
      const std::array<uint8_t, 166>* entry = nullptr;
      if (index < types.size()) entry = &types[index];
      else if (model_.Faults.EndlessTagTypes && !types.empty()) entry = &types.back();
      for (size_t i = 4; i < p.size(); ++i) p[i] = entry && i < entry->size() ? (*entry)[i] : 0;
      return 1;
    }
    case 6141: {
      const size_t index = GetU16(p, 4);
      const auto& subtypes = model_.TagSubtypes;
      const std::array<uint8_t, 314>* entry = index < subtypes.size() ? &subtypes[index] : nullptr;
      for (size_t i = 6; i < p.size(); ++i) p[i] = entry && i < entry->size() ? (*entry)[i] : 0;
      return 1;
    }
    case 6135: {
      const uint16_t list = GetU16(p, 2);
      if (list > 1) return 0;
      const auto& colours = model_.Colours[list];
      if (p.size() <= 10) {
        PutI16(p, 4, static_cast<int16_t>(CountFor(6135, colours.size())));
        return 1;
      }
      const size_t asked = GetU16(p, 4);
      const size_t n = std::min({asked, colours.size(), (p.size() - 6) / 4});
      for (size_t i = 0; i < n; ++i) PutU32(p, 6 + 4 * i, colours[i]);
      return 1;
    }
    case 7: return AnswerFont(p);
    case 6127: return AnswerQuery(p);
    case 6095:
      // Drivers from version 3 on name the band they want in the announcement itself.
      if (!current_) return 0;
      if (DriverVersion() >= 3) {
        if (p.size() < 36) return 0;
        const RECT& b = current_->Band;
        PutI16(p, 28, static_cast<int16_t>(b.left));
        PutI16(p, 30, static_cast<int16_t>(b.top));
        PutI16(p, 32, static_cast<int16_t>(b.right));
        PutI16(p, 34, static_cast<int16_t>(b.bottom));
      }
      return current_->Reply;
    case 6094: {
      const std::vector<std::pair<int16_t, uint8_t>> kinds = DialogueRound();
      if (p.empty()) return static_cast<int16_t>(kinds.empty() ? 0 : CountFor(6094, kinds.size()));
      const size_t n = std::min(kinds.size(), p.size() / 3);
      for (size_t i = 0; i < n; ++i) {
        PutI16(p, 3 * i, kinds[i].first);
        p[3 * i + 2] = kinds[i].second;
      }
      ++dialogueRound_;
      return static_cast<int16_t>(n);
    }
    case 6098:
      // The page's print parameters: its size word, then the times it is printed.
      if (p.size() >= 6) pageCopies_ = static_cast<int>(std::clamp<uint32_t>(GetU32(p, 2), 1, kMaxPageCopies));
      dialogueRound_ = 0;
      return 0;
    case 6120:
      // A new page of a label going into the store: the dialogue starts again.
      dialogueRound_ = 0;
      storingLabel_ = true;
      return 0;
    default:
      // Data the program sends (objects, bitmaps, variables, job records): kept, nothing to say.
      return 0;
  }
}

int16_t LabelDriver::AnswerQuery(std::span<uint8_t> p) const {
  if (p.size() < 43) return 0;
  const LabelPrinterQuery* q = model_.FindQuery(GetI16(p, 2));
  if (!q) return 0;
  PutU16(p, 4, q->Kind);
  const int16_t textRoom = GetI16(p, 10);
  // The list length answered (a driver may name more text than it writes).
  PutI16(p, 10, static_cast<int16_t>(CountFor(6127, std::min<size_t>(q->List.size(), 32767))));
  int32_t value = q->Value;
  if (q->Position > 0) {
    if (const auto at = devMode_.PrivateOffsetFromEnd(q->Position, static_cast<size_t>(q->Bytes)))
      value = q->Bytes == 2 ? *devMode_.ReadI16(*at) : *devMode_.ReadI32(*at);
  }
  PutI32(p, 12, value);
  PutI16(p, 16, q->Position);
  PutText(p, 18, 24, q->Unit);
  if (p.size() > 43 && textRoom > 0) {
    const size_t room = std::min<size_t>(static_cast<size_t>(textRoom), p.size() - 43);
    PutText(p, 42, room + 1, std::string_view(q->List).substr(0, room));
  }
  return 1;
}

int16_t LabelDriver::AnswerFont(std::span<uint8_t> p) const {
  const size_t layout = GetU16(p, 0);
  if ((layout != 26 && layout != 68 && layout != 128) || p.size() < layout) return -1;
  const bool wide = layout == 128;
  const LabelPrinterFont* f = model_.FindFont(GetText(p, 4, wide ? 32 : 16));
  if (!f) {
    if (wide) PutI16(p, 2, -1);
    return 1;  // not a font of this printer: the preset code -1 stays
  }
  // Fields from the font code on; the wide layout has them 48 bytes further.
  const size_t base = wide ? 68 : 20;
  PutI16(p, base, f->Code);
  PutI16(p, base + 2, f->Scalable);
  PutI16(p, base + 4, f->Value);
  if (layout == 26) return 1;
  PutI16(p, base + 6, f->SingleSize);
  PutI16(p, base + 8, static_cast<int16_t>(f->Widths.size()));
  for (size_t i = 0; i < 15; ++i) p[base + 10 + i] = i < f->Widths.size() ? f->Widths[i] : 0;
  PutI16(p, base + 25, static_cast<int16_t>(f->Heights.size()));
  for (size_t i = 0; i < 15; ++i) p[base + 27 + i] = i < f->Heights.size() ? f->Heights[i] : 0;
  PutI16(p, base + 42, f->Spacing1);
  PutI16(p, base + 44, f->Spacing2);
  PutI16(p, base + 46, f->SpacingFlag);
  if (!wide) return 1;
  PutI16(p, 2, f->Status);
  PutText(p, 36, 32, f->DriverName);
  PutI16(p, 116, f->BaseWidth);
  PutI16(p, 118, f->BaseHeight);
  PutI16(p, 120, f->HeightCorrection);
  PutI16(p, 122, f->Extra1);
  PutI16(p, 124, f->Extra2);
  return 1;
}

DEVMODE LabelDriver::DefaultDevMode(const LabelPrinterModel& model, const std::string& printerName) {
  DEVMODE dm = DEVMODE::Make(printerName, model.DriverExtra);
  dm.SetOrientation(DMORIENT_PORTRAIT);
  dm.SetPaperSize(DMPAPER_USER);
  dm.SetPaperWidth(static_cast<int16_t>(model.PaperWidth));
  dm.SetPaperLength(static_cast<int16_t>(model.PaperLength));
  dm.SetScale(100);
  dm.SetCopies(1);
  dm.SetPrintQuality(static_cast<int16_t>(model.Resolution));
  dm.SetYResolution(static_cast<int16_t>(model.Resolution));
  dm.SetColor(model.Colour ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME);

  for (const auto& [code, q] : model.Queries) {
    if (q.Position <= 0) continue;
    const auto at = dm.PrivateOffsetFromEnd(q.Position, static_cast<size_t>(q.Bytes));
    if (!at) continue;  // a position outside the area is not kept
    if (q.Bytes == 2)
      dm.WriteI16(*at, static_cast<int16_t>(q.Value));
    else
      dm.WriteI32(*at, q.Value);
  }

  if (const auto a = dm.PrivateOffsetFromEnd(61, 8)) {
    dm.WriteI16(*a, LanguageCountA);
    dm.WriteI16(*a + 2, LanguageCountB);
    dm.WriteI16(*a + 4, LanguageCountC);
    dm.WriteI16(*a + 6, LanguageCountD);
    if (const auto block = FindDevModeLanguageBlock(dm)) {
      dm.WriteI16(*block, LanguageBlockVersion);
      dm.WriteU16(*block + 2, model.Language);
    }
  }

  DriverDevModeTail tail;
  tail.DataVersion = model.DataVersion;
  std::memcpy(tail.Signature, model.Signature.data(), std::min<size_t>(model.Signature.size(), 9));
  WriteDriverTail(dm, tail);
  return dm;
}

namespace {

uint32_t DotOfColorRef(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

bool Within(long v, int16_t lo, int16_t hi) { return v >= lo && v <= hi; }

// Every bit of a style code is in the mask (style 0 has none).
bool StyleIn(uint32_t style, uint32_t mask) { return (style & ~mask) == 0; }

// Rows of 1-bit dots (1 = white), each `bytesPerRow` long, as page dots.
std::vector<uint32_t> MonoDots(std::span<const uint8_t> rows, int w, int h, size_t bytesPerRow) {
  std::vector<uint32_t> dots(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t b = rows[static_cast<size_t>(y) * bytesPerRow + static_cast<size_t>(x) / 8];
      dots[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = (b & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    }
  return dots;
}

size_t PaddedRow(int bitsPerDot, int width) { return static_cast<size_t>((bitsPerDot * width + 15) / 16) * 2; }

}  // namespace

const std::vector<uint32_t>& LabelDriver::Picture::Ready() {
  std::call_once(*Made, [this] {
  if (Mono) {
    Dots = MonoDots(Rows, Width, Height, BytesPerRow);
    return;
  }
  if (BitsPerDot > 1) {
    const size_t step = static_cast<size_t>(BitsPerDot / 8);
    Dots.resize(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const uint8_t* d = Rows.data() + static_cast<size_t>(y) * BytesPerRow + static_cast<size_t>(x) * step;
        Dots[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] =
            (uint32_t(d[2]) << 16) | (uint32_t(d[1]) << 8) | d[0];
      }
  }
  BitsPerDot = 0;
  Rows.clear();
  Rows.shrink_to_fit();
  });
  return Dots;
}

void LabelDriver::DrawPicture(const Held& picture, const Announced& a, const RECT& r, const RECT& covers) {
  const auto put = [r, picture, a](LabelPage& page) { PutPicture(page, *picture, a, r); };
  // A picture of the second ribbon inks only its dark dots: what lies under it stays.
  Step step{put, a.SecondPlane ? std::nullopt : std::optional<RECT>(covers), {}};
  step.Warm = {step.Run.target<decltype(put)>(), picture.get(), picture->Rows.data()};
  Draw(std::move(step));
}

void LabelDriver::PutPicture(LabelPage& page, Picture& picture, const Announced& a, const RECT& r) {
  if (a.SecondPlane) page.PutInk(r.left, r.top, picture.Width, picture.Height, picture.Ready().data(), a.Colour, r);
  else if (picture.Mono && !page.IsColour()) page.PutBits(r.left, r.top, picture.Width, picture.Height, picture.Rows.data(), picture.BytesPerRow, r);
  else page.Put(r.left, r.top, picture.Width, picture.Height, picture.Ready().data(), r);
}

bool LabelDriver::Take(int16_t code, std::span<const uint8_t> p, std::string& why) {
  switch (code) {
    case 6095: return TakeAnnouncement(p, why);
    case 6116: return TakeBitmap(p, why);
    case 6115: return TakeText(p, why);
    case 6097: return TakeBarcode(p, why);
    case 6114: return TakeMemoryGraphic(p, why);
    case 6126: return TakeRfidData(p, why);
    case 6136: return TakeRfidSettings(p, why);
    case 6140: return TakeRfidLayout(p, why);
    case 6121: return TakeVariableRecord(p, why);
    case 6144: return TakeContinuation(p, why);
    case 6096:
    case 6129:
    case 6130:
    case 6131: return TakeShape(code, p, why);
    default: return true;
  }
}

// A variable record (6121): the printer notes the counters it keeps (kind 316) for the page, and
// the values a label in its store holds (317 a value it keeps, such as its clock; 318 a value
// given for each label; 321 a concatenation it computes, whose definition follows); a record it
// cannot read names nothing.
bool LabelDriver::TakeVariableRecord(std::span<const uint8_t> p, std::string&) {
  if (p.size() < 363 || GetU16(p, 0) != 363) return true;
  const uint16_t kind = GetU16(p, 4), id = GetU16(p, 9);
  if (kind == 316) {
    KeptCounter counter;
    counter.Value = GetText(p, 43, 32);
    // The limits are numbers when the record gives them (minimum and maximum given, one not 0).
    const long long min = GetU16(p, 315), max = GetU16(p, 317);
    counter.Limits = (GetU16(p, 305) & 0x40) != 0 && (min != 0 || max != 0);
    counter.Min = min;
    counter.Max = max;
    counters_[id] = std::move(counter);
    return true;
  }
  if (kind != 317 && kind != 318 && kind != 321) return true;
  KeptValue value;
  value.Kind = kind;
  if (kind != 321) value.Value = GetText(p, 43, 32);
  value.Prefix = GetText(p, 107, 32);
  value.Suffix = GetText(p, 139, 32);
  if (kind == 317)
    for (size_t i = 0; i < value.ClockOffsets.size(); ++i) value.ClockOffsets[i] = GetI16(p, 307 + 2 * i);
  kept_[id] = std::move(value);
  return true;
}

// A continuation record (6144): the whole text of a value, prefix or suffix that did not fit its
// variable record, or the definition of a concatenation the printer computes.
bool LabelDriver::TakeContinuation(std::span<const uint8_t> p, std::string&) {
  if (p.size() < 14 || GetU16(p, 0) != 13 || GetU16(p, 10) == 0 || 12 + size_t{GetU16(p, 10)} > p.size()) return true;
  const uint16_t id = GetU16(p, 6), part = GetU16(p, 8);
  const std::string text(reinterpret_cast<const char*>(p.data()) + 12, GetU16(p, 10) - 1);
  const auto counter = counters_.find(id);
  if (part == 1 && counter != counters_.end()) counter->second.Value = text;
  const auto kept = kept_.find(id);
  if (kept == kept_.end()) return true;
  if (part == 1) kept->second.Value = text;
  if (part == 2) kept->second.Prefix = text;
  if (part == 3) kept->second.Suffix = text;
  if (part == 4) kept->second.Definition = text;
  return true;
}

std::optional<std::string> LabelDriver::InBandValue(const std::string& payload, const std::array<int16_t, 3>& offsets,
                                                    int depth) const {
  // One of the printer's clocks, in the form of its picture, moved by the offsets.
  const auto clock = [this](const std::string& picture, const std::array<int16_t, 3>& moved) -> std::optional<std::string> {
    const auto among = [&picture](const std::vector<std::string>& pictures) {
      return std::find(pictures.begin(), pictures.end(), picture) != pictures.end();
    };
    const bool date = among(model_.DatePictures);
    if (!date && !among(model_.TimePictures)) return std::nullopt;
    const std::time_t now = std::time(nullptr);
    std::tm at{};
    localtime_r(&now, &at);
    return FormatPrinterClock(picture, ShiftPrinterClock(at, moved, date));
  };
  if (std::optional<std::string> printed = clock(payload, offsets)) return printed;
  const std::optional<int> number = InBandVariableNumber(payload);
  // Definitions name one another at most this deep: a loop of them names nothing.
  constexpr int kMaxDepth = 8;
  if (!number || depth > kMaxDepth) return std::nullopt;
  if (const auto counter = counters_.find(static_cast<uint16_t>(*number)); counter != counters_.end())
    return counter->second.Value;
  const auto found = kept_.find(static_cast<uint16_t>(*number));
  if (found == kept_.end()) return std::nullopt;
  const KeptValue& v = found->second;
  std::string value;
  if (v.Kind == 321) {
    // The definition carries each input in-band, framed by its own prefix and suffix, and the
    // separators as the label stores them.
    for (const InBandPart& part : SplitInBand(v.Definition))
      value += part.Kept ? InBandValue(part.Text, {}, depth + 1).value_or(part.Text) : DecodeEscapes(part.Text);
  } else if (v.Kind == 317) {
    // A kept clock sends its picture; a time's record gives its offsets seconds first.
    const bool date = std::find(model_.DatePictures.begin(), model_.DatePictures.end(), v.Value) != model_.DatePictures.end();
    const std::array<int16_t, 3> moved =
        date ? v.ClockOffsets : std::array<int16_t, 3>{v.ClockOffsets[2], v.ClockOffsets[1], v.ClockOffsets[0]};
    value = clock(v.Value, moved).value_or(ResolveInBand(v.Value, [&](const std::string& inner) {
      return InBandValue(inner, {}, depth + 1);
    }));
  } else {
    value = v.Value;
  }
  // An input of a definition is framed there; the value a text names is framed here.
  return depth == 0 ? v.Prefix + value + v.Suffix : value;
}

std::optional<std::string> LabelDriver::CountedValue(const Announced& a, int time) const {
  const auto it = counters_.find(a.CountedVariable);
  if (it == counters_.end()) return std::nullopt;
  const KeptCounter& c = it->second;
  const long long steps = time / std::max(1, a.LabelsPerValue);
  return StepDigits(c.Value, steps * a.Step, c.Limits, c.Min, c.Max);
}

bool LabelDriver::TakeAnnouncement(std::span<const uint8_t> p, std::string& why) {
  current_.reset();
  const size_t size = p.size() >= 2 ? GetU16(p, 0) : 0;
  if (p.size() < 18 || (size != 18 && size != 28 && size != 110) || size > p.size()) {
    why = "announcement of a wrong size";
    return false;
  }
  Announced a;
  a.Number = GetU16(p, 4);
  a.Rect = RECT{GetI16(p, 8), GetI16(p, 10), GetI16(p, 12), GetI16(p, 14)};
  a.Kind = GetU16(p, 16);
  a.Colour = size >= 24 ? DotOfColorRef(GetU32(p, 20)) : 0;
  const auto* info = model_.Block(6117);
  const bool twoColour = info != nullptr && info->size() >= 14 && GetU16(*info, 12) != 0 && model_.Colours[0].size() >= 2;
  if (twoColour && size >= 46 && GetI16(p, 44) == 1) {
    a.SecondPlane = true;
    a.Colour = DotOfColorRef(model_.Colours[0][1]);
  }
  const RECT& r = a.Rect;
  if (r.left > r.right || r.top > r.bottom || r.left < 0 || r.top < 0 || r.right > pageWidth_ ||
      r.bottom > pageHeight_) {
    why = "object rectangle outside the label";
    return false;
  }
  // The band: a raster a band of rows at a time, continuing where the last announcement of
  // the same raster left off when that one said more would follow; anything else whole.
  const bool raster = GetU16(p, 2) == 1 && a.Kind == 303;
  LONG top = r.top;
  if (raster && last_ && last_->Number == a.Number && last_->Reply == 2 && last_->Rect.left == r.left &&
      last_->Rect.top == r.top && last_->Rect.right == r.right && last_->Rect.bottom == r.bottom)
    top = last_->Band.bottom;
  LONG bottom = r.bottom;
  if (raster && model_.BandRows > 0) bottom = std::min<LONG>(r.bottom, top + model_.BandRows);
  a.Band = RECT{r.left, top, r.right, bottom};
  a.Reply = bottom < r.bottom ? 2 : 1;
  // An object whose value the printer counts on: its state word is on, it names a counter of
  // this page's records, and its printer-side values say how the printer counts.
  if (!raster && size >= 28 && GetU16(p, 2) != 0 && GetI16(p, 24) > 0 && counters_.count(GetU16(p, 6))) {
    a.CountedVariable = GetU16(p, 6);
    a.LabelsPerValue = GetI16(p, 24);
    a.Step = GetI16(p, 26);
  }
  if (!raster && size >= 20 && GetU16(p, 2) != 0 && (GetU16(p, 18) == 1 || GetU16(p, 18) == 2)) {
    a.KeptClock = true;
    if (size >= 42)
      for (size_t i = 0; i < a.ClockOffsets.size(); ++i) a.ClockOffsets[i] = GetI16(p, 36 + 2 * i);
  }
  current_ = a;
  last_ = a;
  objectBand_ = DriverVersion() < 3 ? ObjectBand::ToName : ObjectBand::None;
  return true;
}

bool LabelDriver::TakeBitmap(std::span<const uint8_t> p, std::string& why) {
  if (!current_) {
    why = "bitmap without an announced object";
    return false;
  }
  if (p.size() < 14 || GetU16(p, 0) != 15) {
    why = "bitmap header of a wrong size";
    return false;
  }
  const int w = GetU16(p, 2), h = GetU16(p, 4);
  const size_t bytesPerRow = GetU16(p, 6);
  const uint16_t format = GetU16(p, 8);
  const size_t length = GetU32(p, 10);
  if (length > p.size() - 14) {
    why = "bitmap data shorter than its length";
    return false;
  }
  const std::span<const uint8_t> data = p.subspan(14, length);
  const RECT r = current_->Band;
  const int rw = r.right - r.left, rh = r.bottom - r.top;

  if (bytesPerRow == 0 && length == 0) {
    // A repeat: what the driver holds for this object, at its new place.
    const auto held = held_.find(current_->Number);
    if (held == held_.end() || held->second->Width != rw || held->second->Height != rh || w != rw || h != rh) {
      why = "repeat of a picture the driver does not hold";
      return false;
    }
    DrawPicture(held->second, *current_, r, PutArea(r.left, r.top, rw, rh, r));
    return true;
  }
  if (w < 1 || h < 1) {
    why = "bitmap without dots";
    return false;
  }
  const bool emptyObject = (rw < 1 || rh < 1) && w == 1 && h == 1;
  const bool straight = w == rw && h == rh;
  if (!emptyObject && !straight) {
    why = "bitmap size differs from the object's rectangle";
    return false;
  }

  Picture picture{rw, rh, {}, {}, 0, 0};
  switch (format) {
    case 0:
    case 1: {
      if (bytesPerRow != PaddedRow(1, w)) {
        why = "bytes per row do not match the width";
        return false;
      }
      const size_t expected = bytesPerRow * static_cast<size_t>(h);
      std::vector<uint8_t> rows;
      if (format == 0) {
        if (length != expected) {
          why = "bitmap length does not match its rows";
          return false;
        }
        rows.assign(data.begin(), data.end());
      } else {
        if (!model_.Block(13) || GetU16(*model_.Block(13), 2) != 2) {
          why = "packed bitmaps are not taken by this printer";
          return false;
        }
        auto unpacked = LzUnpackEscape(std::vector<uint8_t>(data.begin(), data.end()), expected);
        if (!unpacked) {
          why = "packed rows do not unpack to the bitmap's size";
          return false;
        }
        rows = std::move(*unpacked);
      }
      picture.Rows = std::move(rows);
      picture.BytesPerRow = bytesPerRow;
      picture.BitsPerDot = 1;
      picture.Mono = true;
      break;
    }
    case 2: {
      std::string error;
      const auto dib = imaging::ReadPcx(data.data(), data.size(), &error);
      // The image may come turned a quarter for the head of a landscape label.
      const bool turned = dib && w != h && dib->Width() == h && dib->Height() == w;
      if (!dib || ((dib->Width() != w || dib->Height() != h) && !turned)) {
        why = "PCX image unreadable or of another size";
        return false;
      }
      // A turned image comes back to the label's orientation.
      const TDib upright = turned ? imaging::Rotate(*dib, 270) : *dib;
      picture.Dots.resize(static_cast<size_t>(upright.Width()) * static_cast<size_t>(upright.Height()));
      for (int y = 0; y < upright.Height(); ++y)
        for (int x = 0; x < upright.Width(); ++x)
          picture.Dots[static_cast<size_t>(y) * static_cast<size_t>(upright.Width()) + static_cast<size_t>(x)] =
              ColorToPixel(upright.GetPixel(x, y));
      picture.Width = upright.Width();
      picture.Height = upright.Height();
      break;
    }
    case 4: {
      const int bits = bytesPerRow == PaddedRow(32, w) ? 32 : bytesPerRow == PaddedRow(24, w) ? 24 : 0;
      if (bits == 0 || length != bytesPerRow * static_cast<size_t>(h)) {
        why = "colour rows do not match the width and height";
        return false;
      }
      picture.Rows.assign(data.begin(), data.end());
      picture.BytesPerRow = bytesPerRow;
      picture.BitsPerDot = bits;
      break;
    }
    default:
      why = "unknown bitmap format";
      return false;
  }
  if (emptyObject) picture.Width = picture.Height = 1;
  else if (format != 2) picture.Width = w, picture.Height = h;
  auto taken = std::make_shared<Picture>(std::move(picture));
  DrawPicture(taken, *current_, r, PutArea(r.left, r.top, taken->Width, taken->Height, r));
  held_[current_->Number] = std::move(taken);
  return true;
}

// A printer-font text: one of the three layouts, its length field saying exactly how many text
// bytes follow, for an object announced as a printer-font text.
bool LabelDriver::TakeText(std::span<const uint8_t> p, std::string& why) {
  if (!current_ || current_->Kind != 301) {
    why = "text record without an announced text";
    return false;
  }
  std::optional<LabelTextRun> run = LabelTextRun::Read(p, why);
  if (!run) return false;
  const LabelPrinterFont* font = model_.FindFont(run->Face);
  if (!font) {
    why = "text record in a font this printer does not have";
    return false;
  }
  // A size of 0 is the font's own.
  if (run->Height == 0) run->Height = -std::max<int>(1, font->BaseHeight);
  // Only a printer that announces text direction reads the direction flags; any other prints the
  // characters in the order they come.
  const auto* styles = model_.Block(6);
  const bool direction = styles != nullptr && styles->size() >= 4 && (GetU16(*styles, 2) & 0x0C00) == 0x0C00;
  if (!direction) run->Flags &= static_cast<uint16_t>(~(LabelTextRun::LeftToRight | LabelTextRun::RightToLeft));
  // A clock the printer keeps comes in the form of one of its pictures: the printer prints its
  // own date or time there, as the page leaves it. In-band commands name its clocks and the
  // values of a label kept in its store.
  const bool inBand = run->Text.find(u'\x1b') != std::u16string::npos;
  if (current_->KeptClock || inBand) {
    const std::array<int16_t, 3> offsets = current_->ClockOffsets;
    const auto value = [this, &offsets](const std::string& payload) { return InBandValue(payload, offsets, 0); };
    const std::string text = Utf16ToUtf8(run->Text);
    if (inBand) {
      run->Text = Utf8ToUtf16(ResolveInBand(text, value));
    } else if (const std::optional<std::string> printed = value(text); printed && !InBandVariableNumber(text)) {
      run->Text = Utf8ToUtf16(*printed);
    }
  }
  // The text is drawn in the band of its announcement: the cell the program laid the line out in.
  const RECT cell = current_->Rect;
  const RECT clip = current_->Band.right > current_->Band.left ? current_->Band : cell;
  // Laid out when the page is drawn or handed to the picture workers, on the job's thread.
  struct Text {
    LabelTextRun Run;
    std::optional<LabelTextCell> Laid;
  };
  const auto step = [cell, clip, colour = current_->Colour](LabelTextRun run) {
    auto text = std::make_shared<Text>(Text{std::move(run), std::nullopt});
    return Step{[cell, clip, text, colour](LabelPage& page) {
                  if (!text->Laid) text->Laid = LayLabelText(cell, text->Run);
                  PutLabelText(page, cell, clip, *text->Laid, colour);
                },
                std::nullopt, {}, [cell, text] {
                  if (!text->Laid) text->Laid = LayLabelText(cell, text->Run);
                }};
  };
  Step first = step(*run);
  if (current_->CountedVariable != 0) {
    // Each time the page prints, the counted value in the text is the printer's next one.
    first.ForTime = [this, a = *current_, run = *run, step](int time) {
      LabelTextRun counted = run;
      const std::optional<std::string> from = CountedValue(a, 0), to = CountedValue(a, time);
      if (from && to) counted.Text = ReplaceFirst(run.Text, Utf8ToUtf16(*from), Utf8ToUtf16(*to));
      return step(std::move(counted));
    };
  }
  Draw(std::move(first));
  return true;
}

namespace {

// A barcode record (6097) made ready for the engine.
// The printer draws the symbol with the same engine the program uses for its pictures, at its
// own resolution, from the description the record carries: both roads put the same modules on
// the label, with the same check characters and symbol options. An old record without its
// description takes the type's defaults, as the program does for a new barcode.
class BarcodeJob {
 public:
  // With `text`, the symbol carries that text in place of the record's (a value the printer
  // counted on).
  BarcodeJob(const TBarPrinter& printer, std::span<const uint8_t> p, const std::u16string* text = nullptr) {
    engine_.SetPrinterA(printer, false);
    InitDeviceScale(scale_, printer.Dpi, printer.Dpi);
    scale_.zoom = 100;
    const auto type = static_cast<int32_t>(GetU32(p, 2));
    engine_.SetDefaultBarcode(type, 0);
    engine_.SetDefaults(scale_, data_);
    // A description from the program names the resolution its dots were set for; without one the
    // dots are the printer's.
    data_.DeviceDpi = 0;
    read_ = engine_.ReadDriverRecord(p, data_, text_);
    if (text != nullptr) text_ = *text;
    data_.Color = RGB(0, 0, 0);
  }
  const std::u16string& Text() const { return text_; }
  // Checks and encodes the data once, on the job's thread; the symbol is kept for Paint.
  bool Encodes() {
    if (!read_) return false;
    TAxisData x(true), y(false);
    SIZE size{0, 0};
    if (engine_.ProcessBarcode(scale_, data_, text_.data(), static_cast<int>(text_.size()), x, y, size) != 0) return false;
    symbol_ = engine_.EncodedSymbol(data_, text_.data(), static_cast<int>(text_.size()));
    return symbol_ != nullptr;
  }
  const TBarcodeData& Data() const { return data_; }
  // What Paint reads first: the engine, the description, the symbol and its bars and letters.
  std::array<const void*, 5> Pieces() const {
    return {&engine_, &data_, symbol_.get(), symbol_->bars.data(), symbol_->texts.data()};
  }
  // Paints the symbol Encodes kept: nothing of the job changes, so any thread may paint it.
  void Paint(TBarCanvas& canvas) const {
    engine_.PaintSymbol(scale_, canvas, RECT{0, 0, 0, 0}, POINT{0, 0}, data_, *symbol_);
  }

 private:
  TLabelBarServer engine_{nullptr};
  TXY scale_;
  TBarcodeData data_;
  std::u16string text_;
  bool read_ = false;
  std::shared_ptr<const kadro::platform::barcode::BarSymbol> symbol_;
};

// Puts a painted symbol with its top left corner at (x, y): its ink (bars, modules, the
// human-readable line) inside `clip`, its paper white only inside `paper`. The quiet zones of an
// object announced without them lie outside `paper`: they stay as they were, but the digits an
// EAN or UPC symbol prints there (EAN-13's first digit, UPC's number system and check digits)
// are part of the symbol and print.
void PutSymbol(LabelPage& page, const TBarRecordCanvas& symbol, int x, int y, uint32_t ink, const RECT& clip,
               const RECT& paper) {
  const RECT area{std::max<LONG>(x, clip.left), std::max<LONG>(y, clip.top), std::min<LONG>(x + symbol.Width(), clip.right),
                  std::min<LONG>(y + symbol.Height(), clip.bottom)};
  if (area.IsEmpty()) return;
  const RECT white{std::max(area.left, paper.left), std::max(area.top, paper.top), std::min(area.right, paper.right),
                   std::min(area.bottom, paper.bottom)};
  const bool whiteEverywhere = white == area;
  // The rectangles between two patches go on the page together (see LabelPage::FillEach).
  thread_local std::vector<std::pair<RECT, uint32_t>> rects;
  rects.clear();
  if (!white.IsEmpty()) rects.emplace_back(white, 0xFFFFFF);
  for (const TBarRecordCanvas::Step& step : symbol.Steps()) {
    if (step.Patch >= 0) {
      page.FillEach(rects);
      rects.clear();
      page.PutGray(x + step.R.left, y + step.R.top, step.R.Width(), step.R.Height(), symbol.PatchGrey(step.Patch),
                   ink, area);
      continue;
    }
    const bool dark = step.Grey < 128;
    const RECT& within = dark || whiteEverywhere ? area : white;
    const RECT r{std::max<LONG>(x + step.R.left, within.left), std::max<LONG>(y + step.R.top, within.top),
                 std::min<LONG>(x + step.R.right, within.right), std::min<LONG>(y + step.R.bottom, within.bottom)};
    if (!r.IsEmpty()) rects.emplace_back(r, dark ? ink : 0xFFFFFF);
  }
  page.FillEach(rects);
}

}  // namespace

bool LabelDriver::TakeBarcode(std::span<const uint8_t> p, std::string& why) {
  if (!current_) {
    why = "barcode without an announced object";
    return false;
  }
  constexpr size_t head = TLabelBarServer::DriverRecordHead;
  if (p.size() < head || GetU16(p, 0) < 1 || GetU16(p, 0) > 2) {
    why = "barcode record of a wrong size or version";
    return false;
  }
  const size_t length = GetU32(p, head - 4);
  if (length > p.size() - head) {
    why = "barcode data shorter than its length";
    return false;
  }
  const std::vector<uint8_t> caps = BlockAnswer(8);
  if (caps.size() < 6 || GetU16(caps, 4) == 0) {
    why = "the printer does not draw barcodes";
    return false;
  }
  const RECT r = current_->Rect;
  const int rw = r.right - r.left, rh = r.bottom - r.top;
  TBarPrinter printer;
  printer.Name = model_.FileName;
  printer.Dpi = model_.Resolution;
  auto job = std::make_unique<BarcodeJob>(printer, p);
  if (!job->Encodes()) {
    why = "barcode data the printer cannot encode";
    return false;
  }
  if (rw < 1 || rh < 1) {
    why = "barcode without room";
    return false;
  }
  const auto step = [this, r, rw, rh, colour = current_->Colour](std::unique_ptr<BarcodeJob> job) {
    // An object announced without its quiet zones (they are white anyway and may overlap what
    // lies beside) gets them outside the announced rectangle: the symbol with its zones is
    // centred on the rectangle along the bars' run. One announced whole fits as it is.
    const TBarcodeData& data = job->Data();
    const int quiet = data.QuietZone ? std::max(0, static_cast<int>(data.QuietZoneSizes[0])) : 0;
    const bool across = (data.Rotation & 1) != 0;
    const int run = across ? rh : rw;
    const int outside = std::clamp((static_cast<int>(data.SymbolWidth) - run) / 2, 0, quiet);
    const int qx = across ? 0 : outside, qy = across ? outside : 0;
    const int cw = rw + 2 * qx, ch = rh + 2 * qy;
    // Drawing waits for the page: the step paints the symbol the record was checked with, on
    // whichever thread draws the page (a picture worker, or the job's thread when the page is
    // looked at). The painting goes into a canvas the thread keeps from symbol to symbol and is
    // put on the page at once: the worker keeps nothing of it, and what the job's thread made for
    // the symbol (the encoder and its symbol) goes when the job's thread lets the page's steps go.
    struct Symbol {
      std::unique_ptr<const BarcodeJob> Job;
      int Width = 0, Height = 0;
      void Put(LabelPage& page, int x, int y, uint32_t ink, const RECT& clip, const RECT& paper) const {
        thread_local TBarRecordCanvas canvas(1, 1);
        canvas.Reset(Width, Height);
        Job->Paint(canvas);
        PutSymbol(page, canvas, x, y, ink, clip, paper);
      }
    };
    auto symbol = std::make_shared<Symbol>();
    symbol->Job = std::move(job);
    symbol->Width = cw;
    symbol->Height = ch;
    // The quiet zones outside the announced rectangle take the symbol's ink (its digits) but keep
    // what lies there: the step then covers no more than its rectangle, and hides nothing before
    // it.
    const RECT whole{r.left - qx, r.top - qy, r.right + qx, r.bottom + qy};
    const auto put = [symbol, r, whole, qx, qy, colour](LabelPage& page) {
      symbol->Put(page, r.left - qx, r.top - qy, colour, whole, r);
    };
    std::optional<RECT> covers = PutArea(r.left - qx, r.top - qy, cw, ch, r);
    if (qx > 0 || qy > 0) covers.reset();
    Step made{put, covers, {}};
    const auto pieces = symbol->Job->Pieces();
    made.Warm = {made.Run.target<decltype(put)>(), symbol.get(), pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]};
    return made;
  };
  const std::u16string sent = job->Text();
  Step first = step(std::move(job));
  if (current_->CountedVariable != 0) {
    // Each time the page prints, the symbol carries the printer's next value.
    const std::vector<uint8_t> record(p.begin(), p.end());
    first.ForTime = [this, a = *current_, record, sent, printer, step, first](int time) {
      const std::optional<std::string> from = CountedValue(a, 0), to = CountedValue(a, time);
      if (!from || !to) return first;
      const std::u16string text = ReplaceFirst(sent, Utf8ToUtf16(*from), Utf8ToUtf16(*to));
      auto counted = std::make_unique<BarcodeJob>(printer, record, &text);
      return counted->Encodes() ? step(std::move(counted)) : first;
    };
  }
  Draw(std::move(first));
  return true;
}

bool LabelDriver::TakeMemoryGraphic(std::span<const uint8_t> p, std::string& why) {
  if (!current_) {
    why = "stored graphic without an announced object";
    return false;
  }
  if (p.size() < 16 || GetU16(p, 0) != 16) {
    why = "stored-graphic record of a wrong size";
    return false;
  }
  const std::vector<uint8_t> caps = BlockAnswer(6112);
  if (GetU16(caps, 2) == 0) {
    why = "the printer keeps no graphics";
    return false;
  }
  // The printer draws its graphics only at the size steps it lists.
  const auto listed = [&](uint16_t factor, size_t countAt) {
    const int n = std::clamp<int>(GetI16(caps, countAt), 0, 12);
    for (int i = 0; i < n; ++i)
      if (GetI16(caps, countAt + 2 + 2 * static_cast<size_t>(i)) == factor) return true;
    return false;
  };
  const uint16_t fx = GetU16(p, 12), fy = GetU16(p, 14), turns = GetU16(p, 6);
  if (!listed(fx, 4) || !listed(fy, 30)) {
    why = "stored graphic at a size the printer does not list";
    return false;
  }
  if (turns > 3) {
    why = "stored graphic turned by more than three quarter turns";
    return false;
  }
  // The graphic is known by its number (the entry's first value); the page shows its area.
  const uint16_t number = GetU16(p, 2);
  std::pair<int16_t, int16_t> size{0, 0};
  for (size_t i = 0; i < model_.GraphicSizes.size(); ++i)
    if (i + 1 == number || model_.Graphics.size() == 1) size = model_.GraphicSizes[i];
  long w = static_cast<long>(size.first) * fx, h = static_cast<long>(size.second) * fy;
  if (turns % 2 == 1) std::swap(w, h);
  const RECT r = current_->Rect;
  const RECT area{r.left, r.top, static_cast<LONG>(std::min<long>(r.left + w, pageWidth_)),
                  static_cast<LONG>(std::min<long>(r.top + h, pageHeight_))};
  if (area.right <= area.left || area.bottom <= area.top) return true;
  const int cw = static_cast<int>(area.right - area.left), ch = static_cast<int>(area.bottom - area.top);
  Draw({[area, cw, ch, colour = current_->Colour](LabelPage& page) {
          const std::vector<uint32_t> dots(static_cast<size_t>(cw) * static_cast<size_t>(ch), colour);
          page.Put(area.left, area.top, cw, ch, dots.data(), area);
        },
        PutArea(area.left, area.top, cw, ch, area), {}});
  return true;
}

bool LabelDriver::TakeShape(int16_t code, std::span<const uint8_t> p, std::string& why) {
  if (!current_) {
    why = "shape without an announced object";
    return false;
  }
  const uint16_t kind = current_->Kind;
  const size_t size = code == 6096 ? 16 : code == 6129 ? 18 : code == 6130 ? 20 : 12;
  const uint16_t wanted = code == 6096 ? 302 : code == 6129 ? 305 : code == 6130 ? 313 : 306;
  if (kind != wanted && !(code == 6129 && kind == 314) && !(code == 6131 && kind == 315)) {
    why = "shape record for an object of another kind";
    return false;
  }
  if (p.size() < size || GetU16(p, 0) != size) {
    why = "shape record of a wrong size";
    return false;
  }
  const int capsCode = code == 6096 ? 10 : code == 6129 ? 11 : code == 6130 ? 17 : 12;
  const std::vector<uint8_t> caps = BlockAnswer(capsCode);
  const RECT r = current_->Rect;
  const long w = r.right - r.left, h = r.bottom - r.top;
  const int16_t level = GetI16(caps, 2);
  if (level < 1) {
    why = "the printer does not draw this shape";
    return false;
  }
  if (!Within(w, GetI16(caps, 4), GetI16(caps, 6)) || !Within(h, GetI16(caps, 8), GetI16(caps, 10))) {
    why = "shape size outside the printer's limits";
    return false;
  }
  const uint32_t colour = current_->Colour;
  // What makes a shape the same as another: its record, rectangle and colour.
  std::string same(reinterpret_cast<const char*>(p.data()), size);
  for (const long v : {static_cast<long>(code), long(r.left), long(r.top), long(r.right), long(r.bottom), long(colour)})
    same += "/" + std::to_string(v);
  switch (code) {
    case 6096: {
      const int16_t tx = GetI16(p, 2), ty = GetI16(p, 4), radius = GetI16(p, 10);
      const uint32_t line = GetU32(p, 6), fill = GetU32(p, 12);
      const bool ok = tx >= 1 && ty >= 1 && tx <= GetI16(caps, 12) && ty <= GetI16(caps, 14) &&
                      StyleIn(line, GetU32(caps, 16)) && StyleIn(fill, GetU32(caps, 28)) &&
                      !(GetI16(caps, 22) == 1 && tx != ty) &&
                      (radius == 0 || (level >= 2 && Within(radius, GetI16(caps, 24), GetI16(caps, 26))));
      if (!ok) {
        why = "box outside the printer's limits";
        return false;
      }
      Draw({[=](LabelPage& page) { page.Box(r, tx, ty, radius, line, fill, colour);  }, std::nullopt, same});
      return true;
    }
    case 6129: {
      const int16_t thickness = GetI16(p, 2);
      const uint32_t line = GetU32(p, 4);
      if (thickness < 1 || thickness > GetI16(caps, 12) || !StyleIn(line, GetU32(caps, 14))) {
        why = "line outside the printer's limits";
        return false;
      }
      Draw({[=](LabelPage& page) { page.Line(r, line, colour);  }, std::nullopt, same});
      return true;
    }
    case 6130: {
      const int16_t pen = GetI16(p, 2);
      const uint32_t line = GetU32(p, 4), fill = GetU32(p, 8);
      if (pen < 1 || pen > GetI16(caps, 12) || !StyleIn(line, GetU32(caps, 14)) || !StyleIn(fill, GetU32(caps, 20)) ||
          (level < 2 && w != h)) {
        why = "ellipse outside the printer's limits";
        return false;
      }
      Draw({[=](LabelPage& page) { page.Ellipse(r, pen, line, fill, colour);  }, std::nullopt, same});
      return true;
    }
    default: {
      const uint16_t clear = GetU16(p, 2);
      if (clear > 1) {
        why = "inverse box of an unknown variant";
        return false;
      }
      Draw({[=](LabelPage& page) { page.Inverse(r, clear == 1); }, std::nullopt, {}});
      return true;
    }
  }
}

std::optional<std::vector<uint8_t>> LabelDriver::BitmapRows(const DriverRecord& record) {
  const std::span<const uint8_t> p(record.Payload);
  if (record.Code != 6116 || p.size() < 14) return std::nullopt;
  const size_t height = GetU16(p, 4);
  const size_t bytesPerRow = GetU16(p, 6);
  const uint16_t format = GetU16(p, 8);
  const size_t length = GetU32(p, 10);
  if (length > p.size() - 14) return std::nullopt;
  const std::vector<uint8_t> data(p.begin() + 14, p.begin() + 14 + static_cast<long>(length));
  const size_t expected = height * bytesPerRow;
  if (format == 0) {
    if (data.size() != expected) return std::nullopt;
    return data;
  }
  if (format == 1) return LzUnpackEscape(data, expected);
  return std::nullopt;
}

}  // namespace kadro::platform
