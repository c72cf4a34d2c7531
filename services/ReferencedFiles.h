// Finding the files a label refers to (pictures, databases) when the label has moved, and the
// document folders that folder preferences may name with the placeholder "%MyDocumentsDir%".
//
// Label files may hold Windows paths. The candidates are built in the form the paths are given
// in ("\" after a Windows path, "/" after a local one) and tested as local files by the rules of
// platform/core/LocalPath.h; the path handed back is the local form of the candidate chosen.
#pragma once

#include <string>
#include <vector>

// The candidates of ResolveDependentFile, in the order they are tried:
//  1. the path itself;
//  2. when it has no drive and no leading separator: the fallback folder + the path;
//  3. the fallback folder ("C:\" when empty) + the file's name and extension;
//  4. with a label path: the label's folder + name and extension;
//  5. with a label path: the parent of the label's folder + subFolder + name and extension.
std::vector<std::string> DependentFileCandidates(const std::string& path, const std::string& labelPath,
                                                 const std::string& subFolder, const std::string& fallbackFolder);
// The first candidate that exists, else the last one; in local form.
std::string ResolveDependentFile(const std::string& path, const std::string& labelPath,
                                 const std::string& subFolder, const std::string& fallbackFolder);
// As ResolveDependentFile, with the web road for pictures of labels opened from a web address
// (labelLocation). isWeb tells whether the picture path is a web address. With download, a web
// picture found is opened through the file library and its local copy returned.
std::string ResolvePictureFile(const std::string& path, const std::string& labelPath, const std::string& subFolder,
                               const std::string& fallbackFolder, const std::string& labelLocation, bool& isWeb,
                               bool download);

// The path of the label file being opened right now (set by the opening roads around the
// creation of the document); picture lookup uses it for a label without a location.
extern std::string OpeningLabelPath;

// The document folder: the user's documents folder (XDG), or with DESKTOP DefaultDocLocation
// "COMMON" the folder DefaultDocPath (default "\My Documents").
std::string DefaultDocFolder(bool& common);
// A path starting with "%MyDocumentsDir%" becomes a folder under the document folder, created
// when missing, with shortcuts to the installed samples; any other path stays as it is.
void ExpandMyDocumentsFolder(std::string& path);
// Makes the shortcut file to the installed samples (DESTINATION of the product key on the
// machine, sub-folder "Samples"); nothing when the product or the samples are not installed.
void MakeSamplesShortcut(const std::string& shortcutPath, const std::string& samplesName);
