// What the object model reads of variables and formats. Variables and formats live with the
// variables subsystem; until an object is linked to a variable these answer as for no link.
#include "objects/TObject.h"

#include "label/TLabel.h"

bool VariablePrintsEmpty(const TVar*, bool) { return false; }
std::string LinkedVariableName(const TVar*) { return {}; }
int LinkedVariableKind(const TVar*) { return 0; }
uint32_t LinkedVariableCheck(TVar*, int) { return 0; }
TFormat* FindLabelFormat(TLabel*, int) { return nullptr; }
TVar* FindLabelVariable(TLabel*, int) { return nullptr; }
int FormatIdOf(const TFormat*) { return 0; }
int VariableIdOf(const TVar*) { return 0; }
