// Automation client of the database engine's session ("ARDS5.DBSession"). The database parts
// reach the engine through SessionProxy and take a null pointer for an engine that is not there.
#pragma once

#include "platform/ole/TAutoProxy.h"

#include <memory>
#include <string>

class TISessionProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "ARDS5.DBSession";
  // Member 1: product code, language id, HTML Help file. Throws on failure.
  long Initialize(long product, long languageId, const std::u16string& helpFile);
  // Property 206 put; throws on failure.
  void PutProp206(long value);
  // Member 207 with one integer; throws on failure.
  void Call207(long value);
};

// The session of the run; null while the engine is not there.
extern std::unique_ptr<TISessionProxy> SessionProxy;
