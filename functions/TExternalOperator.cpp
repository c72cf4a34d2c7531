/*
 * Runs a label function by handing its work to a provider reached through TIKCPLib4Proxy. Except
 * for GetProviderValue, the provider operations share one path: HandOver finds and binds the
 * provider and gives it the faces to work on, the operation makes its own calls, and
 * ReleaseObjects ends the exchange. The path runs inside Guarded, which turns an exception into a
 * log line and a fallback answer. The provider's InterfaceVersion decides which members may be
 * called. The face makers are shared by the whole process and must be set before variables or
 * objects can be handed over.
 */
#include "functions/TExternalOperator.h"

#include <cstring>
#include <exception>
#include <vector>

#include "services/RunLog.h"
#include "services/TExtKadroError.h"
#include "services/TExternalOpProvider.h"
#include "functions/ExternalProviderInit.h"
#include "functions/TIKCPLib4Proxy.h"
#include "variables/TLabelCore.h"
#include "variables/TVarLabelLink.h"
#include "services/TIO.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TCursor.h"
#include "variables/TVar.h"
#include "functions/TExternalOpProviderStorage.h"

namespace {
constexpr int kProviderFailed = -2;
constexpr int kFunctionDescription = 1096;
constexpr int kElementName = 1609;
// Lowest InterfaceVersion at which the contents, text and value members are called; below it the
// operations skip those calls.
constexpr int kContentsVersion = 3;
// From this version on texts travel as UTF-16 through out-parameters; versions 3 to 5 use the
// plain property members.
constexpr int kWideVersion = 6;
}  // namespace

TExternalOperator::TExternalOperator(TLabelCore* label, int id) : TOperator(label, id) { OperatorKind = OpExternal; }
TExternalOperator::TExternalOperator(const TOperator& common) : TOperator(common) { OperatorKind = OpExternal; }

// Load reads these three values in the same order straight after the base part, so a field added
// here needs its counterpart at the same place there.
bool TExternalOperator::Save(TIO& io) {
  TOperator::Save(io);
  io.WriteString(ProviderName, "ProviderName");
  io.WriteString(Definition, "Definition");
  io.WriteBool(bContentsProvider, "bContentsProvider");
  return true;
}

bool TExternalOperator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  // Set again after the base load, so the kind is external whatever that load left in it.
  OperatorKind = OpExternal;
  io.ReadString(ProviderName);
  io.ReadString(Definition);
  io.ReadBool(bContentsProvider);
  return true;
}

// Answers 0 once the text is in the buffer, otherwise a length that does not count the terminating
// null. With ProviderName "A.B" the line added here has 17 + 3 + 2 = 22 characters, so on its own
// it needs a size of 23.
int TExternalOperator::GetDescriptionText(char* buffer, int size, bool append) const {
  // The old text is copied out first because the final memcpy rewrites the buffer from its start.
  std::string text = append && buffer ? std::string(buffer) : std::string();
  int needed = 0;
  // At least one zero byte, so that scratch reads as an empty C string even when size is 0.
  std::vector<char> scratch(static_cast<size_t>(std::max(size, 1)), '\0');
  const int base = TOperator::GetDescriptionText(scratch.data(), size, false);
  if (base == 0)
    text += scratch.data();
  else
    needed = base;
  text += "FuncProviderName=" + ProviderName + "\r\n";
  const int length = static_cast<int>(text.size());
  if (!buffer || length > size - 1) return length + needed;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

// R is taken from `missing`, and the body's result is converted to it. `what` serves the log line
// alone. The second catch is needed because a provider may throw something that is no
// std::exception and so has no text to log.
template <class R, class F>
R TExternalOperator::Guarded(const char* what, R missing, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    WriteRunLog("....Provider %s failed in %s: %s\n", ProviderName.c_str(), what, e.what());
  } catch (...) {
    WriteRunLog("....Provider %s failed in %s\n", ProviderName.c_str(), what);
  }
  return missing;
}

namespace {
// Both stay null until SetFaceMakers runs; until then HandOver sends no label object and
// PrepareContents passes a null variable face.
TExternalOperator::TVariableFaceMaker VariableFaceMaker = nullptr;
TExternalOperator::TObjectFaceMaker ObjectFaceMaker = nullptr;
}  // namespace

void TExternalOperator::SetFaceMakers(TVariableFaceMaker variables, TObjectFaceMaker objects) {
  VariableFaceMaker = variables;
  ObjectFaceMaker = objects;
}

std::shared_ptr<TAutoDispatch> TExternalOperator::VariableFace(TVar* variable) {
  return variable && VariableFaceMaker ? VariableFaceMaker(*variable) : nullptr;
}

std::shared_ptr<TAutoDispatch> TExternalOperator::ObjectFace(TObject* object) {
  return object && ObjectFaceMaker ? ObjectFaceMaker(*object) : nullptr;
}

// `provider` is already set when binding fails, so callers must test the returned proxy and not
// the provider. After a non-null answer the caller makes its calls and then ReleaseObjects.
TIKCPLib4Proxy* TExternalOperator::HandOver(TLabelCore* faceLabel, TLabelCore* storageLabel, TObject* object,
                                            Storage storage, TExternalOpProvider*& provider) {
  provider = FindExtProvider(ProviderName);
  if (!provider) return nullptr;
  TIKCPLib4Proxy* proxy = BindExternalProvider(*provider);
  if (!proxy) return nullptr;
  // The provider reads what it needs (the definition, the inputs) and sets the outputs itself,
  // through these faces.
  if (auto face = GetAutomationObject()) proxy->PutFunction(face);
  if (faceLabel)
    if (auto face = faceLabel->GetAutomationObject()) proxy->PutLabel(face);
  if (auto face = ObjectFace(object)) proxy->PutLabelObject(face);
  // A path is sent only when the operation asks for it, the provider declares the need, and the
  // label holds a record under the provider's InternalName. Without a record the call goes on with
  // no path.
  if (storage != Storage::None && provider->NeedsLabelStorage && storageLabel) {
    if (TExternalOpProviderStorage* record = storageLabel->FindProviderStorage(provider->InternalName)) {
      // Narrow forces the plain property even on a version 6 provider, which is what Evaluate
      // uses. With ByVersion, version 5 still gets the property and version 6 gets the W member.
      if (storage == Storage::Narrow || provider->InterfaceVersion < kWideVersion)
        proxy->PutLabelStorage(record->FileName);
      else
        proxy->PutLabelStorageW(record->FileName, 0);
    }
  }
  return proxy;
}

TExternalOperator* CreateExternalFunction(TLabelCore* label) {
  if (!label) return nullptr;
  const int id = NextFreeFunctionID(label->GetFunctions());
  auto f = std::make_unique<TExternalOperator>(label, id);
  f->SetName("ContentsProvider " + std::to_string(id));
  // Taken before the move, which empties f; from then on the label's function list owns the
  // object.
  TExternalOperator* made = f.get();
  label->GetFunctions().Add(std::move(f));
  return made;
}

// Only a nonzero answer from Calculate gives -2. An exception ends in Guarded and gives 0, the
// same as a missing provider.
int TExternalOperator::Evaluate() {
  // The provider may take its time; the previous cursor comes back however the call ends.
  struct WaitCursor {
    // Initialised before the constructor body runs, so it holds the cursor that was in force
    // before the wait cursor.
    TCursor previous = TCursor::Current();
    WaitCursor() { TCursor::Set(TCursor(IDC_WAIT)); }
    ~WaitCursor() { TCursor::Set(previous); }
  } wait;
  const int answer = Guarded("Calculate", 0, [&]() -> int {
    TExternalOpProvider* provider = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(Label, Label, nullptr, Storage::Narrow, provider);
    if (!proxy) return 0;
    int result = 0;
    if (const int r = proxy->Calculate(); r != 0) {
      const std::string text = proxy->GetErrorText(r);
      ExtKadroError().Add(TKadroContents(text), TKadroContents(std::string()));
      // The second entry tells the user where the error arose: a plain function adds its
      // description, a contents provider the name of the first label object whose FirstVariable is
      // the function's first output.
      if (!bContentsProvider) {
        std::vector<char> buffer(kDescriptionBuffer, '\0');
        // A nonzero answer means the description was not written, so the entry gets an empty text.
        if (GetDescriptionText(buffer.data(), kDescriptionBuffer, false) != 0) buffer[0] = '\0';
        ExtKadroError().AddEntry(kFunctionDescription, TKadroContents(std::string(buffer.data())));
      } else if (TVar* first = FirstOutput(); first && Label) {
        for (const TVarObjectView& o : varlink::Objects(Label))
          if (o.FirstVariable == first) {
            ExtKadroError().AddEntry(kElementName, TKadroContents("ElementName=" + o.Name));
            break;
          }
      }
      result = kProviderFailed;
    }
    proxy->ReleaseObjects();
    // Reached whatever Calculate answered, so the outputs count as changed after a reported error
    // too; an exception skips it.
    for (TVar* v : OutVars) v->Changed = true;
    return result;
  });
  return answer;
}

bool TExternalOperator::QueryObjectValue(TLabelCore* label, TObject* object, int32_t* number) {
  // The provider is asked about an object: without one there is nothing to ask.
  if (!object) return false;
  return Guarded("QueryObjectValue", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(label, label, object, Storage::None, p);
    if (!proxy) return false;
    bool answer = false;
    if (p->InterfaceVersion >= kContentsVersion) {
      // The provider is given a valid address even when the caller passes null; the number is then
      // dropped.
      int32_t scratch = 0;
      // Only a positive answer counts here: -1 gives false, while HasProviderText accepts any
      // nonzero value.
      answer = proxy->QueryObjectValue(ObjectFace(object), number ? number : &scratch) > 0;
    }
    proxy->ReleaseObjects();
    return answer;
  });
}

bool TExternalOperator::HasProviderText(TLabelCore* label, TObject* object) {
  return Guarded("HasProviderText", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(label, label, object, Storage::None, p);
    if (!proxy) return false;
    const bool answer = p->InterfaceVersion >= kContentsVersion && proxy->HasProviderText() != 0;
    proxy->ReleaseObjects();
    return answer;
  });
}

// Sends no faces, so there is nothing to release. A missing provider, a version below 3 and an
// exception all give -1, which a provider's own -1 cannot be told from.
int TExternalOperator::GetProviderValue() {
  return Guarded("GetProviderValue", -1, [&] {
    TExternalOpProvider* p = FindExtProvider(ProviderName);
    TIKCPLib4Proxy* proxy = p ? BindExternalProvider(*p) : nullptr;
    if (!proxy) return -1;
    return p->InterfaceVersion >= kContentsVersion ? proxy->GetProviderValue() : -1;
  });
}

// True means the provider was asked, not that it had a text: a version 2 provider gives true and
// an empty text. When the answer is false, `text` keeps its old value.
bool TExternalOperator::GetObjectText(TLabelCore* label, TObject* object, std::string& text) {
  std::string got;
  const bool ok = Guarded("GetObjectText", false, [&] {
    TExternalOpProvider* p = nullptr;
    // The provider sees the face of the function's own Label; `label` is just the place to look
    // for storage, which Storage::None leaves unused.
    TIKCPLib4Proxy* proxy = HandOver(Label, label, object, Storage::None, p);
    if (!proxy) return false;
    if (p->InterfaceVersion >= kContentsVersion && proxy->HasObjectText() != 0)
      got = p->InterfaceVersion >= kWideVersion ? kadro::platform::Utf16ToUtf8(proxy->GetObjectTextW())
                                                : proxy->GetObjectText();
    proxy->ReleaseObjects();
    return true;
  });
  if (ok) text = got;
  return ok;
}

bool TExternalOperator::PrepareContents(TLabelCore* label, TObject* object, TVar* variable, bool flag) {
  return Guarded("PrepareContents", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(Label, label, object, Storage::ByVersion, p);
    if (!proxy) return false;
    const bool answer = p->InterfaceVersion >= kContentsVersion &&
                        proxy->PrepareContents(GetAutomationObject(), VariableFace(variable), flag ? 1 : 0) != 0;
    proxy->ReleaseObjects();
    return answer;
  });
}

// False covers both "no text" and "not asked", but `text` differs: it is emptied when the provider
// had nothing to give and left alone when the call could not be made or failed.
bool TExternalOperator::GetProviderText(TLabelCore* label, TObject* object, std::string& text) {
  std::string got;
  bool found = false;
  const bool asked = Guarded("GetProviderText", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(Label, label, object, Storage::None, p);
    if (!proxy) return false;
    if (p->InterfaceVersion >= kContentsVersion && proxy->HasProviderText() != 0) {
      got = p->InterfaceVersion >= kWideVersion ? kadro::platform::Utf16ToUtf8(proxy->GetProviderTextW())
                                                : proxy->GetProviderText();
      found = true;
    }
    proxy->ReleaseObjects();
    return true;
  });
  if (!asked) return false;
  text = found ? got : std::string();
  return found;
}

bool TExternalOperator::HasObjectText(TLabelCore* label, TObject* object) {
  return Guarded("HasObjectText", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(Label, label, object, Storage::None, p);
    if (!proxy) return false;
    const bool answer = p->InterfaceVersion >= kContentsVersion && proxy->HasObjectText() > 0;
    proxy->ReleaseObjects();
    return answer;
  });
}

// Preparing and reading happen within one hand-over, so the text is read before ReleaseObjects.
// `text` follows the same rule as in GetProviderText.
bool TExternalOperator::GetContents(TLabelCore* label, TObject* object, TVar* variable, std::u16string& text) {
  std::u16string got;
  bool found = false;
  const bool asked = Guarded("GetContents", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(Label, label, object, Storage::ByVersion, p);
    if (!proxy) return false;
    if (p->InterfaceVersion >= kContentsVersion &&
        proxy->PrepareContents(GetAutomationObject(), VariableFace(variable), 1) != 0) {
      // The last argument is the direction: 1 fetches the text, and SetContents passes 0 to hand
      // one in.
      if (p->InterfaceVersion >= kWideVersion)
        proxy->GetContentsTextW(got, 1);
      else
        got = proxy->GetContentsText();
      found = true;
    }
    proxy->ReleaseObjects();
    return true;
  });
  if (!asked) return false;
  text = found ? got : std::u16string();
  return found;
}

bool TExternalOperator::SetContents(TLabelCore* label, TObject* object, TVar* variable, const std::u16string& text) {
  return Guarded("SetContents", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(Label, label, object, Storage::None, p);
    if (!proxy) return false;
    (void)variable;  // the provider takes the text for the object it was handed
    bool answer = false;
    if (p->InterfaceVersion >= kWideVersion) {
      // The member takes a changeable string, so the provider works on a copy and the caller's
      // text stays as it was.
      std::u16string copy = text;
      proxy->GetContentsTextW(copy, 0);
      answer = true;
    } else if (p->InterfaceVersion >= kContentsVersion) {
      proxy->PutContentsText(text);
      answer = true;
    }
    proxy->ReleaseObjects();
    return answer;
  });
}

// The order of the tests matters: the number is sent only to a provider of version 3 or later that
// reports an object text.
bool TExternalOperator::SetObjectValue(TLabelCore* label, TObject* object, TVar* variable, int number) {
  return Guarded("SetObjectValue", false, [&] {
    TExternalOpProvider* p = nullptr;
    TIKCPLib4Proxy* proxy = HandOver(Label, label, object, Storage::None, p);
    if (!proxy) return false;
    (void)variable;
    const bool answer =
        p->InterfaceVersion >= kContentsVersion && proxy->HasObjectText() != 0 && proxy->SetObjectValue(number) != 0;
    proxy->ReleaseObjects();
    return answer;
  });
}

// Makes two separate hand-overs, first asking with flag 0, then fetching the text. An unknown
// varId gives a null variable, which is passed on as a null face. `out` changes only when the
// answer is true.
bool ExternalFunctionContents(TOperator* function, int varId, TKadroContents& out) {
  auto* external = dynamic_cast<TExternalOperator*>(function);
  if (!external) return false;
  TVar* variable = FindVarByID(external->OutVars, varId);
  TLabelCore* label = external->GetLabel();
  if (!external->PrepareContents(label, nullptr, variable, false)) return false;
  std::u16string text;
  if (!external->GetContents(label, nullptr, variable, text)) return false;
  out = TKadroContents(text);
  return true;
}
