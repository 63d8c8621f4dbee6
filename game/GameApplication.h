// The application object the platform starts: launch, background and foreground.
#pragma once

#include <memory>

#include "engine/Application.h"
#include "engine/Node.h"

class GameApplication : public engine::Application {
 public:
  /// "Footprint Trails"; its data folder and store are "footprint-trails".
  engine::ApplicationNames names() const override;
  /// Asks for 8-bit RGBA colour, a 24-bit depth and an 8-bit stencil buffer.
  void configureContext(engine::ContextAttributes& attributes) override;
  /// Sets up the view, the frame loop, the design space and the music, opens the kept roads,
  /// then runs the first scene. Always true.
  bool launched() override;
  /// Stops the frame loop, then pauses the music and the effects.
  void enteredBackground() override;
  /// Starts the frame loop, then resumes the music and the effects.
  void enteringForeground() override;
};

/// A new scene of the title screen: the first scene at launch and where Home and Back lead.
std::shared_ptr<engine::Scene> createTitleScene();

/// The game's application object, for the launcher.
std::unique_ptr<engine::Application> makeApplication();
