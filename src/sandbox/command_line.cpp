// The usage text and the handling of --help and --version.
#include "command_line.h"

#include "ballpit/version.h"

// Answers the command line from one fixed usage text. The handler compares the first argument
// exactly, then either prints and gives an exit status, or gives nothing so that the caller
// carries on.
std::string_view usageText() {
  return "Usage: ballpit [-h | --help | --version]\n"
         "\n"
         "A 2-D physics sandbox: one window in which circles fall, bounce and pile up\n"
         "against its edges. Circles at rest are drawn paler.\n"
         "\n"
         "Options:\n"
         "  -h, --help   print this help and exit\n"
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
  const std::string_view first = arguments[0];
  const bool known = first == "-h" || first == "--help" || first == "--version";
  // A known option counts only when it stands alone. Past this block, `known` therefore means at
  // least two arguments, so arguments[1] exists.
  if (known && arguments.size() == 1) {
    if (first == "--version") {
      out << "ballpit " BALLPIT_VERSION "\n";
    } else {
      out << usageText();
    }
    return 0;
  }
  // Name the first argument that makes the line wrong, then show what would be right.
  const std::string_view wrong = known ? arguments[1] : first;
  // A dash matters only in first place: "--bogus" is an unknown option, but in "--help --bogus"
  // the second word is an unexpected argument.
  const bool option = !known && wrong.starts_with('-');
  err << "ballpit: " << (option ? "unknown option" : "unexpected argument") << " '" << wrong
      << "'\n"
      << usageText();
  return 2;
}
