// The grown-ups' corner reached as a grown-up reaches it (the level select's last page, the
// gate typed on its keys), roads drawn on its canvas in view pixels, tried on the real board and
// kept: what the corner's tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DrawnLevels.h"
#include "GameFixture.h"
#include "Globals.h"
#include "GrownUpsCorner.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "RoadCanvas.h"
#include "engine/HostDialogs.h"
#include "engine/Stage.h"

namespace game_test {

inline constexpr std::uint64_t kGateSeed = 2027;
inline constexpr int kCornerPage = 11;

using Path = std::vector<LevelPoint>;

// A road along the bottom of the board and a branch up from its middle.
inline const Path kMainRoad{{150, 200}, {850, 200}};
inline const Path kBranch{{500, 200}, {500, 400}, {700, 600}};

inline const engine::Node* findPicture(const engine::Node& node, const std::string& picture) {
  if (node.pictureName() == picture) return &node;
  for (const auto& child : node.children()) {
    if (const engine::Node* found = findPicture(*child, picture)) return found;
  }
  return nullptr;
}

// The gate's key whose glyph is `digit`.
inline const engine::Node* keyOf(const engine::Node& overlay, int digit) {
  const std::string glyph = "HostDigit" + std::to_string(digit) + ".png";
  std::vector<const engine::Node*> stack{&overlay};
  while (!stack.empty()) {
    const engine::Node* node = stack.back();
    stack.pop_back();
    if (node->pictureName() == "HostKey.png" && findPicture(*node, glyph)) return node;
    for (const auto& child : node->children()) stack.push_back(child.get());
  }
  return nullptr;
}

class CornerTest : public GameTest {
 public:
  void launchWithGate(int width = 1024, int height = 768) {
    launch(width, height);
    engine::Stage::instance().setGateSums(std::make_shared<engine::GateSums>(kGateSeed));
    expectedSums_ = engine::GateSums(kGateSeed);
  }

  /// Taps the pencil on the level select's last page; the gate opens.
  void tapPencil() {
    LevelSelect* levels = openLevelSelect(kCornerPage + static_cast<int>(keptCount()));
    ASSERT_NE(levels, nullptr);
    wait(0.6);
    tap(*levels->levelPanels[levels->pageCount()]);
    frames(1);
    ASSERT_NE(engine::Stage::instance().overlay(), nullptr) << "the pencil opened no gate";
  }

  /// Types `answer` on the gate shown.
  void typeOnGate(int answer) {
    const engine::Node* overlay = engine::Stage::instance().overlay();
    ASSERT_NE(overlay, nullptr);
    for (int digit : {answer / 10, answer % 10}) {
      const engine::Node* key = keyOf(*overlay, digit);
      ASSERT_NE(key, nullptr) << digit;
      tap(*key);
      frames(1);
    }
  }

  GrownUpsCorner* openCorner() {
    tapPencil();
    typeOnGate(expectedSums_.next().total());
    wait(0.2);
    return screen<GrownUpsCorner>();
  }

  engine::Vec2 onCanvas(LevelPoint p) {
    return toView(*screen<GrownUpsCorner>()->canvas, {p.x, p.y});
  }

  /// A finger drawing through `path` on the canvas, a move every 4 units, one a frame.
  void draw(const Path& path) {
    down(onCanvas(path.front()));
    frames(1);
    for (std::size_t k = 1; k < path.size(); ++k) {
      const LevelPoint a = path[k - 1];
      const LevelPoint b = path[k];
      const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 4) + 1;
      for (int s = 1; s <= steps; ++s) {
        const float t = static_cast<float>(s) / static_cast<float>(steps);
        move(onCanvas({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}));
        frames(1);
      }
    }
    up(onCanvas(path.back()));
    frames(1);
  }

  /// The board's trail traced from the Start to the Finish along the way ahead.
  void traceToFinish(PlayBoard& board) {
    std::vector<engine::Vec2> path{board.trail().guidePosition(1)};
    for (int slot : board.trail().wayAhead(PlayBoard::kStepSlots)) {
      path.push_back(board.trail().guidePosition(slot));
    }
    down(toView(board, path.front()));
    engine::Vec2 at = path.front();
    for (std::size_t k = 1; k < path.size() && !board.levelComplete; ++k) {
      const engine::Vec2 from = at;
      const int steps = std::max(1, static_cast<int>(std::ceil(from.distance(path[k]) / 4.0f)));
      for (int s = 1; s <= steps && !board.levelComplete; ++s) {
        at = from + (path[k] - from) * (static_cast<float>(s) / static_cast<float>(steps));
        move(toView(board, at));
        frames(1);
      }
    }
    up(toView(board, at));
    frames(1);
  }

  /// Tries the road on the canvas and plays it to the Finish: back in the corner.
  GrownUpsCorner* tryAndPlay(GrownUpsCorner& corner) {
    EXPECT_TRUE(corner.canTry());
    tap(*corner.tryButton);
    wait(0.5);
    PlayBoard* board = screen<PlayBoard>();
    EXPECT_NE(board, nullptr) << "Try opened no board";
    if (!board) return nullptr;
    EXPECT_EQ(currentLevel, kTriedRoadLevel);
    traceToFinish(*board);
    EXPECT_TRUE(board->levelComplete);
    wait(3.2);
    return screen<GrownUpsCorner>();
  }

  /// Keeps the branching road on `ground`, drawn, tried and played, with the Finish at `finishX`
  /// on the main road, so each kept road differs.
  void keepARoad(float finishX, RoadGround ground = RoadGround::Meadow) {
    DrawnRoad road;
    road.ground = ground;
    road.strokes = {roadStroke(kMainRoad), roadStroke(kBranch)};
    road.finish = LevelPoint{finishX, 200};
    DrawnLevels& levels = DrawnLevels::shared();
    levels.setDraft(road);
    const std::vector<RoadFault> faults = levels.tryDraft();
    ASSERT_TRUE(faults.empty()) << "the Finish at " << finishX << " breaks a rule";
    levels.triedToTheFinish();
    ASSERT_TRUE(levels.keepDraft());
  }

  static RoadStroke roadStroke(const Path& path) {
    RoadDrawing drawing;
    drawing.begin(path.front());
    for (std::size_t k = 1; k < path.size(); ++k) {
      for (int s = 1; s <= 50; ++s) {
        const float t = static_cast<float>(s) / 50;
        drawing.moveTo({path[k - 1].x + t * (path[k].x - path[k - 1].x),
                        path[k - 1].y + t * (path[k].y - path[k - 1].y)});
      }
    }
    drawing.lift();
    return drawing.road().strokes.at(0);
  }

  std::size_t keptCount() const { return DrawnLevels::shared().keptCount(); }

  engine::GateSums expectedSums_{kGateSeed};
};

}  // namespace game_test
