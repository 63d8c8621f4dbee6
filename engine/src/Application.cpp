/*
 * Keeps a pointer to the latest Application constructed, null before the first and once that one
 * is destroyed.
 */
#include "engine/Application.h"

namespace engine {

namespace {
Application* current = nullptr;
}  // namespace

Application::Application() {
  current = this;
}

Application::~Application() {
  if (current == this) current = nullptr;
}

Application* Application::instance() {
  return current;
}

}  // namespace engine
