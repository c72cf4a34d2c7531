#include "platform/servers/ErrorHandlerServer.h"

#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/resources/ResourceModule.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kadro::platform {

namespace {

std::function<int32_t(const ShownError&)>& Display() {
  static std::function<int32_t(const ShownError&)> d;
  return d;
}

std::function<std::optional<std::string>(unsigned)>& Catalog() {
  static std::function<std::optional<std::string>(unsigned)> c;
  return c;
}

std::optional<std::string> MessageText(unsigned id) {
  if (Catalog()) return Catalog()(id);
  static const ResourceModule english("ENG");
  return english.LoadString(id);
}

std::string ArgText(const std::vector<TAutoVal>& args, size_t i) {
  return i < args.size() ? Utf16ToUtf8(args[i].AsText()) : std::string();
}

}  // namespace

void SetErrorDisplay(std::function<int32_t(const ShownError&)> display) { Display() = std::move(display); }

void SetMessageCatalog(std::function<std::optional<std::string>(unsigned)> catalog) {
  Catalog() = std::move(catalog);
}

namespace {
// The messages that ask, with the buttons their callers read the answer of. The error handler
// answers in its own codes: OK 1, Cancel 2, Yes 4, No 8.
struct Question {
  int32_t id;
  UINT buttons;
};
constexpr Question kQuestions[] = {
    // OK goes on, Cancel stops.
    {5508, MB_OKCANCEL},  // store the label under the printer's shorter name
    {6525, MB_OKCANCEL},  // a database connection in use: skip it and go on
    {6526, MB_OKCANCEL},  // a function in use: skip it and go on
    {6532, MB_OKCANCEL},  // the save failed: save under another name
    // Yes does what the question says, No leaves things as they are.
    {1594, MB_YESNO},  // the label grows past the printer's length: print it cut
    {6502, MB_YESNO},  // delete the database connection
    {6505, MB_YESNO},  // remove the application identifier
    {6506, MB_YESNO},  // drop the pictures' file links
    {6512, MB_YESNO},  // remove a chosen field's variable that is in use
    {6518, MB_YESNO},  // insert a label of another size
    {6519, MB_YESNO},  // replace the page's objects by the inserted ones
    {6524, MB_YESNO},  // delete the selected database connections
    {6527, MB_YESNO},  // use the label's RFID tag again
    {6530, MB_YESNO},  // turn the log of RFID reads on
    {6531, MB_YESNO},  // delete all guide lines
    // Yes keeps the placeholder, No drops the object, Cancel looks for the file.
    {6528, MB_YESNOCANCEL},  // a label's picture file is missing
};
}  // namespace

UINT QuestionButtons(int32_t id) {
  for (const Question& q : kQuestions)
    if (q.id == id) return q.buttons;
  return MB_OK;
}

int32_t AnswerCode(int pressed) {
  switch (pressed) {
    case IDCANCEL: return 2;
    case IDYES: return 4;
    case IDNO: return 8;
    default: return 1;
  }
}

namespace {

// A detail whose message is a pattern ("%s %s %s") takes the values of the detail's lines
// ("MaxLen=up to", "Length=14", "Characters=digits") in their order, and reads as a sentence
// ("up to 14 digits") instead of the pattern and the lines; blanks left by an empty value go.
// Nothing when the values and the places do not match one for one.
std::optional<std::string> FilledPattern(const std::string& pattern, const std::string& detail) {
  size_t places = 0;
  for (size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", at + 2)) ++places;
  if (places == 0) return std::nullopt;
  std::vector<std::string> values;
  size_t from = 0;
  while (from <= detail.size()) {
    size_t end = detail.find("\r\n", from);
    if (end == std::string::npos) end = detail.size();
    const std::string line = detail.substr(from, end - from);
    if (line.empty() && end == detail.size() && !values.empty()) break;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    values.push_back(line.substr(eq + 1));
    from = end + 2;
  }
  if (values.size() != places) return std::nullopt;
  std::string text;
  size_t next = 0, value = 0;
  for (size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", next)) {
    text += pattern.substr(next, at - next) + values[value++];
    next = at + 2;
  }
  text += pattern.substr(next);
  std::string tidy;
  for (char c : text)
    if (c != ' ' || (!tidy.empty() && tidy.back() != ' ')) tidy += c;
  while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  return tidy;
}

}  // namespace

void ComposeError(ShownError& e) {
  if (const UINT buttons = QuestionButtons(e.id); buttons != MB_OK) e.style = buttons | MB_ICONQUESTION;
  std::string text = MessageText(static_cast<unsigned>(e.id)).value_or("Error " + std::to_string(e.id) + ".");
  const auto pos = text.find("%s");
  if (pos != std::string::npos)
    text.replace(pos, 2, e.insert);
  else if (!e.insert.empty())
    text += "\n" + e.insert;
  e.message = text;
  e.detailedMessage = text;
  if (!e.details.empty()) e.detailedMessage += "\r\n" + e.details;
  // Each detail entry names a message of its own: its text, then what the caller gave with it
  // ("Fields=Name"); an id without a text shows as its number.
  for (const auto& [id, detail] : e.entries) {
    // An entry that only names the reported error (a barcode leaves its refusal so that the run
    // can report it) would say the headline twice.
    if (id == e.id && detail.empty()) continue;
    const std::optional<std::string> caption = id > 0 ? MessageText(static_cast<unsigned>(id)) : std::nullopt;
    if (!caption || caption->empty()) {
      e.detailedMessage += "\r\n" + std::to_string(id) + ": " + detail;
    } else if (const std::optional<std::string> filled = FilledPattern(*caption, detail)) {
      e.detailedMessage += "\r\n" + *filled;
    } else {
      e.detailedMessage += "\r\n" + *caption;
      if (!detail.empty()) e.detailedMessage += (caption->back() == ':' ? " " : "\r\n") + detail;
    }
  }
}

TAutoVal ErrorHandlerServer::Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) {
  ok = true;
  switch (dispId) {
    case 201:  // initialise: application code, language, help file
      applicationCode = args.size() > 0 ? args[0].AsLong() : 0;
      languageId = args.size() > 1 ? args[1].AsLong() : 0;
      helpFile = ArgText(args, 2);
      return int32_t{0};
    case 204:  // ready check before each use
      return int32_t{0};
    case 205:  // one numbered detail entry for the next report
      entries_.emplace_back(args.size() > 0 ? args[0].AsLong() : 0, ArgText(args, 1));
      return int32_t{0};
    case 206:
      mode = args.size() > 0 ? args[0].AsLong() : 0;
      return {};
    case 203: {
      ShownError e;
      e.window = args.size() > 0 ? args[0].AsLong() : 0;
      e.id = args.size() > 1 ? args[1].AsLong() : 0;
      e.insert = ArgText(args, 2);
      e.details = ArgText(args, 3);
      e.entries = std::move(entries_);
      entries_.clear();
      ComposeError(e);
      int32_t answer = 1;
      auto silent = args.size() > 4 ? std::dynamic_pointer_cast<SilentErrorServer>(args[4].AsDispatch())
                                    : nullptr;
      if (silent) {
        silent->Record(e);
      } else if (Display()) {
        answer = Display()(e);
      } else {
        // The framework's message box: on a display a box owned by the window; without one the
        // installed message display and responder.
        answer = AnswerCode(
            kadro::platform::MessageBox(static_cast<HWND>(e.window), e.detailedMessage, "kadro", e.style));
      }
      if (args.size() > 6 && args[6].Is<int32_t*>() && args[6].Get<int32_t*>())
        *args[6].Get<int32_t*>() = answer;
      return int32_t{0};
    }
    default:
      ok = false;
      return {};
  }
}

void SilentErrorServer::Record(const ShownError& e) {
  errorId = e.id;
  message = e.message;
  detailedMessage = e.detailedMessage;
}

TAutoVal SilentErrorServer::Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) {
  ok = true;
  switch (dispId) {
    case 201:
      return errorId;
    case 206:
    case 207:
      if (!args.empty() && args[0].Is<std::u16string*>() && args[0].Get<std::u16string*>())
        *args[0].Get<std::u16string*>() = Utf8ToUtf16(dispId == 206 ? message : detailedMessage);
      return {};
    default:
      ok = false;
      return {};
  }
}

}  // namespace kadro::platform
