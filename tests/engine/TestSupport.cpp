#include "TestSupport.h"

#include <atomic>
#include <fstream>

#include <unistd.h>

#include "engine/PngCodec.h"
#include "engine/posix/PosixStorage.h"

namespace enginetest {

namespace {

class FakeTexture : public engine::Texture {
 public:
  FakeTexture(int w, int h, bool placeholder, engine::PixelSource source = {})
      : Texture(w, h, placeholder, source), filled(!source) {}
  mutable bool filled;
};

// name -> pixel size of the pictures every StageTest finds in its assets folder.
const std::map<std::string, std::pair<int, int>> kPictures = {
    {"foot.png", {40, 60}}, {"button.png", {100, 40}}, {"board.png", {1024, 768}}};

}  // namespace

std::shared_ptr<engine::Texture> FakeDevice::createPlaceholder() {
  return std::make_shared<FakeTexture>(64, 64, true);
}

std::shared_ptr<engine::Texture> FakeDevice::createTextureFromPixels(
    const engine::PixelImage& image) {
  uploaded.push_back(image);
  return std::make_shared<FakeTexture>(image.width, image.height, false);
}

std::shared_ptr<engine::Texture> FakeDevice::createTextureFromSource(int width, int height,
                                                                     engine::PixelSource source) {
  return std::make_shared<FakeTexture>(width, height, false, std::move(source));
}

bool FakeDevice::replacePixels(const engine::Texture& texture, const engine::PixelImage& image) {
  if (image.width != texture.pixelWidth() || image.height != texture.pixelHeight()) return false;
  uploaded.push_back(image);
  return true;
}

void FakeDevice::beginFrame(engine::Color4) {
  if (draws_) draws_->clear();
  lastFrame_.swap(frame_);
  frame_.clear();
  ++frameNumber_;
  inFrame_ = true;
  keptThisFrame = 0;
}

void FakeDevice::record(const DrawCall& call) {
  frame_.push_back(call);
  if (draws_) draws_->push_back(call);
}

engine::KeptDraws FakeDevice::keepFromNow() {
  if (!inFrame_ || targets_ > 0) return {};
  const auto at = static_cast<std::uint32_t>(frame_.size());
  return {frameNumber_, at, at};
}

void FakeDevice::keepUntilNow(engine::KeptDraws& kept) {
  if (kept.frame != frameNumber_ || targets_ > 0) {
    kept = {};
    return;
  }
  kept.end = static_cast<std::uint32_t>(frame_.size());
}

bool FakeDevice::canDrawKept(const engine::KeptDraws& kept) const {
  return inFrame_ && targets_ == 0 && kept.frame != 0 && kept.frame + 1 == frameNumber_;
}

bool FakeDevice::drawKept(engine::KeptDraws& kept) {
  if (!canDrawKept(kept)) return false;
  const auto at = static_cast<std::uint32_t>(frame_.size());
  for (std::uint32_t i = kept.begin; i < kept.end; ++i) record(lastFrame_[i]);
  keptThisFrame += kept.end - kept.begin;
  kept = {frameNumber_, at, static_cast<std::uint32_t>(frame_.size())};
  return true;
}

void FakeDevice::drawTexture(const engine::Texture& texture, const engine::Affine& toDesign,
                             engine::Color4 color, engine::BlendFunc) {
  const auto* fake = dynamic_cast<const FakeTexture*>(&texture);
  if (fake && !fake->filled) {
    uploaded.push_back(fake->pixelsFromSource());
    fake->filled = true;
  }
  record({&texture, toDesign, color});
}

std::vector<std::uint8_t> pngPicture(int width, int height) {
  // Made once per size: the board's picture is encoded for every test otherwise.
  static std::map<std::pair<int, int>, std::vector<std::uint8_t>> made;
  auto& png = made[{width, height}];
  if (png.empty()) {
    png = *engine::encodePng(
        {width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)});
  }
  return png;
}

std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((v >> shift) & 0xff);
  }
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("engine_tests_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const auto file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void ScratchDir::write(const std::string& name, const std::string& text) const {
  write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void StageTest::SetUp() {
  engine::Stage& s = stage();
  s.reset();
  s.view().setFrameSize({1024, 768});
  s.view().setDesignSize({1024, 768});
  s.setRenderDevice(std::make_unique<FakeDevice>(&draws));
  for (const auto& [name, size] : kPictures) {
    assets.write(name, pngPicture(size.first, size.second));
  }
  s.files().setStorage(engine::posix::createStorage());
  s.files().setAssetsDirectory(assets.path().string());
  s.files().setWritableDirectory((assets.path() / "data").string());
  s.trace().setSink([this](const std::string& line) { traceLines.push_back(line); });
}

void StageTest::TearDown() {
  stage().reset();
}

std::shared_ptr<engine::Scene> StageTest::sceneWithLayer(engine::Layer** layer) {
  auto scene = engine::Scene::create();
  auto made = engine::Layer::create();
  if (layer) *layer = made.get();
  scene->addChild(made);
  return scene;
}

void StageTest::steps(int frames, float dt) {
  for (int i = 0; i < frames; ++i) stage().step(dt);
}

std::vector<std::string> StageTest::traced(const std::string& kind) const {
  std::vector<std::string> out;
  for (const auto& line : traceLines) {
    const auto space = line.find(' ');
    const std::string rest = line.substr(space + 1);
    if (rest.rfind(kind + " ", 0) == 0) out.push_back(rest.substr(kind.size() + 1));
  }
  return out;
}

}  // namespace enginetest
