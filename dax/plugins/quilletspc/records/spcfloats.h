// The float arrays of SPC files: doubles stored as little-endian IEEE floats.
#pragma once

#include "records/littleendian.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

// Halfway between the largest float and the next power of two: from here on, rounding to nearest gives
// infinity; anything below rounds to a finite float (3.4028235e38 is the largest float as printers spell
// it).
inline constexpr double c_floatRoundsToInfinity = 0x1.ffffffp+127;

// The nearest float; values that round beyond the float range become infinities, as IEEE conversion makes
// them, and NaN stays NaN. Written without branches, so that arrays of them convert in vector
// instructions.
inline float ToSpcFloat(double value) noexcept {
    const double representable =
        !(std::fabs(value) >= c_floatRoundsToInfinity) ? value : std::copysign(HUGE_VAL, value);
    return static_cast<float>(representable);
}

// Stores the values one after another as floats; out holds exactly 4 bytes for each.
inline void StoreSpcFloats(std::span<std::byte> out, std::span<const double> values) noexcept {
    for (std::size_t i = 0; i < values.size(); ++i) {
        StoreLittleEndian(out, 4 * i, ToSpcFloat(values[i]));
    }
}

// The floats of an SPC array, read into memory as they are stored, widened to doubles. Each value is
// written once: the vector is made from them, not zero-filled first.
inline std::vector<double> WidenSpcFloats(std::span<float> stored) {
    if constexpr (std::endian::native != std::endian::little) {
        const auto bytes = std::as_bytes(stored);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            stored[i] = LoadLittleEndian<float>(bytes, 4 * i);
        }
    }
    return {stored.begin(), stored.end()};
}

} // namespace Tavrin::Kyt::QuilletSpc
