// The one wording of the layer's messages that name their operation.
#include "refusal.h"

#include <string>

void logRefusal(const Caller& caller, std::string_view reason, platform::LogLevel level) {
  std::string message;
  message.append(caller.className).append(" :: ").append(caller.operation).append(" : - ");
  message.append(reason).append(" -");
  platform::log(level, message);
}
