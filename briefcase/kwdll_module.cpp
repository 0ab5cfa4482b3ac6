// The module KWDLL: libkwdll.so is kwbriefcase linked whole, with only the
// export names of kwdll.map visible. A shared library needs one source of its
// own; this one also checks that the public header stands alone, and holds
// the system's load hook.
#include "kwdll.h"

#include "briefcase/library_state.h"

#if defined(_WIN32)
// DllMain, calling kwdll::OnModuleLoad and OnModuleUnload, takes this place.
#else
namespace {

__attribute__((constructor)) void OnLoad() {
    kwdll::OnModuleLoad();
}

__attribute__((destructor)) void OnUnload() {
    kwdll::OnModuleUnload();
}

}  // namespace
#endif
