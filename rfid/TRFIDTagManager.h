// Moves an RFID tag in and out of its stored forms: the label file's three sections (the old
// first-field section, the tag-type description and the key=value texts with the plug-in), and
// the exchange file of the outside dialog. One manager serves one operation; it deletes the
// exchange file it made when it goes away.
#pragma once

#include <string>

class TRFIDTag;
class TRFIDTagData;
class TLabelCore;
class TIO;
class TWindow;
struct DetailedReadRecord;

class TRFIDTagManager {
 public:
  TRFIDTagManager(TRFIDTag* tag, TLabelCore* label, TIO* stream, TWindow* window = nullptr);
  ~TRFIDTagManager();
  TRFIDTagManager(const TRFIDTagManager&) = delete;
  TRFIDTagManager& operator=(const TRFIDTagManager&) = delete;

  // 0: the first-field section with the description; 1: the texts section; 2: the exchange file.
  bool Write(int kind);
  bool Read(int kind);

  bool WriteRfidData(TIO& io);
  bool ReadRfidData(TIO& io);
  bool WriteTagInfo(TIO& io);
  // False when the description could not be read (it is then cleared, and matched by id).
  bool ReadTagInfo(TIO& io);
  bool WriteRfidTag(TIO& io);
  bool ReadRfidTag(TIO& io);

  // The key=value texts.
  std::string SettingsText() const;
  std::string DataFieldsText() const;
  std::string TagInfoText() const;
  std::string PluginText() const;
  bool ParseSettingsText(const std::string& text);
  bool ParseDataFieldsText(const std::string& text);
  bool ParseTagInfoText(const std::string& text);
  bool ParsePluginText(const std::string& text);

  // The exchange file.
  bool WriteExchangeFile();
  bool ReadExchangeFile();
  std::string ExchangeIniText() const;
  bool ReadExchangeIni();
  bool WriteDetailedRead(const DetailedReadRecord& record);
  bool ReadDetailedRead(DetailedReadRecord& record);
  const std::string& GetExchangeFile() const { return exchangeFile_; }

 private:
  void DropExchangeFile();
  // Offers to switch on the logging of what tags read (ARMConfig.cfg) when it is off.
  void CheckReadLogging();
  // Sets EPCEncodingID from the header for an EPC field that has none.
  static void DeriveEncoding(TRFIDTagData& field);

  std::string exchangeFile_;
  TWindow* window_;
  TRFIDTag* tag_;
  TLabelCore* label_;
  TIO* stream_;
};

// A new empty file for the exchange, made only the user may read; empty when that fails.
std::string MakeExchangeFileName();
