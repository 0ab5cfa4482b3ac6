/*
 * Each export kind (add, return or compare) has its own table that translates a status code into
 * the value the export returns. Lookup scans the chosen table in order and falls back to that
 * table's default. StoreAndMap also records the raw code as the last status.
 */
#include "briefcase/export_frame.h"

#include "briefcase/library_state.h"
#include "briefcase/status_codes.h"

namespace kwdll {

namespace {

struct Translation {
    uint16_t code;
    uint16_t value;
};

// The listed codes in the order they are tested, then the value of any other.
constexpr Translation kAddTable[] = {
    {kStatusSuccess, 0},
    {kStatusOfficeNewer, 3},
    {kStatusBriefcaseNewer, 4},
    {kStatusDifferentSizes, 5},
};
constexpr uint16_t kAddOther = 1;

constexpr Translation kReturnTable[] = {
    {kStatusSuccess, 0},
    {kStatusOfficeNewer, 3},
    {kStatusDestinationInUse, 7},
    {kStatusDifferentSizes, 5},
};
constexpr uint16_t kReturnOther = 6;

constexpr Translation kCompareTable[] = {
    {kStatusIdentical, 11},        {kStatusOfficeNewer, 3},       {kStatusBriefcaseNewer, 4},
    {kStatusDifferentSizes, 5},    {kStatusDifferentContents, 8}, {kStatusFirstUnopenable, 9},
    {kStatusSecondUnopenable, 10},
};
constexpr uint16_t kCompareOther = 255;

// The scan stops at the first match, so a code listed twice would only ever get its first value.
template <size_t N>
uint16_t Translate(const Translation (&table)[N], uint16_t other, uint16_t code) noexcept {
    for (const Translation& entry : table) {
        if (entry.code == code) return entry.value;
    }
    return other;
}

}  // namespace

uint16_t MapStatus(uint16_t code, ResultTable table) noexcept {
    switch (table) {
        case ResultTable::Add:
            return Translate(kAddTable, kAddOther, code);
        case ResultTable::Return:
            return Translate(kReturnTable, kReturnOther, code);
        case ResultTable::Compare:
            return Translate(kCompareTable, kCompareOther, code);
    }
    // Reached only for a table value outside the enumerators above; it is given the compare
    // default.
    return kCompareOther;
}

uint16_t StoreAndMap(uint16_t code, ResultTable table) noexcept {
    // The untranslated code is kept, so the last status can tell apart codes that share the
    // fallback value.
    SetLastStatus(code);
    return MapStatus(code, table);
}

}  // namespace kwdll
