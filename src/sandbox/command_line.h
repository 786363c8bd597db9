// The program's two options, which describe it and never open a window.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

/// The usage with the controls, as --help prints it and the man page is made from it.
std::string_view usageText();

/// Handles the arguments after the program's name. Without any it prints nothing and gives
/// nothing: the sandbox runs. -h or --help prints the usage on `out` and gives 0; --version
/// prints "ballpit <version>" on `out` and gives 0. Anything else gives 2 after printing, on
/// `err`, a line that names the first wrong argument ("ballpit: unknown option '--bogus'", or
/// "unexpected argument" for one that is not an option or comes after a whole command line),
/// then the usage.
std::optional<int> handleCommandLine(std::span<const char* const> arguments, std::ostream& out,
                                     std::ostream& err);
