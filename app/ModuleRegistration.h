// What the program tells the compound-document framework and the class library about itself:
// the application's registration table, the registration lists and templates of the three
// document types (label, stock, text label), the registrar, and the default-icon entries of the
// file-type registration.
#pragma once

#include "platform/framework/TDocManager.h"
#include "platform/framework/TRegList.h"
#include "platform/ole/TOcRegistrar.h"

#include <memory>
#include <vector>

// The application's registration table; AppMain sets "usage" to "1" for single use.
extern TRegList AppRegInfo;
// The registration lists of the document templates.
extern const TRegList LabelRegInfo;
extern const TRegList StockRegInfo;
extern const TRegList TextLabelRegInfo;

// The registrar, made by AppMain; assigning a new one deletes the one held before.
extern std::unique_ptr<TOcRegistrar> Registrar;

TDocTemplate* GetLabelTemplate();
TDocTemplate* GetStockTemplate();
TDocTemplate* GetAltLabelTemplate();
// The three templates in their order (label, stock, text label).
std::vector<TDocTemplate*> DocumentTemplates();

// Writes and removes the default-icon keys of "kadro.Application" and "kadro6.Document.1" under
// HKEY_CLASSES_ROOT (failures pass silently), and the program's desktop files for the user.
void RegisterInfo();
void UnRegisterInfo();

// The menu entries, file types and icon in the user's XDG data folder, for a program that does
// not run from its package (the package's own serve then): installed, saying where, or removed.
// A failure is told on standard error and in the run log (the log's start sequence is otherwise
// left as it is); the answer says whether it worked.
bool RegisterDesktopFiles();
bool UnregisterDesktopFiles();
