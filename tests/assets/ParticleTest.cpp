// The particle files as the engine reads them: each parses into a sane, finite effect with its
// own texture, and each effect looks as the game means it to.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "AssetSupport.h"
#include "engine/Particles.h"

namespace assets_test {
namespace {

using Definition = engine::ParticleDefinition;
using Mode = Definition::Mode;

std::shared_ptr<const Definition> parse(const std::string& name) {
  std::ifstream in(assetPath(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return engine::parseParticleDefinition(text.str(), name);
}

bool inUnitRange(const Definition::Color& c) {
  const float channels[] = {c.r, c.g, c.b, c.a};
  for (const float v : channels) {
    if (!(v >= 0 && v <= 1)) return false;
  }
  return true;
}

// The last moment a particle of the effect can still be alive, in seconds.
float lastParticleGone(const Definition& d) {
  return d.duration + d.lifespan + std::fabs(d.lifespanVariance);
}

TEST(Particles, EveryEffectIsAFiniteEffectWithItsOwnTexture) {
  struct Expected {
    const char* file;
    Mode mode;
    const char* texture;
  };
  const Expected kEffects[] = {{"foot_particle.plist", Mode::Gravity, "particle_puff.png"},
                               {"Tool_complite_heart.plist", Mode::Gravity, "particle_heart.png"},
                               {"Level1_Particle.plist", Mode::Radius, "particle_sparkle.png"}};
  for (const Expected& effect : kEffects) {
    SCOPED_TRACE(effect.file);
    const auto d = parse(effect.file);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mode, effect.mode);
    EXPECT_GT(d->duration, 0) << "must stop emitting";
    EXPECT_GT(d->maxParticles, 0);
    EXPECT_GT(d->lifespan - std::fabs(d->lifespanVariance), 0);
    EXPECT_GT(d->startSize, 0);
    for (const auto* colour :
         {&d->startColor, &d->startColorVariance, &d->finishColor, &d->finishColorVariance}) {
      EXPECT_TRUE(inUnitRange(*colour));
    }
    EXPECT_EQ(d->textureFileName, effect.texture);
    EXPECT_TRUE(d->embeddedPicture.empty());
    EXPECT_NE(assets::findPicture(pictureTable(), d->textureFileName), nullptr);
    EXPECT_GT(loadPicture(assetPath(d->textureFileName)).width, 0);
  }
}

TEST(Particles, FootPuffIsSmallAndGoneWithinASecond) {
  const auto d = parse("foot_particle.plist");
  ASSERT_NE(d, nullptr);
  EXPECT_LE(lastParticleGone(*d), 1.0f);
  EXPECT_LE(d->startSize + d->startSizeVariance, 30);
}

TEST(Particles, HeartsFallFromTheTopForAFewSeconds) {
  const auto d = parse("Tool_complite_heart.plist");
  ASSERT_NE(d, nullptr);
  EXPECT_GE(d->duration, 2);
  EXPECT_LE(d->duration, 5);
  // Placed at the top edge, they must head down into the screen and spread across it.
  EXPECT_LT(std::sin(d->angle * std::numbers::pi / 180), -0.5);
  EXPECT_GE(d->sourcePositionVariance.x, 200);
}

TEST(Particles, StarSparklesEndSoon) {
  const auto d = parse("Level1_Particle.plist");
  ASSERT_NE(d, nullptr);
  EXPECT_LE(lastParticleGone(*d), 3.0f);
}

}  // namespace
}  // namespace assets_test
