/*
 * Obtains host suite tables through the basic suite, in one of two ways. The one-shot functions
 * read the basic suite from in_data and report each failure through out_data before answering
 * PF_Err_BAD_CALLBACK_PARAM. ScopedSuites caches each table it acquires, throws that code on
 * failure, and releases the whole cache in its destructor.
 */
#include "suite_acquire.h"

#include <cstring>

const char* const kSuiteAcquireErrorText = "Not able to acquire AEFX Suite.";
const char* const kSuiteReleaseErrorText = "Not able to release AEFX Suite.";

void ReportSuiteError(PF_OutData* out_data, const char* text) {
  if (!out_data) return;
  out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
  std::strncpy(out_data->return_msg, text, sizeof(out_data->return_msg) - 1);
  // strncpy leaves no terminator when text fills the copied space, so the last byte is forced to
  // NUL and longer text is cut.
  out_data->return_msg[sizeof(out_data->return_msg) - 1] = '\0';
}

PF_Err AcquireSuiteOnce(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                        const char* error_text, const void** suite) {
  *suite = nullptr;
  SPBasicSuite* basic = in_data ? in_data->pica_basicP : nullptr;
  if (basic) basic->AcquireSuite(name, version, suite);
  // Only the returned pointer is tested, not the host's error code.
  if (*suite) return PF_Err_NONE;
  ReportSuiteError(out_data, error_text ? error_text : kSuiteAcquireErrorText);
  return PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err ReleaseSuiteOnce(PF_InData* in_data, PF_OutData* out_data, const char* name, int32_t version,
                        const char* error_text) {
  SPBasicSuite* basic = in_data ? in_data->pica_basicP : nullptr;
  if (basic && basic->ReleaseSuite(name, version) == kSPNoError) return PF_Err_NONE;
  ReportSuiteError(out_data, error_text ? error_text : kSuiteReleaseErrorText);
  return PF_Err_BAD_CALLBACK_PARAM;
}

ScopedSuites::~ScopedSuites() {
  // Releases in reverse order of acquisition, once for each cached entry.
  for (int i = count_ - 1; i >= 0; --i) basic_->ReleaseSuite(held_[i].name, held_[i].version);
}

const void* ScopedSuites::Get(const char* name, int32_t version) {
  for (int i = 0; i < count_; ++i) {
    // The same name at a different version is a separate entry. Names compare by content.
    if (held_[i].version == version && std::strcmp(held_[i].name, name) == 0) return held_[i].table;
  }
  const void* table = nullptr;
  if (basic_) basic_->AcquireSuite(name, version, &table);
  // A table acquired when all kMaxHeld slots are full is released again before the throw, so it is
  // not left held.
  if (!table || count_ == kMaxHeld) {
    if (table) basic_->ReleaseSuite(name, version);
    throw PF_Err(PF_Err_BAD_CALLBACK_PARAM);
  }
  held_[count_++] = Held{name, version, table};
  return table;
}
