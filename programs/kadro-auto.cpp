// kadro-auto: drives a running kadro through its automation socket, one call a line; kUsage
// below says how (and is what --help prints).
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/ole/OleTypes.h"
#include "platform/ole/TAutoClient.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kadro::platform::Utf16ToUtf8;
using kadro::platform::Utf8ToUtf16;

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      // Two quotes inside quotes stand for one: the only way to pass a quote in a text.
      cur += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

// The text of a "c:" argument: \n, \r and \t are a line feed, a carriage return and a tab, \\ a
// backslash; any other backslash stays as it is. Values of several lines (SetValues, a
// paragraph's text) can only be written so on one line of calls.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] != '\\' || (next != 'n' && next != 'r' && next != 't' && next != '\\')) {
      out += text[i];
      continue;
    }
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
    ++i;
  }
  return out;
}

// A text answer on one line, so that a program reading the answers line by line stays in step
// (a detailed message has several lines): the reverse of Unescape.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

std::string Hex(int32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(code));
  return buf;
}

std::string Show(const TAutoVal& v) {
  char buf[64];
  switch (v.VarType()) {
    case VT_EMPTY: return "empty";
    case VT_I2: return "i2 " + std::to_string(v.Get<int16_t>());
    case VT_I4: return "i4 " + std::to_string(v.Get<int32_t>());
    case VT_BOOL: return std::string("bool ") + (v.Get<bool>() ? "-1" : "0");
    case VT_R8:
      std::snprintf(buf, sizeof buf, "r8 %.17g", v.Get<double>());
      return buf;
    case VT_BSTR: return "str " + Escape(Utf16ToUtf8(v.Get<std::u16string>()));
    default: return "obj " + std::to_string(v.Is<TAutoHandle>() ? v.Get<TAutoHandle>().Id : 0);
  }
}

constexpr const char16_t* kGoneText = u"kadro has ended the connection (it quit or was ended): the call did not run";

class Session {
 public:
  explicit Session(TAutoClient& client) : client_(client) {}

  // Runs one line; false when it failed.
  bool Run(const std::string& line) {
    std::vector<std::string> t = Tokens(line);
    if (t.empty() || t[0][0] == '#') return true;
    std::string target;
    if (t.size() >= 3 && t[1] == "=" && t[0][0] == '$') {
      target = t[0];
      t.erase(t.begin(), t.begin() + 2);
    }
    const std::string& verb = t[0];
    TAutoVal result;
    std::u16string errorText;
    int32_t hr = S_OK_;
    if ((verb == "open" || verb == "create") && t.size() == 2) {
      TAutoHandle h;
      // The server runs in another folder: a relative path is made whole here.
      std::error_code ec;
      const std::string path = verb == "open" ? std::filesystem::absolute(t[1], ec).string() : t[1];
      hr = verb == "open" ? client_.GetObject(Utf8ToUtf16(path), h) : client_.CreateObject(Utf8ToUtf16(t[1]), h);
      result = TAutoVal(h);
    } else if ((verb == "get" || verb == "put" || verb == "call") && t.size() >= 3) {
      TAutoHandle h;
      int32_t id = 0;
      if (!Object(t[1], h)) return Fail(E_INVALIDARG_, NoObject(t[1]));
      if (!Member(h, t[2], id, hr)) return Fail(hr ? hr : E_INVALIDARG_, u"");
      std::vector<TAutoVal> args;
      for (size_t i = 3; i < t.size(); ++i) {
        TAutoVal a;
        if (!Arg(t[i], a)) return Fail(E_INVALIDARG_, Utf8ToUtf16("bad argument " + t[i]));
        args.push_back(a);
      }
      const uint8_t kind = verb == "get" ? 2 : verb == "put" ? 4 : 1;
      hr = client_.Invoke(h, id, kind, args, result, &errorText);
    } else if (verb == "release" && t.size() == 2) {
      TAutoHandle h;
      if (!Object(t[1], h)) return Fail(E_INVALIDARG_, NoObject(t[1]));
      hr = client_.Release(h);
      if (hr == S_OK_) names_.erase(t[1]);
    } else if (verb == "describe" && t.size() == 2) {
      TAutoHandle h;
      TAutoDescription d;
      if (!Object(t[1], h)) return Fail(E_INVALIDARG_, NoObject(t[1]));
      hr = client_.Describe(h, d);
      if (hr != S_OK_) return Fail(hr, u"");
      std::printf("ok class %s %u\n", Utf16ToUtf8(d.Class).c_str(), d.Flags);
      for (const auto& m : d.Members) std::printf("  %d %s\n", m.Id, Utf16ToUtf8(m.Name).c_str());
      return true;
    } else {
      return Fail(E_INVALIDARG_, Utf8ToUtf16("cannot read: " + line));
    }
    if (hr != S_OK_) return Fail(hr, errorText);
    if (!target.empty()) {
      // A name given to an answer without an object names nothing: later calls on it say so
      // here instead of reaching the server with an empty object.
      if (result.Is<TAutoHandle>() && result.Get<TAutoHandle>().Id != 0) {
        names_[target] = result.Get<TAutoHandle>();
        unset_.erase(target);
      } else {
        names_.erase(target);
        unset_.insert(target);
      }
    }
    std::printf("ok %s\n", Show(result).c_str());
    std::fflush(stdout);
    return true;
  }

  // A line after kadro ended the connection (it quit, or was ended): it cannot run, and says so,
  // so that every call of the file has its answer line. Blank and comment lines stay silent.
  bool Unreachable(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    if (t.empty() || t[0][0] == '#') return true;
    return Fail(RPC_E_DISCONNECTED, kGoneText);
  }

 private:
  bool Fail(int32_t hr, std::u16string text) {
    if (hr == RPC_E_DISCONNECTED && text.empty()) text = kGoneText;
    std::printf("error %s%s%s\n", Hex(hr).c_str(), text.empty() ? "" : " ", Escape(Utf16ToUtf8(text)).c_str());
    std::fflush(stdout);
    return false;
  }
  // Why a name gives no object: never named, or named by a call that answered no object.
  std::u16string NoObject(const std::string& name) const {
    return Utf8ToUtf16(unset_.count(name) ? name + " is no object (the call that named it answered none)"
                                          : "no object is named " + name);
  }
  bool Object(const std::string& name, TAutoHandle& h) {
    auto it = names_.find(name);
    if (it == names_.end()) return false;
    h = it->second;
    return true;
  }
  bool Member(TAutoHandle h, const std::string& name, int32_t& id, int32_t& hr) {
    if (name.size() > 1 && name[0] == '#') {
      id = std::atoi(name.c_str() + 1);
      return true;
    }
    hr = client_.GetIdOfName(h, Utf8ToUtf16(name), id);
    return hr == S_OK_;
  }
  bool Arg(const std::string& token, TAutoVal& out) {
    if (token.size() < 2 || token[1] != ':') return false;
    const std::string v = token.substr(2);
    switch (token[0]) {
      case 'i': out = TAutoVal(static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10))); return true;
      case 'h': out = TAutoVal(static_cast<int16_t>(std::strtol(v.c_str(), nullptr, 10))); return true;
      case 'b': out = TAutoVal(v == "true" || v == "-1" || v == "1"); return true;
      case 'd': out = TAutoVal(std::strtod(v.c_str(), nullptr)); return true;
      case 's': out = TAutoVal(Utf8ToUtf16(v)); return true;
      case 'c': out = TAutoVal(Utf8ToUtf16(Unescape(v))); return true;
      case 'e': out = TAutoVal(); return true;
      case 'o': {
        TAutoHandle h;
        if (!Object(v, h)) return false;
        out = TAutoVal(h);
        return true;
      }
      default: return false;
    }
  }

  TAutoClient& client_;
  std::map<std::string, TAutoHandle> names_;
  std::set<std::string> unset_;
};

}  // namespace

constexpr const char* kUsage =
    "usage: kadro-auto [FILE ...]\n"
    "Drives a running kadro through its automation socket, one call a line, from the files named\n"
    "(\"-\" or none: standard input). When nothing answers, \"kadro -Automation\" is started.\n"
    "\n"
    "  $app = create Tessaly2.Application      a new object by ProgID\n"
    "  $doc = create dadodudaz6.Document.1     a new untitled label (.Document.2: a text label)\n"
    "  $doc = open \"/path/my label.lbl\"      a label file (in quotes when its name has blanks)\n"
    "  get $app ErrorID                        property read\n"
    "  put $doc LabelFileName s:/tmp/x.lbl     property write\n"
    "  call $doc Print s:3                     method call; arguments i:5 h:5 b:true d:2.5 s:text\n"
    "                                          s:\"two words\" o:$doc e: (empty); inside quotes\n"
    "                                          \"\" is one quote; c:a\\r\\nb is a text with \\r \\n \\t \\\\\n"
    "  release $doc\n"
    "  describe $doc                           the class, its members and their ids\n"
    "\n"
    "Members are named (any case) or given by id as #4. Each line prints \"ok <type> <value>\" or\n"
    "\"error 0x<code> <text>\" (in a text answer a line break shows as \\n, \\r, a tab as \\t, a\n"
    "backslash as \\\\). Ends with 0 when every call succeeded, 1 when one failed, 2 when\n"
    "kadro could not be reached or a file not read.\n";

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Checked before kadro is reached: a name that cannot be read must not start a server.
    if (arg != "-" && !std::ifstream(arg)) {
      std::fprintf(stderr, "kadro-auto: cannot read %s\n", argv[i]);
      return 2;
    }
  }
  TAutoClient client;
  std::string why;
  if (!client.ConnectOrStart(kadro::platform::ProgramDir() + "/kadro", why)) {
    std::fprintf(stderr, "kadro-auto: %s\n", why.c_str());
    return 2;
  }
  Session session(client);
  bool allOk = true;
  auto runStream = [&](std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (client.IsConnected()) allOk = session.Run(line) && allOk;
      else allOk = session.Unreachable(line) && allOk;
    }
  };
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]) == "-") {
        runStream(std::cin);
        continue;
      }
      std::ifstream in(argv[i]);
      if (!in) {
        std::fprintf(stderr, "kadro-auto: cannot read %s\n", argv[i]);
        return 2;
      }
      runStream(in);
    }
  } else {
    runStream(std::cin);
  }
  return allOk ? 0 : 1;
}
