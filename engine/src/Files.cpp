#include "engine/Files.h"

#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool hasParentStep(const std::string& name) {
  for (const auto& part : fs::path(name)) {
    if (part == "..") return true;
  }
  return false;
}

std::string defaultWritableDirectory() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    return joinPath(data, "footprint-trails");
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return joinPath(home, ".local/share/footprint-trails");
  }
  return "footprint-trails-data";
}

}  // namespace

void FileSystem::setAssetsDirectory(std::string directory) {
  assetsDirectory_ = std::move(directory);
}

void FileSystem::setSearchPaths(std::vector<std::string> paths) {
  searchPaths_ = std::move(paths);
}

void FileSystem::setWritableDirectory(std::string directory) {
  writableDirectory_ = std::move(directory);
}

std::string FileSystem::writablePath() {
  if (writableDirectory_.empty()) writableDirectory_ = defaultWritableDirectory();
  if (writableDirectory_.back() != '/') writableDirectory_ += '/';
  std::error_code ec;
  fs::create_directories(writableDirectory_, ec);
  if (ec)
    log("cannot create the data folder %s: %s", writableDirectory_.c_str(), ec.message().c_str());
  return writableDirectory_;
}

std::optional<std::string> FileSystem::fullPathFor(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  if (name.front() == '/') {
    if (isRegularFile(name)) return name;
    return std::nullopt;
  }
  // Asset names never climb out of their folders.
  if (hasParentStep(name)) return std::nullopt;
  for (const auto& directory : searchPaths_) {
    if (directory.empty()) continue;
    std::string path = joinPath(directory, name);
    if (isRegularFile(path)) return path;
  }
  if (!assetsDirectory_.empty()) {
    std::string path = joinPath(assetsDirectory_, name);
    if (isRegularFile(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> FileSystem::readAsset(const std::string& name,
                                                               std::size_t maxBytes) const {
  const auto path = fullPathFor(name);
  if (!path) return std::nullopt;
  std::error_code ec;
  const auto size = fs::file_size(*path, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return std::nullopt;
  return bytes;
}

// The store file: a header line, one "KEY VALUE" line per entry (keys percent-escaped, values
// exact for a float), and a last line "end COUNT CRC32" over everything before it. Anything
// else (a torn write, a stray edit) makes the reader drop the whole file.

namespace {

constexpr const char* kStoreHeader = "footprint-trails store 1";

std::string escapeKey(const std::string& key) {
  std::string out;
  for (const unsigned char ch : key) {
    if (ch <= 0x20 || ch == 0x7f || ch == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", ch);
      out += hex;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::optional<std::string> unescapeKey(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch <= 0x20 || ch == 0x7f) return std::nullopt;
    if (ch != '%') {
      out += static_cast<char>(ch);
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      return std::nullopt;
    }
    out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

unsigned long checksum(const std::string& text) {
  return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()),
               static_cast<uInt>(text.size()));
}

std::string formatStore(const std::vector<std::pair<std::string, float>>& entries) {
  std::string body = std::string(kStoreHeader) + "\n";
  for (const auto& [key, value] : entries) {
    char number[32];
    std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
    body += escapeKey(key) + " " + number + "\n";
  }
  char footer[64];
  std::snprintf(footer, sizeof footer, "end %zu %08lx\n", entries.size(), checksum(body));
  return body + footer;
}

using Entries = std::vector<std::pair<std::string, float>>;

std::optional<Entries> parseStore(const std::string& text) {
  const auto footerStart = text.rfind("end ");
  if (footerStart == std::string::npos || (footerStart > 0 && text[footerStart - 1] != '\n') ||
      text.back() != '\n') {
    return std::nullopt;
  }
  const std::string body = text.substr(0, footerStart);
  std::size_t count = 0;
  unsigned long crc = 0;
  char tail = 0;
  if (std::sscanf(text.c_str() + footerStart, "end %zu %8lx%c", &count, &crc, &tail) != 3 ||
      tail != '\n' || text.find('\n', footerStart) != text.size() - 1 || crc != checksum(body)) {
    return std::nullopt;
  }
  std::istringstream lines(body);
  std::string line;
  if (!std::getline(lines, line) || line != kStoreHeader) return std::nullopt;
  Entries entries;
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    auto key = unescapeKey(line.substr(0, space));
    const std::string number = line.substr(space + 1);
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(number.c_str(), &end);
    // Underflow also reports ERANGE, yet a tiny value is what flush wrote; only overflow is bad.
    const bool overflow = errno == ERANGE && std::isinf(value);
    if (!key || number.empty() || *end != '\0' || overflow) return std::nullopt;
    for (const auto& e : entries) {
      if (e.first == *key) return std::nullopt;
    }
    entries.emplace_back(std::move(*key), value);
  }
  if (entries.size() != count) return std::nullopt;
  return entries;
}

}  // namespace

void KeyValueStore::open(std::string path) {
  path_ = std::move(path);
  entries_.clear();
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;  // first run: nothing stored yet
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    log("store %s cannot be read; starting empty", path_.c_str());
    return;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto entries = parseStore(text);
  if (!entries) {
    log("store %s is damaged; ignoring it and starting empty", path_.c_str());
    return;
  }
  entries_ = std::move(*entries);
}

void KeyValueStore::setFloat(const std::string& key, float value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  entries_.emplace_back(key, value);
}

float KeyValueStore::getFloat(const std::string& key, float fallback) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return entry.second;
  }
  return fallback;
}

bool KeyValueStore::flush() {
  if (path_.empty()) {
    log("store not opened; nothing written");
    return false;
  }
  std::error_code ec;
  const fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  const std::string temp = path_ + ".tmp";
  const std::string text = formatStore(entries_);
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  bool ok = file != nullptr;
  if (ok) ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (ok) ok = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
  if (file && std::fclose(file) != 0) ok = false;
  // The rename swaps the whole file at once: a crash leaves the old file or the new one.
  if (ok) ok = std::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    log("store %s could not be written: %s", path_.c_str(), std::strerror(errno));
    std::remove(temp.c_str());
  }
  return ok;
}

bool KeyValueStore::isOpen() const {
  return !path_.empty();
}

}  // namespace engine
