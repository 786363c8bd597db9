// Keeps the driver's memory visible to the leak checker of AddressSanitizer builds.
#include "leak_check.h"

#ifdef BALLPIT_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#endif

namespace platform {

void keepLoadedLibrariesUntilExit() {
#ifdef BALLPIT_LEAK_CHECKED
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace platform
