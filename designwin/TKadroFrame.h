// The main frame: an MDI frame with decorations (status bar at the bottom, the three docking
// bars). It loads the chosen language module, which the application then takes as the global
// resource module.
#pragma once

#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMDIClient.h"

#include <memory>

class TKadroStatusBar;
class TTextControlBar;
class TAlignControlBar;
class TDBControlBar;

// The command the frame posts to itself once per start, at the end of its set-up.
inline constexpr UINT CM_STARTUP_DONE = 31980;

class TKadroFrame : public TDecoratedMDIFrame {
 public:
  // Loads DeskTop's current language module (English when that one cannot be loaded).
  TKadroFrame(const std::string& title, unsigned menuResId, TMDIClient& client, bool trackMenuSelection,
              TModule* module);
  ~TKadroFrame() override;

  // The language module the frame loaded.
  std::shared_ptr<TModule> GetLanguageModule() const { return languageModule_; }
  void SetupMenuDescr() {}

  TKadroStatusBar* StatusBar = nullptr;
  TTextControlBar* TextBar = nullptr;
  TAlignControlBar* AlignBar = nullptr;
  TDBControlBar* DBBar = nullptr;

 protected:
  void SetupWindow() override;

 private:
  std::shared_ptr<TModule> languageModule_;
  bool startupPosted_ = false;
};
