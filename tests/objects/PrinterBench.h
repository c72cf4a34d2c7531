// A label bound to one of our label printers: the printer declared in the test's home, the
// label's driver companion filled from it, the printer scale at its resolution, and a printer DC
// whose driver's records and page a test reads.
#pragma once

#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "objects/TObject.h"
#include "tests/objects/ObjectTestSupport.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"

class PrinterBench : public LabelTest {
 protected:
  // A model file of the shipped ones, or a copy of one with "key = value" lines replaced (each
  // change is a whole line: the key at its start).
  std::string ModelWith(const std::string& shipped, const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = ReadShipped(shipped);
    for (const auto& [section, line] : changes) {
      // section "Boxes", line "EqualThickness = 1": replaced inside that section.
      const std::string head = "[" + section + "]";
      const size_t at = text.find(head);
      EXPECT_NE(at, std::string::npos) << head;
      const std::string key = line.substr(0, line.find(' '));
      const size_t k = text.find("\n" + key + " ", at);
      const size_t end = text.find('\n', k + 1);
      text.replace(k + 1, end - k - 1, line);
    }
    const std::string path = InHome("changed-" + std::to_string(++models_) + ".model");
    std::ofstream(path) << text;
    return path;
  }

  void Bind(const std::string& model, bool landscape = false) {
    kadro::platform::PrinterInfo p;
    p.Name = "Shipping" + std::to_string(++printers_);
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = model;
    p.Port = InHome(p.Name + ".prn");
    ASSERT_EQ(kadro::platform::AddPrinter(p), ERROR_SUCCESS);
    label->Printer = TKadroPrinter(p.Name);
    ASSERT_TRUE(label->Printer.IsValid());
    if (landscape) label->Printer.GetDevMode().SetOrientation(DMORIENT_LANDSCAPE);
    label->GetVisor().SetPrinter(&label->GetPrinter());
    dc = std::make_unique<TKadroPrintDC>(label->GetPrinter().GetInfo(), label->GetPrinter().GetDevMode());
    ASSERT_TRUE(dc->IsValid()) << dc->LoadError();
    label->GetVisor().ReadDriverInfo(&label->GetPrinter(), dc->Channel(), true);
    InitDeviceScale(label->PrinterScale, *dc);
    label->PrinterScale.zoom = 100;
    auto* channelDriver = dynamic_cast<kadro::platform::ChannelPrintDriver*>(dc->Driver());
    driver = channelDriver ? dynamic_cast<kadro::platform::LabelDriver*>(channelDriver->Channel()) : nullptr;
    ASSERT_NE(driver, nullptr);
    driver->ClearRecords();
  }

  // The object's rectangle on the printer, as the print side announces it.
  RECT PrinterRect(const TObject& o) const { return ToDeviceRect(label->PrinterScale, o.Rect); }

  // Announces an object to the driver the way the print side does before its records.
  void Announce(TObject& o, int number = 1) {
    const RECT r = PrinterRect(o);
    std::vector<uint8_t> a(110, 0);
    using namespace kadro::platform;
    PutU16(a, 0, 110);
    PutU16(a, 4, static_cast<uint16_t>(number));
    PutI16(a, 8, static_cast<int16_t>(r.left));
    PutI16(a, 10, static_cast<int16_t>(r.top));
    PutI16(a, 12, static_cast<int16_t>(r.right));
    PutI16(a, 14, static_cast<int16_t>(r.bottom));
    PutU16(a, 16, static_cast<uint16_t>(o.GetPrintKind()));
    PutU32(a, 20, o.Color);
    int16_t reply = 0;
    ASSERT_GE(label->GetVisor().SendEscape(dc->Channel(), DF_ObjectAnnouncement, a, &reply), 0);
  }

  // The payloads the driver took of one function, in order.
  std::vector<std::vector<uint8_t>> Taken(int16_t code) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto* r : driver->RecordsOf(code))
      if (!r->Refused) out.push_back(r->Payload);
    return out;
  }

  std::unique_ptr<TKadroPrintDC> dc;
  kadro::platform::LabelDriver* driver = nullptr;

  static std::string ReadShipped(const std::string& name) {
    std::ifstream in(kadro::platform::LabelPrinterModelPath(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  int models_ = 0;
  int printers_ = 0;
};
