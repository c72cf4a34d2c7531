/*
 * Serves the editor's calls: member 1 stores language and help file, and member 2 passes the text
 * to the installed answer, else to the dialog if there is a display, else accepts it unchanged.
 * The answer and the last session are shared by all server objects, while the setup belongs to
 * each.
 */
#include "platform/servers/RichTextEditorServer.h"

#include "platform/framework/TWindowBackend.h"

namespace kadro::platform {

namespace {
RichTextEditorServer::Answer& InstalledAnswer() {
  static RichTextEditorServer::Answer answer;
  return answer;
}
RichTextEditorServer::Session& LastSessionOf() {
  static RichTextEditorServer::Session session;
  return session;
}
}  // namespace

const RichTextEditorServer::Session& RichTextEditorServer::LastSession() { return LastSessionOf(); }

void RichTextEditorServer::SetAnswer(Answer answer) { InstalledAnswer() = std::move(answer); }

TAutoVal RichTextEditorServer::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = false;
  if (kind != TDispatchKind::Method) return {};
  if (dispId == 1) {
    ok = true;
    if (args.size() > 1) language_ = args[1].AsLong();
    if (args.size() > 2 && args[2].Is<std::u16string>()) helpFile_ = args[2].Get<std::u16string>();
    return TAutoVal(int16_t{1});
  }
  // A wrong member or argument type leaves ok false; a null text pointer is a valid call answered
  // with 0.
  if (dispId != 2 || args.size() < 3 || !args[2].Is<std::u16string*>()) return {};
  ok = true;
  std::u16string* text = args[2].Get<std::u16string*>();
  if (text == nullptr) return TAutoVal(int16_t{0});
  // Recorded before the edit, so a cancelled one counts too.
  LastSessionOf() = Session{language_, helpFile_, args[0].AsLong()};
  if (InstalledAnswer()) return TAutoVal(static_cast<int16_t>(InstalledAnswer()(*text) ? 1 : 0));
  if (GetWindowBackend().HasDisplay()) {
    auto edited = EditRichTextOnDisplay(*text);
    if (!edited) return TAutoVal(int16_t{0});
    *text = std::move(*edited);
    return TAutoVal(int16_t{1});
  }
  return TAutoVal(int16_t{1});
}

}  // namespace kadro::platform
