#include "engine/KeyValueStore.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

// The store file: a header line, one "KEY VALUE" line per entry (keys percent-escaped, values
// exact for a float), and a last line "end COUNT CRC32" over everything before it. Anything
// else (a torn write, a stray edit) makes the reader drop the whole file.

namespace {

// Follows the application's tag on the header line; it changes only with the format.
constexpr const char* kStoreFormat = " store 1";

// Every key escaped whole ("%XX" a byte), a space, the longest "%.9g" and a newline, with room
// for the header and the footer: the largest file a flush can write reads back.
static_assert(KeyValueStore::kMaxEntries * (3 * KeyValueStore::kMaxKeyBytes + 17) + 4096 <=
              KeyValueStore::kMaxFileBytes);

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

std::string formatStore(const std::string& header,
                        const std::vector<std::pair<std::string, float>>& entries) {
  std::string body = header + "\n";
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

// Takes the next line of `rest` (each ends in a newline) into `line`; false when none is left.
bool takeLine(std::string_view& rest, std::string& line) {
  if (rest.empty()) return false;
  const std::size_t end = std::min(rest.find('\n'), rest.size());
  line.assign(rest.substr(0, end));
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return true;
}

std::optional<Entries> parseStore(const std::string& header, const std::string& text) {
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
      tail != '\n' || text.find('\n', footerStart) != text.size() - 1 ||
      count > KeyValueStore::kMaxEntries || crc != checksum(body)) {
    return std::nullopt;
  }
  std::string_view lines(body);
  std::string line;
  if (!takeLine(lines, line) || line != header) return std::nullopt;
  Entries entries;
  std::unordered_set<std::string> keys;
  while (takeLine(lines, line)) {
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
    if (entries.size() == count || key->size() > KeyValueStore::kMaxKeyBytes ||
        !keys.insert(*key).second) {
      return std::nullopt;
    }
    entries.emplace_back(std::move(*key), value);
  }
  if (entries.size() != count) return std::nullopt;
  return entries;
}

}  // namespace

void KeyValueStore::open(Storage& storage, std::string path, std::string tag) {
  storage_ = &storage;
  path_ = std::move(path);
  header_ = std::move(tag) + kStoreFormat;
  entries_.clear();
  lastFailure_.clear();
  const StoredFile file = storage.readFile(path_, kMaxFileBytes);
  if (file.status == StoredFile::Status::Missing) return;  // first run: nothing stored yet
  if (file.status == StoredFile::Status::Unreadable) {
    // Out of the way, or the store could never be written there again.
    std::string error;
    if (storage.setAside(path_, error)) {
      log("store %s cannot be read (%s); set aside, starting empty", path_.c_str(),
          file.error.c_str());
    } else {
      log("store %s cannot be read (%s) nor set aside (%s); starting empty", path_.c_str(),
          file.error.c_str(), error.c_str());
    }
    return;
  }
  auto entries = parseStore(header_, std::string(file.bytes.begin(), file.bytes.end()));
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
  if (key.size() > kMaxKeyBytes || entries_.size() >= kMaxEntries) {
    log("store %s: a new key is not kept (at most %zu keys of %zu bytes)", path_.c_str(),
        kMaxEntries, kMaxKeyBytes);
    return;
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
  const std::string parent = fs::path(path_).parent_path().string();
  std::string error;
  // A folder that cannot be made is the cause to tell (a read-only home), not the missing
  // folder the write then meets.
  const bool folderMade = parent.empty() || storage_->makeFolder(parent, error);
  const std::string text = formatStore(header_, entries_);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (!folderMade || !storage_->replaceFile(path_, {bytes, text.size()}, error)) {
    // A folder that stays unwritable says so once, not at every flush.
    if (error != lastFailure_)
      log("store %s could not be written: %s", path_.c_str(), error.c_str());
    lastFailure_ = error;
    return false;
  }
  lastFailure_.clear();
  storage_->makeDurable();
  return true;
}

bool KeyValueStore::isOpen() const {
  return !path_.empty();
}

}  // namespace engine
