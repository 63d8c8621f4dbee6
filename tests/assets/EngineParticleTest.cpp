// The particle files as the engine reads them: each parses into the definition the game expects.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AssetSupport.h"
#include "engine/Particles.h"

namespace assets_test {
namespace {

std::shared_ptr<const engine::ParticleDefinition> engineDefinition(const std::string& name) {
  std::ifstream in(assetPath(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return engine::parseParticleDefinition(text.str(), name);
}

TEST(EngineParticles, EveryEffectParsesIntoAFiniteEffectWithItsOwnTexture) {
  struct Expected {
    const char* file;
    engine::ParticleDefinition::Mode mode;
    const char* texture;
  };
  using Mode = engine::ParticleDefinition::Mode;
  const Expected kEffects[] = {{"foot_particle.plist", Mode::Gravity, "particle_puff.png"},
                               {"Tool_complite_heart.plist", Mode::Gravity, "particle_heart.png"},
                               {"Level1_Particle.plist", Mode::Radius, "particle_sparkle.png"}};
  for (const auto& effect : kEffects) {
    const auto definition = engineDefinition(effect.file);
    ASSERT_NE(definition, nullptr) << effect.file;
    EXPECT_EQ(definition->mode, effect.mode) << effect.file;
    EXPECT_EQ(definition->textureFileName, effect.texture) << effect.file;
    EXPECT_TRUE(definition->embeddedPicture.empty()) << effect.file;
    EXPECT_GT(definition->duration, 0) << effect.file << " must stop emitting";
    EXPECT_GT(definition->maxParticles, 0) << effect.file;
    EXPECT_GT(definition->startSize, 0) << effect.file;
  }
}

TEST(EngineParticles, FootPuffHasGoneWithinASecond) {
  const auto puff = engineDefinition("foot_particle.plist");
  ASSERT_NE(puff, nullptr);
  EXPECT_LE(puff->duration + puff->lifespan + puff->lifespanVariance, 1.0f);
}

}  // namespace
}  // namespace assets_test
