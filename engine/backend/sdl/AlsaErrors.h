// The sound library's own error lines, kept off the terminal: SDL opens ALSA itself and ALSA
// prints every step of a failed search for a sound card to stderr.
#pragma once

namespace engine::sdl {

/// From now on ALSA's error lines are dropped; SDL's own error still says why a device did not
/// open.
void keepAlsaErrorsQuiet();

}  // namespace engine::sdl
