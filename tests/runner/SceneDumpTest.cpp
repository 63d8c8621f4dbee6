/*
 * Checks the JSON text that describes a scene. One test builds a small tree with awkward names and
 * numbers, dumps it, parses the text again and compares keys, order and values; the other dumps no
 * scene at all. The fixture gives the shared stage a headless drawing device before each test and
 * resets the stage afterwards, so nothing passes from one test to the next.
 */
#include "engine/SceneDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Json.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using runner_test::Json;

// Adds nothing to Layer and does not state its name, yet the dump must call it "Board", without
// the namespace around it.
class Board : public engine::Layer {};

// Compared as a whole list, so a key that is missing, extra or out of place fails.
const std::vector<std::string> kKeys = {"type",    "picture", "x",        "y",
                                        "scaleX",  "scaleY",  "rotation", "opacity",
                                        "visible", "z",       "actions",  "children"};

// Checks the node and then everything below it. ASSERT leaves only the current call, so the
// siblings of a bad node are still checked.
void expectExactKeys(const Json& node) {
  ASSERT_EQ(node.type, Json::Type::Object);
  EXPECT_EQ(node.keys(), kKeys);
  for (const Json& child : node["children"].items) expectExactKeys(child);
}

class SceneDump : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto device = engine::sdl::createHeadlessDevice(64, 48, error);
    ASSERT_TRUE(device) << error;
    engine::Stage::instance().setRenderDevice(std::move(device));
  }
  void TearDown() override { engine::Stage::instance().reset(); }
};

TEST_F(SceneDump, WritesEveryNodeWithExactlyTheDocumentedKeysInDrawOrder) {
  auto scene = engine::Scene::create();
  auto board = std::make_shared<Board>();
  ASSERT_TRUE(board->init());
  auto top = engine::Sprite::create("top.png");
  // Quotes and a backslash must be escaped in the JSON; after parsing, the name has to be the same
  // as here.
  auto back = engine::Sprite::create("say \"cheese\"\\.png");
  auto plain = engine::Node::create();
  // 0.1f is not exactly 0.1. The dump must write the short "0.1", not the long digits that show
  // when a float is widened to double.
  plain->setPosition(0.1f, -12.5f);
  plain->setScale(2.5f, 1e-7f);
  plain->setRotation(33.3f);
  plain->setOpacity(7);
  plain->setVisible(false);
  plain->runAction(engine::moveBy(1, {1, 1}));
  // The wait inside the repeat is not counted by itself, so the node reports 2 actions.
  plain->runAction(engine::repeatForever(engine::wait(1)));
  // Added in the order 2, -1, default, but dumped in draw order: back, plain, top. The default z
  // lies between the other two.
  board->addChild(top, 2);
  board->addChild(back, -1);
  board->addChild(plain);
  board->setPosition(1000, 488.02f);
  scene->addChild(board);

  auto json = runner_test::parseJson(engine::dumpScene(scene.get()));
  ASSERT_TRUE(json);
  expectExactKeys(*json);
  EXPECT_EQ((*json)["type"].text, "Scene");
  EXPECT_EQ((*json)["picture"].type, Json::Type::Null);
  const Json& layer = (*json)["children"].items.at(0);
  EXPECT_EQ(layer["type"].text, "Board");
  // Reading .text checks how the number is written: a whole number has no decimal point.
  EXPECT_EQ(layer["x"].text, "1000");
  EXPECT_EQ(layer["y"].text, "488.02");
  const auto& children = layer["children"].items;
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]["picture"].text, "say \"cheese\"\\.png");
  EXPECT_EQ(children[0]["z"].text, "-1");
  EXPECT_EQ(children[1]["type"].text, "Node");
  EXPECT_EQ(children[2]["type"].text, "Sprite");
  EXPECT_EQ(children[2]["picture"].text, "top.png");
  EXPECT_EQ(children[2]["z"].text, "2");

  const Json& node = children[1];
  EXPECT_EQ(node["x"].text, "0.1");
  EXPECT_EQ(node["y"].text, "-12.5");
  EXPECT_EQ(node["scaleX"].text, "2.5");
  // Compared by value, since 1e-7 can be written in more than one way.
  EXPECT_FLOAT_EQ(static_cast<float>(node["scaleY"].number), 1e-7f);
  EXPECT_EQ(node["rotation"].text, "33.3");
  EXPECT_EQ(node["opacity"].text, "7");
  EXPECT_EQ(node["visible"].type, Json::Type::Bool);
  EXPECT_FALSE(node["visible"].boolean);
  EXPECT_EQ(node["actions"].text, "2");
  EXPECT_TRUE(node["children"].items.empty());
}

TEST_F(SceneDump, NoSceneIsNull) {
  // Without a scene the text is still valid JSON: a plain null.
  auto json = runner_test::parseJson(engine::dumpScene(nullptr));
  ASSERT_TRUE(json);
  EXPECT_EQ(json->type, Json::Type::Null);
}

}  // namespace
