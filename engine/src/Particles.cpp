#include "engine/Particles.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string_view>

#include "engine/Log.h"
#include "engine/PngCodec.h"
#include "engine/Stage.h"
#include "engine/TextureCache.h"
#include "engine/Trace.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kUpdateKey = "particles";
// Larger numbers than this in an emitter file are not meant; they only overflow the maths.
constexpr double kMaxMagnitude = 1e6;

float radians(float degrees) {
  return degrees * kPi / 180.0f;
}
// NaN gives 0, so what follows may convert the result to an integer.
float clamp01(float v) {
  return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
}
float clampSize(float v) {
  return !(v > 0.0f) ? 0.0f : v;
}

// Particles alive over every emitter, and their area.
long long alive = 0;
double aliveArea = 0;

// ---- Reading the property list ----

// The value element of each key of the top dictionary (a later duplicate wins).
std::map<std::string, pugi::xml_node> keyedValues(pugi::xml_node dict) {
  std::map<std::string, pugi::xml_node> values;
  for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
    pugi::xml_node value = key.next_sibling();
    while (value && value.type() != pugi::node_element) value = value.next_sibling();
    if (value && std::string_view(value.name()) != "key") values[key.child_value()] = value;
  }
  return values;
}

bool isBlank(const char* s) {
  for (; *s; ++s) {
    if (!std::isspace(static_cast<unsigned char>(*s))) return false;
  }
  return true;
}

// A finite number of sane size from a <real> or <integer>; an empty <integer> is 0.
bool readNumber(pugi::xml_node value, double& out, std::string& fault) {
  const std::string_view type = value.name();
  if (type != "real" && type != "integer") {
    fault = "is a <" + std::string(type) + ">, not a number";
    return false;
  }
  const char* text = value.child_value();
  if (isBlank(text)) {
    if (type == "integer") {
      out = 0;
      return true;
    }
    fault = "is an empty <real>";
    return false;
  }
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !isBlank(end)) {
    fault = "is not a number: \"" + std::string(text).substr(0, 40) + "\"";
    return false;
  }
  if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) {
    fault = "is out of range: " + std::string(text).substr(0, 40);
    return false;
  }
  out = v;
  return true;
}

bool readString(pugi::xml_node value, std::string& out, std::string& fault) {
  if (std::string_view(value.name()) != "string") {
    fault = "is a <" + std::string(value.name()) + ">, not a <string>";
    return false;
  }
  out = value.child_value();
  return true;
}

// ---- The embedded picture: base64 of gzip of a PNG ----

int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool decodeBase64(const std::string& text, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const int digit = base64Digit(c);
    if (digit < 0 || padded) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(digit);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1) return false;
  if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return true;
}

// Inflates gzip (or zlib) data, refusing output beyond kMaxEmbeddedPictureBytes.
bool inflateBounded(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& out,
                    std::string& fault) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 32) != Z_OK) {
    fault = "cannot start unpacking the embedded picture";
    return false;
  }
  zs.next_in = const_cast<Bytef*>(packed.data());
  zs.avail_in = static_cast<uInt>(packed.size());
  out.clear();
  int status = Z_OK;
  while (status == Z_OK) {
    if (out.size() >= kMaxEmbeddedPictureBytes) {
      fault = "embedded picture unpacks to more than " +
              std::to_string(kMaxEmbeddedPictureBytes >> 20) + " MiB";
      break;
    }
    const std::size_t chunk = std::min<std::size_t>(
        std::max<std::size_t>(packed.size() * 4, 64u << 10), kMaxEmbeddedPictureBytes - out.size());
    const std::size_t used = out.size();
    out.resize(used + chunk);
    zs.next_out = out.data() + used;
    zs.avail_out = static_cast<uInt>(chunk);
    status = inflate(&zs, Z_NO_FLUSH);
    out.resize(used + chunk - zs.avail_out);
    if (status == Z_BUF_ERROR && zs.avail_in == 0) {
      fault = "embedded picture data is truncated";
      break;
    }
  }
  inflateEnd(&zs);
  if (status == Z_STREAM_END) return true;
  if (fault.empty())
    fault = "embedded picture data is corrupt (" + std::string(zs.msg ? zs.msg : "zlib") + ")";
  out.clear();
  return false;
}

// Reads the size in the header before anything decodes the picture.
bool checkPng(const std::vector<std::uint8_t>& png, std::string& fault) {
  const PngHeader header = readPngHeader(png, kMaxEmbeddedPictureSide);
  if (header.fault.empty()) return true;
  fault = "embedded picture " + header.fault;
  return false;
}

bool unpackPicture(const std::string& text, std::vector<std::uint8_t>& png, std::string& fault) {
  std::vector<std::uint8_t> packed;
  if (!decodeBase64(text, packed)) {
    fault = "textureImageData is not base64";
    return false;
  }
  return inflateBounded(packed, png, fault) && checkPng(png, fault);
}

bool isBlendFactor(int f) {
  return f == 0 || f == 1 || (f >= 768 && f <= 776);
}

// Fills `d` from the keyed values; false with `fault` set on the first unusable value.
bool fill(ParticleDefinition& d, const std::map<std::string, pugi::xml_node>& values,
          std::string& fault) {
  float emitterType = 0, maxParticles = 0, blendSource = blend::kSrcAlpha,
        blendDestination = blend::kOneMinusSrcAlpha;
  const std::pair<const char*, float*> numbers[] = {
      {"maxParticles", &maxParticles},
      {"duration", &d.duration},
      {"emitterType", &emitterType},
      {"sourcePositionx", &d.sourcePosition.x},
      {"sourcePositiony", &d.sourcePosition.y},
      {"sourcePositionVariancex", &d.sourcePositionVariance.x},
      {"sourcePositionVariancey", &d.sourcePositionVariance.y},
      {"angle", &d.angle},
      {"angleVariance", &d.angleVariance},
      {"particleLifespan", &d.lifespan},
      {"particleLifespanVariance", &d.lifespanVariance},
      {"startParticleSize", &d.startSize},
      {"startParticleSizeVariance", &d.startSizeVariance},
      {"finishParticleSize", &d.finishSize},
      {"finishParticleSizeVariance", &d.finishSizeVariance},
      {"rotationStart", &d.rotationStart},
      {"rotationStartVariance", &d.rotationStartVariance},
      {"rotationEnd", &d.rotationEnd},
      {"rotationEndVariance", &d.rotationEndVariance},
      {"speed", &d.speed},
      {"speedVariance", &d.speedVariance},
      {"gravityx", &d.gravity.x},
      {"gravityy", &d.gravity.y},
      {"radialAcceleration", &d.radialAcceleration},
      {"radialAccelVariance", &d.radialAccelVariance},
      {"tangentialAcceleration", &d.tangentialAcceleration},
      {"tangentialAccelVariance", &d.tangentialAccelVariance},
      {"maxRadius", &d.maxRadius},
      {"maxRadiusVariance", &d.maxRadiusVariance},
      {"minRadius", &d.minRadius},
      {"minRadiusVariance", &d.minRadiusVariance},
      {"rotatePerSecond", &d.rotatePerSecond},
      {"rotatePerSecondVariance", &d.rotatePerSecondVariance},
      {"startColorRed", &d.startColor.r},
      {"startColorGreen", &d.startColor.g},
      {"startColorBlue", &d.startColor.b},
      {"startColorAlpha", &d.startColor.a},
      {"startColorVarianceRed", &d.startColorVariance.r},
      {"startColorVarianceGreen", &d.startColorVariance.g},
      {"startColorVarianceBlue", &d.startColorVariance.b},
      {"startColorVarianceAlpha", &d.startColorVariance.a},
      {"finishColorRed", &d.finishColor.r},
      {"finishColorGreen", &d.finishColor.g},
      {"finishColorBlue", &d.finishColor.b},
      {"finishColorAlpha", &d.finishColor.a},
      {"finishColorVarianceRed", &d.finishColorVariance.r},
      {"finishColorVarianceGreen", &d.finishColorVariance.g},
      {"finishColorVarianceBlue", &d.finishColorVariance.b},
      {"finishColorVarianceAlpha", &d.finishColorVariance.a},
      {"blendFuncSource", &blendSource},
      {"blendFuncDestination", &blendDestination},
      {"yCoordFlipped", &d.yCoordFlipped},
  };
  for (const auto& [key, member] : numbers) {
    auto found = values.find(key);
    if (found == values.end()) continue;
    double v = 0;
    if (!readNumber(found->second, v, fault)) {
      fault = std::string(key) + " " + fault;
      return false;
    }
    *member = static_cast<float>(v);
  }
  std::string imageData;
  const std::pair<const char*, std::string*> strings[] = {{"textureFileName", &d.textureFileName},
                                                          {"textureImageData", &imageData}};
  for (const auto& [key, member] : strings) {
    auto found = values.find(key);
    if (found != values.end() && !readString(found->second, *member, fault)) {
      fault = std::string(key) + " " + fault;
      return false;
    }
  }

  if (maxParticles < 0 || maxParticles > kMaxParticlesPerEmitter) {
    fault = "maxParticles " + Trace::number(maxParticles) + " is outside 0.." +
            std::to_string(kMaxParticlesPerEmitter);
    return false;
  }
  d.maxParticles = static_cast<int>(maxParticles);
  if (emitterType != 0 && emitterType != 1) {
    fault = "emitterType " + Trace::number(emitterType) + " is neither 0 (gravity) nor 1 (radius)";
    return false;
  }
  d.mode = emitterType == 0 ? ParticleDefinition::Mode::Gravity : ParticleDefinition::Mode::Radius;
  if (!(d.lifespan > 0)) {
    fault = "particleLifespan " + Trace::number(d.lifespan) + " is not above 0";
    return false;
  }
  // Extremes a file may hold but no effect means: they only overflow the emission count.
  d.lifespan = std::clamp(d.lifespan, kMinParticleLifespan, kMaxParticleSeconds);
  d.duration = d.duration < 0 ? -1 : std::min(d.duration, kMaxParticleSeconds);
  d.blend = {static_cast<int>(blendSource), static_cast<int>(blendDestination)};
  if (!isBlendFactor(d.blend.source) || !isBlendFactor(d.blend.destination) ||
      d.blend.source != blendSource || d.blend.destination != blendDestination) {
    fault = "blend function (" + Trace::number(blendSource) + ", " +
            Trace::number(blendDestination) + ") is not a pair of blend factors";
    return false;
  }
  d.yCoordFlipped = d.yCoordFlipped < 0 ? -1.0f : 1.0f;
  if (!isBlank(imageData.c_str())) return unpackPicture(imageData, d.embeddedPicture, fault);
  if (d.textureFileName.empty()) {
    fault = "names no particle picture (textureFileName or textureImageData)";
    return false;
  }
  return true;
}

// ---- Loading by file name, once per file ----

struct Effect {
  std::shared_ptr<const ParticleDefinition> definition;
  // Shared by the emitters alive now; made again once they are all gone (or the device changed).
  std::weak_ptr<Texture> picture;
  RenderDevice* pictureDevice = nullptr;
  bool pictureBroken = false;
};

std::map<std::string, Effect>& effects() {
  static std::map<std::string, Effect> cache;
  return cache;
}

Effect* loadEffect(const std::string& file) {
  static std::set<std::string> reportedMissing;
  auto& files = Stage::instance().files();
  const auto path = files.fullPathFor(file);
  if (!path) {
    if (reportedMissing.insert(file).second) log("particles: %s: file not found", file.c_str());
    return nullptr;
  }
  auto [entry, added] = effects().try_emplace(*path);
  if (added) {
    if (auto bytes = files.storage().readAsset(*path, kMaxParticleFileBytes)) {
      entry->second.definition =
          parseParticleDefinition(std::string(bytes->begin(), bytes->end()), file);
    } else {
      log("particles: %s: unreadable or larger than %zu bytes", file.c_str(),
          kMaxParticleFileBytes);
    }
  }
  return &entry->second;
}

std::shared_ptr<Texture> pictureFor(Effect& effect, const std::string& file) {
  const ParticleDefinition& d = *effect.definition;
  if (d.embeddedPicture.empty()) return Stage::instance().textures().get(d.textureFileName);
  RenderDevice* device = Stage::instance().renderDevice();
  if (!device || effect.pictureBroken) return nullptr;
  auto picture = effect.pictureDevice == device ? effect.picture.lock() : nullptr;
  if (!picture) {
    // Decoded in full now, so a broken one is reported once; the device decodes it again from
    // the definition's bytes whenever it needs the pixels.
    const DecodedPng decoded = decodePng(d.embeddedPicture, kMaxEmbeddedPictureSide);
    if (decoded.fault.empty()) {
      picture = device->createTextureFromSource(
          decoded.image.width, decoded.image.height,
          [png = d.embeddedPicture] { return decodePng(png, kMaxEmbeddedPictureSide).image; });
    }
    if (!picture) {
      effect.pictureBroken = true;
      log("particles: %s: embedded picture cannot be decoded", file.c_str());
      return nullptr;
    }
    effect.picture = picture;
    effect.pictureDevice = device;
  }
  return picture;
}

}  // namespace

std::shared_ptr<const ParticleDefinition> parseParticleDefinition(const std::string& text,
                                                                  const std::string& name) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  std::string fault;
  auto definition = std::make_shared<ParticleDefinition>();
  if (!parsed) {
    fault = std::string("not well-formed XML (") + parsed.description() + " at byte " +
            std::to_string(parsed.offset) + ")";
  } else if (pugi::xml_node dict = doc.child("plist").child("dict"); !dict) {
    fault = "not a property list with a <dict>";
  } else {
    fill(*definition, keyedValues(dict), fault);
  }
  if (!fault.empty()) {
    log("particles: %s: %s", name.c_str(), fault.c_str());
    return nullptr;
  }
  return definition;
}

std::shared_ptr<ParticleEmitter> ParticleEmitter::create(const std::string& file) {
  Effect* effect = loadEffect(file);
  if (!effect || !effect->definition) return create(nullptr, nullptr);
  auto picture = pictureFor(*effect, file);
  if (!picture && Stage::instance().renderDevice()) return create(nullptr, nullptr);
  return create(effect->definition, std::move(picture));
}

std::shared_ptr<ParticleEmitter> ParticleEmitter::create(
    std::shared_ptr<const ParticleDefinition> definition, std::shared_ptr<Texture> picture) {
  auto emitter = std::make_shared<ParticleEmitter>();
  emitter->init();
  if (!definition) return emitter;
  const ParticleDefinition& d = *definition;
  emitter->texture_ = std::move(picture);
  emitter->definition_ = std::move(definition);
  // Pictures here are not premultiplied: "one" as the source factor would brighten the edges.
  emitter->blend_ =
      d.blend == BlendFunc{blend::kOne, blend::kOneMinusSrcAlpha} ? BlendFunc{} : d.blend;
  emitter->particles_.reserve(static_cast<std::size_t>(d.maxParticles));
  emitter->active_ = d.maxParticles > 0;
  return emitter;
}

int ParticleEmitter::particleCount() const {
  return static_cast<int>(particles_.size());
}

int ParticleEmitter::particlesAlive() {
  return static_cast<int>(alive);
}

double ParticleEmitter::particleAreaAlive() {
  return aliveArea;
}

ParticleEmitter::~ParticleEmitter() {
  alive -= static_cast<long long>(counted_);
  aliveArea -= countedArea_;
}

void ParticleEmitter::recount() {
  alive += static_cast<long long>(particles_.size()) - static_cast<long long>(counted_);
  aliveArea += area_ - countedArea_;
  counted_ = particles_.size();
  countedArea_ = area_;
}

bool ParticleEmitter::isActive() const {
  return active_;
}

void ParticleEmitter::update(float dt) {
  if (!definition_ || !(dt > 0)) return;
  const ParticleDefinition& d = *definition_;
  if (!particles_.empty()) drawChanged();
  std::size_t kept = 0;
  area_ = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) continue;
    age(p, dt);
    area_ += p.area;
    // Until the first death every particle stays where it is.
    if (kept != i) particles_[kept] = p;
    ++kept;
  }
  particles_.resize(kept);
  recount();
  if (!active_) {
    if (particles_.empty()) finish();
    return;
  }

  const double rate = d.maxParticles / static_cast<double>(d.lifespan);
  double clock = emitClock_ + dt;
  if (d.duration >= 0 && clock >= d.duration) {
    clock = d.duration;
    active_ = false;
  }
  // Births due by now, counted from the start so no fraction is lost between frames; those
  // finding no room are dropped, not postponed.
  // Saturating: an emitter left running for ages stops counting rather than overflowing.
  const double dueNow = std::floor(clock * rate + 1e-6);
  const long long due = dueNow < 1e18 ? static_cast<long long>(dueNow) : emitted_;
  const long long room = std::min(d.maxParticles - static_cast<long long>(particles_.size()),
                                  kMaxParticlesAlive - alive);
  const long long births = std::min(due - emitted_, std::max(room, 0LL));
  for (long long k = due - births + 1; k <= due; ++k) emit(static_cast<float>(clock - k / rate));
  emitted_ = due;
  emitClock_ = clock;
  recount();
}

void ParticleEmitter::emit(float alreadyAged) {
  const ParticleDefinition& d = *definition_;
  Random& random = Stage::instance().random();
  auto vary = [&random](float base, float variance) {
    return base + variance * random.minusOneToOne();
  };
  Particle p{};
  p.timeToLive = vary(d.lifespan, d.lifespanVariance);
  if (p.timeToLive <= 0) return;
  p.timeToLive = std::clamp(p.timeToLive, kMinParticleLifespan, kMaxParticleSeconds);
  p.origin = position();
  p.spawn = {vary(0, d.sourcePositionVariance.x), vary(0, d.sourcePositionVariance.y)};
  p.offset = p.spawn;

  const ParticleDefinition::Color* colors[4] = {&d.startColor, &d.startColorVariance,
                                                &d.finishColor, &d.finishColorVariance};
  const float ParticleDefinition::Color::*channels[4] = {
      &ParticleDefinition::Color::r, &ParticleDefinition::Color::g, &ParticleDefinition::Color::b,
      &ParticleDefinition::Color::a};
  for (int i = 0; i < 4; ++i) {
    const float start = clamp01(vary(colors[0]->*channels[i], colors[1]->*channels[i]));
    const float finish = clamp01(vary(colors[2]->*channels[i], colors[3]->*channels[i]));
    p.color[i] = start;
    p.colorSpeed[i] = (finish - start) / p.timeToLive;
  }
  p.size = clampSize(vary(d.startSize, d.startSizeVariance));
  const float finishSize =
      d.finishSize == -1 ? p.size : clampSize(vary(d.finishSize, d.finishSizeVariance));
  p.sizeSpeed = (finishSize - p.size) / p.timeToLive;
  p.area = std::max(p.size, finishSize) * std::max(p.size, finishSize);
  p.spin = vary(d.rotationStart, d.rotationStartVariance);
  p.spinSpeed = (vary(d.rotationEnd, d.rotationEndVariance) - p.spin) / p.timeToLive;

  const float launch = radians(vary(d.angle, d.angleVariance));
  if (d.mode == ParticleDefinition::Mode::Gravity) {
    const float speed = vary(d.speed, d.speedVariance);
    p.velocity = {std::cos(launch) * speed, std::sin(launch) * speed};
    p.radialAccel = vary(d.radialAcceleration, d.radialAccelVariance);
    p.tangentialAccel = vary(d.tangentialAcceleration, d.tangentialAccelVariance);
  } else {
    p.radius = vary(d.maxRadius, d.maxRadiusVariance);
    p.radiusSpeed = (vary(d.minRadius, d.minRadiusVariance) - p.radius) / p.timeToLive;
    p.orbitAngle = launch;
    p.orbitSpeed = radians(vary(d.rotatePerSecond, d.rotatePerSecondVariance));
    p.offset = p.spawn + Vec2{std::cos(launch) * p.radius, std::sin(launch) * p.radius};
  }
  if (alreadyAged > 0) {
    p.timeToLive -= alreadyAged;
    if (p.timeToLive <= 0) return;
    age(p, alreadyAged);
  }
  if (aliveArea + (area_ - countedArea_) + p.area > kMaxParticleArea) return;
  area_ += p.area;
  particles_.push_back(p);
  drawChanged();
}

void ParticleEmitter::age(Particle& p, float dt) const {
  const ParticleDefinition& d = *definition_;
  if (d.mode == ParticleDefinition::Mode::Gravity) {
    Vec2 radial;
    const float length = std::hypot(p.offset.x, p.offset.y);
    if (length > 0) radial = p.offset * (1.0f / length);
    const Vec2 tangential{-radial.y, radial.x};
    const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + d.gravity;
    p.velocity = p.velocity + accel * dt;
    p.offset = p.offset + p.velocity * dt;
  } else {
    p.orbitAngle += p.orbitSpeed * dt;
    p.radius += p.radiusSpeed * dt;
    p.offset = p.spawn + Vec2{std::cos(p.orbitAngle) * p.radius, std::sin(p.orbitAngle) * p.radius};
  }
  for (int i = 0; i < 4; ++i) p.color[i] += p.colorSpeed[i] * dt;
  p.size = std::max(0.0f, p.size + p.sizeSpeed * dt);
  p.spin += p.spinSpeed * dt;
}

void ParticleEmitter::draw(RenderDevice& device, const Affine& world, float opacity) {
  if (!texture_ || particles_.empty()) return;
  // Particles live in the parent's space: undo this node's own transform.
  const Affine own = nodeToParentTransform();
  const bool invertible = std::fabs(own.a * own.d - own.b * own.c) > 1e-12f;
  const Affine parentWorld = invertible ? world * own.inverse()
                             : parent() ? parent()->nodeToWorldTransform()
                                        : Affine::identity();
  const float flip = definition_->yCoordFlipped;
  const Color3 tint = color();
  const float vTop = flip < 0 ? 1.0f : 0.0f;
  const float vBottom = 1.0f - vTop;
  // Six corners a particle, written in place.
  vertices_.resize(particles_.size() * 6);
  Vertex* out = vertices_.data();
  for (const Particle& p : particles_) {
    const Vec2 centre = p.origin + Vec2{p.offset.x, p.offset.y * flip};
    const float half = p.size / 2;
    // Spin is clockwise, like node rotation; a flipped file mirrors it.
    const float turn = -radians(p.spin) * flip;
    const float c = std::cos(turn) * half;
    const float s = std::sin(turn) * half;
    auto corner = [&](float dx, float dy) {
      return parentWorld.apply(centre + Vec2{dx * c - dy * s, dx * s + dy * c});
    };
    auto channel = [](float v, std::uint8_t scale) {
      return static_cast<std::uint8_t>(clamp01(v) * scale + 0.5f);
    };
    const Color4 colour{
        channel(p.color[0], tint.r), channel(p.color[1], tint.g), channel(p.color[2], tint.b),
        static_cast<std::uint8_t>(clamp01(p.color[3]) * clamp01(opacity) * 255 + 0.5f)};
    const Vertex bl{corner(-1, -1), {0, vBottom}, colour};
    const Vertex br{corner(1, -1), {1, vBottom}, colour};
    const Vertex tr{corner(1, 1), {1, vTop}, colour};
    const Vertex tl{corner(-1, 1), {0, vTop}, colour};
    *out++ = bl;
    *out++ = br;
    *out++ = tr;
    *out++ = bl;
    *out++ = tr;
    *out++ = tl;
  }
  device.drawTriangles(*texture_, vertices_, blend_);
}

void ParticleEmitter::onEnter() {
  Node::onEnter();
  // An interval of 0 runs every frame, with that frame's dt.
  if (active_ || !particles_.empty()) schedule([this](float dt) { update(dt); }, 0, kUpdateKey);
}

void ParticleEmitter::finish() {
  // A spent effect stays in the scene as an empty node: it needs neither memory nor frames.
  std::vector<Particle>().swap(particles_);
  std::vector<Vertex>().swap(vertices_);
  area_ = 0;
  recount();
  unschedule(kUpdateKey);
}

}  // namespace engine
