// The five status-mapping exports: add, return (each unforced and forced) and
// compare. Each builds a handle from the host's root, runs one operation,
// keeps its code as the last status and returns the code's export value.
#include "briefcase/common/briefcase_handle.h"
#include "briefcase/exports/export_frame.h"
#include "briefcase/transfer/file_transfer.h"
#include "kwdll.h"

extern "C" {

uint16_t KWDLL_CALL KWADDFILE(char* briefcaseRoot, const char* officeFile) {
    const kwdll::ExportScope scope;
    kwdll::ExportBriefcase handle(briefcaseRoot);
    return kwdll::StoreAndMap(
        kwdll::AddFile(handle, kwdll::TextArgument(officeFile), kwdll::kUnforced).status,
        kwdll::ResultTable::kAdd);
}

uint16_t KWDLL_CALL KWADDFILETRUE(char* briefcaseRoot, const char* officeFile) {
    const kwdll::ExportScope scope;
    kwdll::ExportBriefcase handle(briefcaseRoot);
    return kwdll::StoreAndMap(
        kwdll::AddFile(handle, kwdll::TextArgument(officeFile), kwdll::kForced).status,
        kwdll::ResultTable::kAdd);
}

uint16_t KWDLL_CALL KWRETURNFILE(char* briefcaseRoot, const char* briefcaseFile) {
    const kwdll::ExportScope scope;
    kwdll::ExportBriefcase handle(briefcaseRoot);
    return kwdll::StoreAndMap(
        kwdll::ReturnFile(handle, kwdll::TextArgument(briefcaseFile), kwdll::kUnforced).status,
        kwdll::ResultTable::kReturn);
}

uint16_t KWDLL_CALL KWRETURNFILETRUE(char* briefcaseRoot, const char* briefcaseFile) {
    const kwdll::ExportScope scope;
    kwdll::ExportBriefcase handle(briefcaseRoot);
    return kwdll::StoreAndMap(
        kwdll::ReturnFile(handle, kwdll::TextArgument(briefcaseFile), kwdll::kForced).status,
        kwdll::ResultTable::kReturn);
}

uint16_t KWDLL_CALL KWCOMPAREFILES(char* briefcaseRoot, const char* firstFile,
                                   const char* secondFile) {
    const kwdll::ExportScope scope;
    kwdll::ExportBriefcase handle(briefcaseRoot);
    return kwdll::StoreAndMap(
        kwdll::CompareFiles(handle, kwdll::TextArgument(firstFile), kwdll::TextArgument(secondFile))
            .status,
        kwdll::ResultTable::kCompare);
}

}  // extern "C"
