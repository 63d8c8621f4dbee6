// The board as built for each level: pictures, footprints, markers, offsets and the Back key.
#include <cmath>

#include "DemoHand.h"
#include "GameFixture.h"
#include "Globals.h"
#include "LevelDef.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "TrailHint.h"
#include "engine/Particles.h"

namespace game_test {
namespace {

struct LevelLook {
  int level;
  const char* background;
  bool dark;
};

void PrintTo(const LevelLook& c, std::ostream* os) {
  *os << "level" << c.level;
}

class BoardLookTest : public GameTest, public ::testing::WithParamInterface<LevelLook> {};

TEST_P(BoardLookTest, ShowsTheLevelsPicturesFootprintsAndMarkers) {
  const LevelLook look = GetParam();
  const int L = look.level;
  launch();
  PlayBoard* board = openBoard(L);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->background->pictureName(), look.background);
  EXPECT_EQ(board->road->pictureName(), "Level" + std::to_string(L) + "road.png");
  EXPECT_EQ(board->objects->pictureName(), "Level" + std::to_string(L) + "objects.png");
  EXPECT_EQ(board->roadBorder, nullptr) << "no border on a wide screen";
  EXPECT_EQ(board->road->position(), (engine::Vec2{512, 436.91f}));

  // Guide footprints: the listed slots at their points and angles, no sprite for the rest; only
  // the first one visible. The only trail footprint is the see-through first.
  std::vector<bool> listed(PlayBoard::kStepSlots + 1, false);
  for (const GuidePoint& p : levelDef(L)->guidePoints) {
    listed[p.slot] = true;
    EXPECT_EQ(board->guideSteps[p.slot]->position(), (engine::Vec2{p.x, p.y})) << p.slot;
    EXPECT_EQ(board->guideSteps[p.slot]->rotation(), p.angle) << p.slot;
  }
  const engine::Color3 tint = look.dark ? engine::Color3{0, 0, 0} : engine::Color3{};
  for (int i = 1; i <= PlayBoard::kStepSlots; ++i) {
    engine::Sprite* guide = board->guideSteps[i];
    if (!listed[i]) {
      EXPECT_EQ(guide, nullptr) << i;
      continue;
    }
    EXPECT_EQ(guide->isVisible(), i == 1) << i;
    EXPECT_EQ(guide->pictureName(), "footstepswhite22.png");
    EXPECT_EQ(guide->color(), tint) << i;
    EXPECT_EQ(guide->scaleX(), 1.2f);
    EXPECT_EQ(guide->scaleY(), 1.2f);
    EXPECT_EQ(guide->localZOrder(), i == 1 ? 6 : 1) << "the first over the Start gate";
    EXPECT_EQ(board->trailSteps[i] != nullptr, i == 1) << i;
  }
  const engine::Sprite* first = board->trailSteps[1];
  EXPECT_EQ(first->pictureName(), "footstepswhite22.png");
  EXPECT_EQ(first->color(), tint);
  EXPECT_EQ(first->scaleX(), 1.2f);
  EXPECT_EQ(first->scaleY(), 1.2f);
  EXPECT_EQ(first->localZOrder(), 10);
  EXPECT_EQ(board->guideSteps[0], nullptr);
  EXPECT_EQ(board->guideSteps[PlayBoard::kStepSlots + 1], nullptr);
  EXPECT_EQ(board->trailSteps[1]->position(), board->guideSteps[1]->position());
  EXPECT_EQ(board->trailSteps[1]->opacity(), 0);
  EXPECT_TRUE(board->trailSteps[1]->isVisible());
  EXPECT_EQ(board->trail().newestStep(), 1);
  // The trail follows the level's own definition.
  EXPECT_EQ(board->trail().goalGuide(), levelDef(L)->goalSlot);
  EXPECT_EQ(board->trail().reach(), levelDef(L)->stepReach);

  // Markers hang from the middle of their top edge, turned as the level says.
  const LevelPoint start = levelDef(L)->start.position;
  const LevelPoint finish = levelDef(L)->finish.position;
  EXPECT_EQ(board->startMarker->pictureName(), "Start.png");
  EXPECT_EQ(board->startMarker->position(), (engine::Vec2{start.x, start.y}));
  EXPECT_EQ(board->startMarker->rotation(), levelDef(L)->start.angle);
  EXPECT_EQ(board->finishMarker->pictureName(), "Finish.png");
  EXPECT_EQ(board->finishMarker->position(), (engine::Vec2{finish.x, finish.y}));
  EXPECT_EQ(board->finishMarker->rotation(), levelDef(L)->finish.angle);
  EXPECT_EQ(board->startMarker->anchorPoint(), (engine::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(board->startMarker->localZOrder(), 5);
  EXPECT_EQ(board->finishMarker->localZOrder(), 5);

  // Everything but the background sits 9 lower.
  EXPECT_EQ(board->position().y, -9);
  EXPECT_EQ(board->background->position(), (engine::Vec2{512, 393}));
  EXPECT_EQ(board->scaleX(), 1);
  EXPECT_EQ(board->background->scaleX(), 1);
  EXPECT_TRUE(board->isScheduled("tick"));
}

INSTANTIATE_TEST_SUITE_P(Levels, BoardLookTest,
                         ::testing::Values(LevelLook{1, "Level12background.png", false},
                                           LevelLook{2, "Level12background.png", false},
                                           LevelLook{3, "Level345background.png", true},
                                           LevelLook{4, "Level345background.png", true},
                                           LevelLook{5, "Level345background.png", true},
                                           LevelLook{6, "Level678background.png", false},
                                           LevelLook{7, "Level678background.png", false},
                                           LevelLook{8, "Level678background.png", false},
                                           LevelLook{9, "Level910background.png", true},
                                           LevelLook{10, "Level910background.png", true}));

TEST_F(GameTest, BoardDrawsInItsLayers) {
  launch();
  PlayBoard* board = openBoard(1);
  const auto& kids = board->children();
  // Level 1 lists slots 1 to 114 but 90: guides 2 to 114 lie on the road, in slot order.
  ASSERT_GE(kids.size(), 120u);
  EXPECT_EQ(kids[0].get(), board->background);
  EXPECT_EQ(kids[1].get(), board->road);
  EXPECT_EQ(kids[2].get(), board->objects);
  EXPECT_EQ(kids[3].get(), board->guideSteps[2]);
  EXPECT_EQ(kids[90].get(), board->guideSteps[89]);
  EXPECT_EQ(kids[91].get(), board->guideSteps[91]);
  EXPECT_EQ(kids[114].get(), board->guideSteps[114]);
  EXPECT_EQ(kids[115].get(), board->startMarker);
  EXPECT_EQ(kids[116].get(), board->finishMarker);
  EXPECT_EQ(kids[117].get(), board->guideSteps[1]) << "the first footprint over the Start gate";
  EXPECT_EQ(kids[kids.size() - 3].get(), board->trailSteps[1]);
  EXPECT_EQ(kids[kids.size() - 2].get(), board->trailHint) << "the hint over the trail";
  EXPECT_EQ(kids.back().get(), board->demoHand) << "the hand over the hint";
}

// The Start gate hangs from its anchor and pulses down to 1.2 times its height; on no level
// may it hide the first footprint.
TEST_F(GameTest, TheStartGateNeverCoversTheFirstFootprint) {
  launch();
  for (int level = 1; level <= kLevelCount; ++level) {
    PlayBoard* board = openBoard(level);
    const engine::Sprite* first = board->guideSteps[1];
    ASSERT_TRUE(first->isVisible());
    EXPECT_GT(first->localZOrder(), board->startMarker->localZOrder()) << level;
    EXPECT_GT(first->opacity(), 0) << level;
    const auto& kids = board->children();
    for (const auto& kid : kids) {
      if (kid->localZOrder() <= first->localZOrder() || !dynamic_cast<engine::Sprite*>(kid.get())) {
        continue;
      }
      const engine::Rect box = kid->boundingBox();
      const engine::Rect mine = first->boundingBox();
      const bool overlaps = kid->isVisible() && box.minX() < mine.maxX() &&
                            mine.minX() < box.maxX() && box.minY() < mine.maxY() &&
                            mine.minY() < box.maxY();
      EXPECT_FALSE(overlaps && kid->opacity() > 0)
          << "level " << level << ": a " << kid->typeName() << " draws over it";
    }
  }
}

TEST_F(GameTest, MarkersPulseVerticallyEveryFourTenths) {
  launch();
  PlayBoard* board = openBoard(5);
  EXPECT_EQ(board->startMarker->rotation(), 270);
  EXPECT_EQ(board->finishMarker->rotation(), 0);
  wait(0.2 - 1.0 / 60);  // the board has stepped one frame already
  EXPECT_NEAR(board->startMarker->scaleY(), 1.2f, 1e-4);
  EXPECT_NEAR(board->finishMarker->scaleY(), 1.2f, 1e-4);
  EXPECT_EQ(board->startMarker->scaleX(), 1.0f);
  wait(0.2);
  EXPECT_NEAR(board->startMarker->scaleY(), 1.0f, 1e-4);
  wait(0.1);
  EXPECT_NEAR(board->startMarker->scaleY(), 1.1f, 1e-4);
}

TEST_F(GameTest, NarrowScreenSqueezesTheBoardAndShowsTheRoadBorder) {
  launch(1920, 1080);
  PlayBoard* board = openBoard(4);
  ASSERT_NE(board->roadBorder, nullptr);
  EXPECT_EQ(board->roadBorder->pictureName(), "road4border.png");
  EXPECT_EQ(board->roadBorder->position(), (engine::Vec2{512, 393}));
  EXPECT_EQ(board->roadBorder->localZOrder(), 1);
  EXPECT_EQ(board->children()[2].get(), board->roadBorder) << "drawn between road and objects";
  EXPECT_EQ(board->scaleX(), 0.75f);
  EXPECT_EQ(board->scaleY(), 1.0f);
  EXPECT_EQ(board->background->scaleX(), 1.35f);
  EXPECT_EQ(board->background->scaleY(), 1.0f);
  // The squeeze is about the centre: guide 1 shows a quarter closer to the middle.
  const engine::Vec2 guide = board->guideSteps[1]->position();
  const engine::Vec2 view = toView(*board->guideSteps[1]);
  EXPECT_NEAR(view.x, (512 + (guide.x - 512) * 0.75f) * 1920 / 1024, 0.01);
  EXPECT_NEAR(view.y, 1080 - (guide.y - 9) * 1080 / 768, 0.01);
}

TEST_F(GameTest, GuidePlacementFollowsTheBoardsOwnLevel) {
  launch();
  PlayBoard* board = openBoard(2);
  const engine::Vec2 before = board->guideSteps[1]->position();
  board->guideSteps[1]->setPosition(5, 5);
  currentLevel = 11;
  board->placeGuideFootprints();
  EXPECT_EQ(board->guideSteps[1]->position(), before) << "the shown level is not the board's";
}

TEST_F(GameTest, BackKeyClicksAndOpensTheLevelSelectAtOnce) {
  launch();
  openBoard(3);
  clearTrace();
  engine::Stage::instance().keyReleased(engine::KeyCode::Other);
  frames(1);
  EXPECT_NE(screen<PlayBoard>(), nullptr) << "other keys do nothing";
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  EXPECT_EQ(count("effect play click.mp3"), 1);
  frames(1);
  EXPECT_NE(screen<LevelSelect>(), nullptr);
  EXPECT_EQ(currentLevel, 3);
}

TEST_F(GameTest, NoBoardForALevelThatIsNeitherBuiltNorKeptTheLevelSelectOpensInstead) {
  launch();
  for (int level : {0, 11, -3}) {
    currentLevel = level;
    EXPECT_EQ(PlayBoard::create(), nullptr) << level;
    clearTrace();
    engine::Stage::instance().replaceScene(PlayBoard::createScene());
    frames(1);
    EXPECT_EQ(screenType(), "LevelScreen") << level;
    EXPECT_EQ(count("log No board for level " + std::to_string(level)), 1);
    EXPECT_GE(currentLevel, 1);
    EXPECT_LE(currentLevel, 11) << "the ten levels' pages and the corner's";
  }
}

}  // namespace
}  // namespace game_test
