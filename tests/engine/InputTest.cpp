#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace enginetest {
namespace {

using namespace engine;

// A tree whose listeners log their names:
//   layer L: children C (z -1), A (z 0), B (z 1), E (z 1, added after B); D is A's child.
// Topmost first: E, B, D, A, L, C.
class InputTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    Layer* layer = nullptr;
    stage().runWithScene(sceneWithLayer(&layer));
    nodes["L"] = layer;
    add(layer, "C", -1);
    add(layer, "A", 0);
    add(layer, "B", 1);
    add(layer, "E", 1);
    add(nodes["A"], "D", 0);
    for (const auto& [name, node] : nodes) listen(node, name);
  }
  void add(Node* parent, const std::string& name, int z) {
    auto node = Node::create();
    nodes[name] = node.get();
    parent->addChild(node, z);
  }
  void listen(Node* node, const std::string& name) {
    auto listener = std::make_unique<TouchListener>();
    listener->onBegan = [this, name](const Touch&) {
      log.push_back("began " + name);
      return claims.count(name) > 0;
    };
    listener->onMoved = [this, name](const Touch&) { log.push_back("moved " + name); };
    listener->onEnded = [this, name](const Touch&) { log.push_back("ended " + name); };
    listener->onCancelled = [this, name](const Touch&) { log.push_back("cancelled " + name); };
    listeners[name] = node->addTouchListener(std::move(listener));
  }
  std::vector<std::string> tap() {
    log.clear();
    stage().touchBegan({10, 10});
    stage().touchMoved({12, 12});
    stage().touchEnded({12, 12});
    return log;
  }

  std::map<std::string, Node*> nodes;
  std::map<std::string, TouchListener*> listeners;
  std::set<std::string> claims;
  std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(InputTest, OfferedTopmostFirstAcrossParentsAndZOrders) {
  EXPECT_EQ(tap(), (Lines{"began E", "began B", "began D", "began A", "began L", "began C"}));
}

TEST_F(InputTest, SwallowingClaimerStopsTheOfferAndAloneHearsTheTouch) {
  claims = {"A", "L"};
  listeners["A"]->setSwallowTouches(true);
  EXPECT_EQ(tap(), (Lines{"began E", "began B", "began D", "began A", "moved A", "ended A"}));
}

TEST_F(InputTest, NonSwallowingClaimersAllHearMovesAndEnds) {
  claims = {"B", "L"};
  listeners["L"]->setSwallowTouches(true);
  EXPECT_EQ(tap(), (Lines{"began E", "began B", "began D", "began A", "began L", "moved B",
                          "moved L", "ended B", "ended L"}));
}

TEST_F(InputTest, DisabledListenersAreSkippedButAClaimedTouchStillEnds) {
  claims = {"D"};
  listeners["D"]->setSwallowTouches(true);
  listeners["E"]->setEnabled(false);
  listeners["B"]->setEnabled(false);
  log.clear();
  stage().touchBegan({1, 1});
  listeners["D"]->setEnabled(false);
  stage().touchMoved({2, 2});
  stage().touchEnded({2, 2});
  EXPECT_EQ(log, (Lines{"began D", "ended D"}));
}

TEST_F(InputTest, InvisibleNodesStillHearButNodesOffStageDoNot) {
  nodes["E"]->setVisible(false);
  nodes["A"]->removeFromParent();  // takes D with it
  EXPECT_EQ(tap(), (Lines{"began E", "began B", "began L", "began C"}));
}

TEST_F(InputTest, AClaimerThatLeavesTheSceneHearsNothingMore) {
  claims = {"B"};
  auto keep = nodes["B"]->shared_from_this();
  log.clear();
  stage().touchBegan({1, 1});
  keep->removeFromParent();
  stage().touchMoved({2, 2});
  stage().touchEnded({2, 2});
  EXPECT_EQ(log, (Lines{"began E", "began B", "began D", "began A", "began L", "began C"}));
}

TEST_F(InputTest, ASceneReplacedFromItsOwnHandlerFinishesAndIsReleasedAtTheSwap) {
  Layer* next = nullptr;
  auto scene = sceneWithLayer(&next);
  int nextHeard = 0;
  auto nextListener = std::make_unique<TouchListener>();
  nextListener->onBegan = [&](const Touch&) { return ++nextHeard > 0; };
  next->addTouchListener(std::move(nextListener));

  std::weak_ptr<Node> old = nodes["L"]->shared_from_this();
  listeners["B"]->onBegan = [&](const Touch&) {
    stage().replaceScene(scene);
    // The handler still works on its own layer, which is alive until the swap.
    nodes["B"]->setPosition(5, 5);
    log.push_back("replaced");
    return true;
  };
  EXPECT_EQ(tap(), (Lines{"began E", "replaced"}));
  EXPECT_FALSE(old.expired());
  stage().keyReleased(KeyCode::Back);  // the old scene hears no keys either
  stage().step(1.0f / 60.0f);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(stage().runningScene(), scene.get());
  stage().touchBegan({1, 1});
  EXPECT_EQ(nextHeard, 1);
  EXPECT_EQ(traced("scene"), (Lines{"Layer", "Layer"}));
}

TEST_F(InputTest, AHandlerMayRemoveItsOwnNodeOrReplaceItself) {
  claims = {"E", "B"};
  listeners["E"]->onBegan = [this](const Touch&) {
    nodes["E"]->removeFromParent();  // its last owner: the node goes now
    log.push_back("E gone");
    return true;
  };
  listeners["B"]->onMoved = [this](const Touch&) {
    listeners["B"]->onMoved = [this](const Touch&) { log.push_back("new moved B"); };
    log.push_back("old moved B");
  };
  EXPECT_EQ(tap(), (Lines{"E gone", "began B", "began D", "began A", "began L", "began C",
                          "old moved B", "ended B"}));
  stage().touchBegan({1, 1});
  stage().touchMoved({1, 1});
  EXPECT_EQ(log.back(), "new moved B");
}

TEST_F(InputTest, OnlyTheFirstFingerDownIsOfferedToSingleFingerListeners) {
  claims = {"B", "L"};
  listeners["L"]->setEveryFinger(true);
  listeners["L"]->onMoved = [this](const Touch& t) {
    log.push_back("moved L finger " + std::to_string(t.id) + " from " +
                  std::to_string(static_cast<int>(t.startViewLocation.x)));
  };
  log.clear();
  stage().touchBegan({1, 1}, 0);  // a palm, first on the screen
  stage().touchBegan({5, 5}, 3);
  stage().touchMoved({6, 6}, 3);
  stage().touchMoved({2, 2}, 0);
  stage().touchEnded({6, 6}, 3);
  stage().touchEnded({2, 2}, 0);
  stage().touchMoved({9, 9}, 3);  // lifted: its stray moves go nowhere
  const Lines firstFinger{"began E", "began B", "began D", "began A", "began L", "began C"};
  Lines expected = firstFinger;
  for (const char* line : {"began L", "moved L finger 3 from 5", "moved B",
                           "moved L finger 0 from 1", "ended L", "ended B", "ended L"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(log, expected);

  // With the first finger lifted while another is held, the next one down is first again.
  log.clear();
  stage().touchBegan({1, 1}, 0);
  stage().touchBegan({5, 5}, 3);
  stage().touchEnded({1, 1}, 0);
  stage().touchBegan({7, 7}, 4);
  expected = firstFinger;
  expected.push_back("began L");
  expected.insert(expected.end(), {"ended B", "ended L"});
  expected.insert(expected.end(), firstFinger.begin(), firstFinger.end());
  EXPECT_EQ(log, expected);
}

TEST_F(InputTest, ASwallowingEveryFingerListenerKeepsALaterFingerFromThoseBelowIt) {
  claims = {"E", "L"};
  listeners["E"]->setEveryFinger(true);
  listeners["L"]->setEveryFinger(true);
  stage().touchBegan({1, 1}, 0);
  log.clear();
  stage().touchBegan({5, 5}, 1);
  listeners["E"]->setSwallowTouches(true);
  stage().touchBegan({6, 6}, 2);
  EXPECT_EQ(log, (Lines{"began E", "began L", "began E"}));
}

TEST_F(InputTest, AnOverlayCancelsEveryFingerTheSceneHolds) {
  claims = {"L"};
  listeners["L"]->setEveryFinger(true);
  stage().touchBegan({1, 1}, 0);
  stage().touchBegan({5, 5}, 7);
  log.clear();
  stage().showOverlay(Node::create());
  stage().touchMoved({2, 2}, 0);
  stage().touchEnded({6, 6}, 7);
  EXPECT_EQ(log, (Lines{"cancelled L", "cancelled L"}));
  stage().closeOverlay();
}

TEST_F(InputTest, KeysReachEveryEnabledListenerTopmostFirst) {
  Lines heard;
  for (const std::string name : {"L", "B", "C", "D"}) {
    auto listener = std::make_unique<KeyListener>();
    listener->onReleased = [&heard, name](KeyCode key) {
      heard.push_back(name + (key == KeyCode::Back ? " back" : " other"));
    };
    KeyListener* added = nodes[name]->addKeyListener(std::move(listener));
    if (name == "C") added->setEnabled(false);
  }
  stage().keyReleased(KeyCode::Back);
  EXPECT_EQ(heard, (Lines{"B back", "D back", "L back"}));
}

}  // namespace
}  // namespace enginetest
