// The records of an SPC file in the new format (version byte 0x4B) with float Y values: main header,
// sub-file header, sub-file directory entry and log block header. Each record lists its fields once, with
// their offsets; encoding and decoding both walk that list, little-endian and packed.
#pragma once

#include "records/littleendian.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace Tavrin::Kyt::QuilletSpc {

// Flag bits of ftflgs, by their published names.
inline constexpr std::uint8_t TSPREC = 0x01;
inline constexpr std::uint8_t TCGRAM = 0x02;
inline constexpr std::uint8_t TMULTI = 0x04;
inline constexpr std::uint8_t TRANDM = 0x08;
inline constexpr std::uint8_t TORDRD = 0x10;
inline constexpr std::uint8_t TALABS = 0x20;
inline constexpr std::uint8_t TXYXYS = 0x40;
inline constexpr std::uint8_t TXVALS = 0x80;

// Experiment types of fexper.
inline constexpr std::uint8_t SPCGEN = 0;
inline constexpr std::uint8_t SPCNIR = 5;

// Z axis in seconds (fztype).
inline constexpr std::uint8_t XSECS = 4;
// W axis in degrees Celsius (fwtype): the W value of a sub-file is the sensor temperature.
inline constexpr std::uint8_t c_wTypeDegreesCelsius = 20;

// Load refuses any other version byte in a file it reads directly.
inline constexpr std::uint8_t c_newFormatVersion = 0x4B;
// fexp and subexp: Y values are IEEE floats.
inline constexpr std::int8_t c_floatExponent = -128;

// Field offsets are given explicitly in Fields rather than taken from the C++ layout, so member
// padding never reaches the file; c_size is the record's byte count on disk.
struct SpcMainHeader {
    static constexpr std::size_t c_size = 512;

    std::uint8_t ftflgs = 0;
    std::uint8_t fversn = 0;
    std::uint8_t fexper = 0;
    // Load requires c_floatExponent here.
    std::int8_t fexp = 0;
    // This is a point count, except with TXYXYS, where SpcLayout reads a nonzero value as the
    // sub-file directory offset.
    std::uint32_t fnpts = 0;
    double ffirst = 0.0;
    double flast = 0.0;
    // Load accepts only files where this is 1.
    std::uint32_t fnsub = 0;
    std::uint8_t fxtype = 0;
    std::uint8_t fytype = 0;
    std::uint8_t fztype = 0;
    std::uint8_t fpost = 0;
    // Packed as in PackSpcDate.
    std::uint32_t fdate = 0;
    std::array<char, 9> fres{};
    std::array<char, 9> fsource{};
    std::uint16_t fpeakpt = 0;
    std::array<float, 8> fspare{};
    std::array<char, 130> fcmnt{};
    std::array<char, 30> fcatxt{};
    // The offset of the log block from the start of the file; Load treats 0 as no log.
    std::uint32_t flogoff = 0;
    std::uint32_t fmods = 0;
    std::uint8_t fprocs = 0;
    std::uint8_t flevel = 0;
    std::uint16_t fsampin = 0;
    float ffactor = 0.0F;
    std::array<char, 48> fmethod{};
    float fzinc = 0.0F;
    std::uint32_t fwplanes = 0;
    float fwinc = 0.0F;
    std::uint8_t fwtype = 0;
    // Pads the record to 512 bytes: 325 + 187.
    std::array<std::uint8_t, 187> freserv{};

    // The one list of offsets that both EncodeRecord and DecodeRecord walk. Self is deduced as
    // const for encoding and non-const for decoding, so the same list serves both. Entries must
    // stay in ascending order without gaps, or IsPackedLayout fails.
    template <typename Self, typename Visit> static constexpr void Fields(Self& self, Visit&& visit) {
        visit(0, self.ftflgs);
        visit(1, self.fversn);
        visit(2, self.fexper);
        visit(3, self.fexp);
        visit(4, self.fnpts);
        visit(8, self.ffirst);
        visit(16, self.flast);
        visit(24, self.fnsub);
        visit(28, self.fxtype);
        visit(29, self.fytype);
        visit(30, self.fztype);
        visit(31, self.fpost);
        visit(32, self.fdate);
        visit(36, self.fres);
        visit(45, self.fsource);
        visit(54, self.fpeakpt);
        visit(56, self.fspare);
        visit(88, self.fcmnt);
        visit(218, self.fcatxt);
        visit(248, self.flogoff);
        visit(252, self.fmods);
        visit(256, self.fprocs);
        visit(257, self.flevel);
        visit(258, self.fsampin);
        visit(260, self.ffactor);
        visit(264, self.fmethod);
        visit(312, self.fzinc);
        visit(316, self.fwplanes);
        visit(320, self.fwinc);
        visit(324, self.fwtype);
        visit(325, self.freserv);
    }
};

struct SpcSubfileHeader {
    static constexpr std::size_t c_size = 32;

    std::uint8_t subflgs = 0;
    std::int8_t subexp = 0;
    std::uint16_t subindx = 0;
    float subtime = 0.0F;
    float subnext = 0.0F;
    float subnois = 0.0F;
    // Read only with X per sub-file, through SpcLayout::PointsOf; otherwise the main header's
    // count applies.
    std::uint32_t subnpts = 0;
    std::uint32_t subscan = 0;
    float subwlevel = 0.0F;
    std::array<std::uint8_t, 4> subresv{};

    template <typename Self, typename Visit> static constexpr void Fields(Self& self, Visit&& visit) {
        visit(0, self.subflgs);
        visit(1, self.subexp);
        visit(2, self.subindx);
        visit(4, self.subtime);
        visit(8, self.subnext);
        visit(12, self.subnois);
        visit(16, self.subnpts);
        visit(20, self.subscan);
        visit(24, self.subwlevel);
        visit(28, self.subresv);
    }
};

// DecodeDirectory reads these 12 bytes at a time.
struct SpcSubfileDirectoryEntry {
    static constexpr std::size_t c_size = 12;

    std::uint32_t ssfposn = 0;
    std::uint32_t ssfsize = 0;
    float ssftime = 0.0F;

    template <typename Self, typename Visit> static constexpr void Fields(Self& self, Visit&& visit) {
        visit(0, self.ssfposn);
        visit(4, self.ssfsize);
        visit(8, self.ssftime);
    }
};

struct SpcLogBlockHeader {
    static constexpr std::size_t c_size = 64;

    // Load requires logsizm to equal this value rounded up to whole 4096-byte pages.
    std::uint32_t logsizd = 0;
    std::uint32_t logsizm = 0;
    // Relative to the block start; LogTextRange adds the block offset and refuses values past
    // logsizd.
    std::uint32_t logtxto = 0;
    // The binary log's byte count; Load reads the binary log directly behind this 64-byte header.
    std::uint32_t logbins = 0;
    std::uint32_t logdsks = 0;
    std::array<std::uint8_t, 44> logspar{};

    template <typename Self, typename Visit> static constexpr void Fields(Self& self, Visit&& visit) {
        visit(0, self.logsizd);
        visit(4, self.logsizm);
        visit(8, self.logtxto);
        visit(12, self.logbins);
        visit(16, self.logdsks);
        visit(20, self.logspar);
    }
};

// The three bytes that close the log text.
inline constexpr std::array<char, 3> c_logTextEnd = {'\r', '\n', '\0'};

// logsizm: the disk size rounded up to whole 4096-byte pages.
constexpr std::uint32_t LogBlockMemorySize(std::uint32_t diskSize) noexcept {
    // 5000 gives 9095 & ~4095 = 8192, 4096 stays 4096, and 0 stays 0.
    return (diskSize + 4095U) & ~4095U;
}

namespace Detail {

// Lets StoreField and LoadField handle array fields element by element, since LittleEndianScalar
// accepts only single scalars.
template <typename T> struct IsStdArray : std::false_type {};
template <typename T, std::size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};

template <typename Field>
void StoreField(std::span<std::byte> bytes, std::size_t offset, const Field& field) noexcept {
    if constexpr (IsStdArray<Field>::value) {
        for (std::size_t i = 0; i < field.size(); ++i) {
            // Element i lies at offset + i·sizeof(element); fspare, 8 floats at offset 56, fills
            // bytes 56 to 87, each float little-endian.
            StoreLittleEndian(bytes, offset + i * sizeof(field[i]), field[i]);
        }
    } else {
        StoreLittleEndian(bytes, offset, field);
    }
}

template <typename Field>
void LoadField(std::span<const std::byte> bytes, std::size_t offset, Field& field) noexcept {
    if constexpr (IsStdArray<Field>::value) {
        for (std::size_t i = 0; i < field.size(); ++i) {
            // The element type is named explicitly because LoadLittleEndian cannot deduce its
            // return type.
            field[i] = LoadLittleEndian<typename Field::value_type>(bytes, offset + i * sizeof(field[i]));
        }
    } else {
        field = LoadLittleEndian<Field>(bytes, offset);
    }
}

// True when the fields follow one another without gap or overlap and fill the record exactly.
template <typename Record> consteval bool IsPackedLayout() {
    // Runs at compile time over a default record, with next holding where the previous field
    // ended. SpcSubfileHeader ends at 28 + 4 = 32, matching its c_size.
    Record record{};
    std::size_t next = 0;
    bool contiguous = true;
    Record::Fields(record, [&](std::size_t offset, const auto& field) {
        contiguous = contiguous && offset == next;
        next = offset + sizeof(field);
    });
    return contiguous && next == Record::c_size;
}

} // namespace Detail

// A field that is moved, resized or left out of Fields breaks the build here rather than the file
// format.
static_assert(Detail::IsPackedLayout<SpcMainHeader>());
static_assert(Detail::IsPackedLayout<SpcSubfileHeader>());
static_assert(Detail::IsPackedLayout<SpcSubfileDirectoryEntry>());
static_assert(Detail::IsPackedLayout<SpcLogBlockHeader>());

template <typename Record> std::array<std::byte, Record::c_size> EncodeRecord(const Record& record) noexcept {
    // Zero-initialised, though packing means every byte is then written by some field.
    std::array<std::byte, Record::c_size> bytes{};
    Record::Fields(record, [&bytes](std::size_t offset, const auto& field) {
        Detail::StoreField(bytes, offset, field);
    });
    return bytes;
}

// The span's extent is fixed at c_size, so callers must pass exactly one record's bytes, as
// DecodeDirectory does with first<c_size>().
template <typename Record> Record DecodeRecord(std::span<const std::byte, Record::c_size> bytes) noexcept {
    Record record{};
    Record::Fields(record,
                   [bytes](std::size_t offset, auto& field) { Detail::LoadField(bytes, offset, field); });
    return record;
}

} // namespace Tavrin::Kyt::QuilletSpc
