/*
 * Builds a label's export definition on first request and keeps it, using defaults when loading
 * fails.
 */
#include "label/TLabel.h"
#include "label/TExportDef.h"

void TExportDefDelete::operator()(TExportDef* definition) const { delete definition; }

TExportDef& TLabel::GetExportDef() {
  if (!ExportDef) {
    ExportDef.reset(new TExportDef(this));
    if (!ExportDef->Load()) ExportDef->InitDefaults();
  }
  return *ExportDef;
}
