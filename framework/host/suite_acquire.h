// Suite acquisition over the host's basic suite.
//
// Two styles:
//  - one-shot: AcquireSuiteOnce / ReleaseSuiteOnce around a single use; a
//    missing suite puts the caller's text into out_data->return_msg with the
//    display-error flag and answers PF_Err_BAD_CALLBACK_PARAM;
//  - scoped: ScopedSuites acquires each (name, version) the first time it is
//    asked for, throws the integer error PF_Err_BAD_CALLBACK_PARAM when the
//    host cannot supply it, and releases everything it holds when it goes out
//    of scope.
#pragma once

#include "pf_effect.h"
#include "sp_basic.h"

#include <cstdint>

extern const char* const kSuiteAcquireErrorText; // "Not able to acquire AEFX Suite."
extern const char* const kSuiteReleaseErrorText; // "Not able to release AEFX Suite."

// Copies text into out_data->return_msg, cut to fit, and raises the
// display-error flag.
void ReportSuiteError(PF_OutData* out_data, const char* text);

// Returns PF_Err_NONE and the suite in *suite, or PF_Err_BAD_CALLBACK_PARAM
// with *suite null and the error text reported (null text: the default).
PF_Err AcquireSuiteOnce(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                        const char* error_text, const void** suite);
PF_Err ReleaseSuiteOnce(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                        const char* error_text);

class ScopedSuites {
 public:
  explicit ScopedSuites(SPBasicSuite* basic) : basic_(basic) {}
  ~ScopedSuites();
  ScopedSuites(const ScopedSuites&) = delete;
  ScopedSuites& operator=(const ScopedSuites&) = delete;

  // The suite table, acquired on first use. Throws PF_Err (516) when missing.
  const void* Get(const char* name, int32_t version);

  template <typename Table>
  const Table* Get(const char* name, int32_t version) {
    return static_cast<const Table*>(Get(name, version));
  }

 private:
  struct Held {
    const char* name;
    int32_t version;
    const void* table;
  };
  static constexpr int kMaxHeld = 24;
  SPBasicSuite* basic_;
  Held held_[kMaxHeld] = {};
  int count_ = 0;
};
