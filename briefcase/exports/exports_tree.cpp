// Exports over whole briefcase trees. They return their operation's result
// unchanged and leave the last status alone, except KWDELETEFILE, whose
// deletion stores its outcome there.
#include <optional>
#include <string>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/directory_primitives.h"
#include "briefcase/common/status_codes.h"
#include "briefcase/common/tracked_file.h"
#include "briefcase/exports/export_frame.h"
#include "briefcase/tree/cleanup.h"
#include "briefcase/tree/inventory.h"
#include "briefcase/tree/tree_add.h"
#include "kwdll.h"
#include "platform/drives.h"

extern "C" {

uint32_t KWDLL_CALL KWFILESINBRIEFCASE(char* briefcaseRoot) {
    const kwdll::ExportScope scope;
    kwdll::ExportBriefcase handle(briefcaseRoot);
    return kwdll::CountBriefcaseFiles(handle);
}

uint16_t KWDLL_CALL KWADDSUBDIRECTORIES(char* briefcaseRoot, const char* officeDirectory,
                                        const char* filePattern) {
    const kwdll::ExportScope scope;
    const std::optional<std::string> held =
        platform::GetCurrentDirectory(platform::GetCurrentDrive());
    kwdll::ExportBriefcase handle(briefcaseRoot);
    // A root whose copies could not come back (too long, a bare drive, empty,
    // below a folder) is refused with the export's only failure value;
    // nothing is walked.
    if (!handle.TakesCopies()) return kwdll::StatusCode(kwdll::Status::kBadParameter);
    kwdll::AddTreeFiles(kwdll::TextArgument(officeDirectory), kwdll::TextArgument(filePattern),
                        handle);
    return kwdll::StatusCode(held ? kwdll::EnterDirectory(*held) : kwdll::Status::kBadParameter);
}

uint16_t KWDLL_CALL KWCLEANUPBRIEFCASE(char* briefcaseRoot) {
    const kwdll::ExportScope scope;
    kwdll::ExportBriefcase handle(briefcaseRoot);
    return kwdll::StatusCode(kwdll::CleanupBriefcaseTree(handle));
}

void KWDLL_CALL KWDELETEFILE(const char* filePath) {
    const kwdll::ExportScope scope;
    kwdll::TrackedFile file;
    file.Open(kwdll::TextArgument(filePath), "rb");
    if (file.IsOpen()) {
        file.Close();
        file.CloseAndDelete();
    }
}

}  // extern "C"
