/* A plug-in that does nothing: what the fair floors load and unload for each
 * Save or Open, as the contract makes the host do with every plug-in. Plain C
 * with nothing but the C library, the cheapest plug-in anyone can write. */
#include "sdk/vantrell_plugin.h"

VT_EXPORT void VT_CALL Registreer(VtText* filter) { (void)filter; }
VT_EXPORT void VT_CALL Load(VtText fileName, TKolommen* rows, VtText* programPath, VtText* title, uint8_t* cmdow,
                            int32_t* increment) {
  (void)fileName, (void)rows, (void)programPath, (void)title, (void)cmdow, (void)increment;
}
VT_EXPORT void VT_CALL LastError(VtText* message) { (void)message; }
