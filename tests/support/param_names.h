// Test names for parameterised suites, from the parameter itself.
#pragma once

#include <ostream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

namespace testsupport {

/// For parameters with a `name` field, or that are a name.
struct ByName {
  template <class Param>
  std::string operator()(const testing::TestParamInfo<Param>& param) const {
    if constexpr (std::is_convertible_v<Param, const char*>) {
      return std::string(param.param);
    } else {
      return std::string(param.param.name);
    }
  }
};

/// A window or view size in window pixels.
struct ViewSize {
  int width;
  int height;
};

inline std::ostream& operator<<(std::ostream& out, const ViewSize& size) {
  return out << size.width << " x " << size.height;
}

/// "1024x768".
inline std::string viewSizeName(const testing::TestParamInfo<ViewSize>& param) {
  return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
}

}  // namespace testsupport
