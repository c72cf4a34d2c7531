// The objects part of the label file: the objects sorted into eight families, each a count and
// then one record per object, in the binary form (label file, stock file, clipboard) or in the
// text form, where every record has a section of its own.
#include <cstdio>
#include <memory>
#include <string>

#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "label/TLabel.h"
#include "label/ReadFamilyCount.h"
#include "services/TProfileIO.h"
#include "richobjects/CreateObjectOfKind.h"
#include "richobjects/TGraphics.h"
#include "platform/utility/DeviceScale.h"
#include "objects/TGroup.h"
#include "objects/TObject.h"
#include "platform/core/TextConv.h"

namespace {

struct Family {
  uint32_t classKind;   // the kind of the class made when reading
  int stream;           // sub-stream made current before the count; 0: the current one
  const char* section;  // text-form section pattern; null: not in the text form
  const char* tag;
};

enum FamilyIndex { kShapes, kTexts, kParagraphs, kRichTexts, kOle, kPictures, kBarcodes, kGroups, kFamilyCount };

const Family kFamilies[kFamilyCount] = {
    {KindRectangle, 0, "RECTANGLE%d", "rect"},   {KindText, 0, "TEXT%d", "text"},
    {KindParagraph, 1, "PARAGRAPH%d", "paragraph"}, {KindRichText, 11, "RTFTEXT%d", "rtftext"},
    {KindOle, 0, nullptr, nullptr},               {KindPicture, 0, "GRAPHICS%d", "graphics"},
    {KindBarcode, 0, "BARCODE%d", "barcode"},     {KindGroup, 27, "GROUP%d", "group"},
};

constexpr int kReadFailed = 1003;
constexpr int kPictureNotReadable = 1064;
constexpr long kPictureUnusable = 15030;
constexpr LONG kFarthest = 100000000;

int ObjectFamilyOf(uint32_t kind) {
  switch (kind) {
    case KindRectangle:
    case KindLine:
    case KindInverseBox:
    case KindEllipse: return kShapes;
    case KindText:
    case KindCurvedText: return kTexts;
    case KindParagraph: return kParagraphs;
    case KindRichText: return kRichTexts;
    case KindOle: return kOle;
    case KindPicture: return kPictures;
    case KindBarcode: return kBarcodes;
    case KindGroup: return kGroups;
    default: return -1;
  }
}

std::string ObjectSectionName(const char* pattern, int n) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, n);
  return buffer;
}

}  // namespace

bool TLabel::WriteObjects(const TOwnedObjects& list, TIO& io, bool clipboard) {
  return WriteObjects(std::vector<TObject*>(list.begin(), list.end()), io, clipboard);
}

bool TLabel::WriteObjects(const TObjects& list, TIO& io, bool clipboard) {
  return WriteObjects(std::vector<TObject*>(list.begin(), list.end()), io, clipboard);
}

bool TLabel::WriteObjects(const std::vector<TObject*>& list, TIO& io, bool clipboard) {
  auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
  std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
  const bool stock = IsStockLabel();
  for (int f = 0; f < kFamilyCount; ++f) {
    const Family& family = kFamilies[f];
    if ((f == kParagraphs || f == kRichTexts) && stock) continue;
    if (f == kOle && (profile != nullptr || clipboard)) continue;
    if (family.stream != 0) io.SetCurrentStream(family.stream);
    int count = 0;
    for (TObject* o : list)
      if (ObjectFamilyOf(o->Kind) == f) ++count;
    io.WriteInt(count);
    int n = 0;
    for (TObject* o : list) {
      if (ObjectFamilyOf(o->Kind) != f) continue;
      ++n;
      if (sections) sections->SetSection(ObjectSectionName(family.section, n).c_str(), family.tag);
      if (clipboard) io.WriteUInt(o->ID);
      o->Save(sections && f != kOle ? *sections : io, false);
    }
    if (family.stream != 0) io.ResetCurrentStream();
  }
  if (stock && profile != nullptr) {
    profile->GetNextTopic();
    profile->GetNextTopic();
  }
  return true;
}

bool TLabel::ReadObjects(TOwnedObjects& list, TIO& io, bool clipboard) {
  auto* profile = clipboard ? nullptr : dynamic_cast<TProfileIO*>(&io);
  std::unique_ptr<TProfileIO> sections = profile ? std::make_unique<TProfileIO>(*profile) : nullptr;
  const bool stock = IsStockLabel();
  ReadingObjects = true;
  // The objects read so far, for the groups' links by name (the list may hold others already).
  std::vector<TObject*> read;
  std::vector<RECT> lookFor;
  try {
    for (int f = 0; f < kFamilyCount; ++f) {
      const Family& family = kFamilies[f];
      if ((f == kParagraphs || f == kRichTexts) && stock) continue;
      if (f == kOle && (profile != nullptr || clipboard)) continue;
      if (f == kPictures && Version < 1) continue;
      if (f == kBarcodes && Version < 5) continue;
      if (family.stream != 0) io.SetCurrentStream(family.stream);
      const int count = ReadFamilyCount(io, family.stream != 0);
      if (count < 0) throw TXIO("a negative object count");
      for (int n = 1; n <= count; ++n) {
        if (sections) sections->SetSection(ObjectSectionName(family.section, n).c_str(), family.tag);
        TIO& from = sections && f != kOle ? *sections : io;
        std::unique_ptr<TObject> object(CreateObjectOfKind(this, family.classKind, static_cast<uint32_t>(LastId)));
        ++LastId;
        if (!object) throw TXIO("an object family without a class");
        if (clipboard) {
          unsigned id = 0;
          io.ReadUInt(id);
          object->ID = id;
        }
        if (f == kTexts) {
          unsigned kind = 0;
          from.ReadUInt(kind);
          object->Kind = kind == KindCurvedText ? KindText : kind;
          object->Load(from, false, clipboard);
          if (kind == KindCurvedText) AddAnchorName(object->Name);
        } else if (f == kPictures) {
          try {
            object->Load(from, false, clipboard);
          } catch (const TXGraphLoad& failed) {
            // The record is read whole before the exception: the next one starts where it should.
            if (failed.Code() == kPictureMissingBrowse && !clipboard) lookFor.push_back(object->Rect);
            // The label opened lacks a picture its file holds: saved, it would differ.
            if (!clipboard) DocumentModified = true;
            if (failed.Code() != kPictureMissingDrop && failed.Code() != kPictureMissingBrowse) {
              // One unusable picture costs the label that picture, not the whole label.
              // An embedded picture keeps no file name: the file it came from names it.
              const auto& picture = static_cast<const TGraphics&>(*object);
              const std::string& file = picture.FileName.empty() ? picture.OriginalFileName : picture.FileName;
              ExtKadroError().AddEntry(kPictureUnusable, TKadroContents("FileName=" + file));
              ReportError(Window, kPictureNotReadable, nullptr, failed.Text().c_str());
            }
            continue;
          }
        } else {
          object->Load(from, false, clipboard);
        }
        // Coordinates are hundredths of a millimetre: beyond a kilometre a record is damaged,
        // and the geometry that follows must not overflow on it.
        const RECT& r = object->Rect;
        for (LONG v : {r.left, r.top, r.right, r.bottom})
          if (v < -kFarthest || v > kFarthest) throw TXIO("an object lies outside any label");
        if (f == kBarcodes) object->RecalcLayout();
        if (f == kGroups) {
          auto* group = static_cast<TGroup*>(object.get());
          // A name that finds no object stays in MemberNames until the group is saved again.
          group->LinkMembersByName(read);
          // A group's record holds no place in the z-order: it goes above everything read.
          group->ZOrder = static_cast<int32_t>(ZOrder.size());
        }
        read.push_back(object.get());
        if (clipboard)
          list.Add(std::move(object));
        else
          AddObject(std::move(object), true);
      }
      if (family.stream != 0) io.ResetCurrentStream();
    }
    // The text form of a stock label keeps the places of the two counts it leaves out.
    if (stock && profile != nullptr) {
      profile->GetNextTopic();
      profile->GetNextTopic();
    }
  } catch (const TXIO& e) {
    io.ResetCurrentStream();
    ReadingObjects = false;
    ReportError(Window, kReadFailed, nullptr, e.why().c_str());
    return false;
  }
  ReadingObjects = false;
  // A picture whose file the user looks for comes back through the picture tool where it was.
  for (const RECT& r : lookFor) {
    ReplacementMode = true;
    InsertNewObject(KindPicture, ToDevicePoint(ScreenScale, r.left, r.top), 0, 0);
    ReplacementMode = false;
  }
  return true;
}
