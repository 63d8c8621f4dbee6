// Where the host app's Java side lives: the class paths every host call uses.
#pragma once

/// The host activity class: exit dialog, sharing and the other host services.
inline constexpr const char* kHostActivityClass = "com/footprinttrails/app/TrailsActivity";
/// The host connectivity class: the network check.
inline constexpr const char* kHostConnectivityClass = "com/footprinttrails/app/Connectivity";
