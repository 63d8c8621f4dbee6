// Writes the fuzz seeds that are pictures: small PNGs of every colour type (for the picture
// fuzzer) and an emitter file with an embedded gzip+base64 PNG (for the particle fuzzer).
//   make_fuzz_seeds OUT_DIR   ->   OUT_DIR/picture/*.png, OUT_DIR/particles/embedded.plist
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& png, const char* type, const Bytes& body) {
  put32(png, static_cast<std::uint32_t>(body.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  put32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// windowBits 15: zlib (PNG's IDAT); 31: gzip (embedded emitter pictures).
Bytes deflateAll(const Bytes& raw, int windowBits) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&zs, static_cast<uLong>(raw.size())) + 32);
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

struct Picture {
  const char* name;
  int width, height, bitDepth, colorType;
  bool interlaced = false;
  bool palette = false;
};

int channels(int colorType) {
  switch (colorType) {
    case 0:
    case 3:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    default:
      return 4;
  }
}

// A PNG of a simple diagonal pattern; interlaced pictures are written as seven passes.
Bytes makePng(const Picture& p) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32(header, static_cast<std::uint32_t>(p.width));
  put32(header, static_cast<std::uint32_t>(p.height));
  header.insert(header.end(),
                {static_cast<std::uint8_t>(p.bitDepth), static_cast<std::uint8_t>(p.colorType), 0,
                 0, static_cast<std::uint8_t>(p.interlaced ? 1 : 0)});
  chunk(png, "IHDR", header);
  if (p.palette) {
    chunk(png, "PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    chunk(png, "tRNS", {255, 128, 0});
  }
  const int bitsPerPixel = channels(p.colorType) * p.bitDepth;
  const int maxValue = (1 << p.bitDepth) - 1;
  const int limit = p.palette ? 3 : maxValue;
  Bytes raw;
  auto addRows = [&](int x0, int y0, int dx, int dy) {
    const int cols = (p.width - x0 + dx - 1) / dx;
    if (cols <= 0) return;
    for (int y = y0; y < p.height; y += dy) {
      raw.push_back(static_cast<std::uint8_t>(y % 5));  // every filter type
      Bytes row((static_cast<std::size_t>(cols) * bitsPerPixel + 7) / 8, 0);
      std::size_t bit = 0;
      for (int i = 0; i < cols; ++i) {
        for (int c = 0; c < channels(p.colorType); ++c) {
          const int value = ((x0 + i * dx) * 7 + y * 3 + c * 5) % (limit + 1);
          for (int b = p.bitDepth - 1; b >= 0; --b, ++bit) {
            if ((value >> b) & 1) row[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
          }
        }
      }
      raw.insert(raw.end(), row.begin(), row.end());
    }
  };
  if (p.interlaced) {
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : passes) addRows(pass[0], pass[1], pass[2], pass[3]);
  } else {
    addRows(0, 0, 1, 1);
  }
  chunk(png, "IDAT", deflateAll(raw, 15));
  chunk(png, "IEND", {});
  return png;
}

std::string base64(const Bytes& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                            (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                            (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out / "picture");
  std::filesystem::create_directories(out / "particles");
  const Picture pictures[] = {
      {"gray1.png", 9, 5, 1, 0},
      {"gray8.png", 6, 6, 8, 0},
      {"rgb8.png", 5, 4, 8, 2},
      {"palette2.png", 7, 3, 2, 3, false, true},
      {"graya16.png", 3, 3, 16, 4},
      {"rgba8.png", 4, 4, 8, 6},
      {"rgba16-interlaced.png", 10, 9, 16, 6, true},
  };
  for (const Picture& p : pictures) {
    const Bytes png = makePng(p);
    write(out / "picture" / p.name, std::string(png.begin(), png.end()));
  }
  const Bytes puff = makePng({"", 4, 4, 8, 6});
  write(out / "particles" / "embedded.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "  <key>maxParticles</key><integer>20</integer>\n"
        "  <key>particleLifespan</key><real>0.5</real>\n"
        "  <key>emitterType</key><integer>1</integer>\n"
        "  <key>maxRadius</key><real>40</real>\n"
        "  <key>blendFuncSource</key><integer>1</integer>\n"
        "  <key>blendFuncDestination</key><integer>771</integer>\n"
        "  <key>textureFileName</key><string>puff.png</string>\n"
        "  <key>textureImageData</key><string>" +
            base64(deflateAll(puff, 31)) + "</string>\n</dict>\n</plist>\n");
  return 0;
}
