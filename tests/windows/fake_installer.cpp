// A stand-in for the installer a setup medium carries: it writes its command
// line, whether QRZ3D.DLL lies beside it and that file's bytes to the file
// KW_INSTALLER_RECORD names, waits until the file KW_INSTALLER_WAIT names
// exists (when that is set; a minute at most), and exits with
// KW_INSTALLER_EXIT (default 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
    const char* recordPath = std::getenv("KW_INSTALLER_RECORD");
    if (recordPath == nullptr) return 100;
    FILE* record = std::fopen(recordPath, "wb");
    if (record == nullptr) return 101;
    std::fprintf(record, "%s\n", ::GetCommandLineA());
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string beside(self, length);
    beside.replace(beside.find_last_of('\\') + 1, std::string::npos, "QRZ3D.DLL");
    if (FILE* library = std::fopen(beside.c_str(), "rb")) {
        std::fprintf(record, "QRZ3D.DLL:");
        char buffer[256];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, library)) > 0)
            std::fwrite(buffer, 1, got, record);
        std::fclose(library);
    } else {
        std::fprintf(record, "no QRZ3D.DLL");
    }
    std::fclose(record);
    if (const char* wait = std::getenv("KW_INSTALLER_WAIT")) {
        for (int i = 0; i < 600 && ::GetFileAttributesA(wait) == INVALID_FILE_ATTRIBUTES; ++i)
            ::Sleep(100);
    }
    const char* code = std::getenv("KW_INSTALLER_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
