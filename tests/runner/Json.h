// A strict little JSON reader for checking dumps: objects keep their keys in order.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace runner_test {

struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  /// The number as written, for checking its form.
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json& operator[](const std::string& key) const;
  std::vector<std::string> keys() const;
};

/// The document, or nothing when `text` is not exactly one JSON value.
std::optional<Json> parseJson(const std::string& text);

}  // namespace runner_test
