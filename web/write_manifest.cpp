// Writes the page's web app manifest with the names the application gives itself, so a tablet's
// home screen shows the same name as the window's title.
//   write_manifest OUT_FILE    (run under Node with the real file system)
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "MakeApplication.h"

namespace {

// The loading screen's green, so the splash a home-screen launch shows runs into it.
constexpr const char* kBackground = "#7ec850";

/// `text` as a JSON string.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string manifest(const engine::ApplicationNames& names) {
  // The title serves as both names: the short name is a folder's name, not a label.
  const std::string name = quoted(names.title);
  const std::string colour = quoted(kBackground);
  std::string json = "{\n";
  json += "  \"name\": " + name + ",\n";
  json += "  \"short_name\": " + name + ",\n";
  json += "  \"start_url\": \"./\",\n";
  json += "  \"scope\": \"./\",\n";
  json += "  \"display\": \"fullscreen\",\n";
  json += "  \"orientation\": \"landscape\",\n";
  json += "  \"background_color\": " + colour + ",\n";
  json += "  \"theme_color\": " + colour + ",\n";
  json += "  \"icons\": [\n";
  json += "    {\"src\": \"icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\"},\n";
  json += "    {\"src\": \"icon-512.png\", \"sizes\": \"512x512\", \"type\": \"image/png\"}\n";
  json += "  ]\n";
  return json + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write_manifest OUT_FILE\n", stderr);
    return 2;
  }
  const std::unique_ptr<engine::Application> app = makeApplication();
  if (!app) {
    std::fputs("write_manifest: the application did not start\n", stderr);
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << manifest(app->names());
  out.close();
  if (!out) {
    std::fprintf(stderr, "write_manifest: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
