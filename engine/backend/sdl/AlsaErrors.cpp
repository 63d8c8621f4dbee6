#include "AlsaErrors.h"

#include <alsa/asoundlib.h>

namespace engine::sdl {

namespace {

// Called on SDL's threads and the audio opener's; a line at a time, each one step of the same
// failure (with this handler ALSA also reports each device it probes).
extern "C" void dropLine(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void keepAlsaErrorsQuiet() {
  snd_lib_error_set_handler(dropLine);
}

}  // namespace engine::sdl
