#include "engine/RenderPicture.h"

#include "engine/Log.h"
#include "engine/PngCodec.h"
#include "engine/Stage.h"

namespace engine {

namespace {

// Opacity the parents of `node` hand down to it, 0..1.
float inheritedOpacity(const Node& node) {
  float opacity = 1.0f;
  for (const Node* n = node.parent(); n; n = n->parent()) opacity *= n->opacity() / 255.0f;
  return opacity;
}

// Encodes `image` and replaces the file at `path` with it at once, then makes it durable; the
// earlier file stays intact on any failure.
bool savePicture(Storage& storage, const PixelImage& image, const std::string& path) {
  const auto png = encodePng(image);
  if (!png) {
    log("picture: cannot encode %s", path.c_str());
    return false;
  }
  std::string error;
  if (!storage.replaceFile(path, *png, error)) {
    log("picture: cannot write %s: %s", path.c_str(), error.c_str());
    return false;
  }
  storage.makeDurable();
  return true;
}

}  // namespace

std::shared_ptr<RenderPicture> RenderPicture::create(int width, int height) {
  RenderDevice* device = Stage::instance().renderDevice();
  // As large as a picture the engine can encode.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    log("picture: size %dx%d is outside 1..%d", width, height, kMaxPictureSide);
    return nullptr;
  }
  if (!device) {
    log("picture: no render device");
    return nullptr;
  }
  auto picture = std::make_shared<RenderPicture>();
  if (!picture->init()) return nullptr;
  picture->target_ = device->createRenderTarget(width, height);
  if (!picture->target_) {
    log("picture: cannot make an off-screen picture of %dx%d", width, height);
    return nullptr;
  }
  picture->setContentSize({static_cast<float>(width), static_cast<float>(height)});
  picture->setAnchorPoint({0.5f, 0.5f});
  return picture;
}

void RenderPicture::begin() {
  RenderDevice* device = Stage::instance().renderDevice();
  if (!device || drawing_) return;
  device->beginTarget(*target_);
  drawing_ = true;
}

void RenderPicture::drawNode(Node& node) {
  RenderDevice* device = Stage::instance().renderDevice();
  if (!device || !drawing_) return;
  const Affine parentWorld = node.parent() ? node.parent()->nodeToWorldTransform() : Affine{};
  node.visit(*device, parentWorld, inheritedOpacity(node));
}

void RenderPicture::end() {
  RenderDevice* device = Stage::instance().renderDevice();
  if (!device || !drawing_) return;
  device->endTarget();
  drawing_ = false;
}

void RenderPicture::saveToFile(const std::string& fileName,
                               std::function<void(const std::string& fullPath, bool ok)> done) {
  auto self = std::static_pointer_cast<RenderPicture>(shared_from_this());
  Stage::instance().runAtNextDraw([self, fileName, done = std::move(done)] {
    Stage& stage = Stage::instance();
    const std::string path = stage.files().writablePath() + fileName;
    RenderDevice* device = stage.renderDevice();
    const bool ok = !fileName.empty() && device &&
                    savePicture(stage.files().storage(), device->readPixels(*self->target_), path);
    stage.trace().record("picture", (ok ? "saved " : "failed ") + fileName);
    if (done) done(path, ok);
  });
}

PixelImage RenderPicture::pixels() {
  RenderDevice* device = Stage::instance().renderDevice();
  return device ? device->readPixels(*target_) : PixelImage{};
}

std::shared_ptr<Texture> RenderPicture::texture(float density, PictureDrawing redraw) {
  Stage& stage = Stage::instance();
  RenderDevice* device = stage.renderDevice();
  if (!device) return nullptr;
  auto made = device->createTextureFromPixels(device->readPixels(*target_));
  if (!made) return nullptr;
  made->setDensity(density);
  stage.drawnTextures().add(made, std::move(redraw));
  return made;
}

}  // namespace engine
