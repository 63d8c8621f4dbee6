// A fresh stage with the headless device, assets and writable folders of its own, and the trace
// kept in memory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Render.h"

namespace media_test {

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Writes `text` as an asset file.
  void writeAsset(const std::string& name, const std::string& text) const;
  /// Writes a picture of one colour as an asset PNG.
  void writePicture(const std::string& name, int width, int height, engine::Color4 color) const;
  /// Trace lines without their time stamp.
  std::vector<std::string> events() const;
  /// The "log" lines of the trace, without "log ".
  std::vector<std::string> logLines() const;

  std::filesystem::path root_;
  std::filesystem::path assets_;
  std::filesystem::path data_;
  std::vector<std::string> trace_;
};

/// A plain-colour RGBA picture.
engine::PixelImage solidImage(int width, int height, engine::Color4 color);
/// The pixel at design point (x, y) of a picture read back (row 0 at the top).
engine::Color4 pixelAt(const engine::PixelImage& image, int x, int y);
/// True when every channel is within `tolerance`.
bool near(engine::Color4 a, engine::Color4 b, int tolerance = 3);

}  // namespace media_test
