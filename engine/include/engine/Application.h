// The application object a platform starts: the game derives from it.
#pragma once

#include <string>

namespace engine {

/// What the drawing context should offer, in bits per channel or buffer.
struct ContextAttributes {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
  friend bool operator==(const ContextAttributes&, const ContextAttributes&) = default;
};

/// How an application names itself to the platform.
struct ApplicationNames {
  /// The window's title.
  std::string title;
  /// A short name fit for a folder: the data folder's name and the tag of the store file.
  std::string shortName;
};

class Application {
 public:
  Application();
  virtual ~Application();
  /// The one application of the process, or null.
  static Application* instance();

  /// The application's names; the platform asks before it opens a window or a data folder.
  virtual ApplicationNames names() const = 0;
  /// Before the drawing context exists: fill in what the context should offer.
  virtual void configureContext(ContextAttributes& attributes) { (void)attributes; }
  /// The platform has finished launching; set up and run the first scene. True on success.
  virtual bool launched() = 0;
  /// The app went to the background (minimised, focus lost, switched away).
  virtual void enteredBackground() = 0;
  /// The app is coming back to the foreground.
  virtual void enteringForeground() = 0;
};

}  // namespace engine
