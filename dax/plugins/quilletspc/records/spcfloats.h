// The float arrays of SPC files: doubles stored as little-endian IEEE floats.
#pragma once

#include "records/littleendian.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

namespace Tavrin::Kyt::QuilletSpc {

// The nearest float; values beyond the float range become infinities, as IEEE conversion makes them, and
// NaN stays NaN. Written without branches, so that arrays of them convert in vector instructions.
inline float ToSpcFloat(double value) noexcept {
    const double representable =
        !(std::fabs(value) > std::numeric_limits<float>::max()) ? value : std::copysign(HUGE_VAL, value);
    return static_cast<float>(representable);
}

// Stores the values one after another as floats; out holds exactly 4 bytes for each.
inline void StoreSpcFloats(std::span<std::byte> out, std::span<const double> values) noexcept {
    for (std::size_t i = 0; i < values.size(); ++i) {
        StoreLittleEndian(out, 4 * i, ToSpcFloat(values[i]));
    }
}

// Reads the floats stored one after another into doubles; in holds exactly 4 bytes for each value.
inline void LoadSpcFloats(std::span<const std::byte> in, std::span<double> values) noexcept {
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = LoadLittleEndian<float>(in, 4 * i);
    }
}

} // namespace Tavrin::Kyt::QuilletSpc
