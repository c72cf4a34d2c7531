// A picture (303, 308 while it stands for a graphic stored in the printer): a bitmap read from a
// raster file, linked by its path or embedded in the label, or a picture named by a variable
// that changes from label to label.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "objects/TObject.h"
#include "printer/ObjectDriverRecords.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/TDib.h"

class TClipboard;
class TDib;

// A picture that could not be loaded. Code: 64 go on without it, 128 drop the object, 256 look
// for the file, 1064 not found or unreadable, 1513 no pixels, 1581 embedded data unusable.
// The question asked when a label's picture file is gone, and the answers that reach the
// label reader as TXGraphLoad codes: drop the object, or let the user pick another file.
inline constexpr int kPictureFileMissingQuestion = 6528;
inline constexpr unsigned kPictureMissingDrop = 128;
inline constexpr unsigned kPictureMissingBrowse = 256;

class TXGraphLoad : public TXOwl {
 public:
  TXGraphLoad(unsigned code, std::string text);
  unsigned Code() const { return ResId(); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class TSVisor;

class TGraphics : public TObject {
 public:
  // The printer's stored graphic of that name, compared without regard to case, copied whole
  // into `entry`; false when the printer keeps no graphics or none has the name.
  static bool FindStoredGraphic(const TSVisor& visor, const std::string& name, std::array<uint8_t, 266>& entry);
  TGraphics(TLabelCore* label, uint32_t id);
  // A picture of a file, sized to it; without a readable file the object stays empty.
  TGraphics(TLabelCore* label, uint32_t id, int32_t x, int32_t y, const std::string& file);
  // Copies the picture and its settings; the rotated and printer bitmaps are made again.
  TGraphics(const TGraphics& other);
  ~TGraphics() override;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TGraphics>(*this); }
  // 308 while it stands for a graphic stored in the printer.
  uint32_t GetPrintKind() override { return OnMemoryCard ? 308u : static_cast<uint32_t>(KindPicture); }
  bool IsPrinterNative() override { return false; }
  std::string GetDefaultsFileName() override;
  HGLOBAL GetDefaultsBlock(bool create) override;
  uint32_t CheckVariableLink(int exportVariant) override;
  void GetStatusText(std::string& text) override;
  void Paint(TDC& dc, const RECT& clip) override;
  void AdjustDrag(POINT& delta) override;
  void Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  // Sets the resize rules of the picture: free sizes, or for a graphic the printer keeps (and
  // no variable names) the printer's size steps of it, as its own lists.
  void RecalcContents() override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;
  bool LinkVariable(TVar* variable, bool checkContents) override;
  // The picture no longer follows a variable: it shows the unknown-picture stand-in in the
  // place the variable's picture had.
  void UnlinkVariable() override;
  void BackupContents() override;
  void RestoreContents() override;
  bool IsEmpty() override { return FileName.empty(); }
  bool SetContents(const TKadroContents& text, int valueNumber, int slot) override;
  void ApplyPicture(int) override {}
  int Print(TDC& dc, const RECT& rect, int plane) override;
  // Puts what the picture holds on the clipboard: the bitmap as it is turned and mirrored, a
  // drawing with its size on the label. Nothing for a picture that holds none.
  bool CopyToClipboard(TClipboard& clipboard) override;
  // Whether the picture holds something of its own to put on the clipboard.
  bool HasClipboardPicture() const { return (MetaBits && !MetaBits->empty()) || Dib != nullptr; }
  bool IsMultiColor() override;
  // A graphic stored in the printer is invalid on a printer that keeps no graphics, or turned in
  // a way the printer cannot draw it.
  bool UpdateHint() override;

  // Reads the picture FileName names. Quiet: every failure is TXGraphLoad 1064 and the
  // rectangle stays; otherwise the rectangle takes the picture's size at the anchor point.
  void LoadPicture(bool quiet);
  // Why the last LoadPicture found a file but no picture in it (not a picture, damaged, no
  // pixels); empty after a load that read one and when the file was not there.
  const std::string& LoadFailure() const { return loadFailure_; }
  // Writes the picture to a file: a bitmap as PNG (a ".png" path) or BMP (any other), an
  // enhanced metafile as it is, a plain metafile with a placeable header. False when nothing was
  // written; an enhanced metafile that cannot be written raises TXOwl 1013.
  bool ExportPicture(const std::string& path) const;
  // --- changes a client makes, each recorded for undo first (TGraphicsEdit.cpp) ---------------
  void SetHorzMirror(bool flag);
  void SetVertMirror(bool flag);
  void SetResizeMode(int32_t mode);
  // Only a graphic the label's printer reports as stored under the picture's stored name; else
  // error 1176 and the flag stays.
  void SetOnMemoryCard(bool flag);
  // Replaces the picture by the regular file `name` (a folder, device or pipe is refused at once,
  // never opened): 0, or -1 with the old name, rectangle and picture kept. A picture a variable
  // names is left alone outside a print run (0).
  int LoadFromClient(const std::string& name);
  // Pictures whose file path holds one of these ';'-separated entries are named with the prefix
  // "CUT_" when they are made from a file, read with the label or pasted (ApplyCutPrefix). Empty:
  // the folders of the user's preference.
  static inline std::string CutMarkers;
  // The stand-in file of a picture not known (yet): the system folder's "unknown.bmp". A picture
  // named so shows the stand-in, drawn when the folder has no such file.
  static std::string UnknownPicturePath();
  void ApplyCutPrefix(bool keepReferences);
  // Takes a picture handed over from the clipboard: a packed DIB, or metafile bytes with
  // `metafile`. False (nothing changed) when the bytes are not such a picture.
  bool TakePictureData(const std::vector<uint8_t>& bytes, bool metafile);
  // Takes the picture the clipboard offers, of the type asked for (0 any, 1 bitmap, 2 drawing):
  // a drawing (metafile), a bitmap, or the image file another program copied (PNG). The picture
  // has no file then, and the object its size from its top-left corner. Nothing usable raises
  // TXOwl 1014 and leaves the object as it was.
  void LoadFromClipboard(const TClipboard& clipboard, unsigned type);
  // The name under which the picture is stored in the printer.
  std::string StoredGraphicName() const;
  // The size the printer keeps its stored graphic at, in printer dots; 0 x 0 when it says none.
  SIZE StoredGraphicSize() const;
  // The size steps the printer draws its stored graphic at in a place of deviceRect (dots).
  ObjectRecords::Factors MemoryGraphicFactors(const RECT& deviceRect) const;

  bool HasTransform() const { return HorzMirror || VertMirror || Rotation != 0; }
  // The size to draw a picture of w x h at, turned by angle degrees: mode 0 its own size, 1 fitted
  // into rect keeping its proportions, 2 stretched to rect.
  static SIZE FitPictureSize(int mode, const RECT& rect, int32_t w, int32_t h, int angle);
  const TDib* GetDib() const { return Dib.get(); }
  // The bytes of a Windows or enhanced metafile picture, or null.
  const std::vector<uint8_t>* GetMetafile() const { return MetaBits.get(); }
  const TDib* GetTransformedDib() const { return TransformedDib.get(); }
  // The picture as the label printer prints it: rendered at the printer's resolution, black
  // and white; null without a label printer.
  const TDib* GetPrinterDib() const { return PrinterDib.get(); }
  // The bytes of the picture itself (bitmap or metafile), as the undo ring weighs a copy.
  size_t PictureDataSize() const {
    return (Dib ? Dib->Size() : 0) + (MetaBits ? MetaBits->size() : 0);
  }

  std::string FileName;
  std::string OriginalFileName;
  std::string BackupFileName;
  bool KeepStoredName = false;
  int32_t ImageType = 0;  // 0 none, 1 and 3 bitmap, 2 Windows metafile, 4 enhanced metafile
  SIZE PictureSize{0, 0};
  SIZE DeviceSize{0, 0};
  bool HorzMirror = false;
  bool VertMirror = false;
  int32_t ResizeMode = 1;
  bool OnMemoryCard = false;
  std::array<uint8_t, 266> StoredGraphic{};
  bool StoredOption1 = false;
  bool StoredOption2 = false;
  bool Missing = false;

 private:
  void DropPictures();
  // Reads the picture of another file quietly; on failure the picture stays as it was.
  void ReloadFrom(const std::string& file);
  // The bitmap of a name with "?" or of a missing picture the user went on without.
  void UsePlaceholder();
  // The bitmap of a graphic the printer keeps whose file is not at hand, at the graphic's size.
  void UseDownloadPlaceholder();
  // The rotated and mirrored bitmap, made when the picture or its turn changed.
  void MakeTransformed();
  // The picture rendered at the label printer's resolution, in bands from the bottom up, as the
  // driver's page receives it.
  void MakePrinterDib();
  // How the label printer lays a picture over its page: 1 inverting, 2 copying, else anding.
  int DriverPrintMode() const;
  // The size the picture takes in a place by a resize mode, turned as the object is.
  SIZE FittedSize(int mode, const RECT& place) const;
  // Checks metafile bytes and takes them with their size on the label's printer; false when the
  // bytes are no metafile the player reads.
  bool TakeMetafile(std::vector<uint8_t> bytes);
  std::shared_ptr<const TDib> Dib;
  std::shared_ptr<const std::vector<uint8_t>> MetaBits;
  std::shared_ptr<const TDib> TransformedDib;
  std::shared_ptr<const TDib> PrinterDib;
  bool LayoutPending = true;
  // The quarter turns and mirrors TransformedDib was made for (-1: none made yet). A client that
  // turns or mirrors the picture changes them, and the picture is then made again.
  int TransformedFor = -1;
  int TransformKey() const;
  bool TransformStale() const { return LayoutPending || TransformedFor != TransformKey(); }
  std::string loadFailure_;
};
