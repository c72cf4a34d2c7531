/*
 * Turns typed C++ calls into Automation calls by dispatch id for a database session, an open
 * database and a result set. Arguments go by position: numbers and input texts are packed by two
 * small helpers, and a narrow text that also comes back passes through a UTF-16 copy. The session
 * yields the object of an open database, and that yields the object of a table or query, each as a
 * bare dispatch pointer. The proxies keep no results between calls; numeric answers are handed on
 * uninterpreted.
 */
#include "services/TISessionProxy.h"

#include "platform/core/TextConv.h"

using kadro::platform::Utf16ToUtf8;
using kadro::platform::Utf8ToUtf16;

// Starts empty, so it has to be tested before the first call through it.
std::unique_ptr<TISessionProxy> SessionProxy;

namespace {

constexpr TDispatchKind kMethod = TDispatchKind::Method;

// Arguments travel as 32 bits even where long is 64 bits wide. Nothing is clamped here, so a value
// has to fit int32_t.
TAutoVal L(long v) { return TAutoVal(static_cast<int32_t>(v)); }
// For texts that only go in. A text the engine answers in needs a pointer to a wide string
// instead.
TAutoVal S(const std::string& v) { return TAutoVal(Utf8ToUtf16(v)); }

// Runs a call with one narrow in/out text.
template <class Call>
void WithText(std::string& text, Call&& call) {
  // The copy lives only in this frame, so the pointer handed to the call must not be kept after it
  // returns.
  std::u16string wide = Utf8ToUtf16(text);
  call(&wide);
  // Reached only when the call returns; if it throws, the caller's text keeps its old content.
  text = Utf16ToUtf8(wide);
}

}  // namespace

long TISessionProxy::Initialize(long product, long languageId, const std::u16string& helpFile) {
  return InvokeChecked(1, kMethod, {L(product), L(languageId), helpFile}).AsLong();
}

void TISessionProxy::PutProp206(long value) { InvokeChecked(206, TDispatchKind::PropertyPut, {L(value)}); }

void TISessionProxy::Call207(long value) { InvokeChecked(207, kMethod, {L(value)}); }

long TISessionProxy::SelectDataSource(long window, std::string& connection) {
  long answer = 0;
  WithText(connection, [&](std::u16string* c) { answer = InvokeChecked(2, kMethod, {L(window), c}).AsLong(); });
  return answer;
}

long TISessionProxy::BrowseTable(long window, std::string& connection, std::string& table) {
  long answer = 0;
  // The calls are nested so that both wide copies exist during the one engine call. Afterwards the
  // table is converted back first, then the connection; a call that throws changes neither.
  WithText(connection, [&](std::u16string* c) {
    WithText(table, [&](std::u16string* t) { answer = InvokeChecked(3, kMethod, {L(window), c, t}).AsLong(); });
  });
  return answer;
}

std::shared_ptr<TAutoDispatch> TISessionProxy::OpenDatabase(const std::string& connection) {
  return InvokeChecked(4, kMethod, {S(connection)}).AsDispatch();
}

long TISessionProxy::LastErrorCode() { return InvokeChecked(7, TDispatchKind::PropertyGet).AsLong(); }

void TISessionProxy::PutBrowseMode(long mode) { InvokeChecked(12, TDispatchKind::PropertyPut, {L(mode)}); }

void TISessionProxy::BuildConnection(const std::string& driver, const std::string& database,
                                     const std::string& password, short browsable, short delimited,
                                     char delimiter, char separator, const std::string& fileMask,
                                     std::string& connection) {
  WithText(connection, [&](std::u16string* c) {
    // The two characters pass through unsigned char because plain char may be signed: 0xA7 arrives
    // as 167, not as -89.
    InvokeChecked(201, kMethod,
                  {S(driver), S(database), S(password), L(browsable), L(delimited),
                   L(static_cast<unsigned char>(delimiter)), L(static_cast<unsigned char>(separator)), S(fileMask), c});
  });
}

void TISessionProxy::GetDefaultConnection(std::string& connection) {
  // The string's present content travels to the engine too, as with each text sent through
  // WithText.
  WithText(connection, [&](std::u16string* c) { InvokeChecked(202, kMethod, {c}); });
}

void TISessionProxy::GetLastErrorText(std::string& text) {
  WithText(text, [&](std::u16string* t) { InvokeChecked(203, kMethod, {t}); });
}

void TISessionProxy::GetDataSourceList(std::string& list) {
  WithText(list, [&](std::u16string* t) { InvokeChecked(204, kMethod, {t}); });
}

void TISessionProxy::GetDataSourceConnection(const std::string& name, std::string& connection) {
  WithText(connection, [&](std::u16string* t) { InvokeChecked(205, kMethod, {S(name), t}); });
}

// Ids count per object: 7 is the last error code on the session, IsFileDatabase here and Last on a
// data set.
long TIArDatabaseProxy::Connect(long window) { return InvokeChecked(1, kMethod, {L(window)}).AsLong(); }
long TIArDatabaseProxy::Disconnect(long window) { return InvokeChecked(2, kMethod, {L(window)}).AsLong(); }

std::shared_ptr<TAutoDispatch> TIArDatabaseProxy::OpenTable(long window, const std::string& table,
                                                           const std::string& defs) {
  return InvokeChecked(5, kMethod, {L(window), S(table), S(defs)}).AsDispatch();
}

std::shared_ptr<TAutoDispatch> TIArDatabaseProxy::OpenQuery(long window, const std::string& query,
                                                           const std::string& defs) {
  return InvokeChecked(6, kMethod, {L(window), S(query), S(defs)}).AsDispatch();
}

long TIArDatabaseProxy::IsFileDatabase() { return InvokeChecked(7, kMethod).AsLong(); }
long TIArDatabaseProxy::IsTextDatabase() { return InvokeChecked(9, kMethod).AsLong(); }
long TIArDatabaseProxy::HasTableChoice() { return InvokeChecked(12, kMethod).AsLong(); }

long TIArDatabaseProxy::EditQuery(long window, const std::string& table, std::u16string& query) {
  // The engine call gets the caller's own wide string, without the spare copy that WithText puts
  // in between.
  return InvokeChecked(13, kMethod, {L(window), S(table), &query}).AsLong();
}

long TIArDatabaseProxy::PrepareTable(long window, const std::string& table, const std::string& documentPath,
                                     long apply, std::string& connection) {
  long answer = 0;
  WithText(connection, [&](std::u16string* c) {
    answer = InvokeChecked(14, kMethod, {L(window), S(table), S(documentPath), L(apply), c}).AsLong();
  });
  return answer;
}

long TIArDatabaseProxy::EngineFlag() { return InvokeChecked(16, TDispatchKind::PropertyGet).AsLong(); }

void TIArDatabaseProxy::GetTableList(std::string& list) {
  WithText(list, [&](std::u16string* t) { InvokeChecked(201, kMethod, {L(0), t}); });
}

void TIArDatabaseProxy::GetFields(const std::string& table, long& needsQuery, std::u16string& fields) {
  // The by-reference argument is an int32_t, which a long may not match in size. The flag goes in
  // with the caller's value and is copied back only after the call succeeds.
  int32_t flag = static_cast<int32_t>(needsQuery);
  InvokeChecked(202, kMethod, {S(table), &flag, &fields});
  needsQuery = flag;
}

void TIArDatabaseProxy::GetTableInfo(const std::string& table, std::string& info) {
  WithText(info, [&](std::u16string* t) { InvokeChecked(203, kMethod, {S(table), t}); });
}

void TIArDatabaseProxy::PutUnattended(bool unattended) {
  InvokeChecked(206, TDispatchKind::PropertyPut, {TAutoVal(unattended)});
}

void TIArDatabaseProxy::ClearQueryValues() { InvokeChecked(301, kMethod); }

// The value goes as text whatever its kind: the number 12 is kind 1 with "12". For a query with
// two markers, call ClearQueryValues, add the two values in marker order, then call OpenQuery.
void TIArDatabaseProxy::AddQueryValue(long kind, const std::string& value) {
  InvokeChecked(302, kMethod, {L(kind), S(value)});
}

long TIArDataSetProxy::Close() { return InvokeChecked(1, kMethod).AsLong(); }
long TIArDataSetProxy::First() { return InvokeChecked(4, kMethod).AsLong(); }
long TIArDataSetProxy::Next() { return InvokeChecked(5, kMethod).AsLong(); }
long TIArDataSetProxy::Prior() { return InvokeChecked(6, kMethod).AsLong(); }
long TIArDataSetProxy::Last() { return InvokeChecked(7, kMethod).AsLong(); }
long TIArDataSetProxy::Bof() { return InvokeChecked(8, kMethod).AsLong(); }
long TIArDataSetProxy::Eof() { return InvokeChecked(9, kMethod).AsLong(); }
long TIArDataSetProxy::GetBookmark() { return InvokeChecked(10, kMethod).AsLong(); }
long TIArDataSetProxy::GotoBookmark(long bookmark) { return InvokeChecked(11, kMethod, {L(bookmark)}).AsLong(); }
// The second argument is fixed at 0 and not offered to callers.
long TIArDataSetProxy::Activate(long window) { return InvokeChecked(12, kMethod, {L(window), L(0)}).AsLong(); }
long TIArDataSetProxy::FreeBookmark(long bookmark) { return InvokeChecked(13, kMethod, {L(bookmark)}).AsLong(); }

long TIArDataSetProxy::SelectRecords(long window, long eachRecord, long selectFlag, std::string& selection) {
  long answer = 0;
  WithText(selection, [&](std::u16string* s) {
    answer = InvokeChecked(20, kMethod, {L(window), L(eachRecord), L(selectFlag), s}).AsLong();
  });
  return answer;
}

void TIArDataSetProxy::EndSelection() { InvokeChecked(21, kMethod); }
long TIArDataSetProxy::IsWideField(const std::u16string& name) { return InvokeChecked(22, kMethod, {name}).AsLong(); }

long TIArDataSetProxy::GetWideValue(const std::u16string& name, std::u16string& value) {
  return InvokeChecked(23, kMethod, {name, &value}).AsLong();
}

long TIArDataSetProxy::GetValue(const std::u16string& name, std::u16string& value) {
  // Unlike member 23, this one takes a fixed 0 between name and value, so the two argument lists
  // are not interchangeable.
  return InvokeChecked(24, kMethod, {name, L(0), &value}).AsLong();
}
