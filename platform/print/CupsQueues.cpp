/*
 * Talks to the CUPS scheduler through libcups. Each public function opens its own connection,
 * which its smart pointer closes on every return path, so no connection is shared between calls.
 * The two queries send an IPP request and read attributes from the response; submitting creates a
 * job, then starts, writes and finishes one document, in that order on one connection.
 */
#include "platform/print/CupsQueues.h"

#include <cups/cups.h>

#include <memory>

namespace kadro::platform {

namespace {

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
struct IppDelete {
  void operator()(ipp_t* i) const { ippDelete(i); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// A new connection to the scheduler named by the environment now (libcups would otherwise keep
// the first server it was given for the life of the process).
Http Connect() {
  cupsSetServer(nullptr);
  // The connection is blocking, and the attempt to connect gives up after 5000 ms.
  return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr));
}

std::string Text(ipp_attribute_t* attr) {
  const char* s = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return s ? s : "";
}

}  // namespace

std::vector<CupsQueue> EnumCupsQueues() {
  std::vector<CupsQueue> queues;
  Http http = Connect();
  if (!http) return queues;
  // The request stays a raw pointer because cupsDoRequest frees it; an Ipp owner here would free
  // it twice. Only the response is ours to delete.
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  static const char* const wanted[] = {"printer-name", "printer-make-and-model", "device-uri", "printer-is-shared"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  Ipp response(cupsDoRequest(http.get(), request, "/"));
  if (!response) return queues;
  CupsQueue current;
  bool open = false;
  // The response is one flat list of attributes, so printers are told apart only by the nameless
  // separators between their groups.
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    const char* name = ippGetName(a);
    if (!name) {  // a separator ends one printer's group
      if (open && !current.Name.empty()) queues.push_back(current);
      current = CupsQueue();
      open = false;
      continue;
    }
    // Operation attributes, such as the charset, come before the printers and must not open a
    // record.
    if (ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
    open = true;
    const std::string n = name;
    if (n == "printer-name") current.Name = Text(a);
    else if (n == "printer-make-and-model") current.MakeAndModel = Text(a);
    else if (n == "device-uri") current.DeviceUri = Text(a);
    else if (n == "printer-is-shared") current.Shared = ippGetBoolean(a, 0) != 0;
  }
  // No separator need follow the last printer. With A, separator, B, the loop stores A at the
  // separator and B is stored here.
  if (open && !current.Name.empty()) queues.push_back(current);
  return queues;
}

std::string CupsDefaultQueue() {
  Http http = Connect();
  if (!http) return "";
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
  static const char* const wanted[] = {"printer-name"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
  Ipp response(cupsDoRequest(http.get(), request, "/"));
  if (!response) return "";
  return Text(ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME));
}

int SubmitCupsPdf(const std::string& queue, const std::string& title, const std::string& pdf, std::string* error) {
  // 0 serves as the failure answer because job ids are positive; `error` may be null when the
  // caller wants no reason.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return 0;
  };
  Http http = Connect();
  if (!http) return fail("no print scheduler answers");
  const int job = cupsCreateJob(http.get(), queue.c_str(), title.c_str(), 0, nullptr);
  if (job <= 0) return fail(cupsLastErrorString());
  // The 1 marks this as the job's last document. HTTP_STATUS_CONTINUE means that the scheduler is
  // ready to take the data.
  if (cupsStartDocument(http.get(), queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
    return fail(cupsLastErrorString());
  if (!pdf.empty() && cupsWriteRequestData(http.get(), pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
    // The started request is ended even though its data could not be written.
    cupsFinishDocument(http.get(), queue.c_str());
    return fail(cupsLastErrorString());
  }
  // IPP success codes run from 0 to IPP_STATUS_OK_CONFLICTING, so a job accepted with ignored or
  // substituted attributes still counts as sent.
  if (cupsFinishDocument(http.get(), queue.c_str()) > IPP_STATUS_OK_CONFLICTING) return fail(cupsLastErrorString());
  return job;
}

}  // namespace kadro::platform
