/*
 * Holds one fixed row of range data for each spectrometer type from Model01 to Model21 and hands
 * out a copy of the row for a given type. A type with no row, such as SpectrometerTypeUnknown,
 * gets a null pointer.
 */
#include "wavelengthsrange.h"

#include <algorithm>
#include <array>

namespace Tavrin::Kyt::Common {

namespace {

// Rows are not in type order and the lookup scans them all; each type appears once, so order would
// matter only if a type were listed twice, when the first row would win.
constexpr std::array<KytWavelengthsRange, 21> c_wavelengthsRanges = {{
    {SpectrometerTypeModel01, 8.5e-07, 1.65e-06, 0.0, 256, 0, L"Kyt"},
    {SpectrometerTypeModel02, 8.5e-07, 1.65e-06, 0.0, 512, 0, L"Kyt"},
    {SpectrometerTypeModel03, 1.1e-06, 2.1e-06, 0.0, 256, 0, L"Kyt"},
    {SpectrometerTypeModel10, 1.2e-06, 2.2e-06, 0.0, 256, 0, L"Kyt"},
    {SpectrometerTypeModel11, 1.3e-06, 2.5e-06, 0.0, 256, 0, L"Kyt"},
    {SpectrometerTypeModel04, 8.5e-07, 1.65e-06, 0.0, 256, 0, L"Kyt2"},
    {SpectrometerTypeModel18, 8.5e-07, 1.65e-06, 0.0, 256, 0, L"Kyt2"},
    {SpectrometerTypeModel19, 8.5e-07, 1.65e-06, 0.0, 512, 0, L"Kyt2"},
    {SpectrometerTypeModel05, 1.1e-06, 2.1e-06, 0.0, 256, 0, L"Kyt2"},
    {SpectrometerTypeModel20, 1.1e-06, 2.1e-06, 0.0, 256, 0, L"Kyt2"},
    {SpectrometerTypeModel21, 1.2e-06, 2.2e-06, 0.0, 256, 0, L"Kyt2"},
    {SpectrometerTypeModel06, 7.85e-07, 1.05e-06, 7.85e-07, 1044, 0, L"Kyt2"},
    {SpectrometerTypeModel07, 5.32e-07, 6.8e-07, 5.32e-07, 1044, 0, L"Kyt2"},
    {SpectrometerTypeModel08, 5.5e-07, 1.05e-06, 0.0, 532, 0, L"Kyt2"},
    {SpectrometerTypeModel09, 4e-07, 8e-07, 0.0, 532, 0, L"Kyt2"},
    {SpectrometerTypeModel12, 0.0, 0.0, 0.0, 256, 1, L"Kyt2"},
    {SpectrometerTypeModel13, 0.0, 0.0, 0.0, 1044, 1, L"Kyt2"},
    {SpectrometerTypeModel14, 0.0, 0.0, 0.0, 532, 1, L"Kyt2"},
    {SpectrometerTypeModel15, 0.0, 0.0, 0.0, 256, 1, L"Kyt2"},
    {SpectrometerTypeModel16, 0.0, 0.0, 0.0, 256, 1, L"Kyt2"},
    {SpectrometerTypeModel17, 0.0, 0.0, 0.0, 256, 1, L"Kyt2"},
}};

} // namespace

std::shared_ptr<const KytWavelengthsRange> LookUpWavelengthsRange(SpectrometerType type) {
    // The member-pointer projection makes find compare each row's SpectrometerType with the
    // requested type.
    const auto row = std::ranges::find(c_wavelengthsRanges, type, &KytWavelengthsRange::SpectrometerType);
    if (row == c_wavelengthsRanges.end()) {
        return nullptr;
    }
    // Each call allocates its own const copy of the row.
    return std::make_shared<const KytWavelengthsRange>(*row);
}

} // namespace Tavrin::Kyt::Common
