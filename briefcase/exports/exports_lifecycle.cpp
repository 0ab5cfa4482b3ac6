// The library's lifecycle and the exports that belong to no operation.
#include "briefcase/common/library_state.h"
#include "kwdll.h"

// Loading clears the library-wide variables (there is nothing else to set up);
// unloading runs WEP.
void kwdll::OnModuleLoad() noexcept {
    ResetLibraryState();
}

void kwdll::OnModuleUnload() noexcept {
    WEP(0);
}

extern "C" {

uint16_t KWDLL_CALL WEP(uint16_t /*exitCode*/) {
    return 1;
}

uint16_t KWDLL_CALL KWDLLVERSION(void) {
    return 1;
}

void KWDLL_CALL KWDLLINIT(void) {}

}  // extern "C"
