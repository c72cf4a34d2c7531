#include "app/ExampleLabel.h"

#include <memory>

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/core/Folders.h"
#include "variables/TPromptVar.h"

std::string MakeExampleLabel(std::string* error) {
  const std::string folder = kadro::platform::DocumentsDir();
  kadro::platform::EnsureDir(folder);
  const std::string path = kadro::platform::JoinPath(folder, "kadro example.lbl");
  kadroDocManager manager(dmMDI, nullptr, {});
  {
    kadroDocument doc(nullptr, &manager);
    doc.SetDocPath(path);
    TLabel& label = *doc.GetLabel();
    TLabelSettings& s = label.GetSettings();
    s.Title = "Example label";
    s.LabelSizeX = 8000;  // 80 mm x 40 mm
    s.LabelSizeY = 4000;
    s.PageSizeX = s.PaperSizeX = 8000;
    s.PageSizeY = s.PaperSizeY = 4000;
    s.SetupUnitValues(&label);

    // A counter: asked for once, then one up per label.
    auto* counter = new TPromptVar(&label);
    counter->ID = 10001;
    counter->LongName = "Counter";
    counter->InputType = VarPrompted;
    counter->VarIncrement.StepInt = 1;
    counter->Value = TKadroContents("0001");
    counter->SetFormatID(0);
    label.Vars.Add(counter);

    auto frame = std::make_unique<TRectangle>(&label, label.NewObjectId());
    frame->Rect = RECT{200, 200, 7800, 3800};
    frame->Name = "Frame";
    frame->SetupUnits();
    label.AddObject(std::move(frame), false);

    auto text = std::make_unique<TText>(&label, label.NewObjectId());
    text->Rect = RECT{600, 800, 7000, 1800};
    text->Contents = TKadroContents("Hello from kadro");
    text->Name = "Greeting";
    text->SetupUnits();
    label.AddObject(std::move(text), false);

    doc.SetDirty(true);
    if (!doc.Commit(true)) {
      if (error) *error = "cannot save " + path;
      return {};
    }
  }
  kadroDocument reopened(nullptr, &manager);
  reopened.SetDocPath(path);
  if (!reopened.InitDoc() || !reopened.Open(0) || reopened.GetLabel()->GetObjects().Size() != 2 ||
      reopened.GetLabel()->Vars.Size() != 1) {
    if (error) *error = "cannot open " + path + " again";
    return {};
  }
  return path;
}
