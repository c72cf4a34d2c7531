// Our label-printer driver. A printer DC on a printer of this kind carries one LabelDriver as
// its escape channel: it answers every private driver record (information blocks, element and
// format tables, fonts, graphics, storage locations, colours, RFID tag types, queries) from the
// printer's model file, and records every record it receives, so that what a print sent can be
// read back. Writing the job to the printer's port and rendering it come on top of the records.
//
// Record framing (input of PASSTHROUGH): u16 length (bytes after this word, payload + 4), i16
// function code, i16 reply word, payload. The driver answers in place: the reply word and the
// payload as it left them. A driver whose interface version is above 500 is reached through
// ExtEscape and is then sent a release notice: the answered record again with the function
// code negated.
//
// A record longer than the length word can count (a large bitmap) is sent with the word at
// 0xFFFF; the record then runs to the end of the escape's input.
//
// Object records: an announcement (6095) names the object's rectangle on the page (device
// dots), its kind and colour, and the driver answers which band of it it wants: an object
// whole; a picture raster (kind word 1) a band of the model's BandRows rows at a time, with
// reply 2 while more bands follow, so that the program announces it again for each. Drivers of
// interface versions below 3 name the band through NEXTBAND instead. The records that follow
// draw into that band and must be exactly its size: bitmaps (6116) in raw
// monochrome rows (format 0), the same rows packed (1, only when the model's output mode is 2),
// a 24-bit PCX image (2) or raw rows at 24 or 32 bits per dot (4), the repeat of what the
// driver holds for the object (no rows, length 0), and the native shapes box (6096), line
// (6129), ellipse (6130) and inverse box (6131) within the model's capability blocks, and the
// barcode record (6097) when the model's variable capability block names barcodes. A record
// the driver cannot take (sizes that disagree, a rectangle off the page, a shape outside the
// model's limits, nothing announced) is refused: the escape fails (-1) and the page is left as
// it was.
#pragma once

#include "platform/core/FileAccess.h"
#include "platform/print/DevMode.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "platform/print/labeldriver/LabelPage.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "platform/print/labeldriver/PagePictureWriter.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kadro::platform {

struct DriverRecord {
  int16_t Code = 0;
  std::vector<uint8_t> Payload;  // as received
  int16_t Reply = 0;             // the reply word the driver answered
  bool ByExtEscape = false;
  bool Released = false;         // a release notice followed
  bool Refused = false;          // the driver could not take it (the escape failed)
  std::string Reason;            // why, for a refused record
  std::vector<uint8_t> Answered; // as the driver left it (an announcement's band request); empty
                                 // for object data, which is answered as sent
};

// What the driver would write to a tag: one data record (6126) as it was taken.
struct TagEncoding {
  int Page = 0;            // the page the record came before (counted from 0)
  int16_t TagType = 0;
  uint16_t Part = 0;       // the part number of the record
  bool FromOneText = false;
  std::vector<uint8_t> Data;
  // "tag <type> part <n>: <data as hexadecimal digits>"
  std::string Describe() const;
};

class LabelDriver : public PrinterEscapeChannel {
 public:
  // The DEVMODE is the one the DC was made with: settings kept in it answer the queries.
  LabelDriver(LabelPrinterModel model, DEVMODE devMode);

  int Escape(int escape, std::span<uint8_t> input) override;
  int ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) override;

  // The job: every record the driver takes goes, as received, into the job's byte stream on the
  // printer's port, a page at a time when the page ends, and, when the printer writes pictures,
  // every page it drew becomes a PNG beside the port: "<port without extension>-0001.png",
  // numbered from 1 in each job, written by a pool of workers while the job goes on. A file
  // port is written under a temporary name and put in place when the job ends; an aborted job
  // keeps its whole pages only (the file goes when there is none), so no page is ever cut. A
  // page that cannot be written fails the page's end and every record after it. One job at a
  // time writes a port's file: a job of another process waits for the one under way to end.
  // append: the job is added to the file itself, its pictures numbered on from the last picture
  // there; a failed job leaves the file as it was plus its own whole pages.
  bool BeginJob(const std::string& port, bool append = false);
  // A page starts: the next band the page loop asks for is the whole page.
  void BeginJobPage();
  bool EndJobPage();
  // Whether the program talks to this printer through the driver's records (the mode word of the
  // settings it was made with); when it does not, it draws its pages as on any other printer.
  bool TakesRecords() const;
  // A page the program drew itself (dots 0x00RRGGBB, `width` a row, top row first): the driver
  // rasterises it into the page as pictures of strips of the label, with the records that carry
  // them (an announcement and a bitmap a strip) written to the job as for any picture sent to it. Dots past the label are cut off, a page
  // short of the label is filled out white. A page whose objects came as records keeps them and
  // takes nothing. False when the page could not be taken.
  bool TakeDrawnPage(int width, int height, const uint32_t* dots);
  // With a driver below interface version 3 the program paints an object on the device context
  // in the band the driver named for it, and sends no data for it: the driver takes what the
  // program drew in each such band of the page as a picture there. False when a band lies off
  // the drawn page.
  bool TakeDrawnBands(int width, int height, const uint32_t* dots);
  bool EndJob();
  void AbortJob();
  ~LabelDriver() override;
  // The pictures of the last job, in page order, once it has ended.
  const std::vector<std::string>& JobPictures() const { return pictures_; }
  // Whether jobs on a file port write the pages' pictures (on unless told); a device port never
  // does. Workers: how many threads write them (0: one per core).
  void SetPictures(bool on) { picturesOn_ = on; }
  bool Pictures() const { return picturesOn_; }
  void SetPictureWorkers(unsigned threads);

  // The records of the last jobs, as received, for a look at what a print sent: only the first
  // KeptRecordBytes of them are kept (RecordsCut then tells), so that a long run's memory stays
  // flat; the job's byte stream on the port has them all.
  static constexpr size_t KeptRecordBytes = size_t(8) << 20;
  const std::vector<DriverRecord>& Records() const { return records_; }
  bool RecordsCut() const { return recordsCut_; }
  // The records of one function code, in the order received.
  std::vector<const DriverRecord*> RecordsOf(int16_t code) const;
  void ClearRecords() {
    records_.clear();
    keptBytes_ = 0;
    recordsCut_ = false;
  }
  int ReleaseNotices() const { return releaseNotices_; }
  const LabelPrinterModel& Model() const { return model_; }
  const DEVMODE& DevMode() const { return devMode_; }
  // The paper of other settings (the program's ResetDC between labels): the next page the job
  // begins has its size.
  void TakePaper(const DEVMODE& devMode);
  // The page drawn from the object records since the last job or page record, as far as records
  // had come when it was asked for (ask again after more). The records are
  // checked when they arrive but drawn only when the page is asked for (or when many wait), so
  // a print that never looks at the page does not pay for drawing it.
  const LabelPage& Page() const;
  // The tag data taken (6126), in the order received, with the page each belongs to; and the
  // settings record (6136) last taken.
  const std::vector<TagEncoding>& Encodings() const { return encodings_; }
  // The encodings of one page, one line each.
  std::string EncodingsOfPage(int page) const;

  // The DEVMODE a new printer of this model starts with: its public part from the default
  // label, the settings of the model's queries at their positions, the language block and the
  // tail with the driver's interface version and signature.
  static DEVMODE DefaultDevMode(const LabelPrinterModel& model, const std::string& printerName);

  // The raw rows of a bitmap record (function 6116) of format 0 or 1 (unpacked), when the
  // record's sizes agree with its data.
  static std::optional<std::vector<uint8_t>> BitmapRows(const DriverRecord& record);

 private:
  int Passthrough(std::span<const uint8_t> input, std::span<uint8_t> output, bool byExtEscape);
  int16_t Answer(int16_t code, std::span<uint8_t> payload);
  std::vector<uint8_t> BlockAnswer(int code) const;
  int CountFor(int code, size_t actual) const;
  int16_t AnswerQuery(std::span<uint8_t> p) const;
  // The kinds the dialogue (6094) asks for in its current round; none once the page's are done.
  std::vector<std::pair<int16_t, uint8_t>> DialogueRound() const;
  int16_t AnswerFont(std::span<uint8_t> p) const;
  int DriverVersion() const { return model_.DataVersion > 500 ? model_.DataVersion - 500 : model_.DataVersion; }

  // Checks an object record and draws it; false (with the reason) when it cannot be taken.
  bool Take(int16_t code, std::span<const uint8_t> payload, std::string& why);
  bool TakeAnnouncement(std::span<const uint8_t> p, std::string& why);
  bool TakeBitmap(std::span<const uint8_t> p, std::string& why);
  // The dots of `area` of a drawing (`width` dots a row, `height` rows) as the records of a
  // picture: an announcement (6095) and a bitmap (6116) for each strip of rows that fits a
  // record, handed to `send` in order. False when the area cannot be sent or `send` fails.
  bool PictureRecords(int width, int height, const uint32_t* dots, const RECT& area,
                      const std::function<bool(std::vector<uint8_t>&)>& send) const;
  // A native barcode (6097): the engine's record, drawn by the same engine at the printer's dots.
  bool TakeBarcode(std::span<const uint8_t> p, std::string& why);
  bool TakeShape(int16_t code, std::span<const uint8_t> p, std::string& why);
  bool TakeMemoryGraphic(std::span<const uint8_t> p, std::string& why);
  bool TakeText(std::span<const uint8_t> p, std::string& why);
  // RFID records: the settings (6136), tag data (6126) and an encoded field's layout (6140),
  // each checked for its sizes, a tag type of the model and data within the tag's memory.
  bool TakeRfidSettings(std::span<const uint8_t> p, std::string& why);
  bool TakeRfidData(std::span<const uint8_t> p, std::string& why);
  bool TakeRfidLayout(std::span<const uint8_t> p, std::string& why);
  const std::array<uint8_t, 166>* ModelTagType(int id) const;
  void NewPage();
  RECT PageBand() const;
  void WriteToJob(std::span<const uint8_t> record);
  // The page drawn since the last page record, as the job's next picture.
  void FinishJobPage();
  // Waits for the pictures handed to the workers; they become JobPictures().
  void CollectPictures();
  // Removes the pictures an earlier job left at the port past this job's last.
  void RemoveEarlierPictures();
  // Removes the pictures this job wrote (its file did not reach the port).
  void RemoveJobPictures();

  struct Announced {
    RECT Rect{};
    uint16_t Kind = 0;
    uint16_t Number = 0;
    uint32_t Colour = 0;  // page dot, 0x00RRGGBB
    // A two-colour printer prints the second colour plane with its second ribbon: the dots of
    // that plane take its colour and leave the first plane's dots beside them.
    bool SecondPlane = false;
    // The band of the rectangle the driver asks for, and its reply: 1 the last band, 2 more
    // bands follow (the program announces the object again for each).
    RECT Band{};
    int16_t Reply = 1;
    // The printer counts the object's value on (a counter record of this page names it): it
    // keeps each value for LabelsPerValue labels and steps by Step.
    uint16_t CountedVariable = 0;
    int LabelsPerValue = 1;
    int Step = 0;
    // The object shows a clock the printer keeps (its state word is on and its variable marker
    // says date or time): its text is the clock's picture.
    bool KeptClock = false;
    // The kept clock's offset from the printer's own time: days, months and years for a date,
    // hours, minutes and seconds for a time.
    std::array<int16_t, 3> ClockOffsets{};
  };
  // A counter the printer keeps (a variable record of kind 316): the value the page's first
  // label shows, and the limits it rolls over at when it has them.
  struct KeptCounter {
    std::string Value;
    bool Limits = false;
    long long Min = 0, Max = 0;
  };
  // The counters named by this page's variable records, by variable number.
  std::map<uint16_t, KeptCounter> counters_;
  // A value a label kept in the printer's store holds (a variable record of kind 317, 318 or
  // 321 and its continuations): the printer fills it into the texts that name it.
  struct KeptValue {
    uint16_t Kind = 0;
    std::string Value, Prefix, Suffix;
    std::string Definition;  // a concatenation's: its inputs named in-band, its separator as stored
    std::array<int16_t, 3> ClockOffsets{};  // a kept clock's, as the announcement gives them
  };
  std::map<uint16_t, KeptValue> kept_;
  // The page is a label going into the printer's store (an export's job record came for it).
  bool storingLabel_ = false;
  // What the printer prints for an in-band payload: one of its clocks in the form of its picture,
  // or a value of this page's records named by its number; nothing for what it does not know.
  std::optional<std::string> InBandValue(const std::string& payload, const std::array<int16_t, 3>& offsets,
                                         int depth) const;
  bool TakeVariableRecord(std::span<const uint8_t> p, std::string&);
  bool TakeContinuation(std::span<const uint8_t> p, std::string&);
  // The value a counted object shows the time-th time the page prints (0 the first).
  std::optional<std::string> CountedValue(const Announced& a, int time) const;

  // A picture as taken: its dots are made from the rows the first time they are drawn.
  struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Dots;
    std::vector<uint8_t> Rows;  // rows not yet turned into dots; one bit a dot, kept
    size_t BytesPerRow = 0;
    int BitsPerDot = 0;         // of Rows: 1, 24 or 32
    // One bit a dot (1 white) as it came: its rows go on a monochrome page as they are, with no
    // word a dot in between, and stay (Ready leaves them) for the pages drawn at once.
    bool Mono = false;
    // Made once, by whichever thread draws the picture first (a held picture is drawn on many
    // pages, by the picture workers at once).
    std::shared_ptr<std::once_flag> Made = std::make_shared<std::once_flag>();
    const std::vector<uint32_t>& Ready();
  };
  using Held = std::shared_ptr<Picture>;
  struct Step;
  using Steps = std::vector<Step>;
  // Drawing that waits for the page, run in order by Page(). A step that sets every dot of
  // `Covers` (a picture) makes earlier pictures wholly under it needless; a shape with a `Same`
  // key sets the same dots to the same values as an earlier one of that key. Each dot of the page
  // only ever depends on the steps that touch it, so dropping those earlier steps changes no dot.
  //
  // A finished page's steps are drawn by the picture workers, several pages at once: Run only
  // reads what it captured (or makes it once, thread-safe), and what only the job's thread may
  // do (laying text out through the font engine) is done by Prepare, on the job's thread, before
  // the steps are handed over.
  //
  // A worker reads what the job's thread made for a step: the first touch of each piece waits for
  // it to come over from that thread's cache. `Warm` lists the pieces Run reads first, which the
  // worker asks for a few steps ahead, all at once, while it draws those before.
  struct Step {
    Step(std::function<void(LabelPage&)> run, std::optional<RECT> covers, std::string same,
         std::function<void()> prepare = nullptr)
        : Run(std::move(run)), Covers(covers), Same(std::move(same)), Prepare(std::move(prepare)) {}
    std::function<void(LabelPage&)> Run;
    std::optional<RECT> Covers;
    std::string Same;
    std::function<void()> Prepare;
    std::array<const void*, 8> Warm{};
    // A step whose object shows a value the printer counts on: the step of each time the page
    // prints (the one above is the first time's).
    std::function<Step(int time)> ForTime;
  };
  // Runs the steps on `page`, warming each a few steps ahead.
  static void RunSteps(const Steps& steps, LabelPage& page);
  void Draw(Step step);
  // A bitmap record's picture on the page at r: in the second colour's ink, or as it is.
  static void PutPicture(LabelPage& page, Picture& picture, const Announced& a, const RECT& r);
  // The step that puts it there when the page is drawn; it sets every dot of `covers`.
  void DrawPicture(const Held& picture, const Announced& a, const RECT& r, const RECT& covers);
  // The dots a picture of w x h at (x, y), clipped to `clip`, sets on the page.
  RECT PutArea(int x, int y, int w, int h, const RECT& clip) const;

  LabelPrinterModel model_;
  DEVMODE devMode_;
  std::vector<DriverRecord> records_;
  std::set<int> failedOnce_;
  std::map<int, int> exchanges_;  // per code, for the FailAfter fault
  int releaseNotices_ = 0;
  int dialogueRound_ = 0;  // the rounds of the page's dialogue already answered
  mutable LabelPage page_;
  mutable bool pageFresh_ = true;  // page_ must be made again (white) before the next step
  mutable std::vector<Step> pending_;
  // The steps of the page handed to the picture workers, not yet drawn on page_ (Page() draws
  // them there when asked).
  mutable std::shared_ptr<const Steps> handed_;
  // Every page's steps handed to the workers, until the workers are done with them: they are let
  // go here, on the job's thread that made them. Memory freed on another thread than the one it
  // came from waits for that thread's heap lock, and the workers spent much of their time there.
  std::vector<std::shared_ptr<const Steps>> drawnSteps_;
  // Lets go of the steps no worker holds any longer (all of them: waits for none, keeps none
  // the job's thread still uses).
  void ReleaseDrawnSteps();
  int pageWidth_ = 0, pageHeight_ = 0;
  // How many times the printer prints the page, from the page's print parameters (a label
  // printed several times over is sent once): each time is a picture of its own.
  int pageCopies_ = 1;
  std::optional<Announced> current_;
  std::optional<Announced> last_;  // the announcement before, for the next band of a raster
  // Where an announcement of an older interface stands in naming its band through NEXTBAND.
  enum class ObjectBand { None, ToName, Named };
  ObjectBand objectBand_ = ObjectBand::None;
  bool pageBandGiven_ = false;  // the page loop has had this page's band
  // The bands named to the program for objects of an older interface on this page, and whether
  // the object's data came as records after it.
  struct NamedBand {
    Announced Object;
    bool HasData = false;
  };
  std::vector<NamedBand> namedBands_;
  std::map<uint16_t, Held> held_;  // the last picture of each object, for repeats
  size_t keptBytes_ = 0;
  bool recordsCut_ = false;
  // The job under way.
  TFile job_;
  std::string jobPath_, jobTemp_, pictureStem_;
  bool jobAppends_ = false;
  // The size of an appended file before the job, where its first page begins.
  uintmax_t jobStartBytes_ = 0;
  bool jobFailed_ = false;
  bool pageDrawn_ = false;
  int pictureNumber_ = 0;
  size_t picturesHanded_ = 0;  // pictures given to the writer since it was last asked for them
  int pagesWritten_ = 0;
  // The bytes of the job file up to the end of its last page written whole.
  uintmax_t wholeBytes_ = 0;
  std::vector<uint8_t> pageBytes_;
  // Records taken before the job began that belong to it (a run's store record).
  std::vector<uint8_t> beforeJob_;
  std::vector<std::string> pictures_;
  bool picturesOn_ = true;
  std::unique_ptr<PagePictureWriter> pictureWriter_;
  std::vector<TagEncoding> encodings_;
  int pageNumber_ = -1;
  // Every step of a page that counts, in order, for the page of each time it prints (Page() may
  // have drawn and let go of the waiting ones).
  Steps countedPageSteps_;
  bool pageCounts_ = false;
};

}  // namespace kadro::platform
