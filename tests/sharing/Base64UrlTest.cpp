// Base64url without padding, against the standard's examples and the texts it must refuse.
#include "Base64Url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(Base64Url, EncodesAndDecodesTheStandardsExamplesWithoutPadding) {
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* text;
  } kCases[] = {
      {{}, ""},
      {bytesOf("f"), "Zg"},
      {bytesOf("fo"), "Zm8"},
      {bytesOf("foo"), "Zm9v"},
      {bytesOf("foob"), "Zm9vYg"},
      {bytesOf("fooba"), "Zm9vYmE"},
      {bytesOf("foobar"), "Zm9vYmFy"},
      {{0xfb, 0xff, 0xbf}, "-_-_"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(sharing::encodeBase64Url(c.bytes), c.text);
    EXPECT_EQ(sharing::decodeBase64Url(c.text), c.bytes) << c.text;
    EXPECT_TRUE(sharing::hasCleanEnd(c.text)) << c.text;
  }
}

TEST(Base64Url, RefusesOtherAlphabetsPaddingAndALoneLastCharacter) {
  for (const char* text : {"Zm9v+g", "Zm9v/g", "Zg==", "Zm 9v", "Zm9vY", "Z", "\xc3\xa9xx"}) {
    EXPECT_FALSE(sharing::decodeBase64Url(text)) << text;
  }
}

TEST(Base64Url, SpareBitsSetAreNoCleanEnd) {
  EXPECT_FALSE(sharing::hasCleanEnd("Zh"));
  EXPECT_FALSE(sharing::hasCleanEnd("Zm9"));
  EXPECT_EQ(sharing::decodeBase64Url("Zh"), bytesOf("f"));
}

}  // namespace
