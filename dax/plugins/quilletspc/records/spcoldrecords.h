// The main header of SPC files in the old format (version byte 0x4D): single-precision axis ends, a
// floating point count, the date in fields, and the header of the first sub-file inside it.
#pragma once

#include "records/spcrecords.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tavrin::Kyt::QuilletSpc {

inline constexpr std::uint8_t c_oldFormatVersion = 0x4D;
inline constexpr std::uint8_t c_newFormatBigEndianVersion = 0x4C;

struct SpcOldMainHeader {
    static constexpr std::size_t c_size = 256;
    // Where the first sub-file header lies, inside this record; the sub-files follow one another from here.
    static constexpr std::size_t c_firstSubfileOffset = 224;

    std::uint8_t oftflgs = 0;
    std::uint8_t oversn = 0;
    std::int16_t oexp = 0;
    float onpts = 0.0F;
    float ofirst = 0.0F;
    float olast = 0.0F;
    std::uint8_t oxtype = 0;
    std::uint8_t oytype = 0;
    // Bits 11..0 the year, bits 15..12 the Z axis unit code.
    std::uint16_t oyear = 0;
    std::uint8_t omonth = 0;
    std::uint8_t oday = 0;
    std::uint8_t ohour = 0;
    std::uint8_t ominute = 0;
    std::array<char, 8> ores{};
    std::uint16_t opeakpt = 0;
    std::uint16_t onscans = 0;
    std::array<float, 7> ospare{};
    std::array<char, 130> ocmnt{};
    std::array<char, 30> ocatxt{};
    std::array<std::uint8_t, 32> osubh1{};

    template <typename Self, typename Visit> static constexpr void Fields(Self& self, Visit&& visit) {
        visit(0, self.oftflgs);
        visit(1, self.oversn);
        visit(2, self.oexp);
        visit(4, self.onpts);
        visit(8, self.ofirst);
        visit(12, self.olast);
        visit(16, self.oxtype);
        visit(17, self.oytype);
        visit(18, self.oyear);
        visit(20, self.omonth);
        visit(21, self.oday);
        visit(22, self.ohour);
        visit(23, self.ominute);
        visit(24, self.ores);
        visit(32, self.opeakpt);
        visit(34, self.onscans);
        visit(36, self.ospare);
        visit(64, self.ocmnt);
        visit(194, self.ocatxt);
        visit(224, self.osubh1);
    }
};

static_assert(Detail::IsPackedLayout<SpcOldMainHeader>());

} // namespace Tavrin::Kyt::QuilletSpc
