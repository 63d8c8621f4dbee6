// The application object the launcher starts. Whichever library the launcher links defines it:
// the example application now, the game later (desktop/CMakeLists.txt, one line).
#pragma once

#include <memory>

#include "engine/Application.h"

/// A new application object; the launcher calls it once.
std::unique_ptr<engine::Application> makeApplication();
