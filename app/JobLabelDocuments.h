// What the job commands and the command line ask of the document manager: open a label file
// through the manager's open road (bound to its printer, ready to print), find an open one by its
// path, the label the user works on, and close a document again.
#pragma once

#include <string>

class TDocManager;
class kadroDocument;

// The label document of the file, opened through the manager's open road when it is not open
// yet; null when it cannot be read or is no label. The road's own "cannot open" message is left
// to the caller, who reports the failure in its own words.
kadroDocument* OpenLabelDocument(TDocManager& manager, const std::string& path);
// A label the session's end kept in a copy, opened from the copy under its own path (empty for
// one never saved) and changed state: its window is set up under that path, so that its title,
// the folder its lookups and pictures are found in and where Save writes are the label's own.
// Null when the copy cannot be read or its window not be set up.
kadroDocument* OpenRecoveredLabelDocument(TDocManager& manager, const std::string& copy, const std::string& path,
                                          bool changed);
// Raised while a recovered label's window is set up: the label is no new one to set up.
extern bool SettingUpRecoveredLabel;
// The open label document of that path (letter case ignored), or null.
kadroDocument* FindLabelDocument(TDocManager& manager, const std::string& path);
// The label document the user works on: the one opened last; null without any.
kadroDocument* ActiveLabelDocument(TDocManager& manager);
// Closes and deletes the document; false when it refuses to close.
bool CloseLabelDocument(TDocManager& manager, kadroDocument* doc);
