// Road codes: round trips of roads of every shape, and the codes the decoder must refuse.
#include "RoadCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base64Url.h"
#include "TestRoads.h"

namespace {

using sharing::decodeRoadCode;
using sharing::encodeRoadCode;
using sharing::RoadCodeError;
using sharing_test::handMadeCode;
using sharing_test::line;
using Bytes = std::vector<std::uint8_t>;

bool sameRoad(const DrawnRoad& a, const DrawnRoad& b) {
  if (a.ground != b.ground || a.strokes.size() != b.strokes.size()) return false;
  if (a.finish.has_value() != b.finish.has_value()) return false;
  if (a.finish && (a.finish->x != b.finish->x || a.finish->y != b.finish->y)) return false;
  for (std::size_t s = 0; s < a.strokes.size(); ++s) {
    if (a.strokes[s].size() != b.strokes[s].size()) return false;
    for (std::size_t i = 0; i < a.strokes[s].size(); ++i) {
      if (a.strokes[s][i].x != b.strokes[s][i].x || a.strokes[s][i].y != b.strokes[s][i].y) {
        return false;
      }
    }
  }
  return true;
}

DrawnRoad withFinish(DrawnRoad road, LevelPoint finish) {
  road.finish = finish;
  return road;
}

DrawnRoad oneStroke(RoadGround ground, RoadStroke stroke) {
  DrawnRoad road;
  road.ground = ground;
  road.strokes = {std::move(stroke)};
  return road;
}

TEST(RoadCode, RoadsOfEveryShapeComeBackAndCodeToTheSameCode) {
  const struct {
    const char* name;
    DrawnRoad road;
  } kCases[] = {
      {"one stroke of two points", oneStroke(RoadGround::Meadow, {{10, 20}, {300, 20}})},
      {"typical, Finish at the longest branch's end", sharing_test::typicalRoad()},
      {"typical, Finish tapped", withFinish(sharing_test::typicalRoad(), {656, 608})},
      {"the board's corners",
       oneStroke(RoadGround::Autumn, {{0, 0}, {1024, 0}, {1024, 768}, {0, 768}, {0, 0}})},
      {"Finish in a corner",
       withFinish(oneStroke(RoadGround::Winter, line(0, 0, 2, 2, 64)), {0, 0})},
      {"the most strokes and points", sharing_test::largestRoad()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> code = encodeRoadCode(c.road);
    ASSERT_TRUE(code);
    EXPECT_LE(code->size(), sharing::kMaxRoadCodeLength);
    const sharing::DecodedRoad decoded = decodeRoadCode(*code);
    ASSERT_EQ(decoded.error, RoadCodeError::None);
    ASSERT_TRUE(decoded.road);
    EXPECT_TRUE(sameRoad(*decoded.road, c.road));
    EXPECT_EQ(encodeRoadCode(*decoded.road), code);
  }
}

TEST(RoadCode, ATypicalRoadFitsAChatMessage) {
  const std::optional<std::string> code = encodeRoadCode(sharing_test::typicalRoad());
  ASSERT_TRUE(code);
  EXPECT_LE(code->size(), 300u) << *code;
}

TEST(RoadCode, PointsOffTheGridLandOnTheNearestGridPoint) {
  const DrawnRoad road =
      withFinish(oneStroke(RoadGround::Farm, {{10.4f, 20.9f}, {1023.2f, 767.7f}}), {0.9f, 3.1f});
  const sharing::DecodedRoad decoded = decodeRoadCode(encodeRoadCode(road).value());
  ASSERT_TRUE(decoded.road);
  const DrawnRoad expected =
      withFinish(oneStroke(RoadGround::Farm, {{10, 20}, {1024, 768}}), {0, 4});
  EXPECT_TRUE(sameRoad(*decoded.road, expected));
}

TEST(RoadCode, AVersionOneCodeOfAnEarlierGameKeepsDecoding) {
  // Written once by version 1 and kept: a Farm road of one stroke (10, 20) to (300, 20), its
  // Finish at (300, 20).
  const std::string kept = handMadeCode(1, {0x81, 1, 2, 10, 20, 0xa2, 0x02, 0, 0x96, 0x01, 10});
  const sharing::DecodedRoad decoded = decodeRoadCode(kept);
  ASSERT_TRUE(decoded.road) << sharing::describeRoadCodeError(decoded.error);
  const DrawnRoad expected =
      withFinish(oneStroke(RoadGround::Farm, {{10, 20}, {300, 20}}), {300, 20});
  EXPECT_TRUE(sameRoad(*decoded.road, expected));
  EXPECT_EQ(encodeRoadCode(expected), kept);
}

std::string withCharacter(std::string code, std::size_t at, char character) {
  code[at] = character;
  return code;
}

/// `code` (of 4n + 2 or 4n + 3 characters) with the lowest spare bit of its last character set.
std::string withSpareBit(std::string code) {
  EXPECT_NE(code.size() % 4, 0u);
  // Spare bits are the low ones, so the character is even in the alphabet and the next is odd.
  ++code.back();
  return code;
}

TEST(RoadCode, BadCodesAreRefusedWithWhatIsWrong) {
  const std::string good = encodeRoadCode(sharing_test::typicalRoad()).value();
  // A body: Meadow, no Finish, one stroke of two points (0, 0) and (2, 0).
  const Bytes fine = {0, 1, 2, 0, 0, 2, 0};
  const struct {
    const char* name;
    std::string code;
    RoadCodeError error;
  } kCases[] = {
      {"empty", "", RoadCodeError::NotACode},
      {"not base64url", good.substr(0, 20) + "+/" + good.substr(22), RoadCodeError::NotACode},
      {"a space inside", withCharacter(good, 30, ' '), RoadCodeError::NotACode},
      {"padding", good + "==", RoadCodeError::NotACode},
      {"one character", "A", RoadCodeError::Truncated},
      {"cut off", good.substr(0, good.size() - 8), RoadCodeError::Truncated},
      {"cut to a lone character", good.substr(0, 4 * 5 + 1), RoadCodeError::Truncated},
      {"a character changed", withCharacter(good, 40, good[40] == 'A' ? 'B' : 'A'),
       RoadCodeError::BadChecksum},
      {"more after the checksum", good + "AAAA", RoadCodeError::NotACode},
      {"spare bits set", withSpareBit(handMadeCode(1, fine)), RoadCodeError::NotACode},
      {"version 0", handMadeCode(0, fine), RoadCodeError::WrongVersion},
      {"version 2", handMadeCode(2, fine), RoadCodeError::WrongVersion},
      {"version 255", handMadeCode(255, fine), RoadCodeError::WrongVersion},
      {"longer than any code", std::string(sharing::kMaxRoadCodeLength + 1, 'A'),
       RoadCodeError::Oversized},
      {"a ground the game lacks", handMadeCode(1, {7, 1, 2, 0, 0, 2, 0}), RoadCodeError::NotACode},
      {"flags no version has", handMadeCode(1, {0x40, 1, 2, 0, 0, 2, 0}), RoadCodeError::NotACode},
      {"no strokes", handMadeCode(1, {0, 0}), RoadCodeError::NotACode},
      {"a stroke of one point", handMadeCode(1, {0, 1, 1, 0, 0}), RoadCodeError::NotACode},
      {"255 strokes", handMadeCode(1, {0, 255, 2, 0, 0, 2, 0}), RoadCodeError::Oversized},
      {"17 strokes", handMadeCode(1, {0, 17, 2, 0, 0, 2, 0}), RoadCodeError::Oversized},
      {"a stroke of 65 points", handMadeCode(1, {0, 1, 65, 0, 0, 2, 0}), RoadCodeError::Oversized},
      {"fewer points than counted", handMadeCode(1, {0, 1, 3, 0, 0, 2, 0}),
       RoadCodeError::NotACode},
      {"bytes after the road", handMadeCode(1, {0, 1, 2, 0, 0, 2, 0, 9}), RoadCodeError::NotACode},
      {"a step left of the board", handMadeCode(1, {0, 1, 2, 0, 0, 1, 0}),
       RoadCodeError::OffTheBoard},
      {"a step past the right edge", handMadeCode(1, {0, 1, 2, 0, 0, 0x82, 0x08, 0}),
       RoadCodeError::OffTheBoard},
      {"a step past the top", handMadeCode(1, {0, 1, 2, 0, 0, 0, 0x82, 0x06}),
       RoadCodeError::OffTheBoard},
      {"a Finish off the board", handMadeCode(1, {0x80, 1, 2, 0, 0, 2, 0, 0x81, 0x04, 0}),
       RoadCodeError::OffTheBoard},
      {"a Finish missing", handMadeCode(1, {0x80, 1, 2, 0, 0, 2, 0}), RoadCodeError::NotACode},
      {"a number in three bytes", handMadeCode(1, {0, 1, 2, 0x80, 0x80, 0x01, 0, 2, 0}),
       RoadCodeError::NotACode},
      {"a number in more bytes than it needs", handMadeCode(1, {0, 1, 2, 0x80, 0, 0, 2, 0}),
       RoadCodeError::NotACode},
      {"a length past the end", sharing::encodeBase64Url(Bytes{1, 0xff, 0x7f, 0, 1}),
       RoadCodeError::Truncated},
      {"a length cut in half", sharing::encodeBase64Url(Bytes{1, 0x80}), RoadCodeError::Truncated},
      {"only a version", sharing::encodeBase64Url(Bytes{1}), RoadCodeError::Truncated},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const sharing::DecodedRoad decoded = decodeRoadCode(c.code);
    EXPECT_FALSE(decoded.road);
    EXPECT_EQ(decoded.error, c.error) << sharing::describeRoadCodeError(decoded.error);
  }
}

TEST(RoadCode, RoadsNoCodeCanHoldAreRefusedWithWhy) {
  DrawnRoad tooMany;
  tooMany.strokes.assign(kMaxRoadStrokes + 1, line(0, 0, 2, 0, 2));
  const struct {
    const char* name;
    DrawnRoad road;
    RoadCodeError error;
  } kCases[] = {
      {"no strokes", DrawnRoad{}, RoadCodeError::NotACode},
      {"a stroke of one point", oneStroke(RoadGround::Meadow, {{1, 1}}), RoadCodeError::NotACode},
      {"too many strokes", tooMany, RoadCodeError::Oversized},
      {"too many points", oneStroke(RoadGround::Meadow, line(0, 0, 1, 1, kMaxStrokePoints + 1)),
       RoadCodeError::Oversized},
      {"a point left of the board", oneStroke(RoadGround::Meadow, {{-0.5f, 1}, {2, 2}}),
       RoadCodeError::OffTheBoard},
      {"a point above the board", oneStroke(RoadGround::Meadow, {{1, 1}, {2, 768.5f}}),
       RoadCodeError::OffTheBoard},
      {"a point not a number", oneStroke(RoadGround::Meadow, {{1, 1}, {std::nanf(""), 2}}),
       RoadCodeError::OffTheBoard},
      {"a Finish off the board",
       withFinish(oneStroke(RoadGround::Meadow, {{1, 1}, {2, 2}}), {1025, 0}),
       RoadCodeError::OffTheBoard},
      {"a ground the game lacks",
       oneStroke(static_cast<RoadGround>(kRoadGroundCount), {{1, 1}, {2, 2}}),
       RoadCodeError::NotACode},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sharing::checkCodableRoad(c.road), c.error);
    EXPECT_FALSE(encodeRoadCode(c.road));
  }
}

}  // namespace
