// A label with an object of every kind, a counter variable and every settings group set away from
// its default, for the round trips of the label file and its benchmark.
#pragma once

#include <memory>
#include <string>

#include "label/TLabel.h"
#include "printer/TKadroPrinters.h"
#include "services/JobState.h"
#include "tests/printer/PrinterCatalog.h"
#include "richobjects/CreateObjectOfKind.h"
#include "objects/TGroup.h"
#include "objects/TObject.h"
#include "objects/TOleObject.h"
#include "richobjects/TRTFText.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

namespace kadro::test {

// A label printer declared as the default one; a label read in the test binds to it when its
// own printer is missing, as a label opened by a job file does (nobody is asked).
inline void DeclareDefaultLabelPrinter(const std::string& port) {
  platform::AddPrinter(LabelPrinter("Dock 203", "kadro-tl203.model", port));
  platform::SetDefaultPrinter("Dock 203");
  VerifyPrinters(nullptr, false);
  JobFileRunning = true;
}
inline void ForgetLabelPrinters() {
  JobFileRunning = false;
  KadroPrinters.Flush();
}

inline TObject* AddSampleObject(TLabel& label, uint32_t kind, int n) {
  TObject* o = CreateObjectOfKind(&label, kind, static_cast<uint32_t>(label.LastId++));
  const LONG x = 100 + 37 * n, y = 200 + 53 * n;
  o->Rect = RECT{x, y, x + 1500 + n, y + 800 + n};
  o->SetupUnits();
  o->Color = RGB(10 + n % 200, 20, 30);
  o->Name = "Obj" + std::to_string(n) + "_" + std::to_string(kind);
  o->PageNumber = 1 + n % 2;
  if (kind == KindOle) static_cast<TOleObject*>(o)->PartName = "OcPart." + std::to_string(n);
  label.AddObject(std::unique_ptr<TObject>(o), false);
  return o;
}

// Kinds a label file carries in every form (OLE objects only in the binary forms).
inline const uint32_t kSampleKinds[] = {KindRectangle, KindLine, KindInverseBox, KindEllipse, KindText,
                                        KindParagraph, KindRichText, KindPicture, KindBarcode};

inline void FillSampleLabel(TLabel& label, int objects, bool withOle) {
  TLabelSettings& s = label.GetSettings();
  s.Title = "Shipping label";
  s.Description = "Boxes for the north store";
  s.Author = "Ana";
  s.PageSizeX = 21000;
  s.PageSizeY = 29700;
  s.LabelSizeX = 10000;
  s.LabelSizeY = 5000;
  s.LabelOffsetX = 300;
  s.LabelOffsetY = 400;
  s.WebX = 2;
  s.WebY = 5;
  s.GapX = 250;
  s.GapY = 120;
  s.PaperSizeX = 21000;
  s.PaperSizeY = 29700;
  s.PaperFormat = 256;
  s.SetupUnitValues(&label);
  s.DefaultQuantity = 3;
  s.PrintPages = true;
  s.UseDefaultPrinter = false;
  s.SheetPaper = true;
  s.FormFileOption = true;
  s.FormFileName = "form.frm";
  s.PlaneCount = 2;
  s.Locked = true;
  s.LabelProcessingOrder = 3;
  s.PasswordSet = true;
  s.Password = "secret";
  s.ProdMode = 2;
  s.ProdText = "production";
  s.ProdValue2 = 7;
  s.Plane2 = true;
  s.NumberOfBands = 2;
  s.StockType = "A4";
  s.StockName = "Sheet 2x5";
  s.TwoSided = true;
  s.CurrentSide = 0;
  s.MergeGraphics = true;
  s.DriverText = "driver";
  s.VariableSizing = true;
  s.QuantityOption = 2;
  s.GuideLinesOption = true;
  TGuideLine g;
  g.Horizontal = false;
  g.x = 1234;
  g.SetupUnit(s.LabelDimensionsUnit, 0);
  s.GuideLines.push_back(g);
  s.SummaryTexts[0] = TKadroContents("Shipping label");
  s.SummaryTexts[1] = TKadroContents("Subject");
  s.SummaryTexts[2] = TKadroContents("Ana");
  s.SummaryTexts[3] = TKadroContents("boxes, north");
  s.SummaryTexts[4] = TKadroContents("Boxes for the north store");
  s.SummaryTexts[5] = TKadroContents("7");
  s.SummaryTexts[6] = TKadroContents("Category");
  s.Revisions = {"first", "second"};
  s.RevisionCount = 2;

  label.Binding.NoPrinter = true;
  label.PrinterScale.dpiX = 203;
  label.PrinterScale.dpiY = 203;
  label.Orientation = 2;
  label.BackgroundClipping = false;
  label.BackgroundPictureHas = true;
  label.BackgroundPictureEmbedded = true;
  label.BackgroundPictureKind = 1;
  label.BackgroundPictureWidth = 40;
  label.BackgroundPictureHeight = 20;
  label.BackgroundPictureData = std::string("\x28\0\0\0picture bits", 16);
  label.BackgroundPictureRotation = 90;
  label.BackgroundPicturePath = "back.png";
  label.RfidUseTag = true;
  label.RfidData = TKadroContents("EPC-1");
  label.LabelTexts[0] = "first text";
  label.LabelTexts[1] = "second text";
  label.LabelColor = RGB(250, 240, 200);
  label.SavedStoreMode = 1;
  label.SavedStoreLocationName = "Store A";
  label.SavedStoreLocation = 4;
  label.SynchronizedPrinting = true;
  label.AspectRatio = true;

  // A counter: a prompted value that steps by one per label.
  auto* counter = new TPromptVar(&label);
  counter->ID = 10001;
  counter->LongName = "Counter";
  counter->InputType = VarPrompted;
  counter->VarIncrement.StepInt = 1;
  counter->Value = TKadroContents("0001");
  counter->SetFormatID(0);
  label.Vars.Add(counter);

  int n = 0;
  while (n < objects) {
    for (uint32_t kind : kSampleKinds) {
      if (n >= objects) break;
      AddSampleObject(label, kind, n++);
    }
    if (withOle && n < objects) AddSampleObject(label, KindOle, n++);
  }
  // Rich texts carry the variable of the outside editor's output, as every label read back has.
  for (TObject* o : label.GetObjects())
    if (auto* rich = dynamic_cast<TRTFText*>(o)) {
      rich->LinkRtfVariable();
      rich->Name = rich->Variable->LongName;  // a linked variable names its object
    }
  // A group of the first two objects.
  if (label.GetObjects().Size() >= 2) {
    auto* group = new TGroup(&label, static_cast<uint32_t>(label.LastId++));
    group->Name = "Group1";
    group->AddMember(label.GetObjects()[0]);
    group->AddMember(label.GetObjects()[1]);
    group->PageNumber = label.GetObjects()[1]->PageNumber;  // a group takes its last member's page
    label.AddObject(std::unique_ptr<TObject>(group), false);
  }
}

}  // namespace kadro::test
