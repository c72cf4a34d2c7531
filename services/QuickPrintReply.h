// The quick-print dialog's reply read into a print request: key=value lines, one per choice,
// each read with the request's value as its default. The request type is the print run's
// request record; it carries a field of each key's name, and QuantityUnlimited.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "services/TKadroProfile.h"

// Sets bit 0 of the preferences' quick-print word for print to file and bit 1 for close after
// printing, so that the next dialog starts with the same choices.
void RememberQuickPrintChoices(bool printToFile, bool closeAfterPrint);
// A print slot as the request keeps it: at most 259 characters, never a split character.
std::string QuickPrintSlot(const std::string& text);

template <class Request>
void ReadQuickPrintReply(Request& request, const std::string& reply) {
  const TKadroProfile profile(reply);
  auto number = [&](const char* key, auto& field) {
    field = static_cast<std::remove_reference_t<decltype(field)>>(profile.GetInt(key, static_cast<int>(field)));
  };
  auto flag = [&](const char* key, bool& field) { field = profile.GetInt(key, field ? 1 : 0) != 0; };
  // In the order the dialog writes them.
  number("SkipLabels", request.SkipLabels);
  number("NumberOfLabelSets", request.NumberOfLabelSets);
  number("ProdKind", request.ProdKind);
  number("Quantity", request.Quantity);
  number("nCopies", request.nCopies);
  number("SetupFlags", request.SetupFlags);
  flag("PrintToFile", request.PrintToFile);
  flag("CanSendRFIDDataToPrinter", request.CanSendRFIDDataToPrinter);
  flag("bUsesRFID", request.bUsesRFID);
  flag("UseCurrProdInfo", request.UseCurrProdInfo);
  flag("PagesSet", request.PagesSet);
  number("CurrentTab", request.CurrentTab);
  number("CurrentPrintType", request.CurrentPrintType);
  request.CurrentPrintSlot = QuickPrintSlot(profile.ReadString("CurrentPrintSlot", ""));
  flag("bSavePrintMode", request.bSavePrintMode);
  flag("CloseAfterPrint", request.CloseAfterPrint);
  flag("ClearValuesAfterPrint", request.ClearValuesAfterPrint);
  request.QuantityUnlimited = request.ProdKind == 1;
  RememberQuickPrintChoices(request.PrintToFile, request.CloseAfterPrint);
}
