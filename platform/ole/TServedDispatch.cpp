/*
 * Turns calls on an in-process dispatch face into calls on the served object's class record. The
 * descriptor is stored at construction, but calls don't use its object pointer: Invoke asks
 * Current() for the pointer the weak link names at that moment. Faces are unwrapped into
 * descriptors on the way in, and a returned descriptor is wrapped in a new face on the way out.
 */
#include "platform/ole/TServedDispatch.h"

TServedDispatch::TServedDispatch(const TAutoDescriptor& served)
    : served_(served), link_(served.Object ? served.Object->ServedLink() : std::weak_ptr<TAutoServed*>()) {}

TServedDispatch::~TServedDispatch() {
  if (served_.Mode == 0) return;
  if (const auto held = link_.lock(); held && *held) RunServedRelease(*held, served_.Class, served_.Mode);
}

bool TServedDispatch::Current(TAutoDescriptor& out) const {
  const auto held = link_.lock();
  // The link can have expired, or still exist and hold null; both are refused, and `out` is then
  // left untouched.
  if (!held || !*held || (*held)->ServedAway()) return false;
  out = served_;
  out.Object = *held;
  return true;
}

std::shared_ptr<TAutoDispatch> TServedDispatch::Of(const TAutoDescriptor& served) {
  if (!served.Object || !served.Class) return nullptr;
  return std::make_shared<TServedDispatch>(served);
}

TAutoVal TServedDispatch::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = false;
  TAutoDescriptor target;
  if (!served_.Class || !Current(target)) {
    lastResult_ = RPC_E_DISCONNECTED;
    lastError_.clear();
    return TAutoVal();
  }
  // Faces of our own objects go back in as the descriptors the class records take.
  std::vector<TAutoVal> in;
  in.reserve(args.size());
  for (const TAutoVal& a : args) {
    if (a.Is<std::shared_ptr<TAutoDispatch>>()) {
      const auto* face = dynamic_cast<const TServedDispatch*>(a.Get<std::shared_ptr<TAutoDispatch>>().get());
      TAutoDescriptor arg;
      // A null or foreign dispatch, or a face whose object has gone, leaves `arg`
      // default-constructed; it is still passed on, so later arguments keep their positions.
      if (face) face->Current(arg);
      in.emplace_back(arg);
    } else {
      in.push_back(a);
    }
  }
  const uint16_t how = kind == TDispatchKind::Method ? akMethod : kind == TDispatchKind::PropertyGet ? akGet : akPut;
  TAutoVal result;
  lastError_.clear();
  lastResult_ = served_.Class->Call(target.Object, dispId, how, in, result, lastError_);
  if (lastResult_ != S_OK_) return TAutoVal();
  ok = true;
  if (result.Is<TAutoDescriptor>()) return TAutoVal(Of(result.Get<TAutoDescriptor>()));
  return result;
}

int32_t TServedDispatch::GetIdOfName(const std::string& name) const {
  return served_.Class ? served_.Class->FindName(name) : -1;
}

void RunServedRelease(TAutoServed* object, const TAutoClass* cls, int mode) {
  if (!cls || !cls->GetReleaseBuilder()) return;
  // The builder may answer null; a command it does return is owned and deleted here.
  std::unique_ptr<TAutoCommand> release(cls->GetReleaseBuilder()(object, mode));
  if (release) release->Execute();
}
