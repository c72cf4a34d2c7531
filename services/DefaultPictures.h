// The predefined value pictures of "PICTURES.DEF", offered when a variable's picture is chosen.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct TDefPicture {
  int Type = 0;
  std::string Picture;
  bool JustOutput = false;  // the picture formats output only
};

// In the file's order.
extern std::vector<std::unique_ptr<TDefPicture>> DefaultPictures;

// Empties DefaultPictures and reads the section "Default pictures" of "PICTURES.DEF" in the
// folder; answers the number read. A missing file gives none.
int ReadDefaultPictures(const std::string& systemFolder);
void ReleaseDefaultPictures();
