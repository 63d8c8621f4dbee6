// The one PNG check, decoder and encoder of the engine, on small pictures built byte by byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/PngCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

Bytes chunk(const std::string& type, const Bytes& data, bool rightChecksum = true) {
  Bytes out;
  put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const auto crc = static_cast<std::uint32_t>(crc32(0, out.data() + 4, uInt(data.size() + 4)));
  put32(out, rightChecksum ? crc : crc ^ 1);
  return out;
}

Bytes packed(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
  out.resize(size);
  return out;
}

/// The scanlines as stored, each behind a filter byte of 0.
Bytes unfiltered(const std::vector<Bytes>& rows) {
  Bytes raw;
  for (const Bytes& row : rows) {
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  return raw;
}

Bytes header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType,
             std::uint8_t interlace = 0) {
  Bytes data;
  put32(data, width);
  put32(data, height);
  data.insert(data.end(), {depth, colorType, 0, 0, interlace});
  return chunk("IHDR", data);
}

/// A whole PNG: signature, `head` chunks (the header first), one data chunk holding `data` as it
/// is, the end.
Bytes pngWithData(const std::vector<Bytes>& head, const Bytes& data) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const Bytes& c : head) out.insert(out.end(), c.begin(), c.end());
  const Bytes dataChunk = chunk("IDAT", data);
  const Bytes end = chunk("IEND", {});
  out.insert(out.end(), dataChunk.begin(), dataChunk.end());
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

/// The same with the scanlines `raw` packed by zlib.
Bytes png(const std::vector<Bytes>& head, const Bytes& raw) {
  return pngWithData(head, packed(raw));
}

Bytes simple(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType,
             const std::vector<Bytes>& rows, const std::vector<Bytes>& extra = {}) {
  std::vector<Bytes> head{header(width, height, depth, colorType)};
  head.insert(head.end(), extra.begin(), extra.end());
  return png(head, unfiltered(rows));
}

const Bytes kThreeColours = chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255});

struct DecodeCase {
  const char* name;
  Bytes png;
  int width;
  int height;
  Bytes rgba;
};

// What each kind of picture decodes to: the pixels SDL2_image gave before the engine decoded
// for itself, but for two broken cases with no rule worth keeping. SDL2_image 2.6 turned a grey
// key colour into colours, and gave an index past the palette transparent or opaque black
// depending on the rest of the file; now it is always opaque black, as libpng expands it.
std::vector<DecodeCase> decodeCases() {
  return {
      {"rgba 8-bit",
       simple(2, 1, 8, 6, {{10, 20, 30, 40, 50, 60, 70, 80}}),
       2,
       1,
       {10, 20, 30, 40, 50, 60, 70, 80}},
      {"rgb 8-bit", simple(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}), 2, 1, {1, 2, 3, 255, 4, 5, 6, 255}},
      {"rgb 16-bit keeps the high bytes",
       simple(1, 1, 16, 2, {{0x10, 0xff, 0x20, 0, 0x30, 1}}),
       1,
       1,
       {0x10, 0x20, 0x30, 255}},
      {"rgba 16-bit", simple(1, 1, 16, 6, {{1, 2, 3, 4, 5, 6, 7, 8}}), 1, 1, {1, 3, 5, 7}},
      {"grey 1-bit",
       simple(3, 1, 1, 0, {{0b10100000}}),
       3,
       1,
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey 2-bit",
       simple(4, 1, 2, 0, {{0b00011011}}),
       4,
       1,
       {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
      {"grey 4-bit", simple(2, 1, 4, 0, {{0x1f}}), 2, 1, {17, 17, 17, 255, 255, 255, 255, 255}},
      {"grey 8-bit", simple(1, 1, 8, 0, {{128}}), 1, 1, {128, 128, 128, 255}},
      {"grey 16-bit",
       simple(2, 1, 16, 0, {{0x12, 0x34, 0xff, 0}}),
       2,
       1,
       {0x12, 0x12, 0x12, 255, 255, 255, 255, 255}},
      {"grey and alpha 8-bit", simple(1, 1, 8, 4, {{200, 100}}), 1, 1, {200, 200, 200, 100}},
      {"grey and alpha 16-bit",
       simple(1, 1, 16, 4, {{0xab, 0xcd, 0x80, 1}}),
       1,
       1,
       {0xab, 0xab, 0xab, 0x80}},
      {"palette 2-bit with partial transparency",
       simple(3, 1, 2, 3, {{0b00011000}}, {kThreeColours, chunk("tRNS", {255, 128, 0})}),
       3,
       1,
       {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0}},
      {"palette 8-bit without transparency",
       simple(2, 1, 8, 3, {{2, 0}}, {kThreeColours}),
       2,
       1,
       {0, 0, 255, 255, 255, 0, 0, 255}},
      {"palette index past the palette is opaque black",
       simple(2, 1, 8, 3, {{0, 200}}, {chunk("PLTE", {9, 9, 9})}),
       2,
       1,
       {9, 9, 9, 255, 0, 0, 0, 255}},
      {"rgb key colour",
       simple(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}, {chunk("tRNS", {0, 1, 0, 2, 0, 3})}),
       2,
       1,
       {1, 2, 3, 0, 4, 5, 6, 255}},
      {"grey key colour",
       simple(2, 1, 8, 0, {{7, 8}}, {chunk("tRNS", {0, 7})}),
       2,
       1,
       {7, 7, 7, 0, 8, 8, 8, 255}},
      // Adam7 on 2 x 2: pass 1 holds (0,0), pass 6 (1,0), pass 7 the second row.
      {"interlaced",
       png({header(2, 2, 8, 0, 1)}, unfiltered({{10}, {20}, {30, 40}})),
       2,
       2,
       {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255}},
      {"empty data chunk before the data",
       simple(1, 1, 8, 0, {{6}}, {chunk("IDAT", {})}),
       1,
       1,
       {6, 6, 6, 255}},
      {"ancillary chunk with a wrong checksum is left out",
       simple(1, 1, 8, 0, {{5}}, {chunk("tEXt", {'a', 0, 'b'}, false)}),
       1,
       1,
       {5, 5, 5, 255}},
      {"transparency with a wrong checksum is left out",
       simple(1, 1, 8, 3, {{1}}, {kThreeColours, chunk("tRNS", {255, 0}, false)}),
       1,
       1,
       {0, 255, 0, 255}},
  };
}

TEST(PngCodec, EveryColourTypeAndDepthDecodesToRgba) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.name);
    const engine::DecodedPng decoded = engine::decodePng(c.png);
    EXPECT_EQ(decoded.fault, "");
    EXPECT_EQ(decoded.image.width, c.width);
    EXPECT_EQ(decoded.image.height, c.height);
    EXPECT_EQ(decoded.image.rgba, c.rgba);
  }
}

struct FaultCase {
  const char* name;
  Bytes png;
  std::string fault;  ///< Exact, or the start of it when it ends in '('.
};

Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

Bytes cut(const Bytes& bytes, std::size_t size) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

// A valid grey picture with `inserted` put just before its data chunk.
Bytes withChunkBeforeData(const Bytes& inserted) {
  return simple(1, 1, 8, 0, {{1}}, {inserted});
}

std::vector<FaultCase> faultCases() {
  const Bytes valid = simple(2, 2, 8, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  const std::string gif = "GIF89a\x02\x00\x02\x00 not a png";
  const std::string limit = "; the limit is 8192 on a side";
  Bytes runsPastTheEnd = cut(valid, 33);
  const Bytes text = chunk("zTXt", Bytes(40, 'x'));
  runsPastTheEnd.insert(runsPastTheEnd.end(), text.begin(), text.end() - 20);
  // The last byte of the data chunk's checksum, just before the end chunk.
  const Bytes damagedData = withByte(valid, valid.size() - 13, valid[valid.size() - 13] ^ 1);
  return {
      {"empty", {}, "is not a PNG"},
      {"another format", {gif.begin(), gif.end()}, "is not a PNG"},
      {"cut inside the header", cut(valid, 20), "is not a PNG"},
      {"header chunk of the wrong length", withByte(valid, 11, 12), "is not a PNG"},
      {"zero width", simple(0, 1, 8, 0, {{1}}), "is 0x1 pixels" + limit},
      {"header claims 100000 x 100000", simple(100000, 100000, 8, 0, {{1}}),
       "is 100000x100000 pixels" + limit},
      {"wider than the cap", simple(8193, 1, 8, 0, {Bytes(8193, 1)}), "is 8193x1 pixels" + limit},
      {"taller than the cap", simple(1, 8193, 8, 0, std::vector<Bytes>(8193, Bytes{1})),
       "is 1x8193 pixels" + limit},
      {"more pixels than the cap", simple(4096, 2049, 8, 0, {{1}}),
       "is 4096x2049 pixels; the limit is 8388608 pixels"},
      {"the largest side both ways", simple(8192, 8192, 8, 0, {{1}}),
       "is 8192x8192 pixels; the limit is 8388608 pixels"},
      {"cut short before its end chunk", cut(valid, valid.size() - 12), "is cut short"},
      {"cut inside its data", cut(valid, valid.size() - 20), "is cut short"},
      {"a chunk running past the end", runsPastTheEnd, "is cut short"},
      {"header with a wrong checksum", withByte(valid, 32, valid[32] ^ 1),
       "has a damaged IHDR chunk (wrong checksum)"},
      {"data with a wrong checksum", damagedData, "has a damaged IDAT chunk (wrong checksum)"},
      {"unknown critical chunk", withChunkBeforeData(chunk("ABCD", {1})),
       "has an unknown critical chunk 'ABCD'"},
      {"too little data for its rows", png({header(2, 2, 8, 2)}, unfiltered({{1, 2, 3, 4, 5, 6}})),
       "could not be decoded ("},
      {"data that is not zlib", pngWithData({header(1, 1, 8, 0)}, {1, 2, 3, 4}),
       "could not be decoded ("},
      {"palette picture without a palette", simple(1, 1, 8, 3, {{0}}), "could not be decoded ("},
      {"data unpacking to 16 MiB for one pixel", png({header(1, 1, 8, 0)}, Bytes(16u << 20, 0)),
       "could not be decoded ("},
  };
}

TEST(PngCodec, DamagedOrOversizedPicturesAreRefusedWithTheirFault) {
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.name);
    const engine::DecodedPng decoded = engine::decodePng(c.png);
    if (c.fault.back() == '(') {
      EXPECT_EQ(decoded.fault.rfind(c.fault, 0), 0u) << decoded.fault;
    } else {
      EXPECT_EQ(decoded.fault, c.fault);
    }
    EXPECT_EQ(decoded.image.width, 0);
    EXPECT_TRUE(decoded.image.rgba.empty());
  }
}

TEST(PngCodec, TheHeaderAloneGivesTheSizeAgainstTheCallersLimit) {
  const Bytes picture = simple(3, 2, 8, 0, {{1, 2, 3}, {4, 5, 6}});
  const engine::PngHeader fits = engine::readPngHeader(picture, 3);
  EXPECT_EQ(fits.fault, "");
  EXPECT_EQ(fits.width, 3);
  EXPECT_EQ(fits.height, 2);
  // Only the first 33 bytes are read: the rest may be anything.
  EXPECT_EQ(engine::readPngHeader(cut(picture, 33)).fault, "");
  EXPECT_EQ(engine::readPngHeader(picture, 2).fault, "is 3x2 pixels; the limit is 2 on a side");
  EXPECT_EQ(engine::decodePng(picture, 2).fault, "is 3x2 pixels; the limit is 2 on a side");
  // Only the limit keeps a picture wider than the cap out: with a higher one it decodes.
  const Bytes wide = simple(8193, 1, 8, 0, {Bytes(8193, 1)});
  EXPECT_EQ(engine::decodePng(wide, 8193).image.width, 8193);
}

engine::PixelImage noise(int width, int height) {
  engine::PixelImage image{width, height, Bytes(std::size_t(width) * height * 4)};
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : image.rgba) {
    state = state * 1103515245u + 12345u;
    byte = std::uint8_t(state >> 24);
  }
  return image;
}

TEST(PngCodec, EncodedPicturesDecodeToTheSamePixels) {
  const std::pair<int, int> sizes[] = {{1, 1}, {7, 5}, {64, 3}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const engine::PixelImage image = noise(width, height);
    const auto encoded = engine::encodePng(image);
    ASSERT_TRUE(encoded);
    const engine::DecodedPng decoded = engine::decodePng(*encoded);
    EXPECT_EQ(decoded.fault, "");
    EXPECT_EQ(decoded.image.width, width);
    EXPECT_EQ(decoded.image.height, height);
    EXPECT_EQ(decoded.image.rgba, image.rgba);
  }
}

TEST(PngCodec, EncoderRefusesImagesWithoutSanePixels) {
  const engine::PixelImage refused[] = {
      {},
      {4, 4, {1, 2, 3}},
      {0, 4, {}},
      {engine::kMaxPictureSide + 1, 1, Bytes(std::size_t(engine::kMaxPictureSide + 1) * 4)},
  };
  for (const engine::PixelImage& image : refused) {
    SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
    EXPECT_FALSE(engine::encodePng(image));
  }
}

}  // namespace
