// What the window does for the leak checker of AddressSanitizer builds, and nothing elsewhere.
#pragma once

namespace platform {

/// Closing the window makes the OpenGL implementation unload its driver, and memory the driver
/// still held would then look lost to the leak checker at exit. A suppressions file cannot
/// tell that memory apart: the unloaded driver's frames have no module or name left to match.
/// So in leak-checked builds (BALLPIT_LEAK_CHECKED) every library loaded by the time of the
/// call stays mapped until the process ends; in every other build this does nothing.
void keepLoadedLibrariesUntilExit();

}  // namespace platform
