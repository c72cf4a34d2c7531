// Client of the font downloader's server ("QBDownloader2.App"): nothing is called; binding it and
// letting it go at once tells whether the server can be started.
#pragma once

#include "platform/ole/TAutoProxy.h"

class IStowly : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "QBDownloader2.App";
  // Whether the server binds; the binding is released at once.
  static bool CanStart() {
    IStowly client;
    const bool bound = client.Bind(ProgId);
    client.Unbind();
    return bound;
  }
};
