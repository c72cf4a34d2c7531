// List pictures (type 5): the value must be one of the values listed in the picture text,
// separated by commas; a value in double quotes may hold commas, and a doubled quote inside it
// stands for one. The list ends at its first empty value.
#pragma once

#include "variables/TPicture.h"

class TListPicture : public TPicture {
 public:
  TListPicture();
  TListPicture(const TListPicture& other) = default;
  std::unique_ptr<TPicture> Clone() const override;

  bool IsValid(const TKadroContents& value) override;
  std::unique_ptr<TValidator> MakeValidator() override;
  bool IsValidPicture(const std::string& picture, bool strict) override;
};

// Item n (from 1) of a comma-separated list with double quotes; an empty text past the end.
std::string ListPictureItem(const std::string& list, int n);
