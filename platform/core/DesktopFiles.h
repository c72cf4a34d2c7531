// The program's place on the user's desktop: its menu entries (kadro.desktop, and
// kadro-job.desktop that runs a job file with "-x"), the file types of labels, text labels and job
// files (kadro.xml for the shared MIME database) and its icon in the hicolor theme.
//
// The package installs these files for everybody under /usr/share. A program run from elsewhere
// (a build tree, an unpacked folder) installs them for its user in the user's XDG data folder
// ($XDG_DATA_HOME, else ~/.local/share; $KADRO_HOME/share when KADRO_HOME is set), with the menu
// entries naming that program by its full path, and removes them again. The user's MIME database
// and the menu's MIME cache are brought up to date with update-mime-database and
// update-desktop-database when they are installed; what those tools wrote only for our files goes
// with our files, so registering and then unregistering leaves the user's folders as they were.
#pragma once

#include <string>
#include <vector>

namespace kadro::platform {

// The user's XDG data folder the desktop reads menu entries, MIME types and icons from.
std::string UserDesktopDataDir();

// True when the program runs from an installation whose share folder holds its menu entry and
// that share folder is one the desktop reads ($XDG_DATA_DIRS, else /usr/local/share:/usr/share):
// the package's own files serve the user then.
bool DesktopFilesInstalledWithProgram();

// The menu entry text of the shipped entry `shipped` with its Exec line's program ("kadro") set to
// the program file `program`, quoted as the desktop-entry format asks.
std::string DesktopEntryForProgram(const std::string& shipped, const std::string& program);

// Installs the menu entries, file types and icons into `dataDir` for the running program; the
// files written, relative to `dataDir`, go to `written`. False with a message when the shipped
// files are missing or a file cannot be written.
bool InstallUserDesktopFiles(const std::string& dataDir, std::vector<std::string>* written, std::string* error);

// Removes what InstallUserDesktopFiles writes from `dataDir`, brings the databases up to date and
// removes the folders and database files that served only our files. True when nothing of ours
// is left.
bool RemoveUserDesktopFiles(const std::string& dataDir, std::string* error);

}  // namespace kadro::platform
