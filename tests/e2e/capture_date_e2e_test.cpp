// The date picker that "CaptureCharts" shows when its viewport spans days.

#include "capture_fixture.h"

namespace zerka::e2e {
namespace {
}  // namespace
}  // namespace zerka::e2e
