// The document manager's file dialogs and the open road: the block exchanged with the file
// library's dialogs, the save dialog of a document and the opening of the files chosen.
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/DocFileLibrary.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TXOwl.h"
#include "services/FileNames.h"
#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/MessageIds.h"
#include "services/ReferencedFiles.h"
#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TNTSecurity.h"

#include <cstdio>

namespace fl = kadro::platform::filelib;
using kadro::platform::Utf16ToUtf8;
using kadro::platform::Utf8ToUtf16;

namespace {

// The folder of a path (web paths included), without its closing separator; empty for a bare
// name.
std::string FolderOfPath(const std::string& path) {
  // A file directly under the root, "/a.lbl", gives the same empty answer as a bare name, so
  // callers read an empty result as "no folder known".
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Asks the file library only to look the path up, which yields its local path. Any answer but 0 is
// a failure and comes back as an empty string; SaveTargetWritable refuses an empty path, so a save
// target that cannot be resolved is not written.
std::string ResolveForDialog(const std::string& path) {
  std::u16string local;
  long mode = fl::LookUpOnly;
  if (OpenDocFile(Utf8ToUtf16(path), local, &mode, nullptr) != 0) return std::string();
  return Utf16ToUtf8(local);
}

// The extension of a path's file name, without its dot; empty when the name has none.
std::string ExtensionOfPath(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: "v1.2/label" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  // A name that only begins with a dot, such as ".lbl", counts as a name without an extension.
  if (dot == (slash == std::string::npos ? 0 : slash + 1)) return std::string();
  return path.substr(dot + 1);
}

// Goes by the registered extension, not by the document class. The comparison is case-sensitive,
// and null is allowed so that callers can pass a template they have not checked.
bool IsStockKind(const TDocTemplate* t) { return t != nullptr && t->GetRegList().Get("extension") == "stk"; }

// Whether a save may write the chosen local file: an existing one must open for update, a
// missing one must be creatable; what the probe created goes again, and nothing else is touched.
bool SaveTargetWritable(const std::string& local) {
  if (local.empty()) return false;
  // Mode "r+" neither creates nor truncates, so a file that is already there keeps its contents
  // through the probe.
  if (FILE* f = std::fopen(local.c_str(), "r+")) {
    std::fclose(f);
    return true;
  }
  // The file exists but would not open for update. This must be answered before the "w+" below,
  // which would empty an existing file.
  if (GetFileAttributes(local) != INVALID_FILE_ATTRIBUTES) return false;
  FILE* made = std::fopen(local.c_str(), "w+");
  if (made == nullptr) return false;
  std::fclose(made);
  // Only a file the probe itself created gets here, so a save cancelled later leaves no empty file
  // behind.
  std::remove(local.c_str());
  return true;
}

// Passes the library's own reason on to the error details. Callers do this just before
// ReportError, while the failed call is still the library's latest error.
void AddLibraryErrorToDetails() {
  TKadroContents why;
  GetDocFileError(why);
  ExtKadroError().Add(why, TKadroContents(""));
}

}  // namespace

// With room for 10, "abc" needs 5 and leaves 4 used; "defg" then needs 4 + 4 + 2 = 10 and just
// fits, which is the length of Buffer(). A refused entry leaves the list unchanged.
bool TPathList::Add(const std::string& entry) {
  // The entry's bytes, its terminator and the list's closing empty entry.
  if (used_ + entry.size() + 2 > capacity_) return false;
  entries_.push_back(entry);
  // The closing empty entry is not added to the count, because the check above allows for it
  // afresh on each call.
  used_ += entry.size() + 1;
  return true;
}

// Searches the hidden templates too, since the stock template may be one of them. Null when the
// program registered none.
TDocTemplate* kadroDocManager::StockTemplate() const {
  for (TDocTemplate* t : GetTemplates())
    if (IsStockKind(t)) return t;
  return nullptr;
}

TDocTemplate* kadroDocManager::LabelTemplate() const {
  for (TDocTemplate* t : GetTemplates())
    if (t->GetRegList().Get("extension") == "lbl") return t;
  return nullptr;
}

// The order of this list is the order of the dialog's filters, and the position chosen there is
// used to index it again, so one and the same list must serve both. A stock template that is
// visible is already in from the loop and is not added twice.
std::vector<TDocTemplate*> kadroDocManager::GetNewTemplates() const {
  std::vector<TDocTemplate*> list;
  for (TDocTemplate* t : GetTemplates())
    if (t->IsVisible()) list.push_back(t);
  // The stock template stays out of path matching, but stock files are opened here too.
  if (TDocTemplate* stock = StockTemplate(); OpenOffersStocks && stock != nullptr && !stock->IsVisible())
    list.push_back(stock);
  return list;
}

std::vector<TDocTemplate*> kadroDocManager::GetSaveTemplates(TDocument& doc, bool sameClassOnly) const {
  // The stock template stays out of path matching and the open dialog, but a label may become a
  // stock through Save As.
  const bool stockDoc = dynamic_cast<TStockDocument*>(&doc) != nullptr;
  std::vector<TDocTemplate*> list;
  for (TDocTemplate* t : GetTemplates()) {
    // Hidden templates drop out here, so a hidden text-label template is not offered for saving;
    // the stock kind is the one exception.
    if (!t->IsVisible() && !IsStockKind(t)) continue;
    // Keeps stock templates for a stock document and all the other kinds for any other document.
    if (sameClassOnly && IsStockKind(t) != stockDoc) continue;
    list.push_back(t);
  }
  return list;
}

// Two templates could give "Label (*.lbl)|*.lbl|Stock (*.stk)|*.stk|". Each template adds exactly
// one pair, so filter position n stands for templates[n - 1].
std::string kadroDocManager::GetTemplateDescription(const std::vector<TDocTemplate*>& templates) {
  std::string text;
  for (const TDocTemplate* t : templates)
    text += t->GetDescription() + " (" + t->GetFileFilter() + ")|" + t->GetFileFilter() + "|";
  return text;
}

// The answer is 0-based, unlike the positions the dialogs give back. The fallback 0 is a usable
// index only when the list is not empty, which callers check first.
int kadroDocManager::PreselectTemplate(const std::vector<TDocTemplate*>& templates, TDocument* doc, bool save) const {
  if (save) {
    // Without a document given, the current one counts; if there is none either, the loop does not
    // run and the first template is taken.
    TDocument* d = doc != nullptr ? doc : GetCurrentDoc();
    for (size_t i = 0; d != nullptr && i < templates.size(); ++i)
      if (templates[i] == d->GetTemplate()) return static_cast<int>(i);
    return 0;
  }
  // The flag is the one TakeChosenTemplate left behind, so the dialog comes up with the filter
  // used last.
  for (size_t i = 0; i < templates.size(); ++i)
    if ((templates[i]->GetFlags() & dtSelected) != 0) return static_cast<int>(i);
  return 0;
}

void kadroDocManager::FillFileDialogBlock(std::vector<uint8_t>& block, const std::vector<TDocTemplate*>& templates,
                                          const std::string& folder, int index, uint32_t flags, bool) const {
  // The caller's block is replaced as a whole, so nothing from an earlier dialog stays in it.
  block = fl::NewDialogBlock();
  TApplication* app = GetApplication();
  const HWND main = app && app->GetMainWindow() ? app->GetMainWindow()->GetHandle() : 0;
  fl::PutBlockValue(block, fl::OwnerOffset, static_cast<uint32_t>(main));
  fl::PutBlockText(block, fl::FilterOffset, Utf8ToUtf16(GetTemplateDescription(templates)));
  fl::PutBlockText(block, fl::InitialFolderOffset, Utf8ToUtf16(folder));
  if (index >= 0 && static_cast<size_t>(index) < templates.size())
    fl::PutBlockText(block, fl::DefaultExtOffset, Utf8ToUtf16(templates[index]->GetRegList().Get("extension")));
  fl::PutBlockValue(block, fl::FlagsOffset, flags);
  // The block counts filters from 1, so index 2 goes in as 3. Index 0 goes in as 0, which
  // TakeChosenTemplate reads as the first template as well.
  fl::PutBlockValue(block, fl::FilterIndexOffset, index == 0 ? 0u : static_cast<uint32_t>(index + 1));
}

// Runs in three stages: set up the block from the preselected template and the document, show the
// dialog and fill both lists, then let TakeChosenTemplate record the choice. Each refusal returns
// 0 before the last stage, so the selected template and the remembered folder stay as they were.
int kadroDocManager::SelectDocPaths(const std::vector<TDocTemplate*>& templates, TPathList& localPaths,
                                    TPathList& chosenPaths, uint32_t flags, bool save, TDocument* doc) {
  if (templates.empty()) return 0;
  const int index = PreselectTemplate(templates, doc, save);
  if (save) flags |= fl::DialogHideReadOnly;
  TDocTemplate* preselected = templates[static_cast<size_t>(index)];

  // Stays null in open mode, which leaves the document path empty and makes the dialog start in
  // the template's own folder.
  TDocument* saved = save ? (doc != nullptr ? doc : GetCurrentDoc()) : nullptr;
  std::string docPath;
  if (saved != nullptr) {
    // For a label, the path it was opened under goes before its local path, so the dialog starts
    // in the folder the user knows, not in that of a local copy.
    docPath = saved->GetDocPath();
    if (auto* label = dynamic_cast<kadroDocument*>(saved); label && !label->OpenedFilePath().IsEmpty())
      docPath = label->OpenedFilePath().Narrow();
    if (!docPath.empty() && (preselected->GetFlags() & dtUpdateDir) != 0 &&
        preselected->GetDirectory() != FolderOfPath(docPath))
      preselected->SetDirectory(FolderOfPath(docPath));
  }
  const std::string folder = !FolderOfPath(docPath).empty() ? FolderOfPath(docPath) : preselected->GetDirectory();
  std::vector<uint8_t> block;
  FillFileDialogBlock(block, templates, folder, index, flags, save);
  if (saved != nullptr && !saved->GetDocPath().empty())
    fl::PutBlockText(block, fl::InitialNameOffset, Utf8ToUtf16(saved->GetDocPath()));

  localPaths.Clear();
  chosenPaths.Clear();
  bool libraryReadOnly = false;
  std::string chosenPath;
  if (!save) {
    if (DocFileOpenDialog(block) != 0) return 0;
    // One file chosen gives one entry, its full path. Several give the folder first and then the
    // bare names, so three files make four entries.
    const std::vector<std::u16string> list = fl::GetChosenList(block);
    if (list.empty()) return 0;
    SelectedFileCount = 1;
    const std::string first = Utf16ToUtf8(list.front());
    localPaths.Add(ResolveForDialog(first));
    chosenPaths.Add(first);
    chosenPath = first;
    if (list.size() > 1) {
      // The first entry turned out to be a folder, so counting starts again and only names are
      // counted.
      SelectedFileCount = 0;
      std::string folderWithSeparator = first;
      if (!IsHttpPath(first) && !folderWithSeparator.empty() && folderWithSeparator.back() != '/')
        folderWithSeparator += '/';
      for (size_t i = 1; i < list.size(); ++i) {
        const std::string name = Utf16ToUtf8(list[i]);
        std::u16string local;
        long mode = fl::LookUpOnly;
        // The mode is handed over by address and read again afterwards. A single file reported as
        // read-only marks the whole selection, as there is just one mark for the answer.
        OpenDocFile(Utf8ToUtf16(folderWithSeparator + name), local, &mode, nullptr);
        if (mode == fl::OpenReadOnly) libraryReadOnly = true;
        // A name counts only when both lists took it, which keeps equal positions in the two lists
        // on the same file. The first refusal ends the loop, so the names after it are not opened.
        if (!localPaths.Add(name) || !chosenPaths.Add(name)) break;
        ++SelectedFileCount;
      }
      chosenPath = folderWithSeparator;
    }
  } else {
    if (DocFileSaveDialog(block) != 0) return 0;
    const std::vector<std::u16string> list = fl::GetChosenList(block);
    if (list.empty()) return 0;
    chosenPath = Utf16ToUtf8(list.front());
    const std::string local = ResolveForDialog(chosenPath);
    // The document's own path is resolved in the same way as the chosen one, so the two can be
    // compared as plain strings.
    const std::string ownLocal = saved != nullptr ? ResolveForDialog(saved->GetDocPath()) : std::string();
    localPaths.Add(local);
    chosenPaths.Add(chosenPath);
    bool writable = false;
    if (auto* label = dynamic_cast<kadroDocument*>(saved))
      writable = !label->IsReadOnly();
    else if (auto* stock = dynamic_cast<TStockDocument*>(saved))
      writable = !stock->IsReadOnly();
    // Saving a writable document over its own file needs no probe. Any other local target must
    // pass SaveTargetWritable; a web path has no such file to probe and is checked through the
    // library below.
    if (!(writable && !local.empty() && local == ownLocal) && !IsHttpPath(chosenPath) && !SaveTargetWritable(local)) {
      ReportError(nullptr, Msg::FileNotWritable);
      return 0;
    }
    if (IsHttpPath(chosenPath) && GetDocFileAccess(fl::AccessWrite, TKadroContents(chosenPath)) != 0) {
      AddLibraryErrorToDetails();
      ReportError(nullptr, Msg::FileNotWritable);
      return 0;
    }
  }

  // With several files the first entry already is the folder, and cutting it at its last separator
  // would lose a level. A single path still has to be cut.
  const std::string chosenFolder = !save && SelectedFileCount > 0 && chosenPaths.Entries().size() > 1
                                       ? chosenPaths.First()
                                       : FolderOfPath(chosenPath);
  int answer = TakeChosenTemplate(templates, block, chosenPath.empty() ? std::string() : chosenFolder);
  const bool readOnlyBox = (fl::GetBlockValue(block, fl::FlagsOffset) & fl::DialogReadOnly) != 0;
  // The position stays in the low byte: filter 2 becomes 0xFF02, and the caller gets 2 back with
  // "& 0xFF". This works for positions up to 255.
  if (!save && (readOnlyBox || libraryReadOnly)) answer |= ReadOnlyMark;
  return answer;
}

// Needs a list that is not empty. The result is at least 1, which leaves 0 free to mean cancelled
// or refused.
int kadroDocManager::TakeChosenTemplate(const std::vector<TDocTemplate*>& templates, const std::vector<uint8_t>& block,
                                        const std::string& chosenFolder) {
  const uint32_t position = fl::GetBlockValue(block, fl::FilterIndexOffset);
  // Position 0 or one beyond the list falls back to the first template, so the index is always
  // valid here.
  const size_t chosenIndex = position >= 1 && position <= templates.size() ? position - 1 : 0;
  // Clears the flag on all the others, so that PreselectTemplate finds one selected template in
  // this list. Templates that were not offered keep their flag.
  for (size_t i = 0; i < templates.size(); ++i) {
    if (i == chosenIndex)
      templates[i]->SetFlag(dtSelected);
    else
      templates[i]->ClearFlag(dtSelected);
  }
  if (!chosenFolder.empty()) {
    TDocTemplate* chosen = templates[chosenIndex];
    if ((chosen->GetFlags() & dtUpdateDir) != 0 && chosen->GetDirectory() != chosenFolder)
      chosen->SetDirectory(chosenFolder);
    // The folder is remembered for the whole program, whether or not the template follows folder
    // changes, and is written out at once.
    DeskTop.CurrentLabelsDir = chosenFolder;
    DeskTop.Save(false);
  }
  return static_cast<int>(chosenIndex + 1);
}

int kadroDocManager::SelectDocPath(const std::vector<TDocTemplate*>& templates, std::string& path, size_t size,
                                   uint32_t flags, bool save, TDocument* doc) {
  // Cleared before anything can fail, so a caller that gets 0 also finds an empty path.
  path.clear();
  if (templates.empty()) return 0;
  const int index = PreselectTemplate(templates, doc, save);
  TDocTemplate* preselected = templates[static_cast<size_t>(index)];
  flags = (flags | preselected->GetFlags()) & ~0x2E4u;
  // Set after the mask above, so that the mask cannot take it out again.
  if (save) flags |= fl::DialogHideReadOnly;
  std::vector<uint8_t> block;
  FillFileDialogBlock(block, templates, preselected->GetDirectory(), index, flags, save);
  if ((save ? DocFileSaveDialog(block) : DocFileOpenDialog(block)) != 0) return 0;
  const std::vector<std::u16string> list = fl::GetChosenList(block);
  if (list.empty()) return 0;
  const std::string chosenPath = Utf16ToUtf8(list.front());
  std::string local = ResolveForDialog(chosenPath);
  if (!save) {
    std::u16string opened;
    // The read-only box decides what is asked of the library; without the tick the file is
    // requested for writing.
    long mode = (fl::GetBlockValue(block, fl::FlagsOffset) & fl::DialogReadOnly) != 0 ? fl::OpenReadOnly : fl::OpenForWriting;
    long version = -1;
    if (OpenDocFile(Utf8ToUtf16(chosenPath), opened, &mode, &version) != 0) {
      AddLibraryErrorToDetails();
      const std::string extra = "LabelName=" + chosenPath;
      ReportError(nullptr, Msg::LabelFileCannotBeOpened, nullptr, extra.c_str());
      return 0;
    }
    // The path from the real opening replaces the one merely looked up, unless the library gave
    // none.
    if (!opened.empty()) local = Utf16ToUtf8(opened);
  }
  path = local.substr(0, size);
  return TakeChosenTemplate(templates, block, FolderOfPath(chosenPath));
}

TDocTemplate* kadroDocManager::SelectSaveTemplate(TDocument& doc, bool sameClassOnly) {
  const std::vector<TDocTemplate*> templates = GetSaveTemplates(doc, sameClassOnly);
  if (templates.empty()) return nullptr;
  // Room for a single path: 259 bytes, its terminator and the closing empty entry make 261.
  TPathList local(261), chosen(261);
  const int position = SelectDocPaths(templates, local, chosen, 0, true, &doc);
  // A save answer never carries ReadOnlyMark, so the position can be used without masking.
  if (position <= 0) return nullptr;
  TDocTemplate* picked = templates[static_cast<size_t>(position - 1)];
  std::string localPath = local.First(), chosenPath = chosen.First();
  // The file's form and its name agree: a name of a kind offered here is saved in that kind
  // whichever filter was shown; a name of a kind not offered now takes the chosen kind's
  // extension (a label is never written as binary under a text label's name).
  const std::string named = ExtensionOfPath(localPath);
  const std::string& pickedExtension = picked->GetRegList().Get("extension");
  if (!named.empty() && !kadro::platform::EqualsNoCase(named, pickedExtension)) {
    TDocTemplate* sameKind = nullptr;
    for (TDocTemplate* t : templates)
      if (kadro::platform::EqualsNoCase(t->GetRegList().Get("extension"), named)) sameKind = t;
    // Looks through all registered templates, hidden ones included, to tell a kind that is not on
    // offer now from an extension the program does not know. An unknown one, as in "a.txt", stays
    // as typed.
    bool knownKind = false;
    for (const TDocTemplate* t : GetTemplates())
      if (kadro::platform::EqualsNoCase(t->GetRegList().Get("extension"), named)) knownKind = true;
    if (sameKind != nullptr) {
      picked = sameKind;
    } else if (knownKind && !pickedExtension.empty()) {
      // With "lbl" chosen and "lbt" known but not offered, "a.lbt" is cut to "a." and becomes
      // "a.lbl".
      localPath = localPath.substr(0, localPath.size() - named.size()) + pickedExtension;
      // The chosen path is changed only when it ends in the very same extension; otherwise cutting
      // by that length would take off the wrong characters.
      if (ExtensionOfPath(chosenPath) == named) chosenPath = chosenPath.substr(0, chosenPath.size() - named.size()) + pickedExtension;
    }
  }
  // From here on the document carries its new path although nothing has been written yet.
  if (!doc.SetDocPath(localPath)) return nullptr;
  if (auto* label = dynamic_cast<kadroDocument*>(&doc)) label->SetOpenedFilePath(Utf8ToUtf16(chosenPath));
  return picked;
}

void kadroDocManager::AddRecent(TDocument& doc) {
  // Calling an empty std::function throws, so a program without a recent-file list must leave
  // here.
  if (!RecentFileHook) return;
  std::string path = doc.GetDocPath();
  if (auto* label = dynamic_cast<kadroDocument*>(&doc); label && !label->OpenedFilePath().IsEmpty())
    path = label->OpenedFilePath().Narrow();
  RecentFileHook(path);
}

// Expects bReadOnlyOpen to hold what is already decided, such as the user's tick in the dialog,
// and leaves the final answer in it for CreateDoc to work with.
void kadroDocManager::DecideReadOnly(const std::string& fullPath, const std::string& listed, bool libraryReadOnly) {
  if (libraryReadOnly) bReadOnlyOpen = true;
  const DWORD attributes = GetFileAttributes(fullPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    bReadOnlyOpen = true;
    WriteRunLog("....The file \"%s\" has FILE_ATTRIBUTE_READONLY enabled.\r\n", listed.c_str());
  }
  // A read-only decision made so far is final. Going on would let the write right below clear it,
  // and with it the user's own choice.
  if (bReadOnlyOpen) return;
  // What counts is what this user may do with the file: one effective-access question.
  WriteRunLog("....Checking file security information...\r\n");
  try {
    DWORD rights = 0;
    if (TNTSecurity().GetEffectiveRights(fullPath, rights)) {
      // Once the rights are known, read-only is assumed until the write right is found. When they
      // cannot be determined, the flag stays false and the file opens for writing.
      bReadOnlyOpen = true;
      WriteRunLog("....Security info retrieved, bReadOnly set to true, checking for rights...\r\n");
      if ((rights & TNTSecurity::WriteRight) != 0) {
        bReadOnlyOpen = false;
        WriteRunLog("....bReadOnly set to false, GENERIC_WRITE == true\r\n");
      }
    }
  } catch (const std::exception&) {
    // A failed security check does not stop the opening; the flag keeps the value it had reached.
    WriteRunLog("....EXCEPTION - while checking file security information\r\n");
    WriteRunLog(bReadOnlyOpen ? "....bReadOnly = true\r\n" : "....bReadOnly = false\r\n");
  }
}

bool kadroDocManager::IsStockPath(const std::string& path) {
  return kadro::platform::EqualsNoCase(ExtensionOfPath(path), "stk");
}

TDocTemplate* kadroDocManager::TemplateForChosenFile(TDocTemplate* chosen, const std::string& path) const {
  // The file's kind decides, whichever filter showed it: a stock file is read as a stock, and a
  // label is never read through the stock template.
  if (IsStockPath(path)) return StockTemplate() != nullptr ? StockTemplate() : chosen;
  // A file of another kind was picked under the stock filter. The template matching its name is
  // tried first, then the label template; the stock template remains only when neither exists.
  if (IsStockKind(chosen)) {
    TDocTemplate* matched = FindTemplateForPath(path);
    return matched != nullptr ? matched : LabelTemplate() != nullptr ? LabelTemplate() : chosen;
  }
  return chosen;
}

// Each chosen file goes through the same steps: check whether it is open, open it through the
// library, decide on read-only, create the document. The answer is the last document created, null
// when there was none.
TDocument* kadroDocManager::CreateAnyDoc(const std::string&, uint32_t flags) {
  WriteRunLog("...CreateAnyDoc BEGIN\r\n");
  // Starts from a clean state, since the flag may still be set from an earlier opening.
  bReadOnlyOpen = false;
  WriteRunLog("....newDoc = %d\r\n", (flags & dtNewDoc) != 0 ? 1 : 0);
  const std::vector<TDocTemplate*> templates = GetNewTemplates();
  if (templates.empty()) {
    WriteRunLog("....No usable templates found in CreateAnyDoc()\r\n");
    WriteRunLog("...CreateAnyDoc END\r\n");
    return nullptr;
  }
  TPathList localPaths(0x8000), chosenPaths(0x8000);
  SelectedFileCount = 0;
  flags |= fl::DialogMultiSelect;
  int index = SelectDocPaths(templates, localPaths, chosenPaths, flags, false, nullptr);
  bool readOnlyChosen = false;
  if ((index & ReadOnlyMark) == ReadOnlyMark) {
    // Takes the mark off again: 0xFF02 becomes 2, which picks templates[1] below.
    index &= 0xFF;
    readOnlyChosen = true;
    bReadOnlyOpen = true;
    WriteRunLog("....bReadOnlyOpen = true, index = %d\r\n", index);
  }
  if (index == 0) {
    SelectedFileCount = 0;
    return nullptr;
  }
  TDocTemplate* tpl = templates[static_cast<size_t>(index - 1)];
  const bool several = localPaths.Entries().size() > 1;
  TDocument* last = nullptr;
  for (int i = 0; i < SelectedFileCount; ++i) {
    std::string fullPath, chosenPath;
    // Both paths are taken at the same i, since the lists were filled in step: one is the local
    // file, the other the path as the user chose it.
    GetSelectedFilePath(fullPath, localPaths.Buffer(), i);
    GetSelectedFilePath(chosenPath, chosenPaths.Buffer(), i);
    if (several) {
      TApplication* app = GetApplication();
      TFrameWindow* main = app ? app->GetMainWindow() : nullptr;
      if (auto* client = main ? dynamic_cast<TMDIClient*>(main->GetClientWindow()) : nullptr) client->CascadeChildren();
    }
    // A path that could not be resolved is empty and cannot be looked up among the open documents.
    if (!fullPath.empty() && !OpenCopiesOfOpenFiles) {
      if (TDocument* open = FindDocument(fullPath)) {
        WriteRunLog("....Document already opened\r\n");
        PostDocMessage(*open, kMsgAlreadyOpen, 0);
        WriteRunLog("...CreateAnyDoc END\r\n");
        // Only this file is passed over; the others chosen are still opened, and the document
        // already open does not become the answer.
        continue;
      }
    }
    std::u16string opened;
    long mode = fl::OpenForWriting;
    long version = -1;
    // One file that cannot be opened ends the whole selection with null. Documents created in
    // earlier rounds are not closed here.
    if (OpenDocFile(Utf8ToUtf16(chosenPath), opened, &mode, &version) != 0) {
      AddLibraryErrorToDetails();
      const std::string extra = "LabelName=" + chosenPath;
      ReportError(nullptr, Msg::LabelFileCannotBeOpened, nullptr, extra.c_str());
      bReadOnlyOpen = false;
      SelectedFileCount = 0;
      return nullptr;
    }
    // The flag is cleared after each file opened, so the user's choice has to be put back before
    // the next decision.
    if (readOnlyChosen) bReadOnlyOpen = true;
    DecideReadOnly(fullPath, localPaths.First(), mode == fl::OpenReadOnly);
    WriteRunLog("....Trying >> CreateDoc() <<\r\n");
    // Set just for the length of CreateDoc and cleared below, also when a TXOwl was caught.
    OpeningLabelPath = chosenPaths.First();
    TDocument* doc = nullptr;
    try {
      doc = CreateDoc(TemplateForChosenFile(tpl, fullPath), fullPath, nullptr, flags);
    } catch (const TXOwl& e) {
      // The exception's message is reported, or -2 when it has none, and the loop goes on with the
      // next file.
      ReportError(nullptr, e.ResId() != 0 ? static_cast<int>(e.ResId()) : -2);
      doc = nullptr;
    }
    OpeningLabelPath.clear();
    if (doc != nullptr) {
      if (auto* label = dynamic_cast<kadroDocument*>(doc); label && !chosenPaths.Empty())
        label->SetOpenedFilePath(Utf8ToUtf16(chosenPath));
      // The recent-file list gets the path as chosen, not the local one, so a web file can be
      // opened again from its web path.
      if (RecentFileHook) RecentFileHook(chosenPaths.Empty() ? fullPath : chosenPath);
      last = doc;
    }
    WriteRunLog("....CreateDoc() OK\r\n");
    // Keeps the read-only decision of one file from passing to the next.
    bReadOnlyOpen = false;
    WriteRunLog("...CreateAnyDoc END\r\n");
  }
  SelectedFileCount = 0;
  return last;
}

void kadroDocManager::RenameTextLabelPath(TDocument& doc) {
  if (DeskTop.EnableLBTFiles || dynamic_cast<kadroDocument*>(&doc) == nullptr) return;
  const std::string& path = doc.GetDocPath();
  const std::string extension = ExtensionOfPath(path);
  // Tests only how the extension begins, and everything after the last dot is replaced: "a.lbt?2"
  // becomes "a.lbl" as well.
  if (extension.rfind("lbt", 0) != 0) return;
  doc.SetDocPath(path.substr(0, path.size() - extension.size()) + "lbl");
}
