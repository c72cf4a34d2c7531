/*
 * Asks the RFID server for one conversion per call, on a proxy that is bound, initialized and
 * unbound within that call. The two EPC lookups pass their number as decimal text and read the
 * answer as a number. A failed call gives an empty string, which they turn into 0.
 */
#include "rfid/RFIDConversion.h"

#include "rfid/TRFIDTag.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TExtKadroError.h"
#include "services/TIRFIDDialogProxy.h"

#include <cstdlib>

std::string RunRFIDConversion(int mode, const std::string& input) {
  TIRFIDDialogProxy proxy;
  if (!proxy.Bind(TIRFIDDialogProxy::ProgId)) {
    WriteRunLog(".....Bind error for %s: %s\n", TIRFIDDialogProxy::ProgId, proxy.LastBindError().c_str());
    return {};
  }
  proxy.Initialize(6, static_cast<int32_t>(ErrorHandlerLanguageId), HelpFilePath);
  std::string out;
  const long answer = proxy.EncodeTagData(mode, input, out);
  // The error text and code are read before Unbind, and out is emptied so that no partial answer
  // reaches the caller.
  if (answer != 0) {
    ExtKadroError().Clear();
    ExtKadroError().Add(TKadroContents(proxy.GetErrorText()), TKadroContents("RFID Module"));
    ReportError(nullptr, static_cast<int>(proxy.GetErrorCode()));
    out.clear();
  }
  proxy.Unbind();
  return out;
}

namespace {
int DecimalOrZero(const std::string& text) { return text.empty() ? 0 : std::atoi(text.c_str()); }
}  // namespace

int EpcEncodingFromHeader(const TRFIDTagData& field) {
  return DecimalOrZero(RunRFIDConversion(3, std::to_string(field.EPCHeader)));
}

int EpcEncodingBitLength(const TRFIDTagData& field) {
  return DecimalOrZero(RunRFIDConversion(4, std::to_string(field.EPCEncodingID)));
}
