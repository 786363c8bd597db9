// The usage text and the handling of --help and --version.
#include "command_line.h"

#include "ballpit/version.h"

std::string_view usageText() {
  return "Usage: ballpit [--help | --version]\n"
         "\n"
         "A 2-D physics sandbox: one window in which circles fall, bounce and pile up\n"
         "against its edges. Circles at rest are drawn paler.\n"
         "\n"
         "Options:\n"
         "  --help       print this help and exit\n"
         "  --version    print the version and exit\n"
         "\n"
         "Controls:\n"
         "  release any mouse button   drop a circle at the pointer\n"
         "  release an arrow key       turn gravity towards that side\n"
         "  release Backspace          delete the newest circle\n"
         "  press Escape               quit\n";
}

std::optional<int> handleCommandLine(std::span<const char* const> arguments, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.empty()) return std::nullopt;
  if (arguments.size() == 1) {
    const std::string_view argument = arguments[0];
    if (argument == "--help") {
      out << usageText();
      return 0;
    }
    if (argument == "--version") {
      out << "ballpit " BALLPIT_VERSION "\n";
      return 0;
    }
  }
  err << usageText();
  return 2;
}
