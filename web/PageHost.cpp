#include "PageHost.h"

#include <emscripten/emscripten.h>

#include "engine/Log.h"

namespace web {

namespace {

constexpr const char* kVoid = "()V";

EM_JS(int, confirmQuit, (), { return window.confirm("Quit?") ? 1 : 0; });

// Hands the file at `path` to the browser as a download (page.js); false when it cannot be read.
EM_JS(int, offerDownload, (const char* path, const char* mimeType),
      { return Module.ftOfferDownload(UTF8ToString(path), UTF8ToString(mimeType)) ? 1 : 0; });

}  // namespace

bool PageHost::callStaticVoid(const std::string& classPath, const std::string& method,
                              const std::string& signature) {
  if (classPath != settings_.classPath || signature != kVoid) return false;
  if (method == "showExitDialog") {
    exitDialog();
    return true;
  }
  if (method == "ShowShareDailog") {
    share();
    return true;
  }
  return false;
}

std::optional<bool> PageHost::callStaticBoolean(const std::string&, const std::string&,
                                                const std::string&) {
  return std::nullopt;
}

void PageHost::exitDialog() {
  const bool yes = settings_.headless ? settings_.quitOnExitDialog : confirmQuit() != 0;
  if (yes && settings_.quit) settings_.quit();
}

void PageHost::share() {
  if (!offerDownload(settings_.sharedPicture.c_str(), "image/png")) {
    engine::log("Share: no picture at %s", settings_.sharedPicture.c_str());
  }
}

}  // namespace web
