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
    {Status::Success, KWDLL_ADD_DONE},
    {Status::OfficeNewer, KWDLL_ADD_OFFICE_NEWER},
    {Status::BriefcaseNewer, KWDLL_ADD_BRIEFCASE_NEWER},
    {Status::DifferentSizes, KWDLL_ADD_DIFFERENT_SIZES},
};
constexpr uint16_t kAddOther = KWDLL_ADD_FAILED;

constexpr Translation kReturnTable[] = {
    {Status::Success, KWDLL_RETURN_DONE},
    {Status::OfficeNewer, KWDLL_RETURN_OFFICE_NEWER},
    {Status::DestinationInUse, KWDLL_RETURN_IN_USE},
    {Status::DifferentSizes, KWDLL_RETURN_DIFFERENT_SIZES},
};
constexpr uint16_t kReturnOther = KWDLL_RETURN_FAILED;

constexpr Translation kCompareTable[] = {
    {Status::Identical, KWDLL_COMPARE_IDENTICAL},
    {Status::OfficeNewer, KWDLL_COMPARE_OFFICE_NEWER},
    {Status::BriefcaseNewer, KWDLL_COMPARE_BRIEFCASE_NEWER},
    {Status::DifferentSizes, KWDLL_COMPARE_DIFFERENT_SIZES},
    {Status::DifferentContents, KWDLL_COMPARE_DIFFERENT_CONTENTS},
    {Status::FirstUnopenable, KWDLL_COMPARE_FIRST_UNOPENABLE},
    {Status::SecondUnopenable, KWDLL_COMPARE_SECOND_UNOPENABLE},
};
constexpr uint16_t kCompareOther = KWDLL_COMPARE_OTHER;

template <size_t N>
uint16_t Translate(const Translation (&table)[N], uint16_t other, Status code) noexcept {
    for (const Translation& entry : table) {
        if (entry.code == code) return entry.value;
    }
    return other;
}

}  // namespace

uint16_t MapStatus(Status code, ResultTable table) noexcept {
    switch (table) {
        case ResultTable::Add:
            return Translate(kAddTable, kAddOther, code);
        case ResultTable::Return:
            return Translate(kReturnTable, kReturnOther, code);
        case ResultTable::Compare:
            return Translate(kCompareTable, kCompareOther, code);
    }
    return kCompareOther;
}

uint16_t StoreAndMap(Status code, ResultTable table) noexcept {
    SetLastStatus(code);
    return MapStatus(code, table);
}

}  // namespace kwdll
