// The library's lifecycle and the exports that belong to no operation.
#include "briefcase/library_state.h"
#include "kwdll.h"

namespace {

// The initialisation entry: keeps nothing and accepts the load.
int InitialiseLibrary() noexcept {
    return 1;
}

// Loading clears the library-wide variables and runs the initialisation entry;
// unloading runs WEP.
__attribute__((constructor)) void OnLoad() {
    kwdll::ResetLibraryState();
    InitialiseLibrary();
}

__attribute__((destructor)) void OnUnload() {
    WEP(0);
}

}  // namespace

extern "C" {

uint16_t WEP(uint16_t /*exitCode*/) {
    return 1;
}

uint16_t KWDLLVERSION(void) {
    return 1;
}

void KWDLLINIT(void) {}

}  // extern "C"
