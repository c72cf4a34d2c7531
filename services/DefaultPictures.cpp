/*
 * Fills one global list from numbered keys of a profile file; each read starts by emptying it, so
 * pointers to the old entries end there.
 */
#include "services/DefaultPictures.h"

#include "services/DataFiles.h"
#include "services/TKadroProfile.h"

#include <cstdio>

std::vector<std::unique_ptr<TDefPicture>> DefaultPictures;

int ReadDefaultPictures(const std::string& systemFolder) {
  DefaultPictures.clear();
  DefaultPictures.reserve(50);
  TKadroProfile profile("Default pictures", FindDataFile(systemFolder, "PICTURES.DEF"));
  const int count = profile.GetInt("Number of pictures", 0);
  // A count far beyond any real file is damage; it must not become a loop of millions.
  for (int i = 1; i <= count && i <= 10000; ++i) {
    // The longest key, "PictureType10000", needs 17 bytes with its terminator.
    char key[32];
    auto picture = std::make_unique<TDefPicture>();
    std::snprintf(key, sizeof key, "PictureType%d", i);
    picture->Type = profile.GetInt(key, 0);
    std::snprintf(key, sizeof key, "Picture%d", i);
    picture->Picture = profile.ReadString(key, "").substr(0, 255);
    std::snprintf(key, sizeof key, "JustOutput%d", i);
    picture->JustOutput = profile.GetInt(key, 0) != 0;
    // An entry whose keys are missing is still added with its defaults, so key number i stays at
    // index i - 1.
    DefaultPictures.push_back(std::move(picture));
  }
  return static_cast<int>(DefaultPictures.size());
}

void ReleaseDefaultPictures() { DefaultPictures.clear(); }
