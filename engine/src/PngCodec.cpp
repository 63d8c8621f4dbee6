#include "engine/PngCodec.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// stb_image grows its buffers as far as the data asks, so one small file of packed zeros could
// make it take gigabytes: each decode sets a ceiling on any one allocation from what the
// header's size can honestly need.
thread_local std::size_t allocationCeiling = 0;

void* boundedMalloc(std::size_t bytes) {
  return bytes <= allocationCeiling ? std::malloc(bytes) : nullptr;
}

void* boundedRealloc(void* block, std::size_t bytes) {
  return bytes <= allocationCeiling ? std::realloc(block, bytes) : nullptr;
}

// zlib packs smaller than stb_image_write's own deflate, and faster. Its default level, not
// stb's 8: a full-view screenshot takes half the time for 2 % more bytes.
unsigned char* zlibCompress(unsigned char* data, int length, int* packedLength, int /*level*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* packed = static_cast<unsigned char*>(std::malloc(size));
  if (packed &&
      compress2(packed, &size, data, static_cast<uLong>(length), Z_DEFAULT_COMPRESSION) == Z_OK) {
    *packedLength = static_cast<int>(size);
    return packed;
  }
  std::free(packed);
  return nullptr;
}

}  // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MALLOC(bytes) boundedMalloc(bytes)
#define STBI_REALLOC(block, bytes) boundedRealloc(block, bytes)
#define STBI_FREE(block) std::free(block)
#include <stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS zlibCompress
#include <stb_image_write.h>

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the header chunk: length, type, 13 bytes of header, checksum.
constexpr std::size_t kHeaderEnd = 33;
constexpr std::size_t kPaletteBytes = 256 * 3;

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// One chunk of the file, its parts pointing into the bytes.
struct Chunk {
  std::span<const std::uint8_t> type;
  std::span<const std::uint8_t> data;
  std::uint32_t checksum = 0;

  std::string_view name() const { return {reinterpret_cast<const char*>(type.data()), 4}; }
  // The fifth bit of the first letter marks a chunk a decoder may skip.
  bool isCritical() const { return (type[0] & 0x20) == 0; }
  bool checksumMatches() const {
    uLong crc = crc32(0, type.data(), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    return crc == checksum;
  }
};

// The chunk whose length field starts at `at`; nothing when it runs past the end.
std::optional<Chunk> chunkAt(std::span<const std::uint8_t> png, std::size_t at) {
  if (png.size() - at < 12) return std::nullopt;
  const std::size_t length = bigEndian32(png.data() + at);
  if (length > png.size() - at - 12) return std::nullopt;
  return Chunk{png.subspan(at + 4, 4), png.subspan(at + 8, length),
               bigEndian32(png.data() + at + 8 + length)};
}

void append(std::vector<std::uint8_t>& out, const Chunk& chunk, std::size_t length) {
  putBigEndian32(out, static_cast<std::uint32_t>(length));
  const std::size_t start = out.size();
  out.insert(out.end(), chunk.type.begin(), chunk.type.end());
  out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  out.resize(start + 4 + length, 0);
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(4 + length));
  putBigEndian32(out, static_cast<std::uint32_t>(crc));
}

bool isKnownCritical(std::string_view name) {
  return name == "IHDR" || name == "PLTE" || name == "IDAT" || name == "IEND";
}

std::string printable(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return out;
}

// Whether the decoder is handed `chunk`: the critical chunks but empty data (the decoder would
// copy its nothing into a buffer it has not made yet), and transparency when its checksum
// matches. It would skip the other ancillary chunks anyway.
bool handedOn(const Chunk& chunk, bool matches) {
  if (chunk.name() == "tRNS") return matches;
  return chunk.isCritical() && !(chunk.name() == "IDAT" && chunk.data.empty());
}

// The chunks the decoder reads, checked, in their order. A palette is filled out to 256
// entries, so a pixel that picks an entry the file never set gets opaque black rather than
// whatever the decoder's memory held. Empty, with `fault` set, when the picture is refused.
std::vector<std::uint8_t> decodableCopy(std::span<const std::uint8_t> png, std::string& fault) {
  std::vector<std::uint8_t> copy(png.begin(), png.begin() + kSignature.size());
  for (std::size_t at = kSignature.size();;) {
    const auto chunk = chunkAt(png, at);
    if (!chunk) {
      fault = "is cut short";
      return {};
    }
    at += 12 + chunk->data.size();
    const std::string_view name = chunk->name();
    if (chunk->isCritical() && !isKnownCritical(name)) {
      fault = "has an unknown critical chunk '" + printable(name) + "'";
      return {};
    }
    const bool matches = chunk->checksumMatches();
    if (chunk->isCritical() && !matches) {
      fault = "has a damaged " + std::string(name) + " chunk (wrong checksum)";
      return {};
    }
    if (name == "PLTE" && chunk->data.size() <= kPaletteBytes && chunk->data.size() % 3 == 0) {
      append(copy, *chunk, kPaletteBytes);
    } else if (handedOn(*chunk, matches)) {
      append(copy, *chunk, chunk->data.size());
    }
    if (name == "IEND") return copy;
  }
}

int channelsOf(int colorType) {
  switch (colorType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// The largest single buffer that decoding a picture of this header can need: the packed file,
// the unpacked rows (interlacing adds a little) or the pixels at 16 bits a channel, each with
// room for the decoder's doubling growth.
std::size_t ceilingFor(std::span<const std::uint8_t> png, const PngHeader& header) {
  const std::size_t width = static_cast<std::size_t>(header.width);
  const std::size_t height = static_cast<std::size_t>(header.height);
  const std::size_t bitsPerPixel = std::size_t(png[24]) * std::size_t(channelsOf(png[25]));
  const std::size_t unpacked = (height + 7) * ((width * bitsPerPixel + 7) / 8 + 8);
  return 2 * std::max({png.size(), unpacked, width * height * 8}) + (64u << 10);
}

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

PngHeader readPngHeader(std::span<const std::uint8_t> png, int maxSide) {
  if (png.size() < kHeaderEnd || !std::equal(kSignature.begin(), kSignature.end(), png.begin()) ||
      bigEndian32(png.data() + 8) != 13 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    return {0, 0, "is not a PNG"};
  }
  const std::uint32_t width = bigEndian32(png.data() + 16);
  const std::uint32_t height = bigEndian32(png.data() + 20);
  const auto limit = static_cast<std::uint32_t>(maxSide);
  if (width == 0 || height == 0 || width > limit || height > limit) {
    return {0, 0,
            "is " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels; the limit is " + std::to_string(maxSide) + " on a side"};
  }
  if (std::uint64_t{width} * height > kMaxPicturePixels) {
    return {0, 0,
            "is " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels; the limit is " + std::to_string(kMaxPicturePixels) + " pixels"};
  }
  return {static_cast<int>(width), static_cast<int>(height), {}};
}

PngHeader checkPng(std::span<const std::uint8_t> png, int maxSide) {
  PngHeader header = readPngHeader(png, maxSide);
  if (!header.fault.empty()) return header;
  std::string fault;
  if (decodableCopy(png, fault).empty()) return {0, 0, fault};
  return header;
}

DecodedPng decodePng(std::span<const std::uint8_t> png, int maxSide) {
  const PngHeader header = readPngHeader(png, maxSide);
  if (!header.fault.empty()) return {{}, header.fault};
  std::string fault;
  const std::vector<std::uint8_t> copy = decodableCopy(png, fault);
  if (copy.empty()) return {{}, fault};
  if (copy.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {{}, "is too large to decode"};
  }
  allocationCeiling = ceilingFor(png, header);
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(copy.data(), static_cast<int>(copy.size()), &width,
                                          &height, &channels, 4);
  allocationCeiling = 0;
  if (!pixels) return {{}, std::string("could not be decoded (") + stbi_failure_reason() + ")"};
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  DecodedPng decoded{{width, height, std::vector<std::uint8_t>(pixels, pixels + bytes)}, {}};
  stbi_image_free(pixels);
  return decoded;
}

std::optional<std::vector<std::uint8_t>> encodePng(const PixelImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxPictureSide ||
      image.height > kMaxPictureSide ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> png;
  if (!stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4)) {
    return std::nullopt;
  }
  return png;
}

}  // namespace engine
