// The library's lifecycle and the exports that belong to no operation.
#include "briefcase/library_state.h"
#include "kwdll.h"

namespace {

// The initialisation entry: keeps nothing and accepts the load.
int InitialiseLibrary() noexcept {
    return 1;
}

}  // namespace

// Loading clears the library-wide variables and runs the initialisation entry;
// unloading runs WEP.
void kwdll::OnModuleLoad() noexcept {
    ResetLibraryState();
    InitialiseLibrary();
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
