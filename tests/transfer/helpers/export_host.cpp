// A minimal foreign host of the library: loads it with dlopen, calls one
// transfer export by name and prints the export's value.
//   export_host LIBRARY KWADDFILE|KWADDFILETRUE|KWRETURNFILE|KWRETURNFILETRUE ROOT PATH
//   export_host LIBRARY KWCOMPAREFILES ROOT FIRST SECOND
// Exit 0 when the export ran, 2 on a usage or load failure.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

using OnePath = uint16_t (*)(char*, const char*);
using TwoPaths = uint16_t (*)(char*, const char*, const char*);

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: export_host LIBRARY EXPORT ROOT PATH [PATH]\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    void* symbol = dlsym(library, argv[2]);
    if (symbol == nullptr) {
        fprintf(stderr, "no export %s\n", argv[2]);
        return 2;
    }
    uint16_t value;
    if (strcmp(argv[2], "KWCOMPAREFILES") == 0) {
        if (argc < 6) return 2;
        TwoPaths call;
        memcpy(&call, &symbol, sizeof call);
        value = call(argv[3], argv[4], argv[5]);
    } else {
        OnePath call;
        memcpy(&call, &symbol, sizeof call);
        value = call(argv[3], argv[4]);
    }
    printf("%u\n", static_cast<unsigned>(value));
    dlclose(library);
    return 0;
}
