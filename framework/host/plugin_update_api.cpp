/*
 * Base SetNameAndEnabled: two separate updates, with SetName's result dropped.
 */
#include "plugin_update_api.h"

PF_Err PluginUpdate_API::SetNameAndEnabled(int32_t index, int32_t ignored, const char* name, bool enabled) {
  SetName(index, ignored, name);
  return SetEnabled(index, ignored, enabled);
}
