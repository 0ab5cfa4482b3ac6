// The module KWDLL: libkwdll.so is kwbriefcase linked whole, with only the
// export names of kwdll.map visible. A shared library needs one source of its
// own; this one also checks that the public header stands alone.
#include "kwdll.h"
