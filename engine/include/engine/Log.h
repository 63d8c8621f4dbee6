// The debug log: printf-style lines to stderr (desktop) or the platform log, and to the trace.
#pragma once

namespace engine {

/// Writes one formatted line (no newline needed).
[[gnu::format(printf, 1, 2)]] void log(const char* format, ...);

}  // namespace engine
