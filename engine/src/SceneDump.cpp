/*
 * Writes the tree of scene nodes as indented JSON text, one object per node with its children
 * nested inside. dumpScene() starts at a given node, dumpStage() at the stage's running scene, and
 * both rely on appendNode(), which calls itself for each child. Numbers and strings go through
 * helpers that keep the output valid JSON.
 */
#include "engine/SceneDump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Node.h"
#include "engine/Stage.h"

namespace engine {

namespace {

/// The shortest text that reads back as the same float; integers without a fraction.
std::string shortestNumber(float value) {
  // JSON has no literal for infinity or NaN.
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";
  char text[32];
  // Whole numbers bypass the loop below, where "%.1g" would print 100000 as "1e+05". The bound
  // keeps the text well inside the buffer.
  if (value == std::trunc(value) && std::fabs(value) < 1e15f) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
  }
  // Nine significant digits are enough to restore any float; 0.1f already stops at one, as "0.1".
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

void appendString(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// `above`, when given, follows the node's children as one more.
void appendNode(std::string& out, const Node& node, int depth, const Node* above = nullptr) {
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  std::string picture = node.pictureName();
  out += indent + "{\"type\": ";
  appendString(out, node.typeName());
  out += ", \"picture\": ";
  if (picture.empty()) {
    out += "null";
  } else {
    appendString(out, picture);
  }
  out += ", \"x\": " + shortestNumber(node.position().x);
  out += ", \"y\": " + shortestNumber(node.position().y);
  out += ", \"scaleX\": " + shortestNumber(node.scaleX());
  out += ", \"scaleY\": " + shortestNumber(node.scaleY());
  out += ", \"rotation\": " + shortestNumber(node.rotation());
  out += ", \"opacity\": " + std::to_string(node.opacity());
  out += ", \"visible\": " + std::string(node.isVisible() ? "true" : "false");
  out += ", \"z\": " + std::to_string(node.localZOrder());
  out += ", \"actions\": " + std::to_string(node.numberOfRunningActions());
  out += ", \"children\": [";
  std::vector<const Node*> children;
  for (const auto& child : node.children()) children.push_back(child.get());
  // The recursive calls leave this argument out, so the extra child appears only under the node
  // the dump starts from.
  if (above) children.push_back(above);
  if (children.empty()) {
    out += "]}";
    return;
  }
  out += '\n';
  for (std::size_t i = 0; i < children.size(); ++i) {
    appendNode(out, *children[i], depth + 1);
    out += i + 1 < children.size() ? ",\n" : "\n";
  }
  out += indent + "]}";
}

}  // namespace

std::string dumpScene(const Node* root) {
  if (!root) return "null\n";
  std::string out;
  appendNode(out, *root, 0);
  out += '\n';
  return out;
}

std::string dumpStage() {
  const Stage& stage = Stage::instance();
  if (!stage.runningScene()) return dumpScene(nullptr);
  std::string out;
  // The overlay is not in the scene's own child list. Listed last, it matches the drawing order,
  // in which it comes after the scene; without an overlay the pointer is null and adds nothing.
  appendNode(out, *stage.runningScene(), 0, stage.overlay());
  out += '\n';
  return out;
}

}  // namespace engine
