/*
 * Tests the byte images of the SPC records. EncodeRecord writes each field little-endian at its
 * fixed offset into a byte array, DecodeRecord<T> reads the array back, and LogBlockMemorySize
 * rounds a log size up to whole pages.
 */
#include "records/spcrecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

// memcpy reads a value at any offset, whether or not that offset is aligned for T.
template <typename T, std::size_t N> T ValueAt(const std::array<std::byte, N>& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(SpcRecords, MainHeaderFieldsLieAtTheirOffsetsLittleEndian) {
    SpcMainHeader header;
    header.ftflgs = TXVALS;
    header.fversn = c_newFormatVersion;
    header.fexper = SPCNIR;
    header.fexp = c_floatExponent;
    header.fnpts = 0x01020304;
    header.ffirst = 850.5;
    header.flast = -1650.25;
    header.fnsub = 7;
    header.fxtype = 3;
    header.fytype = 129;
    header.fztype = XSECS;
    header.fdate = 0x7E832B87;
    header.fsource = {'M', 'o', 'd', 'e', 'l', '0', '1'};
    header.fcmnt[0] = 'c';
    header.fcmnt[128] = 'z';
    header.flogoff = 568;
    header.fwplanes = 1;
    header.fwtype = c_wTypeDegreesCelsius;
    header.freserv[186] = 0xAB;

    // The expected bytes pin the layout of the 512-byte main header. fnpts is at 4 to 7, ffirst at
    // 8, flast at 16, fnsub at 24, the axis types at 28 to 30, fdate at 32, fsource at 45, fcmnt
    // at 88 (so index 128 lands on 216), flogoff at 248, fwplanes at 316, fwtype at 324, and
    // freserv ends at 511.
    const auto bytes = EncodeRecord(header);

    EXPECT_EQ(bytes[0], std::byte{0x80});
    EXPECT_EQ(bytes[1], std::byte{0x4B});
    EXPECT_EQ(bytes[2], std::byte{5});
    EXPECT_EQ(bytes[3], std::byte{0x80});
    EXPECT_EQ(bytes[4], std::byte{0x04});
    EXPECT_EQ(bytes[7], std::byte{0x01});
    EXPECT_EQ(ValueAt<double>(bytes, 8), 850.5);
    EXPECT_EQ(ValueAt<double>(bytes, 16), -1650.25);
    EXPECT_EQ(ValueAt<std::uint32_t>(bytes, 24), 7U);
    EXPECT_EQ(bytes[28], std::byte{3});
    EXPECT_EQ(bytes[29], std::byte{129});
    EXPECT_EQ(bytes[30], std::byte{4});
    EXPECT_EQ(ValueAt<std::uint32_t>(bytes, 32), 0x7E832B87U);
    EXPECT_EQ(bytes[45], std::byte{'M'});
    EXPECT_EQ(bytes[51], std::byte{'1'});
    EXPECT_EQ(bytes[88], std::byte{'c'});
    EXPECT_EQ(bytes[216], std::byte{'z'});
    EXPECT_EQ(ValueAt<std::uint32_t>(bytes, 248), 568U);
    EXPECT_EQ(ValueAt<std::uint32_t>(bytes, 316), 1U);
    EXPECT_EQ(bytes[324], std::byte{20});
    EXPECT_EQ(bytes[511], std::byte{0xAB});
}

TEST(SpcRecords, EveryRecordReadsBackWhatWasWritten) {
    SpcMainHeader main;
    main.fnpts = 1024;
    main.ffirst = std::numeric_limits<double>::denorm_min();
    main.fspare[7] = -2.5F;
    main.fwinc = 0.125F;
    main.fmethod[47] = 'm';
    // Encoding the decoded record again must give identical bytes, so every field, including
    // arrays and a denormal double, survives the round trip.
    const auto mainBack = DecodeRecord<SpcMainHeader>(EncodeRecord(main));
    EXPECT_EQ(EncodeRecord(mainBack), EncodeRecord(main));
    EXPECT_EQ(mainBack.fspare[7], -2.5F);
    EXPECT_EQ(mainBack.ffirst, main.ffirst);

    SpcSubfileHeader sub;
    sub.subexp = c_floatExponent;
    sub.subindx = 65535;
    sub.subtime = 1.5F;
    sub.subwlevel = std::numeric_limits<float>::quiet_NaN();
    const auto subBytes = EncodeRecord(sub);
    EXPECT_EQ(ValueAt<std::uint16_t>(subBytes, 2), 65535);
    EXPECT_EQ(ValueAt<float>(subBytes, 4), 1.5F);
    const auto subBack = DecodeRecord<SpcSubfileHeader>(subBytes);
    // The subfile exponent is signed and reads back as −128. A NaN in subwlevel stays NaN.
    EXPECT_EQ(subBack.subexp, -128);
    EXPECT_TRUE(std::isnan(subBack.subwlevel));

    const SpcSubfileDirectoryEntry entry{568, 56, 2.0F};
    const auto entryBytes = EncodeRecord(entry);
    EXPECT_EQ(ValueAt<std::uint32_t>(entryBytes, 0), 568U);
    EXPECT_EQ(ValueAt<std::uint32_t>(entryBytes, 4), 56U);
    EXPECT_EQ(ValueAt<float>(entryBytes, 8), 2.0F);
    EXPECT_EQ(DecodeRecord<SpcSubfileDirectoryEntry>(entryBytes).ssfposn, 568U);

    SpcLogBlockHeader log;
    log.logsizd = 217;
    log.logsizm = 4096;
    log.logtxto = 164;
    log.logbins = 100;
    const auto logBytes = EncodeRecord(log);
    EXPECT_EQ(ValueAt<std::uint32_t>(logBytes, 8), 164U);
    EXPECT_EQ(ValueAt<std::uint32_t>(logBytes, 12), 100U);
    EXPECT_EQ(DecodeRecord<SpcLogBlockHeader>(logBytes).logsizd, 217U);
}

TEST(SpcRecords, LogBlockMemorySizeRoundsUpToWholePages) {
    // Sizes round up to multiples of 4096: 217 → 4096, 4097 → 8192. A size of zero stays zero.
    EXPECT_EQ(LogBlockMemorySize(217), 4096U);
    EXPECT_EQ(LogBlockMemorySize(4096), 4096U);
    EXPECT_EQ(LogBlockMemorySize(4097), 8192U);
    EXPECT_EQ(LogBlockMemorySize(0), 0U);
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
