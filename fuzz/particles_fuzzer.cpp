// Emitter files: the property-list parser, an embedded picture through the engine's PNG decoder,
// as an emitter loads it, then the effect run for a few seconds of frames.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/Particles.h"
#include "engine/PngCodec.h"

namespace {

constexpr int kFrames = 300;

bool finite(float v) {
  return std::isfinite(v);
}

void run(const std::shared_ptr<const engine::ParticleDefinition>& definition) {
  auto emitter = engine::ParticleEmitter::create(definition, nullptr);
  for (int frame = 0; frame < kFrames; ++frame) {
    emitter->update(1.0f / 60);
    FUZZ_CHECK(emitter->particleCount() <= definition->maxParticles);
    FUZZ_CHECK(engine::ParticleEmitter::particlesAlive() <= engine::kMaxParticlesAlive);
    FUZZ_CHECK(engine::ParticleEmitter::particleAreaAlive() <= engine::kMaxParticleArea);
  }
  emitter.reset();
  FUZZ_CHECK(engine::ParticleEmitter::particlesAlive() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto definition = engine::parseParticleDefinition(text, "fuzz.plist");
  if (!definition) return 0;
  const engine::ParticleDefinition& d = *definition;
  FUZZ_CHECK(d.maxParticles >= 0 && d.maxParticles <= engine::kMaxParticlesPerEmitter);
  FUZZ_CHECK(d.lifespan >= engine::kMinParticleLifespan);
  FUZZ_CHECK(d.lifespan <= engine::kMaxParticleSeconds);
  FUZZ_CHECK(d.duration == -1 || (d.duration >= 0 && d.duration <= engine::kMaxParticleSeconds));
  FUZZ_CHECK(finite(d.angle) && finite(d.speed) && finite(d.gravity.x) && finite(d.gravity.y));
  FUZZ_CHECK(d.yCoordFlipped == 1 || d.yCoordFlipped == -1);
  FUZZ_CHECK(d.embeddedPicture.size() <= engine::kMaxEmbeddedPictureBytes);
  FUZZ_CHECK(!d.embeddedPicture.empty() || !d.textureFileName.empty());
  if (!d.embeddedPicture.empty()) {
    const engine::PixelImage picture =
        engine::decodePng(d.embeddedPicture, engine::kMaxEmbeddedPictureSide).image;
    FUZZ_CHECK(picture.width >= 0 && picture.width <= engine::kMaxEmbeddedPictureSide);
    FUZZ_CHECK(picture.height >= 0 && picture.height <= engine::kMaxEmbeddedPictureSide);
    FUZZ_CHECK(picture.rgba.size() == std::size_t(picture.width) * std::size_t(picture.height) * 4);
  }
  run(definition);
  return 0;
}
