// The one wording of the layer's messages that name their operation.
#pragma once

#include <string_view>

#include "ballpit/platform/log.h"

/// Who speaks in a message: a class of the layer and one of its operations.
struct Caller {
  std::string_view className;
  std::string_view operation;
};

/// Logs "<Class> :: <operation> : - <reason> -" at `level`.
void logRefusal(const Caller& caller, std::string_view reason,
                platform::LogLevel level = platform::LogLevel::Error);
