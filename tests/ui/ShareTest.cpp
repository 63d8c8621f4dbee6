// Share: the board drawn without the panel's buttons into "Image_Save.png" in the writable
// folder, then exactly one share call; no call when the picture cannot be written.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "UiFixture.h"
#include "engine/RenderPicture.h"

namespace ui_test {
namespace {

// The Settings button's centre on the board (the board stands 9 units low), in picture pixels.
constexpr int kSettingX = 47;
constexpr int kSettingRow = 768 - (719 - 9);
constexpr int kHalfButton = 28;

engine::PixelImage readPng(const std::string& path) {
  engine::PixelImage image;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return image;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    std::copy(row, row + rgba->w * 4,
              image.rgba.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return image;
}

// Pixels that differ between `a` and `b` in the square of `half` around (x, row).
int differences(const engine::PixelImage& a, const engine::PixelImage& b, int x, int row,
                int half) {
  int n = 0;
  for (int r = row - half; r <= row + half; ++r) {
    for (int c = x - half; c <= x + half; ++c) {
      const std::size_t i = (static_cast<std::size_t>(r) * a.width + c) * 4;
      n += !std::equal(a.rgba.begin() + i, a.rgba.begin() + i + 4, b.rgba.begin() + i);
    }
  }
  return n;
}

// The board as it stands now, drawn with or without the panel's buttons.
engine::PixelImage drawBoard(PlayBoard& board, SettingsPanel& panel, bool withButtons) {
  auto picture = engine::RenderPicture::create(1024, 768);
  picture->begin();
  panel.buttonMenu->setVisible(withButtons);
  picture->drawNode(board);
  panel.buttonMenu->setVisible(true);
  picture->end();
  return picture->pixels();
}

class ShareTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    launchWithHost();
    board_ = openBoard(1);
    ASSERT_NE(board_, nullptr);
    unfold();
  }
  std::string savedPath() const {
    return engine::Stage::instance().files().writablePath() + "Image_Save.png";
  }
  PlayBoard* board_ = nullptr;
};

TEST_F(ShareTest, SavesTheBoardWithoutTheButtonsThenOffersItExactlyOnce) {
  SettingsPanel* p = panel();
  clearTrace();
  tap(*p->shareButton);
  // Drawn now, exactly as the board stands: compare before any frame moves it on.
  const engine::PixelImage bare = drawBoard(*board_, *p, false);
  const engine::PixelImage dressed = drawBoard(*board_, *p, true);
  const std::string folder = engine::Stage::instance().files().writablePath();
  EXPECT_EQ(count("log Path is => " + folder), 1);
  EXPECT_FALSE(std::filesystem::exists(savedPath())) << "written with the next frame";
  EXPECT_TRUE(hostCalls_.empty());

  frames(1);
  EXPECT_EQ(hostCalls_, (std::vector<std::string>{"ShowShareDailog"}));
  EXPECT_EQ(pictureAtShare_, (std::vector<bool>{true}))
      << "the file is there when the host is asked";
  const auto e = events();
  const int saved = indexOf(e, "picture saved Image_Save.png");
  ASSERT_GE(saved, 0);
  EXPECT_GT(indexOf(e, "host ShowShareDailog ()V called", saved), saved);
  frames(60);
  EXPECT_EQ(hostCalls_.size(), 1u);
  EXPECT_EQ(count("host ShowShareDailog ()V called"), 1);

  const engine::PixelImage image = readPng(savedPath());
  ASSERT_EQ(image.width, 1024);
  ASSERT_EQ(image.height, 768);
  EXPECT_EQ(image.rgba, bare.rgba) << "the whole board, and nothing of the panel";
  EXPECT_GT(differences(dressed, bare, kSettingX, kSettingRow, kHalfButton), 1000)
      << "the Settings button does stand there on screen";
  // Independent of the capture path: away from the panel the picture matches the screen.
  const engine::PixelImage view = engine::Stage::instance().renderDevice()->readViewPixels();
  ASSERT_EQ(view.width, 1024);
  EXPECT_EQ(differences(image, view, 512, 400, 60), 0);
  EXPECT_GT(differences(image, view, kSettingX, kSettingRow, kHalfButton), 1000);
  const std::size_t centre = (static_cast<std::size_t>(384) * 1024 + 512) * 4;
  EXPECT_EQ(image.rgba[centre + 3], 255) << "the board is opaque";
}

TEST_F(ShareTest, ASecondShareReplacesThePicture) {
  SettingsPanel* p = panel();
  tap(*p->shareButton);
  frames(1);
  const auto first = std::filesystem::last_write_time(savedPath());
  wait(0.5);
  tap(*p->shareButton);
  frames(1);
  EXPECT_EQ(hostCalls_.size(), 2u);
  EXPECT_EQ(pictureAtShare_, (std::vector<bool>{true, true}));
  EXPECT_GE(std::filesystem::last_write_time(savedPath()), first);
  std::set<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(engine::Stage::instance().files().writablePath())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"Image_Save.png", "store.txt"}))
      << "no temporary file left beside the picture";
}

// A folder under a regular file can never exist (root ignores permission bits, not this).
TEST_F(ShareTest, NoShareCallWhenThePictureCannotBeWritten) {
  const std::filesystem::path blocker = root_ / "blocker";
  std::ofstream(blocker) << "a file, not a folder";
  engine::Stage::instance().files().setWritableDirectory((blocker / "data").string() + "/");
  SettingsPanel* p = panel();
  clearTrace();
  tap(*p->shareButton);
  frames(10);
  EXPECT_TRUE(hostCalls_.empty());
  EXPECT_EQ(count("host ShowShareDailog ()V called"), 0);
  EXPECT_EQ(count("picture failed Image_Save.png"), 1);
  EXPECT_EQ(count("log Share: could not save " + (blocker / "data" / "Image_Save.png").string()),
            1);
  // The game goes on: the panel still folds.
  wait(0.4);
  tap(*p->settingsButton);
  EXPECT_FALSE(p->unfolded);
  EXPECT_EQ(screenType(), "PlayArea1");
}

}  // namespace
}  // namespace ui_test
