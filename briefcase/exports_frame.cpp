// The library's lifecycle and the exports that belong to no operation.
#include "briefcase/library_state.h"
#include "kwdll.h"

namespace {

// The initialisation entry: keeps nothing and accepts the load.
int InitialiseLibrary() noexcept {
    return 1;
}

#if !defined(_WIN32)
__attribute__((constructor)) void OnLoad() {
    kwdll::OnModuleLoad();
}

__attribute__((destructor)) void OnUnload() {
    kwdll::OnModuleUnload();
}
#endif

}  // namespace

namespace kwdll {

// Loading clears the library-wide variables and runs the initialisation entry;
// unloading runs WEP.
void OnModuleLoad() noexcept {
    ResetLibraryState();
    InitialiseLibrary();
}

void OnModuleUnload() noexcept {
    WEP(0);
}

}  // namespace kwdll

extern "C" {

uint16_t KWDLL_CALL WEP(uint16_t /*exitCode*/) {
    return 1;
}

uint16_t KWDLL_CALL KWDLLVERSION(void) {
    return 1;
}

void KWDLL_CALL KWDLLINIT(void) {}

}  // extern "C"
