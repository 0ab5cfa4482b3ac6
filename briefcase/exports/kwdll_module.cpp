// The module KWDLL: libkwdll.so (or KWDLL.dll) is kwbriefcase linked whole,
// exporting only the names of kwdll.map (or of the .def file made from
// kwdll.h). A shared library needs one source of its own; this one also
// checks that the public header stands alone, and holds the system's load hook.
// The library's start names KWDLL_DRIVES as the source of the drive table.
#include "kwdll.h"

#include "briefcase/common/library_state.h"
#include "briefcase/drives/drive_variable.h"

#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        kwdll::UseDriveVariable();
        kwdll::OnModuleLoad();
    }
    if (reason == DLL_PROCESS_DETACH) kwdll::OnModuleUnload();
    return TRUE;
}
#else
namespace {

__attribute__((constructor)) void OnLoad() {
    kwdll::UseDriveVariable();
    kwdll::OnModuleLoad();
}

__attribute__((destructor)) void OnUnload() {
    kwdll::OnModuleUnload();
}

}  // namespace
#endif
