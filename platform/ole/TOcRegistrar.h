// The compound-document framework's registrar: it reads the registration switches of the
// command line, writes or removes the application's registration and the document types'
// entries in the class store (HKEY_CLASSES_ROOT), and runs the application it builds through
// the application factory.
//
// Registration (for "-RegServer"), under HKEY_CLASSES_ROOT:
//   <progid>                        = description        the application class
//   <progid>\CLSID                  = clsid
//   CLSID\<clsid>                   = description
//   CLSID\<clsid>\ProgID            = progid
//   CLSID\<clsid>\LocalServer32     = "<program path>" <cmdline>
//   <doc progid>                    = description        for each document template
//   <doc progid>\DefaultIcon        = "<program path>",0
//   <doc progid>\shell\open\command = "<program path>" "%1"
//   .<extension>                    = doc progid         for templates that register their extension
// "-UnregServer" removes the same keys; an extension key is removed only while it still names
// our document type, so another program's association survives.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TRegList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplication;

class TOcRegistrar {
 public:
  // Options of the command line the registrar answers (whole option, any letter case).
  enum TOption : unsigned {
    amRegServer = 0x01,    // "RegServer"
    amUnregServer = 0x02,  // "UnregServer"
    amTypeLib = 0x04,      // "TypeLib"
    amEmbedding = 0x08,    // "Embedding"
    amAutomation = 0x10,   // "Automation"
  };

  using TAppFactory = std::function<std::unique_ptr<TApplication>(TOcRegistrar& registrar)>;

  // Reads the options of cmdLine (the command line without the program name) and, when asked,
  // registers or unregisters at once.
  TOcRegistrar(const TRegList& regInfo, TAppFactory factory, const std::string& cmdLine,
               std::vector<TDocTemplate*> templates, HINSTANCE hInstance = 0);
  ~TOcRegistrar();

  bool IsOptionSet(unsigned option) const { return (options_ & option) != 0; }
  bool IsRegisterRequested() const { return IsOptionSet(amRegServer); }
  bool IsUnregisterRequested() const { return IsOptionSet(amUnregServer); }
  // Register, unregister or type library: the program does that and ends.
  bool AnyRegOption() const { return IsOptionSet(amRegServer | amUnregServer | amTypeLib); }
  bool IsEmbedding() const { return IsOptionSet(amEmbedding); }
  bool IsAutomation() const { return IsOptionSet(amAutomation); }

  const TRegList& GetRegInfo() const { return regInfo_; }
  const std::vector<TDocTemplate*>& GetTemplates() const { return templates_; }

  // Writes and removes the registration (also called by the constructor for the switches).
  void RegisterApp();
  void UnregisterApp();

  // Builds the application through the factory, runs it, deletes it and answers its result.
  int Run();
  // The application while Run runs, else null.
  TApplication* GetApplication() const { return app_.get(); }

 private:
  TRegList regInfo_;
  TAppFactory factory_;
  std::vector<TDocTemplate*> templates_;
  unsigned options_ = 0;
  std::unique_ptr<TApplication> app_;
};

// The compound-document side of an application: the framework's application object and the
// embedding option, which the application clears once it took a document.
class TOcAppHost {
 public:
  explicit TOcAppHost(TOcRegistrar* registrar = nullptr) : registrar_(registrar) {
    if (registrar_) embedding_ = registrar_->IsEmbedding();
  }
  virtual ~TOcAppHost() = default;
  TOcRegistrar* GetRegistrar() const { return registrar_; }
  bool IsEmbedded() const { return embedding_; }
  void ClearEmbedding() { embedding_ = false; }

 private:
  TOcRegistrar* registrar_ = nullptr;
  bool embedding_ = false;
};
