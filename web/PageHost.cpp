#include "PageHost.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "engine/HostDialogs.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace web {

namespace {

constexpr const char* kVoid = "()V";
constexpr const char* kText = "(Ljava/lang/String;)V";
constexpr const char* kString = "()Ljava/lang/String;";

// The road calls' halves in page.js.
EM_JS(void, shareLink, (const char* link), { Module.ftShareLink(UTF8ToString(link)); });
EM_JS(void, saveRoadsFile, (const char* text), { Module.ftSaveRoadsFile(UTF8ToString(text)); });
EM_JS(void, chooseRoadsFile, (), { Module.ftChooseRoadsFile(); });
// The page's address without its query or fragment: what a shared link opens. Freed by the
// caller.
EM_JS(char*, pageAddress, (), { return allocateUTF8(location.origin + location.pathname); });

// Offers the file at `path` to the browser's share sheet, or as a download where files cannot
// be shared (page.js); false when it cannot be read.
EM_JS(int, offerPicture, (const char* path, const char* mimeType),
      { return Module.ftOfferPicture(UTF8ToString(path), UTF8ToString(mimeType)) ? 1 : 0; });

// Covers the stopped game with the picture at `path`; a tap on it loads the page again.
EM_JS(void, showPlayAgain, (const char* path), { Module.ftShowPlayAgain(UTF8ToString(path)); });

// 53 bits from the browser's cryptographic source, exact in a double.
EM_JS(double, cryptoSeed, (), {
  const words = new Uint32Array(2);
  crypto.getRandomValues(words);
  return (words[0] & 0x1fffff) * 4294967296 + words[1];
});

// The play-again picture of the density the page draws at.
std::string playAgainPicture() {
  const auto file = engine::Stage::instance().files().preferredPicture(engine::kPlayAgainPicture);
  return file ? file->path : engine::kPlayAgainPicture;
}

}  // namespace

PageHost::PageHost(PageHostSettings settings)
    : settings_(std::move(settings)),
      gateSums_(std::make_shared<engine::GateSums>(
          settings_.gateSeed.value_or(static_cast<std::uint64_t>(cryptoSeed())))) {
  // The game's own gates ask the same sums as the share gate.
  engine::Stage::instance().setGateSums(gateSums_);
}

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
  if (method == "chooseRoadsFile") {
    if (settings_.headless) {
      engine::log("Import: a replay opens no file picker");
    } else {
      chooseRoadsFile();
    }
    return true;
  }
  return false;
}

bool PageHost::callStaticWithText(const std::string& classPath, const std::string& method,
                                  const std::string& signature, const std::string& text) {
  if (classPath != settings_.classPath || signature != kText) return false;
  const bool isLink = method == "shareRoadLink";
  if (!isLink && method != "saveRoadsFile") return false;
  if (settings_.headless) {
    engine::log("Share: %s offered to nobody (a replay sends nothing)",
                isLink ? "a road's link" : "a roads file");
  } else if (isLink) {
    shareLink(text.c_str());
  } else {
    saveRoadsFile(text.c_str());
  }
  return true;
}

std::optional<std::string> PageHost::callStaticString(const std::string& classPath,
                                                      const std::string& method,
                                                      const std::string& signature) {
  if (classPath != settings_.classPath || method != "appAddress" || signature != kString) {
    return std::nullopt;
  }
  char* address = pageAddress();
  std::string answer = address ? address : "";
  std::free(address);
  return answer;
}

std::optional<bool> PageHost::callStaticBoolean(const std::string&, const std::string&,
                                                const std::string&) {
  return std::nullopt;
}

void PageHost::exitDialog() {
  if (settings_.headless) {
    if (settings_.quitOnExitDialog && settings_.quit) settings_.quit();
    return;
  }
  // A tab cannot close itself: yes ends the game and leaves a way back into it.
  engine::showExitDialog([quit = settings_.quit](bool yes) {
    if (!yes) return;
    if (quit) quit();
    showPlayAgain(playAgainPicture().c_str());
  });
}

void PageHost::share() {
  // Nothing leaves the page before a grown-up has passed the gate, nor ever in a replay, where
  // the call is only recorded.
  engine::showShareGate(
      gateSums_, [picture = settings_.sharedPicture, headless = settings_.headless] {
        if (headless) {
          engine::log("Share: %s offered to nobody (a replay sends nothing)", picture.c_str());
          return;
        }
        if (!offerPicture(picture.c_str(), "image/png")) {
          engine::log("Share: no picture at %s", picture.c_str());
        }
      });
}

}  // namespace web
