/*
 * Picks the time thresholds for a test's kind; kUnknown and values outside the enumerators get
 * `unknown`.
 */
#include "runner/options.h"

namespace runner {

const TimeThreshold& TimeOptions::for_kind(TestKind kind) const {
  switch (kind) {
    case TestKind::kUnit:
      return unit;
    case TestKind::kIntegration:
      return integration;
    case TestKind::kDocTest:
      return doctest;
    case TestKind::kUnknown:
      break;
  }
  return unknown;
}

}  // namespace runner
