/*
 * Turns an internal Status into the number one export kind hands its host, using the public KWDLL_
 * constants. There is one table each for add, return and compare, so the same status can yield
 * different values. For example, kOfficeNewer becomes KWDLL_ADD_OFFICE_NEWER or
 * KWDLL_RETURN_OFFICE_NEWER. StoreAndMap records the code as the last status and then maps it.
 */
#include "briefcase/exports/export_frame.h"

#include "briefcase/common/library_state.h"
#include "briefcase/common/status_codes.h"
#include "kwdll.h"

namespace kwdll {

namespace {

struct Translation {
    Status code;
    uint16_t value;
};

// The listed codes in the order they are tested, then the value of any other.
constexpr Translation kAddTable[] = {
    {Status::kSuccess, KWDLL_ADD_DONE},
    {Status::kOfficeNewer, KWDLL_ADD_OFFICE_NEWER},
    {Status::kBriefcaseNewer, KWDLL_ADD_BRIEFCASE_NEWER},
    {Status::kDifferentSizes, KWDLL_ADD_DIFFERENT_SIZES},
};
constexpr uint16_t kAddOther = KWDLL_ADD_FAILED;

constexpr Translation kReturnTable[] = {
    {Status::kSuccess, KWDLL_RETURN_DONE},
    {Status::kOfficeNewer, KWDLL_RETURN_OFFICE_NEWER},
    {Status::kDestinationInUse, KWDLL_RETURN_IN_USE},
    {Status::kDifferentSizes, KWDLL_RETURN_DIFFERENT_SIZES},
};
// Any status missing from the table falls back here. For example, kBriefcaseNewer appears only in
// the add and compare tables, so a return export reports it as KWDLL_RETURN_FAILED.
constexpr uint16_t kReturnOther = KWDLL_RETURN_FAILED;

constexpr Translation kCompareTable[] = {
    {Status::kIdentical, KWDLL_COMPARE_IDENTICAL},
    {Status::kOfficeNewer, KWDLL_COMPARE_OFFICE_NEWER},
    {Status::kBriefcaseNewer, KWDLL_COMPARE_BRIEFCASE_NEWER},
    {Status::kDifferentSizes, KWDLL_COMPARE_DIFFERENT_SIZES},
    {Status::kDifferentContents, KWDLL_COMPARE_DIFFERENT_CONTENTS},
    {Status::kFirstUnopenable, KWDLL_COMPARE_FIRST_UNOPENABLE},
    {Status::kSecondUnopenable, KWDLL_COMPARE_SECOND_UNOPENABLE},
};
constexpr uint16_t kCompareOther = KWDLL_COMPARE_OTHER;

template <size_t N>
uint16_t Translate(const Translation (&table)[N], uint16_t other, Status code) noexcept {
    // This is a linear scan of a few entries, and the first entry whose status matches decides the
    // value.
    for (const Translation& entry : table) {
        if (entry.code == code) return entry.value;
    }
    return other;
}

}  // namespace

uint16_t MapStatus(Status code, ResultTable table) noexcept {
    switch (table) {
        case ResultTable::kAdd:
            return Translate(kAddTable, kAddOther, code);
        case ResultTable::kReturn:
            return Translate(kReturnTable, kReturnOther, code);
        case ResultTable::kCompare:
            return Translate(kCompareTable, kCompareOther, code);
    }
    // Reached only when the table value is none of the three enumerators; it yields the compare
    // default.
    return kCompareOther;
}

uint16_t StoreAndMap(Status code, ResultTable table) noexcept {
    // The untranslated status is stored before mapping, so the last status keeps detail that the
    // returned value may fold into its fallback.
    SetLastStatus(code);
    return MapStatus(code, table);
}

}  // namespace kwdll
