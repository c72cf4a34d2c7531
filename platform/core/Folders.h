// The folders the program works in.
//
// KADRO_HOME, when set, moves settings, logs and temporary files into one folder:
//   $KADRO_HOME/config   user settings (the user registry hive)
//   $KADRO_HOME/machine  machine settings (the machine registry hive)
//   $KADRO_HOME/tmp      temporary files
//   $KADRO_HOME/system   the system folder (data files the program reads and writes)
// Program data is read from $KADRO_HOME/share/kadro when that folder exists, else from the
// share/kadro folder beside the executable's bin/ folder.
#pragma once

#include <string>

namespace kadro::platform {

// Folder of the running executable (the "program folder"), without a trailing separator.
std::string ProgramDir();
// Path of the running executable.
std::string ProgramFile();
// Read-only program data: language modules, .DEF files, printer models.
std::string ProgramDataDir();
// Per-user settings; created on first use.
std::string UserConfigDir();
// The default system folder: the data files the program reads at start-up and writes back
// (default pictures, formats, default objects), kept apart from the read-only program data.
// $XDG_DATA_HOME/kadro/system (~/.local/share/kadro/system) without KADRO_HOME; created on first use.
std::string SystemDataDir();
// Machine-wide settings; created on first use when possible.
std::string MachineConfigDir();
// Temporary files; created on first use.
std::string TempDir();
// The user's document folder: $KADRO_HOME/Documents when KADRO_HOME is set, else
// XDG_DOCUMENTS_DIR from the environment or the user-dirs.dirs file, else $HOME/Documents, else $HOME.
std::string DocumentsDir();
// The user's picture folder: $KADRO_HOME/Pictures when KADRO_HOME is set, else XDG_PICTURES_DIR
// from the environment or the user-dirs.dirs file, else $HOME/Pictures; the document folder when
// that folder does not exist.
std::string PicturesDir();

// Creates a new empty file "<dir>/<prefix>XXXXXX.tmp" and returns its path, or "" on failure.
std::string MakeTempFile(const std::string& dir, const std::string& prefix);
// The same with another ending: "<dir>/<prefix>XXXXXX<suffix>", made exclusively, mode 0600.
std::string MakeTempFile(const std::string& dir, const std::string& prefix, const std::string& suffix);

// Creates a new empty folder "<dir>/<prefix>XXXXXX" that only the user may enter (0700) and
// returns its path, or "" on failure.
std::string MakeTempFolder(const std::string& dir, const std::string& prefix);

// Joins two path pieces with one '/'.
std::string JoinPath(const std::string& a, const std::string& b);

// Creates a folder and its parents; true when it exists afterwards.
bool EnsureDir(const std::string& dir);

// Whether a path names an existing regular file / folder.
bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
// Whether the folders let a file be made at a path: it names no folder, and the folder it stands
// in exists (the working folder for a bare name).
bool FileCanStandAt(const std::string& path);

}  // namespace kadro::platform
