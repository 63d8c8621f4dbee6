// What the launcher needs of the application it starts, defined by what the launcher links: the
// game (makeApplication() in GameApplication.cpp, the host class in GameHostClass.cpp) or the
// engine's example (desktop/example/).
#pragma once

#include <memory>

#include "engine/Application.h"

/// A new application object; the launcher calls it once.
std::unique_ptr<engine::Application> makeApplication();
/// The host class path on which the application calls "showExitDialog" and "ShowShareDailog";
/// the desktop host answers them there.
const char* applicationHostClass();
