#include "platform/checkdigit/TAlgo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Example {
  const char* algorithm;
  const char* data;
  const char* check;
  const char* source;  // where the number comes from
};

// Numbers printed in the standards, on products or in the registries' own documentation.
const Example kPublished[] = {
    {"GS1 Modulo 10", "400638133393", "1", "EAN-13 4006381333931"},
    {"GS1 Modulo 10", "03600029145", "2", "UPC-A 036000291452"},
    {"GS1 Modulo 10", "978030640615", "7", "ISBN-13 978-0-306-40615-7"},
    {"GS1 Modulo 10", "9638507", "4", "EAN-8 96385074"},
    {"GS1 Modulo 10", "00614141123456789", "0", "SSCC 006141411234567890"},
    {"Luhn Modulo 10", "7992739871", "3", "Luhn 79927398713"},
    {"Luhn Modulo 10", "401288888888188", "1", "card test number 4012888888881881"},
    {"ISBN Modulo 11", "030640615", "2", "ISBN 0-306-40615-2"},
    {"ISBN Modulo 11", "080442957", "X", "ISBN 0-8044-2957-X"},
    {"Modulo 43", "CODE39", "W", "Code 39 CODE39W"},
    {"ISO 7064 Mod 11-2", "000000021825009", "7", "ORCID 0000-0002-1825-0097"},
    {"ISO 7064 Mod 11-2", "000000021694233", "X", "ORCID 0000-0002-1694-233X"},
    {"ISO 7064 Mod 37-36", "A12425GABC1234002", "M", "GRid A1-2425G-ABC1234002-M"},
    {"ISO 7064 Mod 97-10", "WEST12345698765432GB", "82", "IBAN GB82WEST12345698765432"},
    {"ISO 7064 Mod 97-10", "370400440532013000DE", "89", "IBAN DE89370400440532013000"},
    // Worked by hand: weights 2..7 from the right; 106 mod 11 = 7, so 11 - 7.
    {"Modulo 11", "1234567", "4", "weights 2-7"},
    {"Modulo 11", "123456", "0", "weights 2-7, sum 77"},
    // Codabar values A=16 3 7 8 5 9 B=17 sum to 65; 65 mod 16 = 1, so 15 = "+".
    {"Modulo 16 Codabar", "A37859B", "+", "Codabar"},
    // Code 93 with its two check characters C and K.
    {"Modulo 47", "TEST93", "+6", "Code 93 TEST93+6"},
};

TEST(TAlgoTest, PublishedCheckDigits) {
  TAlgo algo;
  for (const auto& ex : kPublished) {
    SCOPED_TRACE(ex.source);
    int id = algo.GetID(ex.algorithm);
    ASSERT_GE(id, 0) << ex.algorithm;
    EXPECT_EQ(algo.GetCDLen(id), static_cast<int>(std::strlen(ex.check)));
    // The caller's contract: data with ten bytes to spare, a cleared ten-byte check buffer.
    char data[64] = {};
    std::strcpy(data, ex.data);
    char check[10] = {};
    EXPECT_EQ(algo.Calc(id, data, check, 10), TAlgo::Ok);
    EXPECT_STREQ(check, ex.check);
    EXPECT_STREQ(data, ex.data);
  }
}

TEST(TAlgoTest, NamesAreFoundWithoutRegardToCase) {
  TAlgo algo;
  EXPECT_EQ(algo.GetID("gs1 modulo 10"), algo.GetID("GS1 Modulo 10"));
  EXPECT_EQ(algo.GetID("Modulo 99"), -1);
  EXPECT_EQ(algo.GetID(""), -1);
  EXPECT_EQ(algo.GetCDLen(-1), 0);
  EXPECT_EQ(algo.GetCDLen(algo.GetCount()), 0);
  for (int id = 0; id < algo.GetCount(); ++id) EXPECT_EQ(algo.GetID(algo.GetName(id)), id);
}

TEST(TAlgoTest, AlphabetsWithCapitalsOnlyRaiseTheDataInPlace) {
  TAlgo algo;
  char data[32] = "code39";
  char check[10] = {};
  ASSERT_EQ(algo.Calc(algo.GetID("Modulo 43"), data, check, 10), TAlgo::Ok);
  EXPECT_STREQ(data, "CODE39");
  EXPECT_STREQ(check, "W");
}

TEST(TAlgoTest, RefusesWhatItCannotCompute) {
  TAlgo algo;
  struct Case {
    const char* algorithm;
    const char* data;
    int checkSize;
    int result;
  } cases[] = {
      {"GS1 Modulo 10", "40063813339A", 10, TAlgo::BadCharacter},
      {"Luhn Modulo 10", "12 34", 10, TAlgo::BadCharacter},
      {"Modulo 43", "ABC*", 10, TAlgo::BadCharacter},  // the start/stop character is no data
      {"Modulo 47", "A(B", 10, TAlgo::BadCharacter},   // nor are the shift stand-ins
      {"ISO 7064 Mod 37-36", "AB-1", 10, TAlgo::BadCharacter},
      {"ISO 7064 Mod 97-10", "12", 2, TAlgo::NoRoom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.algorithm) + " " + c.data);
    char data[32] = {};
    std::strcpy(data, c.data);
    char check[10] = {};
    EXPECT_EQ(algo.Calc(algo.GetID(c.algorithm), data, check, c.checkSize), c.result);
    EXPECT_STREQ(check, "");
  }
  char data[8] = "123";
  char check[10] = {};
  EXPECT_EQ(algo.Calc(-1, data, check, 10), TAlgo::UnknownAlgorithm);
}

// A number with its check digit appended passes the check of every length: computing the check
// of a valid number's prefix gives back its last character.
TEST(TAlgoTest, Gs1CheckDigitValidatesAcrossLengths) {
  TAlgo algo;
  int id = algo.GetID("GS1 Modulo 10");
  std::string data;
  for (int n = 0; n < 17; ++n) {
    data += static_cast<char>('0' + (n * 7 + 3) % 10);
    std::string copy = data;
    std::string check = algo.Check(id, copy);
    ASSERT_EQ(check.size(), 1u);
    // Weighted sum of data plus check is a multiple of 10, weights 3 and 1 from the data's right.
    int sum = check[0] - '0', weight = 3;
    for (auto it = data.rbegin(); it != data.rend(); ++it, weight = 4 - weight) sum += (*it - '0') * weight;
    EXPECT_EQ(sum % 10, 0) << data;
  }
}

}  // namespace
