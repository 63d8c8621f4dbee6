// Roads arriving while the game runs: sound ones wait in the inbox, a broken one adds nothing
// and is noted once.
#include "RoadArrival.h"

#include <gtest/gtest.h>

#include "FootprintsFile.h"
#include "RoadCode.h"
#include "RoadLink.h"
#include "TestRoads.h"

namespace {

std::string typicalCode() {
  return sharing::encodeRoadCode(sharing_test::typicalRoad()).value();
}

TEST(RoadArrival, ALinkOrItsFragmentPutsItsRoadInTheInbox) {
  const std::string code = typicalCode();
  for (const std::string& text :
       {sharing::roadLink("https://trails.example/play/", code), "#road=" + code}) {
    SCOPED_TRACE(text);
    sharing::RoadInbox inbox;
    const sharing::Arrival arrival = sharing::receiveRoadLink(text, inbox);
    EXPECT_EQ(arrival.roads, 1u);
    EXPECT_EQ(arrival.fault, "");
    const std::vector<DrawnRoad> waiting = inbox.take();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(sharing::encodeRoadCode(waiting[0]), code);
    EXPECT_FALSE(inbox.takeRefused());
  }
}

TEST(RoadArrival, ABrokenLinkAddsNothingAndIsNotedOnce) {
  std::string changed = typicalCode();
  changed[10] = changed[10] == 'A' ? 'B' : 'A';
  const struct {
    const char* name;
    std::string text;
    const char* fault;
  } cases[] = {
      {"no code", "https://trails.example/play/#level=3", "the link holds no road code"},
      {"a character changed", "#road=" + changed, "the road code has a wrong checksum"},
      {"cut off", "#road=" + typicalCode().substr(0, 20), "the road code "},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    sharing::RoadInbox inbox;
    const sharing::Arrival arrival = sharing::receiveRoadLink(each.text, inbox);
    EXPECT_EQ(arrival.roads, 0u);
    EXPECT_EQ(arrival.fault.rfind(each.fault, 0), 0u) << arrival.fault;
    EXPECT_TRUE(inbox.empty());
    EXPECT_TRUE(inbox.takeRefused());
    EXPECT_FALSE(inbox.takeRefused());
  }
}

TEST(RoadArrival, AFileGivesAllItsRoadsOrNone) {
  const std::vector<DrawnRoad> roads = {sharing_test::typicalRoad(), sharing_test::largestRoad()};
  const std::string file = sharing::writeFootprints(roads).value();
  sharing::RoadInbox inbox;
  EXPECT_EQ(sharing::receiveRoadsFile(file, inbox).roads, 2u);
  EXPECT_EQ(inbox.take().size(), 2u);

  // The second code's last character changed: the first, sound road is not taken either.
  std::string damaged = file;
  const std::size_t end = damaged.find_last_not_of('\n');
  damaged[end] = damaged[end] == 'A' ? 'B' : 'A';
  const sharing::Arrival arrival = sharing::receiveRoadsFile(damaged, inbox);
  EXPECT_EQ(arrival.roads, 0u);
  EXPECT_EQ(arrival.fault.rfind("line 4: ", 0), 0u) << arrival.fault;
  EXPECT_TRUE(inbox.empty());
  EXPECT_TRUE(inbox.takeRefused());
}

}  // namespace
