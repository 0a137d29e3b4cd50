/*
 * Rethrows the exception in flight and maps its type to a host error, trying each specific type
 * before the catch-all.
 */
#include "exception_error.h"

#include <new>

#include "drawbot_exception.h"

PF_Err ErrorFromCurrentException() noexcept {
  try {
    throw;
  } catch (PF_Err err) {
    return err;
  } catch (const DRAWBOT_Exception& e) {
    return e.error;
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
