// Particle effects from XML property-list emitter files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Render.h"

namespace engine {

/// What an emitter file says, with defaults for what it leaves out. Angles in degrees, times in
/// seconds, distances in design units, colours 0..1.
struct ParticleDefinition {
  enum class Mode { Gravity, Radius };
  struct Color {
    float r = 1, g = 1, b = 1, a = 1;
  };
  Mode mode = Mode::Gravity;
  int maxParticles = 0;
  float duration = -1;  ///< -1: emits for ever.
  Vec2 sourcePosition, sourcePositionVariance;
  float angle = 0, angleVariance = 0;
  float lifespan = 1, lifespanVariance = 0;
  float startSize = 0, startSizeVariance = 0, finishSize = -1, finishSizeVariance = 0;
  float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
  Color startColor, startColorVariance{0, 0, 0, 0}, finishColor, finishColorVariance{0, 0, 0, 0};
  // Gravity mode.
  Vec2 gravity;
  float speed = 0, speedVariance = 0;
  float radialAcceleration = 0, radialAccelVariance = 0;
  float tangentialAcceleration = 0, tangentialAccelVariance = 0;
  // Radius mode.
  float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
  float rotatePerSecond = 0, rotatePerSecondVariance = 0;
  BlendFunc blend{770, 771};
  float yCoordFlipped = 1;
  std::string textureFileName;
  /// PNG bytes unpacked from `textureImageData`, when the file embeds a picture; used instead
  /// of `textureFileName`.
  std::vector<std::uint8_t> embeddedPicture;
};

/// Most particles one emitter may hold; files asking for more are refused.
inline constexpr int kMaxParticlesPerEmitter = 10000;
/// Most particles alive at once over every emitter of the process, and most area their
/// pictures may cover (each particle counts its largest size squared, in design units²: about
/// one view of 1024 x 768). A particle that would pass either is not born, so a frame's work
/// stays bounded however many emitters run.
inline constexpr int kMaxParticlesAlive = 10000;
inline constexpr double kMaxParticleArea = 1024.0 * 768.0;
/// Lifespans and durations are clamped to this range, in seconds.
inline constexpr float kMinParticleLifespan = 1.0f / 1000;
inline constexpr float kMaxParticleSeconds = 3600;
/// Largest emitter file read, in bytes.
inline constexpr std::size_t kMaxParticleFileBytes = 8u << 20;
/// Largest embedded picture once unpacked, in bytes, and on a side, in pixels.
inline constexpr std::size_t kMaxEmbeddedPictureBytes = 16u << 20;
inline constexpr int kMaxEmbeddedPictureSide = 2048;

/// Parses emitter file text. Nothing (and one log line naming `name` and the fault) when the
/// text is not a usable emitter file.
std::shared_ptr<const ParticleDefinition> parseParticleDefinition(const std::string& text,
                                                                  const std::string& name);

/// A running particle effect. Emits from its position in its parent's space, drawing particles
/// there (they stay where they were born when the emitter moves).
class ParticleEmitter : public Node {
 public:
  /// An effect from `file` (parsed once per file and cached). A missing or bad file gives an
  /// effect that shows nothing; never null.
  static std::shared_ptr<ParticleEmitter> create(const std::string& file);
  /// An effect of a parsed `definition`, drawn with `picture` (null: it draws nothing).
  static std::shared_ptr<ParticleEmitter> create(
      std::shared_ptr<const ParticleDefinition> definition, std::shared_ptr<Texture> picture);
  const ParticleDefinition* definition() const { return definition_.get(); }
  /// Particles alive now.
  int particleCount() const;
  /// Particles alive now over every emitter, and the area they count (design units²).
  static int particlesAlive();
  static double particleAreaAlive();
  /// True while it still emits.
  bool isActive() const;
  /// Advances the effect by `dt` seconds: ages and moves particles, emits new ones. The stage
  /// calls it every frame while the emitter is in the running scene.
  void update(float dt);
  void draw(RenderDevice& device, const Affine& world, float opacity) override;
  /// Starts the per-frame updates.
  void onEnter() override;
  ~ParticleEmitter() override;

 private:
  struct Particle {
    Vec2 origin;  ///< Where it was born, in the parent's space.
    Vec2 offset;  ///< From its origin, in the file's axes.
    Vec2 spawn;   ///< Offset drawn from the source position variance.
    Vec2 velocity;
    float radialAccel, tangentialAccel;
    float orbitAngle, orbitSpeed, radius, radiusSpeed;  // Radians, radians/s, units, units/s.
    float color[4], colorSpeed[4];
    float size, sizeSpeed;
    float spin, spinSpeed;
    float timeToLive;
    float area;  ///< Its largest size squared.
  };
  void emit(float alreadyAged);
  void finish();
  void age(Particle& p, float dt) const;
  void recount();

  std::shared_ptr<const ParticleDefinition> definition_;
  std::shared_ptr<Texture> texture_;
  BlendFunc blend_;
  std::vector<Particle> particles_;
  std::vector<Vertex> vertices_;
  double emitClock_ = 0;     ///< Seconds of emitting so far.
  long long emitted_ = 0;    ///< Births due so far, whether or not there was room.
  double area_ = 0;          ///< Area of the particles alive.
  std::size_t counted_ = 0;  ///< This emitter's share of particlesAlive() ...
  double countedArea_ = 0;   ///< ... and of particleAreaAlive().
  bool active_ = false;
};

}  // namespace engine
