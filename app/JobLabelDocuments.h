// The least the job commands and the command line need of the document manager: open a label
// file as a document the manager keeps, find an open one by its path, the label the user works
// on, and close a document again. Kept apart so that the full document manager can take their
// place.
#pragma once

#include <string>

class TDocManager;
class kadroDocument;

// Opens a label file into a new document of the manager; null when it cannot be read.
kadroDocument* OpenLabelDocument(TDocManager& manager, const std::string& path);
// The open label document of that path (letter case ignored), or null.
kadroDocument* FindLabelDocument(TDocManager& manager, const std::string& path);
// The label document the user works on: the one opened last; null without any.
kadroDocument* ActiveLabelDocument(TDocManager& manager);
// Closes and deletes the document; false when it refuses to close.
bool CloseLabelDocument(TDocManager& manager, kadroDocument* doc);
