// The GS1-128 wizard: the user composes the data of a GS1-128 barcode as an ordered list of
// application identifiers, each with a fixed value or one asked at print time. It edits the
// barcode wizard's TEanWizData only; the barcode wizard builds the label's function from it.
//
// Pages: 0 the rows, 1 the identifier, 2 its check digit, 3 fixed or prompted, 4 the fixed
// value, 5 the prompt, 6 the multiplier or length. Results: 6 after Finish, 1 after Back on
// page 0, 2 after Cancel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/TControl.h"
#include "platform/utility/TWizzard.h"

class TAppID;
class TAppIDData;
class TEanWizData;
class TExNumEdit;
class TGlyphButtonXP;
class TIDListBox;
class TLabel;

// The wizard's transfer record, one field per control that takes part in the transfer, in the
// order the wizard makes its controls. One is built for each run.
struct TEanWizzardXfer {
  TEanWizzardXfer();
  TListBoxData Rows;                // 401
  std::string OpenBracket;          // 405, 2 characters
  std::string CloseBracket;         // 406, 2 characters
  std::string Sample;               // 407, 255 characters
  TListBoxData AppIds;              // 408
  uint16_t CheckComputed = 1;       // 409
  uint16_t CheckTyped = 0;          // 410
  uint16_t FixedValue = 1;          // 411
  uint16_t Prompted = 0;            // 412
  std::string Value;                // 413, 255 characters
  std::string Prompt;               // 315, 255 characters
  uint16_t Numeric = 1;             // 312
  uint16_t AllCharacters = 0;       // 330
  uint16_t NoIncrement = 1;         // 304
  uint16_t Increase = 0;            // 306
  uint16_t Decrease = 0;            // 307
  int32_t Step = 1;                 // 318
  int32_t SameValueCount = 1;       // 319
  TListBoxData Lengths;             // 420
};

class TEanWizzard : public TWizzard {
 public:
  enum : int {
    RowsId = 401, AddId = 402, EditId = 403, RemoveId = 404, OpenBracketId = 405, CloseBracketId = 406,
    SampleId = 407, AppIdsId = 408, CheckComputedId = 409, CheckTypedId = 410, FixedValueId = 411,
    PromptedId = 412, ValueId = 413, LengthHintId = 414, UpId = 415, DownId = 416, FormatHintId = 419,
    LengthsId = 420, LengthsCaptionId = 421, PromptId = 315, NumericId = 312, AllCharactersId = 330,
    NoIncrementId = 304, IncreaseId = 306, DecreaseId = 307, StepId = 318, SameValueCountId = 319,
    SourceTitleId = 1466, SourceFormatId = 1467, ValueTitleId = 1494, ValueFormatId = 1495
  };
  enum : int { RowsPage = 0, AppIdPage, CheckDigitPage, SourcePage, ValuePage, PromptPage, LengthPage };
  static constexpr int FinishedResult = 6, BackedOutResult = 1, CancelledResult = 2;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1540;
  // The wizard's bit in the preference WizardUsage.
  static constexpr int ShowModeBit = 0x40;
  static constexpr unsigned HelpContext = 65;

  // The seven pages and their header sections as the language module names them.
  static std::vector<TWizzardCategory> DefaultPages();
  static std::vector<TWizzardSection> DefaultSections();

  TEanWizzard(TWindow* parent, TLabel* label, std::vector<TWizzardCategory> pages,
              std::vector<TWizzardSection> sections, TEanWizData* data, TModule* module);
  ~TEanWizzard() override;

  // The record must outlive the run; the launcher sets it before Execute.
  void SetTransferBuffer(TEanWizzardXfer* record);

  // --- the base's operations
  bool CanClose() override;
  unsigned GetBitmapID(int) override { return PictureId; }
  void ChangeProperty() override;
  int GetNextPage(int page) override;
  void CBShowModeClicked() override;
  bool CanFinish() override;
  bool CanGoNext() override;
  bool CanGoBack() override;
  void NextClicked() override;
  void PrevClicked() override;
  void FinishClicked() override;
  void CancelClicked() override { CancelPressed(); }
  // Page 6 is headed for the row's identifier (length choice or multiplier); the other pages by
  // their own sections.
  TWizzardSection GetV3Controls(int page) const override;

  // --- handlers
  void AddRow();
  void EditRow();
  void RemoveRow();
  void RowSelected();
  void AISelected();
  void UpdateValueHints();
  void BracketsChanged();
  void MoveRowUp() { MoveRow(-1); }
  void MoveRowDown() { MoveRow(+1); }
  void UpdateIncrementControls();
  void LengthIndexChanged();
  void CancelPressed();
  void UpdateSample();

  // --- state for the launcher and tests
  TAppIDData* CurrentRow() const { return current_; }
  bool IsAdding() const { return adding_; }
  bool IsEditing() const { return editing_; }
  const TAppID* GroupHead() const { return groupHead_; }
  // The row behind an entry of list 401, null when none.
  TAppIDData* RowOfEntry(int index) const;

  TIDListBox* RowsList() const { return rows_; }
  TListBox* AppIdsList() const { return appIds_; }
  TListBox* LengthsList() const { return lengths_; }
  TEdit* ValueEdit() const { return value_; }
  TEdit* PromptEdit() const { return prompt_; }
  TEdit* SampleEdit() const { return sample_; }
  TEdit* OpenBracketEdit() const { return openBracket_; }
  TEdit* CloseBracketEdit() const { return closeBracket_; }
  TRadioButton* Radio(int id) const;
  TExNumEdit* StepEdit() const { return step_; }
  TExNumEdit* SameValueCountEdit() const { return sameCount_; }
  TStatic* LengthHint() const { return lengthHint_; }
  TStatic* FormatHint() const { return formatHint_; }
  TStatic* LengthsCaption() const { return lengthsCaption_; }
  TStatic* SourceTitle() const { return sourceTitle_; }
  TStatic* SourceFormat() const { return sourceFormat_; }

 protected:
  void SetupWindow() override;

 private:
  void LoadRow();
  void StoreRow();
  void MoveRow(int step);
  // The identifier of the current row, null without row or definition.
  const TAppID* CurrentAppID() const;
  const TAppID* SelectedAppID() const;
  // The length the fixed value must have (at most), the check digit left out where computed.
  int ValueLength(const TAppID& ai) const;
  bool CheckFixedValue();
  void RefuseNext(int detailId, const std::string& detail, int messageId);
  void AppendCurrentRow();
  void WriteBackEditedRow();
  void DiscardOpenRow();
  void OpenNewRow();
  void ShowRowSteps();
  uint32_t KeyOf(TAppIDData* row);
  void ForgetKey(TAppIDData* row);
  std::string RowText(const TAppIDData& row) const;
  void FillLengths(bool lengthChoice);

  TEanWizData* data_;
  TLabel* label_;
  TEanWizzardXfer* record_ = nullptr;

  TIDListBox* rows_;
  TButton* add_;
  TButton* edit_;
  TButton* remove_;
  TGlyphButtonXP* up_;
  TGlyphButtonXP* down_;
  TEdit* openBracket_;
  TEdit* closeBracket_;
  TEdit* sample_;
  TListBox* appIds_;
  TRadioButton* checkComputed_;
  TRadioButton* checkTyped_;
  TRadioButton* fixedValue_;
  TRadioButton* prompted_;
  TEdit* value_;
  TStatic* lengthHint_;
  TStatic* formatHint_;
  TEdit* prompt_;
  TRadioButton* numeric_;
  TRadioButton* allCharacters_;
  TRadioButton* noIncrement_;
  TRadioButton* increase_;
  TRadioButton* decrease_;
  TExNumEdit* step_;
  TExNumEdit* sameCount_;
  TListBox* lengths_;
  TStatic* lengthsCaption_;
  TStatic* sourceTitle_;
  TStatic* valueTitle_;
  TStatic* sourceFormat_;
  TStatic* valueFormat_;

  // The row open for adding or the working copy of an edited row (owned), or on page 0 the
  // selected row of the data (not owned).
  TAppIDData* current_ = nullptr;
  std::unique_ptr<TAppIDData> openRow_;
  bool adding_ = false;
  bool editing_ = false;
  const TAppID* groupHead_ = nullptr;
  int membersEntered_ = 0;
  std::map<int, int> memberLengths_;
  int memberSum_ = 0;
  std::string baseCaption_;
  bool setupDone_ = false;
  bool nextAccepted_ = true;
  // Entries of 401 carry a key of their row: a row's address does not fit the item data.
  std::map<uint32_t, TAppIDData*> keys_;
  uint32_t nextKey_ = 1;

  DECLARE_RESPONSE_TABLE(TEanWizzard);
};
