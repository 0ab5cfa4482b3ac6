// The frame shared by the exports: the three result tables of the
// status-mapping exports, and a guard for the C arguments.
//
// Exports are defined in exports_*.cpp inside extern "C" { } after including
// "kwdll.h", whose declarations carry default visibility; the version script
// kwdll.map decides what leaves the library. A status-mapping export reads:
//
//     uint16_t KWADDFILE(char* root, const char* officeFile) {
//         const kwdll::ExportScope scope;
//         kwdll::ExportBriefcase handle(root);
//         return kwdll::StoreAndMap(kwdll::AddFile(handle, ...), kwdll::ResultTable::kAdd);
//     }
#pragma once

#include <cstdint>

#include "briefcase/common/briefcase_handle.h"
#include "briefcase/common/path_text.h"
#include "briefcase/common/status_codes.h"
#include "platform/drives.h"

namespace kwdll {

enum class ResultTable {
    kAdd,      // KWADDFILE, KWADDFILETRUE
    kReturn,   // KWRETURNFILE, KWRETURNFILETRUE
    kCompare,  // KWCOMPAREFILES
};

// Translates an internal status into the export value of a table.
uint16_t MapStatus(Status code, ResultTable table) noexcept;

// Steps 3 and 4 of a status-mapping export: stores the code as the last status
// and returns its export value.
uint16_t StoreAndMap(Status code, ResultTable table) noexcept;

// Opened at the start of every export that touches files: when the call
// returns, nothing the platform opened for it stays open.
class ExportScope {
  public:
    ExportScope() = default;
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;
    ~ExportScope() { platform::ReleaseDriveHandles(); }
};

// A host may pass a null pointer; it is taken as an empty text.
inline const char* TextArgument(const char* text) noexcept {
    return text ? text : "";
}

// The handle of an export's root argument. kwdll.h promises that the host sees
// one trailing backslash cut from its own buffer; the handle makes the same
// cut in its copy, so the buffer is cut only after the handle has read it.
class ExportBriefcase : public Briefcase {
  public:
    explicit ExportBriefcase(char* hostRoot) noexcept : Briefcase(TextArgument(hostRoot)) {
        DropTrailingBackslash(hostRoot);
    }
};

}  // namespace kwdll
