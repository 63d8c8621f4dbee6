// Links that carry a road: built from the page's address, and found again in what chat apps,
// mail and messages make of them.
#include "RoadLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sharing::findRoadCode;
using sharing::roadLink;

TEST(RoadLink, TheCodeGoesInTheFragmentOfThePagesAddress) {
  EXPECT_EQ(roadLink("https://trails.example/play/", "AbC-_9"),
            "https://trails.example/play/#road=AbC-_9");
  EXPECT_EQ(roadLink("https://trails.example/?a=1#road=old", "New"),
            "https://trails.example/?a=1#road=New");
  EXPECT_EQ(roadLink("http://127.0.0.1:8080/index.html#", "x"),
            "http://127.0.0.1:8080/index.html#road=x");
}

TEST(RoadLink, ACodeIsFoundInALinkAsChatAppsPassItOn) {
  const std::string link = "https://trails.example/play/#road=AbC-_9";
  const std::string kCases[] = {
      link,
      "#road=AbC-_9",
      "road=AbC-_9",
      "  " + link + "\n",
      "\t" + link + "\r\n",
      link + ".",
      link + "!?",
      link + "),",
      "<" + link + ">",
      "(" + link + ")",
      "\"" + link + "\"",
      "'" + link + "'.",
  };
  for (const std::string& text : kCases) {
    EXPECT_EQ(findRoadCode(text), "AbC-_9") << text;
  }
}

TEST(RoadLink, AnythingElseHasNoCode) {
  const char* kCases[] = {
      "",
      "   ",
      "https://trails.example/play/",
      "https://trails.example/play/#",
      "https://trails.example/play/#road=",
      "https://trails.example/play/?road=AbC",
      "https://trails.example/play/#level=3",
      "https://trails.example/play/#road=AbC&x=1",
      "https://trails.example/play/#x=1&road=AbC",
      "https://trails.example/play/#road=Ab C",
      "https://trails.example/play/#road=Ab%43",
      "https://trails.example/play/#road=Ab+C",
      "https://trails.example/play/#road=AbC#road=Def",
      "https://trails example/#road=AbC",
      "see https://trails.example/#road=AbC",
      "AbC-_9",
      "#ROAD=AbC",
  };
  for (const char* text : kCases) {
    EXPECT_FALSE(findRoadCode(text)) << text;
  }
}

}  // namespace
