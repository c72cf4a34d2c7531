#include "services/TISessionProxy.h"

std::unique_ptr<TISessionProxy> SessionProxy;

long TISessionProxy::Initialize(long product, long languageId, const std::u16string& helpFile) {
  return static_cast<long>(InvokeChecked(1, TDispatchKind::Method,
                                         {static_cast<int32_t>(product), static_cast<int32_t>(languageId), helpFile})
                               .AsLong());
}

void TISessionProxy::PutProp206(long value) {
  InvokeChecked(206, TDispatchKind::PropertyPut, {static_cast<int32_t>(value)});
}

void TISessionProxy::Call207(long value) { InvokeChecked(207, TDispatchKind::Method, {static_cast<int32_t>(value)}); }
