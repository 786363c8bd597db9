// The program's two options, which describe it and never open a window.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

/// The usage with the controls, as --help prints it and the man page is made from it.
std::string_view usageText();

/// Handles the arguments after the program's name. Without any it prints nothing and gives
/// nothing: the sandbox runs. --help prints the usage on `out` and gives 0; --version prints
/// "ballpit <version>" on `out` and gives 0; anything else prints the usage on `err` and
/// gives 2.
std::optional<int> handleCommandLine(std::span<const char* const> arguments, std::ostream& out,
                                     std::ostream& err);
