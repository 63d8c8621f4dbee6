/*
 * Checks how particle property lists become definitions and how emitters then behave on a stage.
 * Small helpers build the XML text and pack pictures as base64 over gzip, so a test can state a
 * file as a list of keys. Parsing tests hand that text straight to the parser, while the others
 * write it as an asset and load it through an emitter. Emitter tests share one global stage and
 * its particle budget, advance it in steps of a sixtieth of a second, and judge the result by
 * particle counts or by pixels drawn into an off-screen picture.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "MediaFixture.h"
#include "engine/Particles.h"
#include "engine/PngCodec.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"

namespace media_test {
namespace {

using engine::ParticleDefinition;
using engine::ParticleEmitter;
using engine::Stage;

using Keys = std::vector<std::pair<std::string, std::string>>;

// Values go in as raw XML, with neither escaping nor checks, so a test can pass a malformed
// element on purpose. Order and repeated keys are kept as given.
std::string plist(const Keys& keys) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
      "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
      "version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : keys) text += "  <key>" + key + "</key>" + value + "\n";
  return text + "</dict>\n</plist>\n";
}

// std::to_string prints six decimals, so 1e-45 would come out as 0.000000. Tests that need such
// tiny values write the element by hand instead.
std::string real(double v) {
  return "<real>" + std::to_string(v) + "</real>";
}
std::string integer(long long v) {
  return "<integer>" + std::to_string(v) + "</integer>";
}
std::string string(const std::string& s) {
  return "<string>" + s + "</string>";
}

// Packs the bytes in a single deflate call. Adding 16 to the window bits makes zlib write a gzip
// header and trailer instead of its own.
std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& bytes) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // Z_FINISH ends in one call only if the output is large enough, so the buffer takes
  // deflateBound's worst case, with 64 bytes to spare.
  std::vector<std::uint8_t> out(deflateBound(&zs, bytes.size()) + 64);
  // next_in may be declared without const, but deflate does not write to its input.
  zs.next_in = const_cast<Bytef*>(bytes.data());
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // total_out must be read before deflateEnd releases the stream state. The resize drops the
  // unused tail of the buffer.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Turns each group of three bytes into four digits of six bits, with '=' standing in for missing
// bytes at the end. A single byte 0xFF gives n = 0xFF0000, so the digits are 63 and 48 and the
// text is "/w==". Empty input gives an empty string.
std::string base64(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Missing bytes count as zero, which keeps the read inside the vector and pads the last real
    // digit with zero bits.
    const std::uint32_t n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// The keys an editor writes for a small burst, with its own bookkeeping keys mixed in.
Keys gravityKeys() {
  // Fractions such as 240.5, 0.25 and 0.125 are exact in binary, so the test can compare floats
  // with EXPECT_EQ. Integer and real elements are mixed because the parser has to take either for
  // a number.
  return {{"configName", string("sparkle")},
          {"maxParticles", integer(100)},
          {"duration", real(-1)},
          {"emitterType", integer(0)},
          {"sourcePositionx", real(160)},
          {"sourcePositiony", real(240.5)},
          {"sourcePositionVariancex", real(7)},
          {"sourcePositionVariancey", "<integer></integer>"},
          {"angle", real(90)},
          {"angleVariance", integer(20)},
          {"particleLifespan", integer(2)},
          {"particleLifespanVariance", real(0.25)},
          {"startParticleSize", real(32)},
          {"startParticleSizeVariance", real(-4)},
          {"finishParticleSize", real(-1)},
          {"rotationStart", real(10)},
          {"rotationEndVariance", real(45)},
          {"speed", real(120)},
          {"speedVariance", real(30)},
          {"gravityx", real(0)},
          {"gravityy", real(-250)},
          {"radialAcceleration", real(5)},
          {"tangentialAccelVariance", real(3)},
          {"startColorRed", real(1)},
          {"startColorGreen", real(0.5)},
          {"startColorBlue", real(0.25)},
          {"startColorAlpha", real(1)},
          {"startColorVarianceAlpha", real(0.125)},
          {"finishColorAlpha", integer(0)},
          {"blendFuncSource", integer(1)},
          {"blendFuncDestination", integer(771)},
          {"textureFileName", string("spark.png")},
          {"yCoordFlipped", integer(-1)},
          {"particleEditorVersion", "<array><integer>3</integer></array>"},
          {"usesPremultipliedAlpha", "<true/>"}};
}

// Covers three things at once: values that are present, keys left out that fall back to defaults,
// and keys the definition has no use for.
TEST_F(MediaTest, AGravityFileParsesToItsDefinitionWithDefaults) {
  auto d = engine::parseParticleDefinition(plist(gravityKeys()), "sparkle.plist");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->mode, ParticleDefinition::Mode::Gravity);
  EXPECT_EQ(d->maxParticles, 100);
  EXPECT_EQ(d->duration, -1);
  EXPECT_EQ(d->sourcePosition, (engine::Vec2{160, 240.5f}));
  // The y variance was written as an empty integer element, which has to read as 0 and not as an
  // error.
  EXPECT_EQ(d->sourcePositionVariance, (engine::Vec2{7, 0}));
  EXPECT_EQ(d->angle, 90);
  EXPECT_EQ(d->angleVariance, 20);
  EXPECT_EQ(d->lifespan, 2);
  EXPECT_EQ(d->lifespanVariance, 0.25f);
  EXPECT_EQ(d->startSize, 32);
  // Negative variances and the finish size of -1 come through unchanged; parsing neither flips nor
  // clamps them.
  EXPECT_EQ(d->startSizeVariance, -4);
  EXPECT_EQ(d->finishSize, -1);
  EXPECT_EQ(d->finishSizeVariance, 0);
  EXPECT_EQ(d->rotationStart, 10);
  EXPECT_EQ(d->rotationEnd, 0);
  EXPECT_EQ(d->rotationEndVariance, 45);
  EXPECT_EQ(d->speed, 120);
  EXPECT_EQ(d->speedVariance, 30);
  EXPECT_EQ(d->gravity, (engine::Vec2{0, -250}));
  EXPECT_EQ(d->radialAcceleration, 5);
  EXPECT_EQ(d->radialAccelVariance, 0);
  EXPECT_EQ(d->tangentialAcceleration, 0);
  EXPECT_EQ(d->tangentialAccelVariance, 3);
  EXPECT_EQ(d->startColor.g, 0.5f);
  EXPECT_EQ(d->startColor.b, 0.25f);
  EXPECT_EQ(d->startColorVariance.a, 0.125f);
  EXPECT_EQ(d->startColorVariance.r, 0);
  EXPECT_EQ(d->finishColor.r, 1);  // Left out: the default.
  EXPECT_EQ(d->finishColor.a, 0);
  EXPECT_EQ(d->blend, (engine::BlendFunc{1, 771}));
  EXPECT_EQ(d->yCoordFlipped, -1);
  EXPECT_EQ(d->textureFileName, "spark.png");
  EXPECT_TRUE(d->embeddedPicture.empty());
  // The array and the boolean among the bookkeeping keys must pass without a log line, although
  // the same boolean under a numeric key is refused.
  EXPECT_TRUE(logLines().empty());
}

// The same parser in the other mode, chosen by emitterType 1. Here maxParticles is a real and
// still has to arrive as the whole number 40.
TEST_F(MediaTest, ARadiusFileParsesToItsDefinition) {
  auto d = engine::parseParticleDefinition(plist({{"emitterType", real(1)},
                                                  {"maxParticles", real(40)},
                                                  {"duration", real(1.5)},
                                                  {"particleLifespan", real(0.75)},
                                                  {"maxRadius", real(100)},
                                                  {"maxRadiusVariance", integer(10)},
                                                  {"minRadius", integer(0)},
                                                  {"minRadiusVariance", real(2.5)},
                                                  {"rotatePerSecond", real(-180)},
                                                  {"rotatePerSecondVariance", real(30)},
                                                  {"textureFileName", string("ring.png")}}),
                                           "ring.plist");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->mode, ParticleDefinition::Mode::Radius);
  EXPECT_EQ(d->maxParticles, 40);
  EXPECT_EQ(d->duration, 1.5f);
  EXPECT_EQ(d->lifespan, 0.75f);
  EXPECT_EQ(d->maxRadius, 100);
  EXPECT_EQ(d->maxRadiusVariance, 10);
  EXPECT_EQ(d->minRadius, 0);
  EXPECT_EQ(d->minRadiusVariance, 2.5f);
  EXPECT_EQ(d->rotatePerSecond, -180);
  EXPECT_EQ(d->rotatePerSecondVariance, 30);
  // The file has no blend or flip keys, so this line and the next check defaults.
  EXPECT_EQ(d->blend, (engine::BlendFunc{770, 771}));
  EXPECT_EQ(d->yCoordFlipped, 1);
}

// PNG bytes of a plain 8 x 8 picture.
std::vector<std::uint8_t> pngBytes(engine::Color4 color) {
  // A failed encoding is reported here without stopping the caller, so value_or supplies empty
  // bytes rather than reading an empty result.
  auto png = engine::encodePng(solidImage(8, 8, color));
  EXPECT_TRUE(png);
  return png.value_or(std::vector<std::uint8_t>{});
}

// A burst that stays where it is born: 20 particles of 16 units, born 20 a second.
Keys stillKeys() {
  // The rate follows from maxParticles over lifespan: 20 / 1 s. The file is accepted as it stands,
  // so tests can add or change a single key and know that key caused the outcome.
  return {{"maxParticles", integer(20)},
          {"particleLifespan", real(1)},
          {"startParticleSize", real(16)},
          {"finishParticleSize", real(16)},
          {"textureFileName", string("dot.png")}};
}

// The test writes no dot.png itself, so the green pixel has to come from the data inside the
// property list.
TEST_F(MediaTest, AnEmbeddedPictureIsUnpackedAndDrawn) {
  const auto png = pngBytes({0, 255, 0, 255});
  Keys keys = stillKeys();
  keys.push_back({"textureImageData", string(base64(gzip(png)))});
  writeAsset("embedded.plist", plist(keys));

  auto emitter = ParticleEmitter::create("embedded.plist");
  ASSERT_TRUE(emitter->definition());
  // The definition holds the PNG bytes after base64 and gzip are undone, still encoded as a PNG.
  EXPECT_EQ(emitter->definition()->embeddedPicture, png);
  emitter->setPosition(32, 32);
  auto layer = engine::Layer::create();
  layer->addChild(emitter);
  // The emitter is in no running scene, so the test advances it by hand. Half a second at 20 a
  // second is enough for particles to exist.
  emitter->update(0.5f);
  auto picture = engine::RenderPicture::create(64, 64);
  picture->begin();
  picture->drawNode(*layer);
  picture->end();
  const auto pixels = picture->pixels();
  // A particle of 16 units centred on (32, 32) covers 24 to 40 both ways, so the centre is green
  // and (2, 2) stays clear.
  EXPECT_TRUE(near(pixelAt(pixels, 32, 32), {0, 255, 0, 255}));
  EXPECT_EQ(pixelAt(pixels, 2, 2).a, 0);
  EXPECT_TRUE(logLines().empty());
}

// One file that has to be refused. The two pointers refer to string literals, so they stay valid
// when the vector is moved; the text is built at run time and therefore owned.
struct HostileCase {
  const char* what;
  std::string text;
  const char* fault;  ///< Part of the log line.
};

// Each key-based case starts from stillKeys(), which parses, and spoils one value, so the fault in
// the log can be tied to that value.
std::vector<HostileCase> hostileCases() {
  // Replaces a key that is already there and appends one that is not, so the file never holds the
  // key twice. maxParticles is replaced in place, for example, while speed is added at the end.
  auto with = [](std::vector<std::pair<std::string, std::string>> changes) {
    Keys keys = stillKeys();
    for (auto& change : changes) {
      bool replaced = false;
      for (auto& key : keys) {
        if (key.first == change.first) key.second = change.second, replaced = true;
      }
      if (!replaced) keys.push_back(change);
    }
    return plist(keys);
  };
  const std::string good = plist(stillKeys());
  // 20 MiB of zeros shrink to a small file but unpack past the 16 MiB limit, so the refusal has to
  // depend on the unpacked size and not on the packed one.
  std::string bomb(20u << 20, '\0');
  std::vector<std::uint8_t> bombBytes(bomb.begin(), bomb.end());
  // A signature and header with no pixel data behind them, so the size has to be refused from the
  // header alone. At four bytes a pixel, 100000 x 100000 would need 40 billion bytes.
  std::vector<std::uint8_t> hugePng = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                       13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xa0, 0, 1,
                                       0x86, 0xa0, 8,   6,   0,    0,    0,    0,    0,    0, 0};
  // This text survives both base64 and gzip, so it reaches the check for a PNG.
  const std::string hello = "hello, not a picture";
  const auto packedHello = gzip({hello.begin(), hello.end()});
  // The cut is made before the base64 step, so the text stays well formed and the fault shows up
  // during unpacking.
  auto truncatedGzip = gzip(std::vector<std::uint8_t>(4096, 7));
  truncatedGzip.resize(truncatedGzip.size() / 2);
  // The cases run from the outside in: XML, kind of document, value types and ranges, then the
  // packed picture. The case that is not gzip takes 64 digits, a whole number of groups of four,
  // so it decodes to 48 zero bytes and fails at unpacking rather than at base64. 1e400 lies beyond
  // the largest double, about 1.8e308.
  return {
      {"empty file", "", "not well-formed XML"},
      {"bad XML", "<plist><dict><key>maxParticles</key><integer>5</dict>", "not well-formed XML"},
      {"truncated", good.substr(0, good.size() / 2), "not well-formed XML"},
      {"not a property list", "<html><body/></html>", "not a property list"},
      {"a billion particles", with({{"maxParticles", integer(1000000000)}}), "maxParticles"},
      {"negative particles", with({{"maxParticles", integer(-3)}}), "maxParticles"},
      {"zero lifespan", with({{"particleLifespan", real(0)}}), "particleLifespan"},
      {"negative lifespan", with({{"particleLifespan", integer(-2)}}), "particleLifespan"},
      {"NaN", with({{"speed", "<real>nan</real>"}}), "speed is out of range"},
      {"infinity", with({{"gravityy", "<real>-inf</real>"}}), "gravityy is out of range"},
      {"overflowing number", with({{"angle", "<real>1e400</real>"}}), "angle is out of range"},
      {"absurd size", with({{"startParticleSize", real(1e12)}}), "startParticleSize"},
      {"text for a number", with({{"speed", "<real>fast</real>"}}), "speed is not a number"},
      {"string for a number", with({{"maxParticles", string("20")}}), "maxParticles is a <string>"},
      {"boolean for a number", with({{"duration", "<true/>"}}), "duration is a <true>"},
      {"number for a string", with({{"textureFileName", integer(3)}}), "textureFileName"},
      {"unknown mode", with({{"emitterType", integer(2)}}), "emitterType"},
      {"unknown blend factor", with({{"blendFuncSource", integer(12345)}}), "blend function"},
      {"no picture", with({{"textureFileName", string("")}}), "names no particle picture"},
      {"picture data not base64", with({{"textureImageData", string("@@@@")}}), "not base64"},
      {"picture data truncated", with({{"textureImageData", string(base64(truncatedGzip))}}),
       "truncated"},
      {"picture data not gzip",
       with({{"textureImageData", string(base64(bombBytes).substr(0, 64))}}), "corrupt"},
      {"gzip bomb", with({{"textureImageData", string(base64(gzip(bombBytes)))}}),
       "unpacks to more than 16 MiB"},
      {"embedded text, not a picture", with({{"textureImageData", string(base64(packedHello))}}),
       "not a PNG"},
      {"embedded picture of 100000 x 100000",
       with({{"textureImageData", string(base64(gzip(hugePng)))}}), "100000x100000"},
  };
}

// Sends each text through the direct parse and through an emitter, and expects the same message
// from both.
TEST_F(MediaTest, HostileParticleFilesAreRefusedWithOneLogLineAndShowNothing) {
  int n = 0;
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.what);
    // Starts the record afresh so that the count of two lines below belongs to this case alone.
    trace_.clear();
    // Definitions are cached by file name, so each case needs a name of its own or it would get
    // the result of an earlier one.
    const std::string name = "hostile" + std::to_string(n++) + ".plist";
    EXPECT_FALSE(engine::parseParticleDefinition(c.text, name));
    writeAsset(name, c.text);
    auto emitter = ParticleEmitter::create(name);
    // A refused file still yields an emitter, without a definition. Callers can add and update it
    // without a null check, and it stays empty and inactive.
    ASSERT_TRUE(emitter);
    ASSERT_FALSE(emitter->definition());
    emitter->update(1.0f);
    EXPECT_EQ(emitter->particleCount(), 0);
    EXPECT_FALSE(emitter->isActive());
    // Once from the direct parse, once from the first load: the cached refusal stays quiet.
    ParticleEmitter::create(name);
    const auto lines = logLines();
    // Has to be an ASSERT, since the lines are indexed right after it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the line.
    EXPECT_EQ(lines[0].rfind("particles: " + name + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.fault), std::string::npos) << lines[0];
  }
}

TEST_F(MediaTest, AMissingFileOrABrokenEmbeddedPictureShowsNothing) {
  auto missing = ParticleEmitter::create("nowhere.plist");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->definition());

  // A sound PNG header on garbage: only decoding finds the fault.
  auto png = pngBytes({255, 0, 0, 255});
  // The PNG signature and header chunk take 33 bytes, so writing from byte 40 leaves the size
  // readable. The cast keeps the low byte: i = 40 gives 1240, stored as 216.
  for (std::size_t i = 40; i < png.size(); ++i) png[i] = static_cast<std::uint8_t>(i * 31);
  Keys keys = stillKeys();
  keys.push_back({"textureImageData", string(base64(gzip(png)))});
  writeAsset("broken.plist", plist(keys));
  auto broken = ParticleEmitter::create("broken.plist");
  EXPECT_FALSE(broken->definition());
  broken->update(1.0f);
  EXPECT_EQ(broken->particleCount(), 0);
  // A second load by the same name must add no line, which the exact list below confirms.
  ParticleEmitter::create("broken.plist");
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "particles: nowhere.plist: file not found",
                            "particles: broken.plist: embedded picture cannot be decoded"}));
}

// A running scene with an emitter in it, stepped by the stage.
class EmitterTest : public MediaTest {
 protected:
  // The step happens before any emitter exists, so it does not count towards the times the tests
  // work out.
  void SetUp() override {
    MediaTest::SetUp();
    writePicture("dot.png", 8, 8, {255, 255, 255, 255});
    scene_ = engine::Scene::create();
    Stage::instance().runWithScene(scene_);
    Stage::instance().step(1.0f / 60);
  }
  // Writes the file, loads it and puts the emitter in the running scene; its time begins with the
  // next run(). Since definitions are cached by name, different keys within one test need a
  // different name.
  std::shared_ptr<ParticleEmitter> start(const std::string& name, const Keys& keys) {
    writeAsset(name, plist(keys));
    auto emitter = ParticleEmitter::create(name);
    scene_->addChild(emitter);
    return emitter;
  }
  // Steps whole frames, so 0.1 s is 6 steps and 1.1 s is 66. Rounding matters because a product
  // just under a whole number would lose a frame if it were cut off.
  void run(float seconds) {
    for (int i = 0, steps = static_cast<int>(std::lround(seconds * 60)); i < steps; ++i) {
      Stage::instance().step(1.0f / 60);
    }
  }
  engine::PixelImage snapshot() {
    auto picture = engine::RenderPicture::create(256, 256);
    picture->begin();
    picture->drawNode(*scene_);
    picture->end();
    return picture->pixels();
  }
  std::shared_ptr<engine::Scene> scene_;
};

// The rate is 100 / 2 s = 50 a second, which gives 50 particles after one second and 100 after
// two.
TEST_F(EmitterTest, EmitsMaxParticlesOverLifespanPerSecondUpToMaxParticles) {
  auto emitter = start("rate.plist", {{"maxParticles", integer(100)},
                                      {"particleLifespan", real(2)},
                                      {"textureFileName", string("dot.png")}});
  run(1.0f);
  EXPECT_EQ(emitter->particleCount(), 50);
  run(1.0f);
  EXPECT_EQ(emitter->particleCount(), 100);
  // By now the earliest particles have died, so the count of 100 shows that births replace deaths
  // without passing the maximum.
  run(3.0f);
  EXPECT_EQ(emitter->particleCount(), 100);
  // The file gives no duration, and the emitter is still active after five seconds.
  EXPECT_TRUE(emitter->isActive());
}

// 100 a second for 0.5 s makes 50 particles, and emission has ended by that same frame.
TEST_F(EmitterTest, StopsEmittingAfterItsDurationAndStaysEmpty) {
  auto emitter = start("short.plist", {{"maxParticles", integer(100)},
                                       {"particleLifespan", real(1)},
                                       {"duration", real(0.5)},
                                       {"textureFileName", string("dot.png")}});
  run(0.5f);
  EXPECT_EQ(emitter->particleCount(), 50);
  EXPECT_FALSE(emitter->isActive());
  // The last birth is at 0.5 s at the latest and lives 1 s, so at 1.6 s nothing is left.
  run(1.1f);
  EXPECT_EQ(emitter->particleCount(), 0);
  // A finished emitter stays in the scene; taking it out is left to its owner.
  EXPECT_EQ(emitter->parent(), scene_.get());
}

TEST_F(EmitterTest, TheSameSeedGivesTheSameEffect) {
  const Keys keys = {{"maxParticles", integer(60)},
                     {"particleLifespan", real(1.5)},
                     {"particleLifespanVariance", real(0.5)},
                     {"speed", real(60)},
                     {"speedVariance", real(40)},
                     {"angleVariance", real(180)},
                     {"startParticleSize", real(6)},
                     {"startColorVarianceRed", real(1)},
                     {"sourcePositionVariancex", real(20)},
                     {"textureFileName", string("dot.png")}};
  auto runOnce = [&](std::uint64_t seed) {
    // The generator is shared by the stage, so it is reseeded before the emitter is created and
    // each draw the effect makes follows from the seed.
    Stage::instance().random().reseed(seed);
    auto emitter = start("seeded.plist", keys);
    emitter->setPosition(128, 128);
    run(1.0f);
    auto pixels = snapshot();
    // Without this the next run's snapshot would show this emitter as well, and the images would
    // differ even for equal seeds.
    emitter->removeFromParent();
    return pixels.rgba;
  };
  const auto first = runOnce(7);
  EXPECT_EQ(runOnce(7), first);
  EXPECT_NE(runOnce(8), first);
}

TEST_F(EmitterTest, GravityParticlesFlyAlongTheirAngleAndStayWhenTheEmitterMoves) {
  // One particle a second; the first is born at 1 s and flies up at 100 units/s.
  auto emitter = start("up.plist", {{"maxParticles", integer(3)},
                                    {"particleLifespan", real(3)},
                                    {"duration", real(1)},
                                    {"angle", real(90)},
                                    {"speed", real(100)},
                                    {"startParticleSize", real(10)},
                                    {"textureFileName", string("dot.png")}});
  emitter->setPosition(40, 40);
  // The rate is 3 / 3 s = 1 a second and the duration is 1 s, so exactly one particle is born
  // before emission ends.
  run(1.0f);
  emitter->setPosition(200, 200);
  run(0.5f);
  ASSERT_EQ(emitter->particleCount(), 1);
  const auto pixels = snapshot();
  // Half a second at 100 units/s lifts the particle from y 40 to y 90. Its x stays at 40, though
  // the emitter has moved to 200.
  EXPECT_TRUE(near(pixelAt(pixels, 40, 90), {255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(pixels, 40, 40).a, 0);
  EXPECT_EQ(pixelAt(pixels, 200, 200).a, 0);
}

TEST_F(EmitterTest, RadiusParticlesOrbitTheirOrigin) {
  // Born at 1 s on the +x side, 80 units out, turning 90 degrees a second.
  auto emitter = start("orbit.plist", {{"emitterType", integer(1)},
                                       {"maxParticles", integer(2)},
                                       {"particleLifespan", real(2)},
                                       {"duration", real(1)},
                                       {"maxRadius", real(80)},
                                       {"minRadius", real(80)},
                                       {"rotatePerSecond", real(90)},
                                       {"startParticleSize", real(10)},
                                       {"textureFileName", string("dot.png")}});
  // Equal largest and smallest radii keep the particle 80 units out for its whole life, so the
  // first check is at x = 128 + 80 = 208.
  emitter->setPosition(128, 128);
  run(1.0f);
  auto pixels = snapshot();
  EXPECT_TRUE(near(pixelAt(pixels, 208, 128), {255, 255, 255, 255}));
  // One second at 90 degrees a second is a quarter turn, which takes the particle from the +x side
  // to the +y side, at y = 128 + 80 = 208. Its lifespan of 2 s keeps it alive until then.
  run(1.0f);
  pixels = snapshot();
  EXPECT_TRUE(near(pixelAt(pixels, 128, 208), {255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(pixels, 208, 128).a, 0);
}

// Zero and negative lifespans are refused elsewhere, but a positive one that is too short or too
// long is pulled into range and the file still loads.
TEST_F(MediaTest, ExtremeLifespansAndDurationsAreClampedToSaneRanges) {
  // The numbers are kept as text because real() would print 1e-45 as zero, which is a refused
  // value.
  struct Case {
    const char* lifespan;
    const char* duration;
    float expectedLifespan, expectedDuration;
  };
  // The rows cover a lifespan raised to the minimum, a duration and a lifespan cut to the maximum,
  // a negative duration of -0.5 turned into -1, and values in range that stay as they are.
  const Case cases[] = {
      {"1e-45", "-1", engine::kMinParticleLifespan, -1},
      {"0.0001", "1000000", engine::kMinParticleLifespan, engine::kMaxParticleSeconds},
      {"999999", "-0.5", engine::kMaxParticleSeconds, -1},
      {"0.35", "0.1", 0.35f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifespan);
    Keys keys = stillKeys();
    // stillKeys() already has this key, so the file holds it twice, and the expected values rely
    // on the later one winning.
    keys.push_back({"particleLifespan", std::string("<real>") + c.lifespan + "</real>"});
    keys.push_back({"duration", std::string("<real>") + c.duration + "</real>"});
    const auto d = engine::parseParticleDefinition(plist(keys), "extreme.plist");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lifespan, c.expectedLifespan);
    EXPECT_EQ(d->duration, c.expectedDuration);
  }
}

// Files inside every per-file limit that would swamp a frame once many emitters run them.
TEST_F(EmitterTest, ManyEmittersTogetherStayWithinTheStagesParticleBudget) {
  struct Case {
    const char* what;
    const char* size;
    const char* lifespan;
  };
  // Small particles press on the limit for the count, large ones on the limit for the total area.
  const Case cases[] = {{"many small particles for ever", "4", "1"},
                        {"a tiny lifespan", "4", "1e-45"},
                        {"large particles", "120", "5"},
                        {"particles larger than the view", "1000000", "5"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Keys keys = {{"maxParticles", integer(engine::kMaxParticlesPerEmitter)},
                       {"duration", real(-1)},
                       {"particleLifespan", std::string("<real>") + c.lifespan + "</real>"},
                       {"startParticleSize", std::string("<real>") + c.size + "</real>"},
                       {"speed", real(50)},
                       {"angleVariance", real(180)},
                       {"textureFileName", string("dot.png")}};
    const std::string name = "swamp" + std::to_string(n++) + ".plist";
    std::vector<std::shared_ptr<ParticleEmitter>> emitters;
    // The emitters start 6 frames apart, so later ones join a stage that earlier ones have already
    // begun to fill.
    for (int i = 0; i < 30; ++i) {
      emitters.push_back(start(name, keys));
      run(0.1f);
    }
    run(1.0f);
    int sum = 0;
    for (const auto& emitter : emitters) sum += emitter->particleCount();
    // The shared counter must agree with the emitters' own counts; a drift would make the budget
    // too tight or too loose.
    EXPECT_EQ(ParticleEmitter::particlesAlive(), sum);
    EXPECT_LE(sum, engine::kMaxParticlesAlive);
    EXPECT_LE(ParticleEmitter::particleAreaAlive(), engine::kMaxParticleArea);
    // Removing the emitters and dropping the last references here must give back their whole
    // share. Anything left over would shrink the room for the next case, so both totals have to be
    // exactly zero.
    for (const auto& emitter : emitters) emitter->removeFromParent();
    emitters.clear();
    EXPECT_EQ(ParticleEmitter::particlesAlive(), 0);
    EXPECT_EQ(ParticleEmitter::particleAreaAlive(), 0);
  }
}

TEST_F(EmitterTest, AFullStageLeavesRoomAgainAsParticlesDie) {
  // Two emitters fill the stage between them; a third gets room only as their particles die.
  const Keys fill = {{"maxParticles", integer(engine::kMaxParticlesPerEmitter)},
                     {"duration", real(1.5)},
                     {"particleLifespan", real(2)},
                     {"textureFileName", string("dot.png")}};
  auto first = start("fill.plist", fill);
  auto second = start("fill.plist", fill);
  // In 1.5 s at half its maximum per second, each emitter tries for three quarters of that
  // maximum, and the two together are enough to reach the stage's limit.
  run(1.5f);
  EXPECT_EQ(first->particleCount() + second->particleCount(), engine::kMaxParticlesAlive);
  auto third = start("rate2.plist", {{"maxParticles", integer(100)},
                                     {"particleLifespan", real(1)},
                                     {"textureFileName", string("dot.png")}});
  // This is 1.9 s after the start. The oldest particles live 2 s, so none has died and the third
  // emitter finds no room.
  run(0.4f);
  EXPECT_EQ(third->particleCount(), 0);
  run(1.0f);
  EXPECT_GT(third->particleCount(), 0);
  // At 4.9 s the fill is long gone, its last particles having died by 3.5 s. The third emitter has
  // since had more than its 1 s lifespan at 100 a second, so it is at its full 100.
  run(2.0f);
  EXPECT_EQ(first->particleCount() + second->particleCount(), 0);
  EXPECT_EQ(third->particleCount(), 100);
  EXPECT_EQ(ParticleEmitter::particlesAlive(), 100);
}

TEST_F(EmitterTest, AFileIsParsedOncePerName) {
  auto first = start("once.plist", stillKeys());
  // Parsing this text would fail and log a line, so the silence below shows that the second
  // emitter used the cached definition.
  writeAsset("once.plist", "garbage");
  auto second = ParticleEmitter::create("once.plist");
  EXPECT_EQ(second->definition(), first->definition());
  EXPECT_TRUE(logLines().empty());
}

}  // namespace
}  // namespace media_test
