// Moving between the game's screens. A screen asks for the next one by name; the application
// says at launch which scene each name builds, so no screen includes another.
#pragma once

#include <functional>
#include <memory>

#include "engine/Node.h"

/// The screens a child moves between, and the grown-ups' corner.
enum class ScreenName { Title, LevelSelect, Board, Corner };

/// Sets what builds the scene of `name`; the application sets every name at launch.
void setScreenBuilder(ScreenName name, std::function<std::shared_ptr<engine::Scene>()> build);
/// A new scene of `name`; an empty scene, with a log line, when no builder was set.
std::shared_ptr<engine::Scene> buildScreen(ScreenName name);
/// Replaces the running scene with a new one of `name` (at the frame boundary).
void goToScreen(ScreenName name);
