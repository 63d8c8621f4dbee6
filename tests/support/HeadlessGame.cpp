#include "HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DesktopHost.h"
#include "DrawnLevels.h"
#include "GameSounds.h"
#include "Globals.h"
#include "HostBridge.h"
#include "LaunchPlan.h"
#include "engine/HeadlessRunner.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace harness {

void resetGlobals() {
  currentLevel = 1;
  isNarrowScreen = false;
  narrowScreenOffset = 0;
  effectsMuted = false;
  musicMuted = false;
  earnedStars = 0;
  DrawnLevels::shared().close();
}

std::filesystem::path makeTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

bool useHeadlessScreen(int width, int height, std::string& error) {
  auto device = engine::sdl::createHeadlessDevice(width, height, error);
  if (!device) return false;
  engine::Stage& stage = engine::Stage::instance();
  stage.setRenderDevice(std::move(device));
  stage.view().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
  return true;
}

float pictureDensityFor(int width, int height) {
  return desktop::pictureDensityFor({static_cast<float>(width), static_cast<float>(height)});
}

std::unique_ptr<engine::HostChannel> answeringHost(std::function<void()> onExitDialog,
                                                   std::function<void()> onShare) {
  auto host = std::make_unique<desktop::DesktopHost>();
  host->addVoid(kHostActivityClass, "showExitDialog", "()V", std::move(onExitDialog));
  host->addVoid(kHostActivityClass, "ShowShareDailog", "()V", std::move(onShare));
  return host;
}

std::unique_ptr<engine::HostChannel> launcherHost(desktop::GameHostSettings settings) {
  auto host = std::make_unique<desktop::DesktopHost>();
  desktop::addGameHostCalls(*host, kHostActivityClass, std::move(settings));
  return host;
}

void stepFrame() {
  engine::Stage& stage = engine::Stage::instance();
  stage.step(static_cast<float>(engine::HeadlessRunner::kFrameSeconds));
  if (stage.wantsDraw()) stage.draw();
}

void frames(int n) {
  for (int i = 0; i < n; ++i) stepFrame();
}

void wait(double seconds) {
  frames(static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)));
}

engine::Node* rootLayer() {
  engine::Scene* scene = engine::Stage::instance().runningScene();
  if (!scene || scene->children().empty()) return nullptr;
  return scene->children().front().get();
}

engine::Vec2 designToView(engine::Vec2 design) {
  const engine::Stage& stage = engine::Stage::instance();
  return {design.x * stage.view().scaleX(),
          stage.view().frameSize().height - design.y * stage.view().scaleY()};
}

engine::Vec2 toView(const engine::Node& node, engine::Vec2 local) {
  return designToView(node.convertToWorldSpace(local));
}

engine::Vec2 viewCentre(const engine::Node& node) {
  const engine::Rect box = node.boundingBox();
  const engine::Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
  return node.parent() ? toView(*node.parent(), centre) : designToView(centre);
}

std::string withoutTime(const std::string& line) {
  return line.substr(line.find(' ') + 1);
}

int countEvent(const std::vector<std::string>& trace, const std::string& event) {
  return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
    return withoutTime(line) == event;
  }));
}

}  // namespace harness
