// A sample external-function provider for the tests: a shared library with the one entry point
// the program looks for. One library serves several class names, each behaving as a test needs:
//   Kadro.SampleProvider   version 6, keeps data with the label, contents from its storage file
//   Kadro.SampleProvider3  version 3, the narrow members
//   Kadro.FailingProvider  Calculate answers 7 with the error text "out of paper"
//   Kadro.ThrowingProvider Calculate and PrepareContents throw
//   Kadro.BrokenAtStart    version 6, fails when asked whether it has a set-up window
//   Kadro.EchoProvider     works only through the automation faces it is handed: Calculate
//                          writes "echo " + the function's Definition into its first output;
//                          contents are "for " + the variable's name; an object asked about
//                          gives 1 when its face came with the call
// When KADRO_SAMPLE_PROVIDER_LOG names a file, every call appends "<class>:<dispatch id>\n".
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ole/TAutoDispatch.h"

namespace {

std::string ToUtf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
std::u16string ToUtf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class SampleProvider : public TAutoDispatch {
 public:
  SampleProvider(std::string progId, int version, std::string internalName)
      : progId_(std::move(progId)), version_(version), internal_(std::move(internalName)) {}

  TAutoVal Invoke(int32_t id, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override {
    Log(id);
    ok = true;
    const bool failing = progId_ == "Kadro.FailingProvider";
    const bool throwing = progId_ == "Kadro.ThrowingProvider";
    if (progId_ == "Kadro.EchoProvider") {
      if (auto answer = Echo(id, args, ok); ok) return answer;
      ok = true;
    }
    switch (id) {
      case 1: return TAutoVal(int32_t{version_});
      case 2: return TAutoVal(ToUtf16(internal_ + " function"));
      case 3: return TAutoVal(ToUtf16(internal_ + " contents"));
      case 4: case 5: return TAutoVal(int32_t{1});
      case 6: case 7: case 8: case 23: return {};
      case 19:
        if (throwing) throw std::runtime_error("the sample provider broke down");
        if (failing) return TAutoVal(int32_t{7});
        AppendStorage("calculated\n");
        return TAutoVal(int32_t{0});
      case 21: return TAutoVal(ToUtf16(internal_));
      case 22: return TAutoVal(ToUtf16(failing ? "out of paper" : "no error"));
      case 24:
        if (progId_ == "Kadro.BrokenAtStart") throw std::runtime_error("no set-up today");
        return TAutoVal(int32_t{0});
      case 25: return TAutoVal(ToUtf16("Sample setup"));
      case 26: return TAutoVal(int32_t{version_ >= 4 ? 1 : 0});
      case 28: storage_ = ToUtf8(args.at(0).Get<std::u16string>()); return {};
      case 29:
        if (throwing) throw std::runtime_error("no contents today");
        return TAutoVal(int32_t{1});
      case 30:
        if (kind == TDispatchKind::PropertyGet) return TAutoVal(ToUtf16(Contents()));
        received_ = ToUtf8(args.at(0).Get<std::u16string>());
        return {};
      case 31: case 34: return TAutoVal(int32_t{1});
      case 33: case 35: return TAutoVal(ToUtf16("text of " + internal_));
      case 36: return TAutoVal(int32_t{42});
      // The set-up page: a window handle of its own, and a failing provider refuses to finish.
      case 11: return TAutoVal(int32_t{77});
      case 12: return TAutoVal(int32_t{0});
      case 13: case 14: case 16: case 18: return {};
      case 17: return TAutoVal(int32_t{failing ? 0 : 1});
      case 20: return TAutoVal(ToUtf16("definition of " + internal_));
      case 204: *args.at(0).Get<std::u16string*>() = ToUtf16("definition of " + internal_); return {};
      case 201: case 202: case 203: case 205: case 208: case 209: {
        std::u16string* out = args.at(0).Get<std::u16string*>();
        const char* what = id == 201 ? "Sample setup" : id == 202 ? " function" : id == 203 ? " contents" : "";
        if (id == 201) *out = ToUtf16(what);
        else if (id == 205) *out = ToUtf16(internal_);
        else if (id >= 208) *out = ToUtf16("text of " + internal_);
        else *out = ToUtf16(internal_ + what);
        return {};
      }
      case 206: {
        std::u16string* path = args.at(0).Get<std::u16string*>();
        storage_ = ToUtf8(*path);
        *path = u"changed by the provider";
        return {};
      }
      case 207: {
        std::u16string* text = args.at(0).Get<std::u16string*>();
        if (args.at(1).Get<int32_t>() == 1) *text = ToUtf16(Contents());
        else received_ = ToUtf8(*text);
        return {};
      }
      default:
        ok = false;
        return {};
    }
  }

 private:
  using Face = std::shared_ptr<TAutoDispatch>;
  static Face FaceOf(const TAutoVal& v) { return v.Is<Face>() ? v.Get<Face>() : nullptr; }
  // One member of a face by name; an empty value when the face or the member is missing.
  static TAutoVal Member(const Face& face, const char* name, TDispatchKind kind, std::vector<TAutoVal> args = {}) {
    if (!face) return {};
    bool ok = false;
    const TAutoVal answer = face->Invoke(face->GetIdOfName(name), kind, args, ok);
    return ok ? answer : TAutoVal();
  }
  static std::u16string Text(const TAutoVal& v) { return v.Is<std::u16string>() ? v.Get<std::u16string>() : u""; }

  // What the echo provider does with the faces; ok false hands the call to the common answers.
  TAutoVal Echo(int32_t id, std::vector<TAutoVal>& args, bool& ok) {
    ok = true;
    switch (id) {
      case 6: label_ = FaceOf(args.at(0)); return {};
      case 7: function_ = FaceOf(args.at(0)); return {};
      case 8: object_ = FaceOf(args.at(0)); return {};
      case 23: label_ = function_ = object_ = variable_ = nullptr; return {};
      case 19: {
        // A label face must have come with the function's: the provider may look at both.
        if (!label_ || !function_) return TAutoVal(int32_t{5});
        const std::u16string definition = Text(Member(function_, "Definition", TDispatchKind::PropertyGet));
        const Face outputs = FaceOf(Member(function_, "OutputVars", TDispatchKind::PropertyGet));
        const Face first = FaceOf(Member(outputs, "Item", TDispatchKind::Method, {TAutoVal(int32_t{1})}));
        if (!first) return TAutoVal(int32_t{6});
        Member(first, "SetValue", TDispatchKind::Method, {TAutoVal(u"echo " + definition)});
        return TAutoVal(int32_t{0});
      }
      case 22: return TAutoVal(u"the faces were not handed over");
      case 29:
        variable_ = FaceOf(args.at(1));
        return TAutoVal(int32_t{FaceOf(args.at(0)) && variable_ ? 1 : 0});
      case 207:
        if (args.at(1).Get<int32_t>() == 1)
          *args.at(0).Get<std::u16string*>() = u"for " + Text(Member(variable_, "Name", TDispatchKind::PropertyGet));
        return {};
      case 38:
        *args.at(1).Get<int32_t*>() = FaceOf(args.at(0)) && object_ ? 1 : 0;
        return TAutoVal(int32_t{object_ ? 1 : 0});
      default:
        ok = false;
        return {};
    }
  }

  std::string Contents() const {
    std::string text = "contents of " + internal_;
    if (!storage_.empty()) {
      std::ifstream in(storage_, std::ios::binary);
      text += ": " + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return text;
  }
  void AppendStorage(const std::string& text) const {
    if (storage_.empty()) return;
    std::ofstream out(storage_, std::ios::binary | std::ios::app);
    out << text;
  }
  void Log(int32_t id) const {
    const char* file = std::getenv("KADRO_SAMPLE_PROVIDER_LOG");
    if (!file || !*file) return;
    std::ofstream out(file, std::ios::app);
    out << progId_ << ':' << id << '\n';
  }

  std::string progId_;
  int32_t version_;
  std::string internal_;
  std::string storage_;
  std::string received_;
  Face label_, function_, object_, variable_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TAutoDispatch* KadroCreateProvider(const char* progId) {
  const std::string id = progId ? progId : "";
  if (id == "Kadro.SampleProvider") return new SampleProvider(id, 6, "SAMPLE");
  if (id == "Kadro.SampleProvider3") return new SampleProvider(id, 3, "SAMPLE3");
  if (id == "Kadro.FailingProvider") return new SampleProvider(id, 6, "FAILING");
  if (id == "Kadro.ThrowingProvider") return new SampleProvider(id, 6, "THROWING");
  if (id == "Kadro.BrokenAtStart") return new SampleProvider(id, 6, "BROKEN");
  if (id == "Kadro.EchoProvider") return new SampleProvider(id, 6, "ECHO");
  return nullptr;
}
