/*
 * Decides whether a window can be shown by checking three environment variables, through an
 * injected lookup or through getenv.
 */
#include "Session.h"

#include <cstdlib>

namespace platform {

bool hasGraphicalSession(const EnvironmentLookup& env) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (!env(name).empty()) return true;
  return false;
}

bool hasGraphicalSession() {
  return hasGraphicalSession([](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  });
}

}  // namespace platform
