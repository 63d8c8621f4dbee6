// The debug log: printf-style lines to stderr (desktop) or the platform log, and to the trace.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// Writes one formatted line (no newline needed).
[[gnu::format(printf, 1, 2)]] void log(const char* format, ...);

/// Sends every log line (without newline) to `sink` instead of stderr; an empty function brings
/// stderr back. The trace gets the lines either way. Set it at start-up, before other threads
/// log (the Android start hook routes the lines to the platform log).
void setLogSink(std::function<void(const char* line)> sink);

/// Hands every log line to `recorder` as well, wherever the sink sends it (the Stage records
/// them in its trace); an empty function stops it.
void setLogRecorder(std::function<void(const std::string& line)> recorder);

}  // namespace engine
