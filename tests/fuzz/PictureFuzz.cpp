// Fuzz target of the picture readers: the bytes as a picture file of any format the signature
// names (BMP, PNG, JPEG, GIF, TIFF, PCX), and a picture that reads is written again as PNG and BMP.
#include "platform/imaging/ImageLibrary.h"
#include "tests/fuzz/FuzzTarget.h"

#include <string>

using namespace kadro::platform::imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto dib = ReadImage(data, size, &error);
  if (dib) {
    (void)EncodePng(*dib, PngSpeed::Fast);
    (void)EncodeBmp(*dib);
  }
  return 0;
}
