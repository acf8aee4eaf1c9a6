#pragma once
// Whether the programs can show a window at all, asked before Qt starts: without a display Qt
// aborts with a message in English that nobody at school can act on.
#include <functional>
#include <string>

namespace platform {

// The value of an environment variable, empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// A platform chosen in QT_QPA_PLATFORM (offscreen included) is trusted; otherwise DISPLAY or
// WAYLAND_DISPLAY must name a display.
bool hasGraphicalSession(const EnvironmentLookup& env);
// The same, on the process's environment.
bool hasGraphicalSession();

}  // namespace platform
