// The roads waiting for a grown-up: handed on once, in the order they came.
#include "RoadInbox.h"

#include <gtest/gtest.h>

#include "TestRoads.h"

namespace {

DrawnRoad roadOn(RoadGround ground) {
  DrawnRoad road = sharing_test::typicalRoad();
  road.ground = ground;
  return road;
}

TEST(RoadInbox, WaitingRoadsAreTakenOnceInTheOrderTheyCame) {
  sharing::RoadInbox inbox;
  EXPECT_TRUE(inbox.empty());
  inbox.add({roadOn(RoadGround::Farm), roadOn(RoadGround::Winter)});
  inbox.add({roadOn(RoadGround::Autumn)});
  EXPECT_EQ(inbox.size(), 3u);
  const std::vector<DrawnRoad> taken = inbox.take();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].ground, RoadGround::Farm);
  EXPECT_EQ(taken[1].ground, RoadGround::Winter);
  EXPECT_EQ(taken[2].ground, RoadGround::Autumn);
  EXPECT_TRUE(inbox.empty());
  EXPECT_TRUE(inbox.take().empty());
}

TEST(RoadInbox, RoadsAreTakenOneAtATimeAndAnArrivalIsToldOnce) {
  sharing::RoadInbox inbox;
  EXPECT_FALSE(inbox.takeArrived());
  inbox.add({roadOn(RoadGround::Farm), roadOn(RoadGround::Winter)});
  EXPECT_TRUE(inbox.takeArrived());
  inbox.add({});
  EXPECT_FALSE(inbox.takeArrived());
  EXPECT_EQ(inbox.takeNext()->ground, RoadGround::Farm);
  inbox.add({roadOn(RoadGround::Autumn)});
  EXPECT_TRUE(inbox.takeArrived());
  EXPECT_EQ(inbox.takeNext()->ground, RoadGround::Winter);
  EXPECT_EQ(inbox.takeNext()->ground, RoadGround::Autumn);
  EXPECT_FALSE(inbox.takeNext());
}

TEST(RoadInbox, TheSharedInboxIsOneForTheWholeGame) {
  sharing::RoadInbox& shared = sharing::RoadInbox::shared();
  shared.take();
  shared.add({roadOn(RoadGround::Meadow)});
  EXPECT_EQ(&shared, &sharing::RoadInbox::shared());
  EXPECT_EQ(sharing::RoadInbox::shared().take().size(), 1u);
}

}  // namespace
