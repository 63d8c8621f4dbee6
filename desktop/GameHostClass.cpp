// The game's launcher answers the game's host activity class.
#include "HostBridge.h"
#include "MakeApplication.h"

const char* applicationHostClass() {
  return kHostActivityClass;
}
