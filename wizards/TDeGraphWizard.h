// The picture wizard: places a picture object on the label, or changes the picture of an
// existing one. The picture comes from a file or names a graphic stored in the printer's memory;
// TMCGraphicsDialog lists the graphics the printer reports as stored.
#pragma once

#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/utility/THelpDialog.h"
#include "platform/utility/TWizzard.h"

class TButton;
class TCheckBox;
class TEdit;
class TGraphics;
class TLabel;
class TListBox;
class TRadioButton;

struct TDeGraphWizardXfer {
  std::string Name;         // 1517, 260 characters
  uint16_t Stored = 0;      // 1520
  uint16_t FromFile = 1;    // 1521
  uint16_t FromPrinter = 0; // 1522
};

class TDeGraphWizard : public TWizzard {
 public:
  static constexpr int NameId = 1517, BrowseId = 1518, ExportId = 1519, StoredId = 1520, FromFileId = 1521,
                       FromPrinterId = 1522;
  static constexpr unsigned HelpContext = 312;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1579;
  // The file the printer's stored graphics stand for, in the system folder.
  static constexpr const char* DownloadPlaceholder = "download.bmp";

  static TWizzardCategory DefaultPage();
  static TWizzardSection DefaultSection();

  TDeGraphWizard(TWindow* parent, TLabel* label, TModule* module);
  TDeGraphWizard(TWindow* parent, TLabel* label, const TWizzardCategory& page, const TWizzardSection& section,
                 unsigned bitmapId, TModule* module);
  ~TDeGraphWizard() override;

  // The picture to change; its stored-graphic name is remembered to see whether it changed.
  void SetGraphic(TGraphics* graphic);

  bool CanClose() override;
  bool CanGoNext() override;
  int GetNextPage(int page) override { return page + 1; }
  void Browse();
  // Writes the picture being changed to a file the user chooses, in its own form: a bitmap as
  // PNG or BMP, a drawing as the metafile it is.
  void Export();

  // Where a picture of natural size w x h (label units) goes on a label of labelW x labelH
  // printed on paper of paperW x paperH: false when it fits the paper and stays as it is.
  // `onePixel` and `twoPixels` are the margins (x then y) in label units; `offset` receives the
  // shift that centres the fitted picture.
  static bool FitPicture(long w, long h, int rotation, long paperW, long paperH, long labelW, long labelH,
                         POINT onePixel, POINT twoPixels, RECT& box, POINT& offset);
  // The size a graphic the printer keeps takes on the label.
  SIZE StoredGraphicSize(const TGraphics& g) const;

  POINT InsertionPoint{0, 0};

  TEdit* NameEdit() const { return name_; }
  TCheckBox* StoredBox() const { return stored_; }
  TGraphics* Graphic() const { return graphic_; }
  // The picture the last accepted Finish added (new or changed), or null.
  TGraphics* Result() const { return result_; }

 protected:
  void SetupWindow() override;

 private:
  void Build();
  bool Refuse(unsigned message, TWindow* over);
  bool FitOnLabel(TGraphics& g, RECT& box, POINT& offset) const;
  bool ChangeExisting(const std::string& name);
  bool AddNew(const std::string& name);
  void Finish(TGraphics* g, bool isNew);

  TLabel* label_;
  TGraphics* graphic_ = nullptr;
  TGraphics* result_ = nullptr;
  std::string originalName_;
  TDeGraphWizardXfer record_;
  TEdit* name_;
  TCheckBox* stored_;
  TRadioButton* fromFile_;
  TRadioButton* fromPrinter_;
  TButton* export_;

  DECLARE_RESPONSE_TABLE(TDeGraphWizard);
};

class TMCGraphicsDialog : public THelpDialog {
 public:
  static constexpr unsigned ResId = 35;
  static constexpr int ListId = 105;

  // `selected` is read to preselect an entry and receives the chosen full name on OK.
  TMCGraphicsDialog(TWindow* parent, TLabel* label, std::string& selected, TModule* module = nullptr);

  // The name shown in the list: a name of more than 40 characters shortened to its drive, "\...",
  // its last folder and its file name.
  static std::string DisplayName(const std::string& full);

  TListBox* List() const { return list_; }
  bool CanClose() override;

 protected:
  void SetupWindow() override;

 private:
  void ListDoubleClicked();

  TLabel* label_;
  std::string& selected_;
  TListBox* list_;
  std::vector<std::string> fullNames_;
  std::vector<std::string> displayNames_;

  DECLARE_RESPONSE_TABLE(TMCGraphicsDialog);
};

// The picture tool and a picture's properties run this wizard; the picture file choice goes to
// the image library's chooser.
void InstallPictureWizardHooks();
