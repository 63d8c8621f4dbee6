#include "Navigation.h"

#include <array>
#include <utility>

#include "engine/Log.h"
#include "engine/Stage.h"

namespace {

using Builder = std::function<std::shared_ptr<engine::Scene>()>;

std::array<Builder, 4>& builders() {
  static std::array<Builder, 4> table;
  return table;
}

}  // namespace

void setScreenBuilder(ScreenName name, Builder build) {
  builders()[static_cast<std::size_t>(name)] = std::move(build);
}

std::shared_ptr<engine::Scene> buildScreen(ScreenName name) {
  const Builder& build = builders()[static_cast<std::size_t>(name)];
  if (build) return build();
  engine::log("No screen %d to go to", static_cast<int>(name));
  return engine::Scene::create();
}

void goToScreen(ScreenName name) {
  engine::Stage::instance().replaceScene(buildScreen(name));
}
