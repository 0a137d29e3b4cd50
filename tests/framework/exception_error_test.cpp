// What an entry point answers for each kind of exception that reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "drawbot_exception.h"
#include "exception_error.h"
#include "suite_acquire.h"

namespace {

// Converts whatever the thrower throws into an error. If nothing is thrown, the test is marked
// failed and PF_Err_NONE comes back.
PF_Err ErrorOf(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    return ErrorFromCurrentException();
  }
  ADD_FAILURE() << "nothing was thrown";
  return PF_Err_NONE;
}

struct Case {
  const char* what;
  std::function<void()> thrower;
  PF_Err expected;
};

TEST(ErrorFromCurrentException, MapsEachKindToItsError) {
  // A thrown PF_Err returns unchanged, and a DRAWBOT_Exception returns its own error. A bad_alloc
  // returns 4, and any other std exception or non-standard object returns the same catch-all 512.
  const Case cases[] = {
      {"missing suite", [] { ScopedSuites(nullptr).Get("AEGP Utility Suite", 3); }, 516},
      {"thrown PF_Err", [] { throw PF_Err(PF_Err_INVALID_INDEX); }, 513},
      {"drawing surface not saved", [] { throw DRAWBOT_Exception(7); }, 7},
      {"bad_alloc", [] { throw std::bad_alloc(); }, 4},
      {"std exception", [] { throw std::runtime_error("x"); }, 512},
      {"anything else", [] { throw 1.5; }, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.thrower), c.expected);
  }
}

} // namespace
