// SVG drawings of the pictures the hosts' dialogs show: no words, only pictures a child knows
// (a door, a tick, a cross, the picture being sent) and digits for the grown-ups' sum.
#pragma once

#include <string>

namespace art {

/// The host picture `name` ("HostDoor.png", "HostDigit7.png", ...) at `width` x `height`, or an
/// empty string when no host picture has that name.
std::string hostSvg(const std::string& name, int width, int height);

}  // namespace art
