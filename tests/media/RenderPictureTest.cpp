/*
 * Draws a small layer into off-screen pictures, saves them as PNG files and checks both the files
 * and the reports. A save is a request: it is carried out by the stage's next draw, which then
 * calls back with the path and the outcome. The fixture's helpers wrap that sequence, and the
 * tests compare the file with the picture's own pixels, make writes fail, drop the picture early
 * and ask for sizes that cannot exist.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <set>

#include "MediaFixture.h"
#include "engine/PngCodec.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"

namespace media_test {
namespace {

using engine::Color4;
using engine::RenderPicture;
using engine::Stage;

// Reads a PNG file back with SDL_image, independently of the device that wrote it.
engine::PixelImage readPng(const std::filesystem::path& path) {
  // A file that cannot be loaded gives an empty image, so the caller's size checks fail. On a
  // little-endian machine ABGR8888 lies in memory as R, G, B, A, the order the image expects.
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  if (!loaded) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  engine::PixelImage image{rgba->w, rgba->h, {}};
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are found by pitch because a surface may pad them beyond width * 4 bytes; copying it in
    // one block could take the padding along.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    image.rgba.insert(image.rgba.end(), row, row + rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return image;
}

// A missing file also gives an empty string, so a test that compares contents should first make
// sure they are not empty.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RenderPictureTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    writePicture("red.png", 20, 10, {255, 0, 0, 255});
    writePicture("blue.png", 10, 10, {0, 0, 255, 255});
    // A layer moved by (8, 4), holding a red sprite, a half-transparent blue one over it and a
    // hidden one that must not show.
    layer_ = engine::Layer::create();
    layer_->setPosition(8, 4);
    auto red = engine::Sprite::create("red.png");
    red->setPosition(20, 15);  // Covers x 10..30, y 10..20 of the layer.
    auto blue = engine::Sprite::create("blue.png");
    blue->setPosition(30, 15);  // Covers x 25..35.
    blue->setOpacity(128);
    auto hidden = engine::Sprite::create("blue.png");
    hidden->setPosition(50, 30);
    hidden->setVisible(false);
    layer_->addChild(red);
    layer_->addChild(blue);
    layer_->addChild(hidden);
    scene_ = engine::Scene::create();
    scene_->addChild(layer_);
    Stage::instance().runWithScene(scene_);
    Stage::instance().step(1.0f / 60);
  }

  // The layer's own position counts in the drawing, so its content lands 8 to the right and 4 up:
  // the red sprite covers x 18..38, y 14..24 of the picture.
  std::shared_ptr<RenderPicture> capture() {
    auto picture = RenderPicture::create(64, 48);
    EXPECT_TRUE(picture);
    picture->begin();
    picture->drawNode(*layer_);
    picture->end();
    return picture;
  }

  // Saves and runs the next frame; returns what the callback reported.
  std::pair<std::string, bool> save(RenderPicture& picture) {
    // The callback writes to this local by reference, so the frame has to be drawn before the
    // function returns. If the callback never came, the caller would get "not called" and false.
    std::pair<std::string, bool> result{"not called", false};
    picture.saveToFile("Image_Save.png", [&result](const std::string& path, bool ok) {
      result = {path, ok};
    });
    // Nothing may be reported from inside saveToFile. The stage must then ask for a frame, or a
    // still scene would leave the save waiting.
    EXPECT_EQ(result.first, "not called");
    EXPECT_TRUE(Stage::instance().wantsDraw());
    Stage::instance().draw();
    return result;
  }

  std::shared_ptr<engine::Layer> layer_;
  std::shared_ptr<engine::Scene> scene_;
};

TEST_F(RenderPictureTest, ASavedPictureReadsBackWithTheDrawnPixels) {
  auto picture = capture();
  const auto [path, ok] = save(*picture);
  ASSERT_TRUE(ok);
  EXPECT_EQ(path, (data_ / "Image_Save.png").string());
  const engine::PixelImage saved = readPng(path);
  ASSERT_EQ(saved.width, 64);
  ASSERT_EQ(saved.height, 48);
  // Design points, the layer's offset added: red alone, its lower-left corner and just outside
  // it, red under half blue, the hidden sprite's place, the empty corner.
  const struct {
    // (35, 19) lies under both sprites: blue at 128/255 leaves 127 of the red and adds 128 of
    // blue, over an opaque base.
    int x, y;
    Color4 expected;
  } points[] = {{22, 19, {255, 0, 0, 255}},   {18, 14, {255, 0, 0, 255}}, {17, 13, {0, 0, 0, 0}},
                {35, 19, {127, 0, 128, 255}}, {58, 34, {0, 0, 0, 0}},     {1, 1, {0, 0, 0, 0}}};
  for (const auto& p : points) {
    const Color4 got = pixelAt(saved, p.x, p.y);
    // A fully transparent pixel has no visible colour, so its other channels are not compared.
    const bool transparent = p.expected.a == 0 && got.a == 0;
    EXPECT_TRUE(transparent || near(got, p.expected, 3))
        << "at " << p.x << "," << p.y << ": " << int(got.r) << " " << int(got.g) << " "
        << int(got.b) << " " << int(got.a);
  }
  // x 41 is past the red sprite's right edge at 38 but inside the blue one, which ends at 43.
  EXPECT_NEAR(pixelAt(saved, 41, 19).a, 128, 3);  // Half blue over nothing.
  EXPECT_EQ(saved.rgba, picture->pixels().rgba);
  const auto encoded = engine::encodePng(saved);
  ASSERT_TRUE(encoded);
  EXPECT_TRUE(fileBytes(path) == std::string(encoded->begin(), encoded->end()))
      << "the file holds the engine's encoding of the drawn pixels, byte for byte";
  EXPECT_EQ(events().back(), "picture saved Image_Save.png");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data_)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"Image_Save.png"})) << "no temporary file beside it";
}

TEST_F(RenderPictureTest, AFailedSaveReportsFalseAndKeepsTheEarlierFile) {
  auto picture = capture();
  ASSERT_TRUE(save(*picture).second);
  const std::string earlier = fileBytes(data_ / "Image_Save.png");
  ASSERT_FALSE(earlier.empty());

  // A file-size limit, as a full disk: the new picture cannot be written whole.
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit saved = limit;
  // Lowering the soft limit alone allows it to be raised again afterwards. A PNG's signature and
  // header already take 33 bytes, so 16 cannot hold one.
  limit.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &limit);
  // Hiding the layer makes the second picture differ from the first, so the byte comparison can
  // tell a kept file from a replaced one.
  layer_->setVisible(false);
  auto blank = capture();
  const bool written = save(*blank).second;
  // The limit holds for the whole process, so it is lifted before anything else is checked or
  // written.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(written);
  EXPECT_EQ(fileBytes(data_ / "Image_Save.png"), earlier);
  EXPECT_EQ(events().back(), "picture failed Image_Save.png");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_), {}), 1)
      << "no temporary file beside it";

  // The writable directory is not a directory at all.
  std::ofstream(root_ / "plain-file") << "x";
  // A path that leads through a regular file cannot be opened, so this save fails at the start
  // rather than part way.
  Stage::instance().files().setWritableDirectory((root_ / "plain-file").string() + "/");
  EXPECT_FALSE(save(*blank).second);
  EXPECT_EQ(events().back(), "picture failed Image_Save.png");
}

TEST_F(RenderPictureTest, APictureOutlivesItsOwnerUntilTheSaveRuns) {
  bool called = false;
  // The temporary pointer is gone at the end of this statement, so the waiting save has to keep
  // the picture alive itself. The flag takes the value of ok, so it also proves that the write
  // succeeded.
  RenderPicture::create(16, 16)->saveToFile("late.png",
                                            [&](const std::string&, bool ok) { called = ok; });
  Stage::instance().draw();
  EXPECT_TRUE(called);
  EXPECT_TRUE(std::filesystem::exists(data_ / "late.png"));
}

// Zero, negative and far too large sides each give a null pointer, so callers have to test the
// result before drawing.
TEST_F(RenderPictureTest, ImpossibleSizesGiveNoPicture) {
  EXPECT_FALSE(RenderPicture::create(0, 10));
  EXPECT_FALSE(RenderPicture::create(10, -1));
  EXPECT_FALSE(RenderPicture::create(100000, 10));
}

}  // namespace
}  // namespace media_test
