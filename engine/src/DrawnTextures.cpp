#include "engine/DrawnTextures.h"

#include "engine/Log.h"
#include "engine/RenderPicture.h"

namespace engine {

namespace {

PixelImage drawAgain(const Texture& texture, const PictureDrawing& redraw) {
  auto picture = RenderPicture::create(texture.pixelWidth(), texture.pixelHeight());
  if (!picture || !redraw(*picture)) return {};
  return picture->pixels();
}

}  // namespace

void DrawnTextures::add(const std::shared_ptr<Texture>& texture, PictureDrawing redraw) {
  if (!texture || !redraw) return;
  // Pictures drawn over and over (a road drawn anew at every change) must not pile up.
  forgetGone();
  entries_.push_back({texture, std::move(redraw)});
}

void DrawnTextures::restoreIfLost(RenderDevice& device) {
  if (device.pictureLosses() == losses_) return;
  losses_ = device.pictureLosses();
  forgetGone();
  // A drawing may itself draw pictures at run time, which adds to the list.
  const std::vector<Entry> entries = entries_;
  for (const Entry& entry : entries) {
    const auto texture = entry.texture.lock();
    if (!texture) continue;
    if (!device.replacePixels(*texture, drawAgain(*texture, entry.redraw))) {
      log("picture: a picture drawn at run time (%dx%d) could not be drawn again after the "
          "device lost it",
          texture->pixelWidth(), texture->pixelHeight());
    }
  }
}

void DrawnTextures::clear() {
  entries_.clear();
  losses_ = 0;
}

void DrawnTextures::forgetGone() {
  std::erase_if(entries_, [](const Entry& entry) { return entry.texture.expired(); });
}

}  // namespace engine
