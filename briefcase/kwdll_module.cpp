// The module KWDLL: libkwdll.so (or KWDLL.dll) is kwbriefcase linked whole,
// exporting only the names of kwdll.map (or of the .def file made from
// kwdll.h). A shared library needs one source of its own; this one also
// checks that the public header stands alone.
#include "kwdll.h"

#if defined(_WIN32)
#include <windows.h>

#include "briefcase/library_state.h"

// The load and unload of KWDLL.dll, where an ELF library has its constructor
// and destructor.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) kwdll::OnModuleLoad();
    if (reason == DLL_PROCESS_DETACH) kwdll::OnModuleUnload();
    return TRUE;
}
#endif
