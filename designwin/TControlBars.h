// The three docking bars of the main frame: text (11101), align (11104) and database (11105).
#pragma once

#include "platform/framework/TWindow.h"

class TDockingBar : public TWindow {
 public:
  TDockingBar(int id, const std::string& title, TWindow* frame);
};

class TTextControlBar : public TDockingBar {
 public:
  TTextControlBar(int id, const std::string& title, TWindow* frame) : TDockingBar(id, title, frame) {}
};

class TAlignControlBar : public TDockingBar {
 public:
  TAlignControlBar(int id, const std::string& title, TWindow* frame) : TDockingBar(id, title, frame) {}
};

class TDBControlBar : public TDockingBar {
 public:
  TDBControlBar(int id, const std::string& title, TWindow* frame) : TDockingBar(id, title, frame) {}
};
