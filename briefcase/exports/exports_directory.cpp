// Exports over the directory primitives and the free-space query. They build
// no briefcase handle and leave the last status alone.
#include "briefcase/common/directory_primitives.h"
#include "briefcase/exports/export_frame.h"
#include "kwdll.h"

extern "C" {

uint16_t KWDLL_CALL KWCREATEDIRECTORY(const char* path) {
    const kwdll::ExportScope scope;
    return kwdll::DirectoryPathNumber(kwdll::CreateDirectoryOf(kwdll::TextArgument(path)));
}

uint16_t KWDLL_CALL KWREMOVEDIRECTORY(const char* directoryPath) {
    const kwdll::ExportScope scope;
    return kwdll::StatusCode(kwdll::DeleteDirectory(kwdll::TextArgument(directoryPath)));
}

uint32_t KWDLL_CALL KWDISKSPACEFREE(const char* path) {
    const kwdll::ExportScope scope;
    return kwdll::DiskSpaceFree(kwdll::TextArgument(path));
}

}  // extern "C"
