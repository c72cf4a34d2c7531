#pragma once

class TExternalOpProvider;
class TIKCPLib4Proxy;
class TLabel;
class TObject;
class TWindow;

// The outside provider's set-up window on a wizard's script page: made the first time the page
// shows, hidden while another page shows, destroyed with the wizard that holds it.
class TScriptSetupWindow {
 public:
  // The wizards offer the first provider the settings declare (none: the script source is off).
  TScriptSetupWindow();
  ~TScriptSetupWindow();
  TScriptSetupWindow(const TScriptSetupWindow&) = delete;
  TScriptSetupWindow& operator=(const TScriptSetupWindow&) = delete;

  TExternalOpProvider* Provider() const { return provider_; }
  // The provider bound for use, or null when there is none or it cannot be started.
  TIKCPLib4Proxy* Proxy() const;
  // Shown, the provider is handed the label, the object being made and the label's storage
  // file of the provider before its window comes up.
  void Show(TWindow& wizard, bool shown, TLabel* label, TObject* object);
  int Handle() const { return window_; }

 private:
  TExternalOpProvider* provider_ = nullptr;
  int window_ = 0;
};
