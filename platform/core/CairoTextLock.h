// One lock for every glyph the process lays out or draws through cairo and pango, on any thread.
//
// Cairo keeps one table of scaled fonts for the whole process, with a most-recently-used slot
// that holds a reference of its own: a thread that makes a new font current drops the previous
// one, and when that was the font's last reference while another thread had the font's glyph
// cache in use, cairo 1.16 stops the process on an assertion. The label driver's picture workers
// paint the symbols' human-readable lines while the job's thread draws its own texts, so text on
// different threads went through that table at once and a long job ended with an abort now and
// then. The lock is recursive: a text drawn while laying another out takes it again.
#pragma once

#include <mutex>

namespace kadro::platform {

inline std::recursive_mutex& CairoTextMutex() {
  // Never destroyed: threads that end after the program's exit began still let their texts go.
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

}  // namespace kadro::platform
