#include "engine/ReplayScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::parseReplayScript;
using engine::ReplayEvent;
using Kind = ReplayEvent::Kind;

TEST(ReplayScript, ReadsEveryEventKind) {
  const std::string text =
      "# a whole session\n"
      "\n"
      "0 down 512 384\n"
      "0.25 move -3.5 700.125   # dragged off the left edge\n"
      "0.25 up 10 20\n"
      "1 key back\n"
      "\t2 background\r\n"
      "3 foreground\n"
      "4 screenshot shot.png\n"
      "4 dump scene.JSON\n"
      "5 quit";
  auto result = parseReplayScript(text);
  ASSERT_TRUE(result.ok) << result.error;
  const auto& events = result.script.events;
  ASSERT_EQ(events.size(), 9u);
  const Kind kinds[] = {Kind::Down,       Kind::Move,       Kind::Up,
                        Kind::KeyBack,    Kind::Background, Kind::Foreground,
                        Kind::Screenshot, Kind::Dump,       Kind::Quit};
  const double times[] = {0, 0.25, 0.25, 1, 2, 3, 4, 4, 5};
  const int lines[] = {3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]) << i;
    EXPECT_DOUBLE_EQ(events[i].time, times[i]) << i;
    EXPECT_EQ(events[i].line, lines[i]) << i;
  }
  EXPECT_EQ(events[0].position, (engine::Vec2{512, 384}));
  EXPECT_EQ(events[1].position, (engine::Vec2{-3.5f, 700.125f}));
  EXPECT_EQ(events[6].file, "shot.png");
  EXPECT_EQ(events[7].file, "scene.JSON");
}

TEST(ReplayScript, ATouchNamesItsFingerOrIsFingerZero) {
  const std::string text =
      "0 down 10 700 1   # a palm rests\n"
      "0.5 down 512 384\n"
      "0.6 move 520 384 0\n"
      "0.7 up 530 384 09\n"
      "0.8 up 10 700 1\n";
  auto result = parseReplayScript(text);
  ASSERT_TRUE(result.ok) << result.error;
  const auto& events = result.script.events;
  ASSERT_EQ(events.size(), 5u);
  const int fingers[] = {1, 0, 0, 9, 1};
  for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].finger, fingers[i]) << i;
  EXPECT_EQ(events[0].position, (engine::Vec2{10, 700}));
  EXPECT_EQ(events[3].position, (engine::Vec2{530, 384}));
}

TEST(ReplayScript, EmptyAndCommentOnlyScriptsHaveNoEvents) {
  for (const char* text : {"", "\n\n", "# nothing\n   # still nothing\n", "  \t \r\n"}) {
    auto result = parseReplayScript(text);
    EXPECT_TRUE(result.ok) << text;
    EXPECT_TRUE(result.script.events.empty()) << text;
  }
}

struct Malformed {
  const char* text;
  int line;
  const char* message;
};

TEST(ReplayScript, MalformedLinesNameTheirLineAndTheFault) {
  const Malformed cases[] = {
      {"0 down 1 2\njump 3 4\n", 2, "must start with a time"},
      {"-1 down 1 2\n", 1, "must start with a time"},
      {"1e3 quit\n", 1, "must start with a time"},
      {"nan quit\n", 1, "must start with a time"},
      {"1. quit\n", 1, "must start with a time"},
      {"0.5\n", 1, "an event must follow the time"},
      {"2 quit\n1 quit\n", 2, "earlier than the event before"},
      {"3601 quit\n", 1, "later than the limit of 3600 seconds"},
      {"0 fly 1 2\n", 1, "unknown event 'fly'"},
      {"0 DOWN 1 2\n", 1, "unknown event 'DOWN'"},
      {"\n\n0 down 1\n", 3, "'down' needs X and Y"},
      {"0 move 1 2 3 4\n", 1, "unexpected '4' after 'move'"},
      {"0 down 1 2 10\n", 1, "finger '10' is not a whole number from 0 to 9"},
      {"0 down 1 2 0\n0 move 1 2 -1\n", 2, "finger '-1' is not a whole number from 0 to 9"},
      {"0 up 1 2 1.5\n", 1, "finger '1.5' is not a whole number from 0 to 9"},
      {"0 up 1 2 one\n", 1, "finger 'one' is not a whole number from 0 to 9"},
      {"0 up 1 2 007\n", 1, "finger '007' is not a whole number from 0 to 9"},
      {"0 up x 2\n", 1, "coordinate 'x' is not a number"},
      {"0 up 1 2e5\n", 1, "coordinate '2e5' is not a number"},
      {"0 down 1 2000000\n", 1, "coordinate '2000000' is out of range"},
      {"0 key\n", 1, "'key' needs the key name 'back'"},
      {"0 key home\n", 1, "unknown key 'home'"},
      {"0 key back now\n", 1, "unexpected 'now' after 'key'"},
      {"0 background please\n", 1, "unexpected 'please' after 'background'"},
      {"0 quit 1\n", 1, "unexpected '1' after 'quit'"},
      {"0 screenshot\n", 1, "'screenshot' needs a file name ending in .png"},
      {"0 screenshot shot.jpg\n", 1, "'shot.jpg' is not a file name ending in .png"},
      {"0 screenshot .png\n", 1, "'.png' is not a file name ending in .png"},
      {"0 screenshot a.png b.png\n", 1, "unexpected 'b.png' after 'screenshot'"},
      {"0 dump scene.txt\n", 1, "'scene.txt' is not a file name ending in .json"},
      {"0 dump a\x01.json\n", 1, "'a?.json' is not a file name ending in .json"},
      {"0 screenshot ../shot.png\n", 1, "'../shot.png' is not a plain file name"},
      {"0 screenshot /tmp/shot.png\n", 1, "'/tmp/shot.png' is not a plain file name"},
      {"0 dump out/scene.json\n", 1, "'out/scene.json' is not a plain file name"},
      {"0 dump ..\\scene.json\n", 1, "'..\\scene.json' is not a plain file name"},
      {"0 dump .hidden.json\n", 1, "'.hidden.json' is not a plain file name"},
  };
  for (const auto& c : cases) {
    auto result = parseReplayScript(c.text);
    EXPECT_FALSE(result.ok) << c.text;
    EXPECT_EQ(result.errorLine, c.line) << c.text;
    EXPECT_NE(result.error.find(c.message), std::string::npos)
        << c.text << " gave: " << result.error;
    EXPECT_TRUE(result.script.events.size() < 2u) << c.text;
  }
}

TEST(ReplayScript, RefusesOversizedLinesAndScripts) {
  std::string longLine = "0 screenshot " + std::string(5000, 'a') + ".png\n";
  auto result = parseReplayScript("0 quit\n" + longLine);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorLine, 2);
  EXPECT_NE(result.error.find("longer than 4096 bytes"), std::string::npos);

  std::string huge(engine::ReplayLimits::kMaxTextBytes + 1, '\n');
  result = parseReplayScript(huge);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorLine, 0);
  EXPECT_NE(result.error.find("larger than 16 MiB"), std::string::npos);
}

TEST(ReplayScript, RefusesMoreEventsThanTheCap) {
  std::string text;
  text.reserve((engine::ReplayLimits::kMaxEvents + 1) * 7);
  for (std::size_t i = 0; i <= engine::ReplayLimits::kMaxEvents; ++i) text += "0 quit\n";
  auto result = parseReplayScript(text);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorLine, static_cast<int>(engine::ReplayLimits::kMaxEvents) + 1);
  EXPECT_NE(result.error.find("more than 250000 events"), std::string::npos);
}

TEST(ReplayScript, RefusesMoreOutputsThanTheCapsAtTheLineThatPassesThem) {
  // A comment first, so the line counts are not event counts.
  auto lines = [](std::size_t count, const std::string& event) {
    std::string text = "# outputs\n";
    for (std::size_t i = 0; i < count; ++i) text += "0 " + event + "\n";
    return text;
  };
  struct Case {
    std::string text;
    engine::Size view;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {lines(1001, "screenshot s.png"), {16, 16}, 1002, "more than 1000 screenshots"},
      {lines(1001, "dump d.json"), {16, 16}, 1002, "more than 1000 dumps"},
      {lines(129, "screenshot s.png"), {4096, 2048}, 130, "more than 1073741824 pixels"},
      {lines(3, "dump d.json") + lines(129, "screenshot s.png"),
       {4096, 2048},
       134,
       "more than 1073741824 pixels"},
      {lines(1, "screenshot s.png"), {8192, 8192}, 2, "view would hold more than 8388608 pixels"},
      {lines(1, "screenshot s.png"), {4097, 2048}, 2, "view would hold more than 8388608 pixels"},
  };
  for (const Case& c : cases) {
    auto result = parseReplayScript(c.text, c.view);
    EXPECT_FALSE(result.ok) << c.message;
    EXPECT_EQ(result.errorLine, c.line) << c.message;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
  }
  // Right at each cap the script is fine.
  EXPECT_TRUE(
      parseReplayScript(lines(1000, "screenshot s.png") + lines(1000, "dump d.json"), {16, 16}).ok);
  EXPECT_TRUE(parseReplayScript(lines(128, "screenshot s.png"), {4096, 2048}).ok);
  // A view too large for a screenshot is fine without one.
  EXPECT_TRUE(parseReplayScript(lines(3, "dump d.json"), {8192, 8192}).ok);
}

}  // namespace
