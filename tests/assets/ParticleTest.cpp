// The particle files parse into sane emitter definitions with their own textures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <pugixml.hpp>
#include <span>
#include <string>

#include "AssetSupport.h"

namespace assets_test {
namespace {

struct Definition {
  std::map<std::string, double> numbers;
  std::map<std::string, std::string> strings;
  std::string error;
  double number(const std::string& key) const {
    const auto found = numbers.find(key);
    return found == numbers.end() ? NAN : found->second;
  }
};

Definition parse(const std::string& name) {
  Definition definition;
  pugi::xml_document document;
  const auto result = document.load_file(assetPath(name).c_str());
  if (!result) {
    definition.error = result.description();
    return definition;
  }
  const auto dict = document.child("plist").child("dict");
  if (!dict) definition.error = "no plist dict";
  for (auto key = dict.child("key"); key; key = key.next_sibling("key")) {
    const auto value = key.next_sibling();
    const std::string type = value.name();
    if (type == "real" || type == "integer") {
      definition.numbers[key.text().get()] = value.text().as_double();
    } else if (type == "string") {
      definition.strings[key.text().get()] = value.text().get();
    } else {
      definition.error = std::string("key ") + key.text().get() + " has a " + type + " value";
    }
  }
  return definition;
}

const char* const kCommonKeys[] = {"maxParticles",
                                   "duration",
                                   "emitterType",
                                   "sourcePositionVariancex",
                                   "sourcePositionVariancey",
                                   "angle",
                                   "angleVariance",
                                   "particleLifespan",
                                   "particleLifespanVariance",
                                   "startParticleSize",
                                   "finishParticleSize",
                                   "startColorRed",
                                   "startColorGreen",
                                   "startColorBlue",
                                   "startColorAlpha",
                                   "finishColorRed",
                                   "finishColorGreen",
                                   "finishColorBlue",
                                   "finishColorAlpha",
                                   "blendFuncSource",
                                   "blendFuncDestination"};
const char* const kGravityKeys[] = {"speed", "speedVariance", "gravityx", "gravityy"};
const char* const kRadiusKeys[] = {"maxRadius", "minRadius", "rotatePerSecond"};

bool blendFactor(double value) {
  return value == 0 || value == 1 || (value >= 768 && value <= 776);
}

// Checks what every effect needs and returns the definition for the per-effect checks.
Definition checkedDefinition(const std::string& name) {
  const Definition d = parse(name);
  EXPECT_TRUE(d.error.empty()) << name << ": " << d.error;
  for (const char* key : kCommonKeys) EXPECT_TRUE(d.numbers.count(key)) << name << " lacks " << key;
  const bool gravity = d.number("emitterType") == 0;
  EXPECT_TRUE(gravity || d.number("emitterType") == 1) << name;
  for (const char* key : gravity ? std::span<const char* const>(kGravityKeys)
                                 : std::span<const char* const>(kRadiusKeys)) {
    EXPECT_TRUE(d.numbers.count(key)) << name << " lacks " << key;
  }
  EXPECT_GT(d.number("maxParticles"), 0) << name;
  EXPECT_GT(d.number("particleLifespan") - std::fabs(d.number("particleLifespanVariance")), 0)
      << name;
  EXPECT_GT(d.number("startParticleSize"), 0) << name;
  for (const auto& [key, value] : d.numbers) {
    if (key.find("Color") != std::string::npos) {
      EXPECT_TRUE(value >= 0 && value <= 1) << name << " " << key;
    }
  }
  EXPECT_TRUE(blendFactor(d.number("blendFuncSource"))) << name;
  EXPECT_TRUE(blendFactor(d.number("blendFuncDestination"))) << name;
  const auto texture = d.strings.find("textureFileName");
  EXPECT_NE(texture, d.strings.end()) << name;
  if (texture != d.strings.end()) {
    EXPECT_NE(assets::findPicture(pictureTable(), texture->second), nullptr) << texture->second;
    EXPECT_GT(loadPicture(assetPath(texture->second)).width, 0) << texture->second;
  }
  return d;
}

// The last moment a particle of the effect can still be alive, in seconds.
double lastParticleGone(const Definition& d) {
  return d.number("duration") + d.number("particleLifespan") +
         std::fabs(d.number("particleLifespanVariance"));
}

TEST(Particles, FootPuffIsSmallAndGoneWithinASecond) {
  const Definition d = checkedDefinition("foot_particle.plist");
  EXPECT_GT(d.number("duration"), 0);
  EXPECT_LE(lastParticleGone(d), 1.0);
  EXPECT_LE(d.number("startParticleSize") + d.number("startParticleSizeVariance"), 30);
}

TEST(Particles, HeartsFallFromTheTopForAFewSeconds) {
  const Definition d = checkedDefinition("Tool_complite_heart.plist");
  EXPECT_GE(d.number("duration"), 2);
  EXPECT_LE(d.number("duration"), 5);
  EXPECT_EQ(d.number("emitterType"), 0);
  // Placed at the top edge, they must head down into the screen and spread across it.
  EXPECT_LT(std::sin(d.number("angle") * std::numbers::pi / 180), -0.5);
  EXPECT_GE(d.number("sourcePositionVariancex"), 200);
}

TEST(Particles, StarSparklesEndSoon) {
  const Definition d = checkedDefinition("Level1_Particle.plist");
  EXPECT_GT(d.number("duration"), 0);
  EXPECT_LE(lastParticleGone(d), 3.0);
}

}  // namespace
}  // namespace assets_test
