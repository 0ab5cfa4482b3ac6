// libkwsync's start: it holds a drive table of its own (its copy of
// kwbriefcase's objects), taken from KWDLL_DRIVES as libkwdll's is.
#include "briefcase/drives/drive_variable.h"

namespace {

__attribute__((constructor)) void OnLoad() {
    kwdll::UseDriveVariable();
}

}  // namespace
