/*
 * Converts x units, operations, spectrometer types and slit IDs to their names and back, using the
 * enum value as the index into a name table. Unknown x units and operations throw in both
 * directions, while spectrometer types and slits fall back to an empty name or a default value.
 */
#include "stringhelper.h"

#include "diagnostics/tavrinexception.h"

#include <array>
#include <cstddef>
#include <optional>

namespace Tavrin::Kyt::Common {

namespace {

// Each table is in enum-value order: a name's position is its value, so an entry can only be added
// at the end or together with a matching enum change.
constexpr std::array<const wchar_t*, 5> c_xUnitNames = {L"Pixel", L"Meters", L"Nanometers", L"Wavenumber",
                                                        L"Ramanshift"};

constexpr std::array<const wchar_t*, 14> c_operationNames = {L"Original",
                                                             L"Add",
                                                             L"Sub",
                                                             L"Mul",
                                                             L"Div",
                                                             L"Scale",
                                                             L"AddScalar",
                                                             L"Absorbance",
                                                             L"Reflectance",
                                                             L"Transmittance",
                                                             L"CountsPerSecond",
                                                             L"Resampling",
                                                             L"KubelkaMunk",
                                                             L"PercentOfMaximum"};

constexpr std::array<const wchar_t*, 22> c_spectrometerTypeNames = {
    L"Unknown", L"Model01", L"Model02", L"Model03", L"Model04", L"Model05", L"Model06", L"Model07",
    L"Model08", L"Model09", L"Model10", L"Model11", L"Model12", L"Model13", L"Model14", L"Model15",
    L"Model16", L"Model17", L"Model18", L"Model19", L"Model20", L"Model21"};

constexpr std::array<const wchar_t*, 4> c_slitIdNames = {L"", L"Standard90", L"Standard135", L"Standard315"};

// The value whose name is exactly the text, if any.
template <typename Enum, std::size_t Size>
std::optional<Enum> FindName(const std::array<const wchar_t*, Size>& names, std::wstring_view text) {
    // Linear, case-sensitive, exact comparison; the first match wins.
    for (std::size_t value = 0; value < Size; ++value) {
        if (text == names[value]) {
            return static_cast<Enum>(value);
        }
    }
    return std::nullopt;
}

} // namespace

std::wstring ToString(XUnit unit) {
    // Negative values and values past the last name throw instead of indexing out of range.
    if (unit < 0 || static_cast<std::size_t>(unit) >= c_xUnitNames.size()) {
        CTavrinException(L"Unknown x unit").Throw();
    }
    return c_xUnitNames[static_cast<std::size_t>(unit)];
}

XUnit XUnitFromString(std::wstring_view text) {
    const auto unit = FindName<XUnit>(c_xUnitNames, text);
    if (!unit) {
        CTavrinException(L"Unknown unit").Throw();
    }
    return *unit;
}

std::wstring ToString(Operation operation) {
    // The operation is cast to an integer first so the same range test as for the other enums can
    // be applied.
    const auto value = static_cast<std::int32_t>(operation);
    if (value < 0 || static_cast<std::size_t>(value) >= c_operationNames.size()) {
        CTavrinException(L"Unknown operation").Throw();
    }
    return c_operationNames[static_cast<std::size_t>(value)];
}

Operation OperationFromString(std::wstring_view text) {
    const auto operation = FindName<Operation>(c_operationNames, text);
    if (!operation) {
        CTavrinException(L"Unknown operation").Throw();
    }
    return *operation;
}

// Out-of-range types get an empty name rather than an exception.
std::wstring ToString(SpectrometerType type) {
    if (type < 0 || static_cast<std::size_t>(type) >= c_spectrometerTypeNames.size()) {
        return {};
    }
    return c_spectrometerTypeNames[static_cast<std::size_t>(type)];
}

SpectrometerType SpectrometerTypeFromString(std::wstring_view text) {
    // Text that names no type, including a name in different letter case, gives
    // SpectrometerTypeUnknown.
    return FindName<SpectrometerType>(c_spectrometerTypeNames, text).value_or(SpectrometerTypeUnknown);
}

std::wstring ToString(SlitId slit) {
    // Values below SlitIdStandard90 or past the table give an empty name.
    if (slit < SlitIdStandard90 || static_cast<std::size_t>(slit) >= c_slitIdNames.size()) {
        return {};
    }
    return c_slitIdNames[static_cast<std::size_t>(slit)];
}

SlitId SlitIdFromString(std::wstring_view text) {
    // Text that matches no name gives SlitIdNone.
    return FindName<SlitId>(c_slitIdNames, text).value_or(SlitIdNone);
}

} // namespace Tavrin::Kyt::Common
