#include "Json.h"

#include <cstdlib>
#include <stdexcept>

namespace runner_test {

namespace {

struct Reader {
  const std::string& text;
  std::size_t at = 0;

  [[noreturn]] void fail() { throw std::runtime_error("bad JSON"); }
  void space() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r')) {
      ++at;
    }
  }
  bool take(char c) {
    space();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail();
  }
  bool word(const char* w) {
    std::string s(w);
    if (text.compare(at, s.size(), s) != 0) return false;
    at += s.size();
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    while (at < text.size() && text[at] != '"') {
      char c = text[at++];
      if (static_cast<unsigned char>(c) < 0x20) fail();
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at >= text.size()) fail();
      char e = text[at++];
      if (e == 'u') {
        if (at + 4 > text.size()) fail();
        out += static_cast<char>(std::strtol(text.substr(at, 4).c_str(), nullptr, 16));
        at += 4;
      } else if (e == '"' || e == '\\' || e == '/') {
        out += e;
      } else if (e == 'n') {
        out += '\n';
      } else {
        fail();
      }
    }
    expect('"');
    return out;
  }

  Json value() {
    space();
    Json json;
    if (at >= text.size()) fail();
    char c = text[at];
    if (c == '{') {
      json.type = Json::Type::Object;
      ++at;
      if (take('}')) return json;
      do {
        space();
        std::string key = string();
        expect(':');
        json.members.emplace_back(key, value());
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      json.type = Json::Type::Array;
      ++at;
      if (take(']')) return json;
      do json.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (c == '"') {
      json.type = Json::Type::String;
      json.text = string();
    } else if (word("true")) {
      json.type = Json::Type::Bool;
      json.boolean = true;
    } else if (word("false")) {
      json.type = Json::Type::Bool;
    } else if (word("null")) {
      json.type = Json::Type::Null;
    } else {
      std::size_t start = at;
      if (text[at] == '-') ++at;
      while (at < text.size() &&
             std::string("0123456789.eE+-").find(text[at]) != std::string::npos) {
        ++at;
      }
      json.type = Json::Type::Number;
      json.text = text.substr(start, at - start);
      char* end = nullptr;
      json.number = std::strtod(json.text.c_str(), &end);
      if (json.text.empty() || *end != '\0') fail();
    }
    return json;
  }
};

}  // namespace

const Json& Json::operator[](const std::string& key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return value;
  }
  throw std::out_of_range("no key " + key);
}

std::vector<std::string> Json::keys() const {
  std::vector<std::string> names;
  for (const auto& member : members) names.push_back(member.first);
  return names;
}

std::optional<Json> parseJson(const std::string& text) {
  try {
    Reader reader{text};
    Json json = reader.value();
    reader.space();
    if (reader.at != text.size()) return std::nullopt;
    return json;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace runner_test
