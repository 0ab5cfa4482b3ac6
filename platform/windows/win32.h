// <windows.h> without the macros that would rename functions of the platform
// interface (GetCurrentDirectory, DeleteFile, RemoveDirectory): the wide
// system calls are always named with their W.
#pragma once

#include <windows.h>

#undef GetCurrentDirectory
#undef DeleteFile
#undef RemoveDirectory
