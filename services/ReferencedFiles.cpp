/*
 * Finds the file a label refers to by building candidate paths as plain text and testing them in
 * turn, and turns the documents placeholder into a real folder. ResolvePictureFile leaves the
 * local case to ResolveDependentFile and otherwise asks the file library, first for the path
 * itself and then for places near the label. ExpandMyDocumentsFolder takes its base from
 * DefaultDocFolder and lets MakeSamplesShortcut put links into the folders it finds or creates.
 */
#include "services/ReferencedFiles.h"
#include "services/ProjectRCVersion.h"
#include "services/DispatchIds.h"

#include "services/DocFileAccess.h"
#include "services/RunLog.h"
#include "services/TRegProfile.h"
#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/core/TextConv.h"
#include "platform/ole/TAutoProxy.h"

#include <cctype>

std::string OpeningLabelPath;

namespace {

constexpr const char* MyDocumentsPlaceholder = "%MyDocumentsDir%";
// The shortcuts to the samples carry the product's name in front.
const std::string ProductTitle = std::string(KadroProductName) + " ";

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// The separator to continue a path with: "\" after a Windows path, "/" after a local one.
char SepOf(const std::string& p) {
  // A backslash wins in a path that holds both separators, and it is also the answer for a text
  // that holds neither.
  if (HasDrive(p) || p.find('\\') != std::string::npos) return '\\';
  if (p.find('/') != std::string::npos) return '/';
  return '\\';
}

// A path cut as the system's path splitting does: drive, folder with its separators, name and
// extension.
struct SplitPath {
  std::string drive, dir, name, ext;
};

// The last separator is found before the dot, so a dot in a folder name does not start an
// extension. "C:\Labels\box.v2.lbl" gives "C:", "\Labels\", "box.v2" and ".lbl"; the four parts
// joined give the path back.
SplitPath Split(const std::string& path) {
  SplitPath s;
  std::string rest = path;
  if (HasDrive(rest)) {
    s.drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  size_t lastSep = std::string::npos;
  for (size_t i = 0; i < rest.size(); ++i)
    if (IsSep(rest[i])) lastSep = i;
  std::string file = rest;
  if (lastSep != std::string::npos) {
    s.dir = rest.substr(0, lastSep + 1);
    file = rest.substr(lastSep + 1);
  }
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    s.name = file;
  } else {
    s.name = file.substr(0, dot);
    s.ext = file.substr(dot);
  }
  return s;
}

// The folder with its last part removed, keeping the trailing separator; a folder of one
// character stays.
std::string ParentFolder(const std::string& dir) {
  if (dir.size() <= 1) return dir;
  size_t end = dir.size();
  // Steps over the trailing separator first, or the search would stop at once: "\Labels\Box\"
  // becomes "\Labels\", and "Box\" becomes empty.
  if (IsSep(dir[end - 1])) --end;
  size_t i = end;
  while (i > 0 && !IsSep(dir[i - 1])) --i;
  return dir.substr(0, i);
}

bool LocalExists(const std::string& candidate) {
  return kadro::platform::FileExists(kadro::platform::ResolveLocalPath(candidate));
}

std::string NameAndExt(const std::string& path) {
  const SplitPath s = Split(path);
  return s.name + s.ext;
}

}  // namespace

std::vector<std::string> DependentFileCandidates(const std::string& path, const std::string& labelPath,
                                                 const std::string& subFolder, const std::string& fallbackFolder) {
  std::vector<std::string> out;
  const SplitPath file = Split(path);
  const std::string fileName = file.name + file.ext;
  out.push_back(path);
  // A relative path such as "pics\logo.png" keeps its own folders here; the later candidates use
  // only "logo.png".
  if (file.drive.empty() && !(path.size() > 0 && IsSep(path[0])))
    out.push_back(fallbackFolder + SepOf(fallbackFolder) + path);
  // An empty fallback is looked at as the first drive's root; the setting itself stays empty.
  std::string folder = fallbackFolder.empty() ? std::string("C:\\") : fallbackFolder;
  if (!IsSep(folder.back())) folder += SepOf(folder);
  out.push_back(folder + fileName);
  if (!labelPath.empty()) {
    const SplitPath label = Split(labelPath);
    out.push_back(label.drive + label.dir + fileName);
    // For the label "C:\Labels\Box\a.lbl", subFolder "Pictures" and file "logo.png" this gives
    // "C:\Labels\Pictures\logo.png".
    out.push_back(label.drive + ParentFolder(label.dir) + subFolder + SepOf(labelPath) + fileName);
  }
  return out;
}

std::string ResolveDependentFile(const std::string& path, const std::string& labelPath, const std::string& subFolder,
                                 const std::string& fallbackFolder) {
  const std::vector<std::string> candidates = DependentFileCandidates(path, labelPath, subFolder, fallbackFolder);
  for (const std::string& c : candidates)
    if (LocalExists(c)) return kadro::platform::ResolveLocalPath(c);
  // With nothing found the caller still gets a path to try or to show. The list is never empty, as
  // the path itself is always in it.
  return kadro::platform::ToLocalPath(candidates.back());
}

std::string ResolvePictureFile(const std::string& path, const std::string& labelPath, const std::string& subFolder,
                               const std::string& fallbackFolder, const std::string& labelLocation, bool& isWeb,
                               bool download) {
  const bool labelIsWeb = IsHttpPath(labelLocation);
  isWeb = IsHttpPath(path);
  // A picture path that is no web address takes the web road only when it is missing locally and
  // the label's location is a web address.
  if (!isWeb && (LocalExists(path) || !labelIsWeb))
    return ResolveDependentFile(path, labelPath, subFolder, fallbackFolder);

  // Web road: the file library decides what exists.
  auto exists = [](const std::string& p) { return DocFileExists(kadro::platform::Utf8ToUtf16(p)) == 0; };
  bool found = exists(path);
  std::string candidate = path;
  if (!found) {
    const std::string location = labelLocation.empty() ? OpeningLabelPath : labelLocation;
    const size_t slash = location.rfind('/');
    if (slash != std::string::npos) {
      const std::string folder = location.substr(0, slash + 1);
      const std::string name = NameAndExt(path);
      const std::string beside = folder + name;
      // For a location ending in "/labels/box/a.lbl", folder ends in "/labels/box/" and parent in
      // "/labels/", so subFolder is looked for beside the label's folder, as on the local road.
      const std::string parent = location.substr(0, location.rfind('/', slash == 0 ? 0 : slash - 1) + 1);
      const std::string inSub = parent + subFolder + "/" + name;
      if (exists(beside)) {
        found = true;
        candidate = beside;
      } else if (exists(inSub)) {
        found = true;
        candidate = inSub;
      }
    }
  }
  // A picture not found comes back as the unchanged path, while one that was found but fails to
  // open below gives an empty text.
  if (!found) return path;
  if (!download) return candidate;
  std::u16string local;
  long flags = 1;
  if (OpenDocFile(kadro::platform::Utf8ToUtf16(candidate), local, &flags, nullptr) != 0) return std::string();
  return kadro::platform::Utf16ToUtf8(local);
}

std::string DefaultDocFolder(bool& common) {
  TRegProfile desktop("DESKTOP", true, true);
  const std::string location = desktop.GetString("DefaultDocLocation", "PERSONAL");
  // Any value but "COMMON", in whatever letter case, means the personal folder. The caller's flag
  // is set on both branches.
  if (!kadro::platform::EqualsNoCase(location, "COMMON")) {
    common = false;
    const std::string docs = kadro::platform::DocumentsDir();
    return docs.empty() ? kadro::platform::ToLocalPath("\\My Documents") : docs;
  }
  common = true;
  return kadro::platform::ToLocalPath(desktop.GetString("DefaultDocPath", "\\My Documents"));
}

void MakeSamplesShortcut(const std::string& shortcutPath, const std::string& samplesName) {
  TRegProfile product(nullptr, false, false);
  const std::string destination = product.GetString("DESTINATION", "");
  std::string target;
  if (!destination.empty()) {
    // "Samples" names the samples folder itself, any other name a folder below it: "Labels" gives
    // DESTINATION\Samples\Labels.
    target = kadro::platform::ResolveLocalPath(samplesName == "Samples" ? destination + "\\" + samplesName
                                                                        : destination + "\\Samples\\" + samplesName);
  } else {
    // A package installs no registry: the installation is the program's data folder, whose
    // samples are the example labels it ships.
    const std::string samples = kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "examples");
    target = samplesName == "Samples" ? samples : kadro::platform::JoinPath(samples, samplesName);
  }
  if (!kadro::platform::FileExists(target) && !kadro::platform::DirExists(target)) return;
  const char* progId = "KUtilities5.Utilities";
  TAutoProxy utilities;
  if (!utilities.Bind(progId)) {
    // A failed bind goes to the run log only; the caller is not told and goes on without the
    // shortcut.
    WriteRunLog(".....Bind error for %s: %s\n", progId, utilities.LastBindError().c_str());
    return;
  }
  using kadro::platform::Utf8ToUtf16;
  utilities.Call(UtilitiesDisp::CreateShortcut, {TAutoVal(Utf8ToUtf16(shortcutPath)), TAutoVal(Utf8ToUtf16(target)), TAutoVal(u""),
                     TAutoVal(Utf8ToUtf16(target)), TAutoVal(int32_t{1}), TAutoVal(u""), TAutoVal(int32_t{0})});
  utilities.Unbind();
}

// With the personal folder "/home/u/Documents", "%MyDocumentsDir%\My Labels\Stocks" gives first
// "My Labels", tail "Stocks" and the path "/home/u/Documents/My Labels/Stocks". The samples link
// goes into "My Labels" and a second link into "Stocks".
void ExpandMyDocumentsFolder(std::string& path) {
  const std::string placeholder = MyDocumentsPlaceholder;
  // The match is case-sensitive and only at the start of the path.
  if (path.compare(0, placeholder.size(), placeholder) != 0) return;
  bool common = false;
  std::string docs = DefaultDocFolder(common);
  if (docs.empty() || docs.back() != '/') docs += '/';
  // The placeholder is followed by one separator; the rest is taken in local form.
  std::string rest = path.size() > placeholder.size() + 1 ? path.substr(placeholder.size() + 1) : std::string();
  for (char& c : rest)
    if (c == '\\') c = '/';
  // A rest of a single part leaves first empty, so "My Labels" alone is handled as the tail.
  const size_t firstSep = rest.find('/');
  std::string first = firstSep == std::string::npos ? std::string() : rest.substr(0, firstSep);
  // The shared document folder is itself the labels folder: "My Labels" is not added below it.
  if (common && (first == "My Labels" || (first.empty() && rest == "My Labels"))) {
    // "My Labels" has 9 characters and its separator is the tenth: "My Labels/Stocks" becomes
    // "Stocks", and "My Labels" alone becomes empty.
    rest = rest.size() > 9 ? rest.substr(10) : std::string();
    first.clear();
  }
  // In the shared case with first empty, folder1 is the document folder itself, so the general
  // samples link is made there.
  if (!first.empty() || common) {
    std::string folder1 = docs + first;
    while (folder1.size() > 1 && folder1.back() == '/') folder1.pop_back();
    if (kadro::platform::DirExists(folder1) || kadro::platform::EnsureDir(folder1))
      MakeSamplesShortcut(folder1 + "/" + ProductTitle + "Samples.lnk", "Samples");
  }
  std::string folder2 = docs + rest;
  while (folder2.size() > 1 && folder2.back() == '/') folder2.pop_back();
  std::string tail = first.empty() ? rest : rest.substr(first.size() + 1);
  while (!tail.empty() && tail.back() == '/') tail.pop_back();
  const bool stocks = tail == "STOCKS" || tail == "Stocks";
  // An empty tail or a folder that cannot be created gets no link, yet the path is replaced below
  // in either case.
  if (!kadro::platform::DirExists(folder2)) {
    if (kadro::platform::EnsureDir(folder2) && !tail.empty()) {
      if (stocks)
        MakeSamplesShortcut(folder2 + "/Standard Stocks.lnk", tail);
      else
        MakeSamplesShortcut(folder2 + "/" + ProductTitle + "Sample " + tail + ".lnk", tail);
    }
  } else if (!tail.empty()) {
    if (stocks)
      MakeSamplesShortcut(folder2 + "/" + ProductTitle + "Standard Stocks.lnk", tail);
    else
      MakeSamplesShortcut(folder2 + "/" + ProductTitle + "Sample " + tail + ".lnk", tail);
  }
  path = folder2;
}
