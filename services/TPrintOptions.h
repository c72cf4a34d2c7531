// The record of one print request and of the run that carries it out: how many labels, how
// many copies of each, where the run stands (what has been printed, which sheet), and the choices
// of the print dialog that travel with the request.
#pragma once

#include <cstdint>
#include <string>

struct TPrintOptions {
  int32_t ProdKind = 0;  // 0 fixed quantity, 1 unlimited, 2 quantity from a variable
  int32_t Quantity = 1;
  int32_t PrintedCount = 0;
  int32_t LastLabelPage = -1;
  int32_t PageStartCount = 0;
  int32_t SkipLabels = 0;
  int32_t PreviousSkip = 0;
  bool PrintToFile = false;
  bool CanSendRFIDDataToPrinter = true;
  bool bUsesRFID = false;
  int32_t SimulationState = 0;
  int32_t LabelSetPosition = 0;
  int32_t nCopies = 1;
  int32_t NumberOfLabelSets = 1;
  int32_t CurrentLabelSet = 1;
  uint32_t SetupFlags = 0;
  bool UseCurrProdInfo = false;
  bool PagesSet = false;
  int32_t CurrentTab = 0;
  int32_t CurrentPrintType = 0;
  std::string CurrentPrintSlot;  // at most 259 characters
  bool bSavePrintMode = false;
  bool StoreFlag = false;
  bool QuantityUnlimited = false;
  bool CloseAfterPrint = false;
  bool ClearValuesAfterPrint = false;
  uint32_t RunFlags = 0;  // bit 0: ask for the print file
};

// The defaults, with the print-to-file and close-after-print choices taken from the production
// preference word (section DESKTOP, "Quillon Print Settings", default 2).
void InitPrintOptions(TPrintOptions& options);
