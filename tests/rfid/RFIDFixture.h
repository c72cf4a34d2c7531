// A label bound to a label printer of our driver whose model names RFID tag and field types,
// with the outside servers registered and message answers scripted.
#pragma once

#include "label/TLabel.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "platform/servers/OutsideServers.h"
#include "printer/TKadroPrinter.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTag.h"
#include "services/TExtKadroError.h"
#include "tests/support/KadroFixture.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

#include <memory>
#include <string>
#include <vector>

namespace rfidtest {

using kadro::platform::LabelDriver;
using kadro::platform::LabelPrinterModel;

// A printer of one model with the driver its DC would carry.
struct ModelPrinter {
  explicit ModelPrinter(const std::string& file)
      : model(Load(file)),
        printer(kadro::platform::PrinterInfo{"P", kadro::platform::LabelDriverName, "", file, true},
                LabelDriver::DefaultDevMode(model, "P")),
        driver(model, printer.GetDevMode()) {}
  static LabelPrinterModel Load(const std::string& file) {
    std::string error;
    auto m = kadro::platform::LoadLabelPrinterModel(file, &error);
    EXPECT_TRUE(m) << error;
    return m ? *m : LabelPrinterModel{};
  }
  LabelPrinterModel model;
  TKadroPrinter printer;
  LabelDriver driver;
};

class RFIDTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    kadro::platform::RegisterOutsideServers();
    kadro::platform::SetErrorDisplay([this](const kadro::platform::ShownError& e) {
      shown.push_back(e.id);
      return answer;
    });
    label = std::make_unique<TLabel>(false);
  }
  void TearDown() override {
    label.reset();
    kadro::platform::SetErrorDisplay(nullptr);
    ExtKadroError().Clear();
    KadroTest::TearDown();
  }
  // A model of the test's own, as a file in the home folder.
  std::string Model(const std::string& text) {
    const std::string path = InHome("models/m" + std::to_string(++models_) + ".model");
    WriteFile(path, "[Printer]\nName = M" + std::to_string(models_) + "\n" + text);
    return path;
  }
  // Binds the label's driver companion to the printer and loads its tables.
  void Bind(ModelPrinter& p) {
    label->GetVisor().SetPrinter(&p.printer);
    label->GetVisor().ReadDriverInfo(&p.printer, &p.driver, true);
  }
  TVar* AddVariable(int id, int length = 10) {
    auto* v = new TVar(label.get(), id);
    v->Length = length;
    label->GetVars()->Add(v);
    return v;
  }
  TRFIDTag& Tag() { return label->GetRFIDTag(); }

  std::unique_ptr<TLabel> label;
  std::vector<int> shown;  // message ids reported, in order
  int answer = 1;          // what the user answers them

 private:
  int models_ = 0;
};

// A Gen2 type with field types (EPC and user memory) and a plain HF type of 28 blocks of 4.
inline const char* kTwoTypes =
    "[TagType]\nTagID = 101\nTagName = UHF Gen2\nMaxRetryNumber = 10\nSetupFlags = 0x0803\n"
    "SetupFlagsDefValues = 0x0001\nMaxTagsToStop = 5\nVersion = 1\nDefTagsToStop = 1\nDefRetryNumber = 3\n"
    "DefPowerAttenuation = -2\nSupportedDataFields = 3\nTagPictureID = 1\n"
    "[TagType]\nTagID = 201\nFlags = 0x0894\nNumberOfBlocks = 28\nBlockSize = 4\nTagName = HF ISO 15693\n"
    "ReadStoreFlags = 28\nUniqueIDValue = 00000000\n"
    "[TagSubtype]\nnBlocks = 6\nnBlockSize = 2\nFieldTypeID = 1\nFieldName = EPC\nReadSupport = 5\n"
    "OptionsFlags = 0x0802\n"
    "[TagSubtype]\nnBlocks = 32\nnBlockSize = 2\nFieldTypeID = 2\nFieldName = User memory\nReadSupport = 2\n"
    "OptionsFlags = 0x2000\n";

}  // namespace rfidtest
