// The game's launcher answers the game's host activity class.
#include "HostClasses.h"
#include "MakeApplication.h"

const char* applicationHostClass() {
  return kHostActivityClass;
}
