#include "ExampleApplication.h"

#include "MakeApplication.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"

namespace example {

namespace {

constexpr engine::Size kDesignSize{1024, 768};
constexpr const char* kSharedFile = "Image_Save.png";
// The example's own host class; the desktop host answers its exit dialog and share calls there.
constexpr const char* kMeadowHostClass = "engine/example/MeadowHost";

std::shared_ptr<engine::Scene> meadowScene() {
  auto scene = engine::Scene::create();
  auto layer = ExampleLayer::create();
  if (!scene || !layer) return nullptr;
  scene->addChild(layer);
  return scene;
}

}  // namespace

engine::ApplicationNames ExampleApplication::names() const {
  return {"Engine Example", "engine-example"};
}

bool ExampleApplication::launched() {
  engine::Stage& stage = engine::Stage::instance();
  stage.view().setDesignSize(kDesignSize);
  stage.setFrameInterval(1.0 / 60.0);
  std::vector<std::string> paths = stage.files().searchPaths();
  paths.push_back(FT_EXAMPLE_PICTURES_DIR);
  stage.files().setSearchPaths(paths);
  stage.runWithScene(meadowScene());
  return true;
}

void ExampleApplication::enteredBackground() {
  engine::Stage& stage = engine::Stage::instance();
  stage.stopLoop();
  stage.audio().pauseMusic();
  stage.audio().pauseAllEffects();
}

void ExampleApplication::enteringForeground() {
  engine::Stage& stage = engine::Stage::instance();
  stage.startLoop();
  stage.audio().resumeMusic();
  stage.audio().resumeAllEffects();
}

std::shared_ptr<ExampleLayer> ExampleLayer::create() {
  auto layer = std::make_shared<ExampleLayer>();
  return layer->init() ? layer : nullptr;
}

bool ExampleLayer::init() {
  if (!Layer::init()) return false;
  auto sky = engine::Sprite::create("example-sky.png");
  auto star = engine::Sprite::create("example-star.png");
  auto ball = engine::Sprite::create("example-ball.png");
  auto shareButton = engine::Sprite::create("example-share.png");
  if (!sky || !star || !ball || !shareButton) return false;
  sky->setPosition(kDesignSize.width / 2, kDesignSize.height / 2);
  addChild(sky, -1);
  star->setPosition(200, 600);
  star->runAction(engine::repeatForever(
      engine::sequence({engine::scaleTo(0.5f, 1.3f), engine::scaleTo(0.5f, 1.0f)})));
  addChild(star);
  ball->setPosition(kBallStart);
  ball_ = ball.get();
  addChild(ball, 1);
  shareButton->setPosition(kSharePosition);
  shareButton_ = shareButton.get();
  addChild(shareButton, 2);
  hop();

  auto listener = std::make_unique<engine::TouchListener>();
  listener->setSwallowTouches(true);
  listener->onBegan = [this](const engine::Touch& touch) { return touchBegan(touch); };
  listener->onMoved = [this](const engine::Touch& touch) { touchMoved(touch); };
  listener->onEnded = [this](const engine::Touch& touch) { touchEnded(touch); };
  addTouchListener(std::move(listener));
  auto keys = std::make_unique<engine::KeyListener>();
  keys->onReleased = [](engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    engine::Stage::instance().host().callStaticVoid(kMeadowHostClass, "showExitDialog", "()V");
  };
  addKeyListener(std::move(keys));
  return true;
}

engine::Vec2 ExampleLayer::toLayer(const engine::Touch& touch) const {
  return convertToNodeSpace(engine::Stage::instance().view().viewToDesign(touch.viewLocation));
}

bool ExampleLayer::touchBegan(const engine::Touch& touch) {
  engine::Vec2 point = toLayer(touch);
  if (shareButton_->boundingBox().contains(point)) {
    share();
    return true;
  }
  dragging_ = true;
  ball_->stopAllActions();
  ball_->runAction(engine::moveTo(0.2f, point));
  return true;
}

void ExampleLayer::touchMoved(const engine::Touch& touch) {
  if (!dragging_) return;
  ball_->stopAllActions();
  ball_->setPosition(toLayer(touch));
}

void ExampleLayer::touchEnded(const engine::Touch& touch) {
  if (!dragging_) return;
  dragging_ = false;
  ball_->stopAllActions();
  ball_->setPosition(toLayer(touch));
  hop();
}

void ExampleLayer::hop() {
  ball_->runAction(engine::repeatForever(engine::jumpBy(0.8f, {0, 0}, 60, 1)));
}

/// Saves a picture of the meadow without the button, then offers it to the host.
void ExampleLayer::share() {
  if (sharing_) return;
  auto picture = engine::RenderPicture::create(static_cast<int>(kDesignSize.width),
                                               static_cast<int>(kDesignSize.height));
  if (!picture) return;
  sharing_ = true;
  shareButton_->setVisible(false);
  picture->begin();
  picture->drawNode(*this);
  picture->end();
  shareButton_->setVisible(true);
  std::weak_ptr<ExampleLayer> self = std::static_pointer_cast<ExampleLayer>(shared_from_this());
  picture->saveToFile(kSharedFile, [self](const std::string&, bool ok) {
    auto layer = self.lock();
    if (!layer) return;
    layer->sharing_ = false;
    if (ok) {
      engine::Stage::instance().host().callStaticVoid(kMeadowHostClass, "ShowShareDailog", "()V");
    }
  });
}

}  // namespace example

std::unique_ptr<engine::Application> makeApplication() {
  return std::make_unique<example::ExampleApplication>();
}

const char* applicationHostClass() {
  return example::kMeadowHostClass;
}
