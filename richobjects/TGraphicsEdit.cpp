// Changes a client makes to a picture: each records the old object for undo, then re-lays the
// picture out and repaints it.
#include "variables/TLabelCore.h"
#include "platform/core/Folders.h"
#include "platform/print/RecordBytes.h"
#include "printer/TSVisor.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/MessageIds.h"

#include <span>

void TGraphics::SetHorzMirror(bool flag) {
  RecordUndo(false);
  Invalidate();
  HorzMirror = flag;
  RecalcLayout();
  Invalidate();
}

void TGraphics::SetVertMirror(bool flag) {
  RecordUndo(false);
  Invalidate();
  VertMirror = flag;
  RecalcLayout();
  Invalidate();
}

void TGraphics::SetResizeMode(int32_t mode) {
  RecordUndo(false);
  Invalidate();
  ResizeMode = mode;
  RecalcLayout();
  Invalidate();
}

std::string TGraphics::StoredGraphicName() const {
  std::string name;
  for (size_t i = 4; i < StoredGraphic.size() && StoredGraphic[i] != 0; ++i) name += static_cast<char>(StoredGraphic[i]);
  return name;
}

SIZE TGraphics::StoredGraphicSize() const {
  const std::span<const uint8_t> entry(StoredGraphic.data(), StoredGraphic.size());
  const SIZE dots{kadro::platform::GetI16(entry, 260), kadro::platform::GetI16(entry, 262)};
  return dots.cx > 0 && dots.cy > 0 ? dots : SIZE{0, 0};
}

void TGraphics::SetOnMemoryCard(bool flag) {
  RecordUndo(false);
  if (flag && Label != nullptr) {
    std::array<uint8_t, 266> entry{};
    if (!FindStoredGraphic(Label->GetVisor(), StoredGraphicName(), entry)) {
      ReportError(nullptr, Msg::PrinterKeepsNoGraphicName);
      return;
    }
    StoredGraphic = entry;
  }
  OnMemoryCard = flag;
}

int TGraphics::LoadFromClient(const std::string& name) {
  if (Variable != nullptr && (Label == nullptr || Label->GetProduction() == nullptr)) return 0;
  // Only a regular file is read: a pipe or device would block the server, a folder fails late.
  if (!kadro::platform::FileExists(name)) return -1;
  RecordUndo(false);
  Invalidate();
  const std::string oldName = FileName;
  const RECT oldRect = Rect;
  FileName = name;
  try {
    LoadPicture(false);
  } catch (const TXOwl&) {
    FileName = oldName;
    Rect = oldRect;
    try {
      LoadPicture(true);
    } catch (const TXOwl&) {
      // The old picture is gone too: the name and rectangle stay as they were.
    }
    Rect = oldRect;
    Invalidate();
    return -1;
  }
  Invalidate();
  return 0;
}
