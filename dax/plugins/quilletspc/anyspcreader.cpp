#include "anyspcreader.h"

#include "diagnostics/tavrinexception.h"
#include "platform/hugepageroom.h"
#include "records/littleendian.h"
#include "records/spclayout.h"
#include "records/spcoldrecords.h"
#include "records/spcrecords.h"
#include "spcfilereader.h"
#include "text/tavrintext.h"

#include <gsl/narrow>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace Tavrin::Kyt::QuilletSpc {

namespace {

// An exponent of -128 (byte 0x80) marks IEEE float Y values.
constexpr int c_floatYExponent = -128;

[[noreturn]] void Refuse(std::wstring location, std::wstring message) {
    CTavrinException(std::move(message)).SetLocation(std::move(location)).Throw();
}

// How the Y values of one sub-file are stored.
enum class YStorage { Float, Int32, Int16, Int32WordsSwapped };

struct YLayout {
    YStorage storage = YStorage::Float;
    // Integers are scaled by 2^(exponent − 32), or 2^(exponent − 16) for 16-bit values.
    double scale = 1.0;
    std::uint64_t width = 4;
};

// A sub-file exponent of 0 stands for the file's: some programs write float Y values with 0 there.
int EffectiveExponent(int subfileExponent, int fileExponent) noexcept {
    return subfileExponent == 0 ? fileExponent : subfileExponent;
}

// 16-bit values (TSPREC) are integers whatever the exponent, as peers read them. The old format stores
// 32-bit integers high word first.
YLayout LayoutOf(bool sixteenBit, int exponent, bool oldFormat) noexcept {
    if (sixteenBit) {
        return {YStorage::Int16, std::ldexp(1.0, exponent - 16), 2};
    }
    if (exponent == c_floatYExponent) {
        return {YStorage::Float, 1.0, 4};
    }
    return {oldFormat ? YStorage::Int32WordsSwapped : YStorage::Int32, std::ldexp(1.0, exponent - 32), 4};
}

template <typename Value, typename Convert>
std::vector<double> Decode(std::span<const std::byte> bytes, std::size_t count, Convert convert) {
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = convert(LoadLittleEndian<Value>(bytes, i * sizeof(Value)));
    }
    return values;
}

std::vector<double> DecodeFloats(std::span<const std::byte> bytes, std::size_t count) {
    return Decode<float>(bytes, count, [](float value) { return static_cast<double>(value); });
}

std::vector<double> DecodeY(std::span<const std::byte> bytes, std::size_t count, const YLayout& layout) {
    const double scale = layout.scale;
    switch (layout.storage) {
    case YStorage::Float:
        return DecodeFloats(bytes, count);
    case YStorage::Int32:
        return Decode<std::int32_t>(bytes, count, [scale](std::int32_t value) { return value * scale; });
    case YStorage::Int16:
        return Decode<std::int16_t>(bytes, count, [scale](std::int16_t value) { return value * scale; });
    case YStorage::Int32WordsSwapped:
        return Decode<std::uint32_t>(bytes, count, [scale](std::uint32_t value) {
            const auto swapped = static_cast<std::int32_t>((value << 16U) | (value >> 16U));
            return swapped * scale;
        });
    }
    return {};
}

template <std::size_t N> std::string TextUpToNul(const std::array<char, N>& field) {
    const std::string_view text(field.data(), field.size());
    return std::string(text.substr(0, text.find('\0')));
}

// The bytes of a file, in memory or read through the reader, whose read-ahead window makes the many small
// reads of a large file cheap and which hands them out in place where it holds them. Every read is checked:
// nothing lies beyond the end. A span that At gives is valid until the next At or UpToEnd.
class FileBytes {
public:
    FileBytes(std::span<const std::byte> bytes, std::wstring_view name)
        : m_bytes(bytes), m_size(bytes.size()), m_name(name) {}
    FileBytes(const SpcFileReader& reader, std::wstring_view name)
        : m_reader(&reader), m_size(reader.Size()), m_name(name) {}

    std::uint64_t Size() const noexcept { return m_size; }

    // Raises CTavrinException naming what, when the file does not hold count bytes from offset.
    void Require(std::uint64_t offset, std::uint64_t count, const std::wstring& what) const {
        if (offset > m_size || count > m_size - offset) {
            Refuse(TAVRIN_LOCATION(), CutShortMessage(m_name, what, offset, count, m_size));
        }
    }

    // count bytes from offset; a file that ends before raises CTavrinException naming what.
    std::span<const std::byte> At(std::uint64_t offset, std::uint64_t count, const std::wstring& what) {
        Require(offset, count, what);
        return Bytes(offset, count);
    }

    template <typename Record> Record RecordAt(std::uint64_t offset, const std::wstring& what) {
        return DecodeRecord<Record>(At(offset, Record::c_size, what).template first<Record::c_size>());
    }

    // Up to count bytes from offset: fewer where the file ends first.
    std::span<const std::byte> UpToEnd(std::uint64_t offset, std::uint64_t count) {
        return offset >= m_size ? std::span<const std::byte>()
                                : Bytes(offset, std::min(count, m_size - offset));
    }

    // The reader's window starts again from the next read, wherever it lies.
    void ForgetWindow() const noexcept {
        if (m_reader != nullptr) {
            m_reader->ForgetWindow();
        }
    }

    const std::wstring& Name() const noexcept { return m_name; }

private:
    // Bytes that the file holds.
    std::span<const std::byte> Bytes(std::uint64_t offset, std::uint64_t count) {
        if (m_reader == nullptr) {
            return m_bytes.subspan(gsl::narrow<std::size_t>(offset), gsl::narrow<std::size_t>(count));
        }
        return m_reader->View(offset, gsl::narrow<std::size_t>(count), m_buffer, L"the bytes to read");
    }

    std::span<const std::byte> m_bytes;
    const SpcFileReader* m_reader = nullptr;
    std::uint64_t m_size = 0;
    std::wstring m_name;
    std::vector<std::byte> m_buffer;
};

// count records of each bytes; a product beyond 64 bits counts as the largest size, which no file holds.
std::uint64_t TotalSize(std::uint64_t count, std::uint64_t each) noexcept {
    std::uint64_t total = 0;
    return __builtin_mul_overflow(count, each, &total) ? std::numeric_limits<std::uint64_t>::max() : total;
}

std::wstring HexByte(std::uint8_t value) {
    constexpr std::wstring_view c_digits = L"0123456789ABCDEF";
    return {L'0', L'x', c_digits[value >> 4U], c_digits[value & 0xFU]};
}

std::wstring OfSubfile(const wchar_t* part, std::uint64_t i) {
    return Text::FormatString(L"%1 of sub-file %2", std::wstring(part), std::to_wstring(i));
}

// The log text, up to its first NUL. Other programs write log blocks that declare more than the file
// holds, or headers that the file's end cuts: what lies beyond the end counts as absent.
std::string LogTextAt(FileBytes& file, std::uint32_t logOffset) {
    std::array<std::byte, SpcLogBlockHeader::c_size> headerBytes{};
    const auto stored = file.UpToEnd(logOffset, headerBytes.size());
    std::copy(stored.begin(), stored.end(), headerBytes.begin());
    const auto range = LogTextRange(logOffset, DecodeRecord<SpcLogBlockHeader>(headerBytes));
    if (!range) {
        return {};
    }
    const auto text = file.UpToEnd(range->offset, range->length);
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    return std::string(view.substr(0, view.find('\0')));
}

// Sub-files that a directory places may not overlap: together they fit in the file, so that a directory
// that names the same bytes again and again makes no more values than the file holds.
void CountClaimed(const FileBytes& file, std::uint64_t& claimed, std::uint64_t size, std::uint64_t i) {
    claimed += size;
    if (claimed > file.Size()) {
        Refuse(TAVRIN_LOCATION(),
               Text::FormatString(L"The sub-file directory of %1 is damaged: its first %2 sub-files take %3 "
                                  L"bytes, more than the file holds.",
                                  file.Name(), std::to_wstring(i + 1), std::to_wstring(claimed)));
    }
}

AnySpcFile ParseNewFormat(FileBytes& file) {
    const auto h = file.RecordAt<SpcMainHeader>(0, L"the main header");
    AnySpcFile result;
    result.version = h.fversn;
    result.flags = h.ftflgs;
    result.experiment = h.fexper;
    result.xUnit = SpcXzwUnit(h.fxtype);
    result.yUnit = SpcYUnit(h.fytype);
    result.zUnit = SpcXzwUnit(h.fztype);
    result.wUnit = SpcXzwUnit(h.fwtype);
    result.wPlanes = h.fwplanes;
    result.date = UnpackSpcDate(h.fdate);
    result.memo = TextUpToNul(h.fcmnt);
    if (h.flogoff != 0) {
        result.logText = LogTextAt(file, h.flogoff);
    }

    const SpcLayout places(h, YWidthOf(h));
    const bool ownX = places.XForm() == SpcXForm::PerSubfile;
    const bool sixteenBit = (h.ftflgs & TSPREC) != 0;
    // A single-spectrum file of old writers may give no count.
    const std::uint64_t count = h.fnsub == 0 ? 1 : h.fnsub;

    std::shared_ptr<const std::vector<double>> x;
    std::uint64_t next = places.FirstSubfileOffset();
    std::vector<SpcSubfileDirectoryEntry> directory;
    if (const auto directoryOffset = places.DirectoryOffset()) {
        directory = DecodeDirectory(file.At(
            *directoryOffset, TotalSize(count, SpcSubfileDirectoryEntry::c_size), L"the sub-file directory"));
        // The directory usually follows the sub-files.
        file.ForgetWindow();
    } else if (ownX) {
        file.Require(next, TotalSize(count, places.SubfileSize(0)), L"the sub-file headers");
    } else {
        if (places.XForm() == SpcXForm::Common) {
            const auto stored = file.At(SpcMainHeader::c_size, std::uint64_t{4} * h.fnpts, L"the X array");
            x = std::make_shared<const std::vector<double>>(DecodeFloats(stored, h.fnpts));
        }
        file.Require(next, TotalSize(count, places.SubfileSize(h.fnpts)), L"the sub-files");
        if (!x) {
            x = EvenlySpacedX(h.ffirst, h.flast, h.fnpts);
        }
    }

    std::uint64_t claimed = 0;
    result.subfiles.reserve(gsl::narrow<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t offset =
            directory.empty() ? next : directory[gsl::narrow<std::size_t>(i)].ssfposn;
        const auto sub = file.RecordAt<SpcSubfileHeader>(offset, OfSubfile(L"the header", i));
        const std::uint64_t n = places.PointsOf(sub);
        const YLayout layout = LayoutOf(sixteenBit, EffectiveExponent(sub.subexp, h.fexp), false);
        std::uint64_t position = offset + SpcSubfileHeader::c_size;
        AnySpcSubfile subfile;
        if (ownX) {
            const auto stored = file.At(position, 4 * n, OfSubfile(L"the X array", i));
            subfile.x = std::make_shared<const std::vector<double>>(DecodeFloats(stored, stored.size() / 4));
            position += stored.size();
        } else {
            subfile.x = x;
        }
        const auto storedY = file.At(position, layout.width * n, OfSubfile(L"the Y array", i));
        subfile.y = DecodeY(storedY, gsl::narrow<std::size_t>(n), layout);
        position += storedY.size();
        result.integerY = result.integerY || layout.storage != YStorage::Float;
        if (!directory.empty()) {
            CountClaimed(file, claimed, position - offset, i);
        }
        subfile.z = sub.subtime;
        subfile.w = sub.subwlevel;
        result.subfiles.push_back(std::move(subfile));
        next = position;
    }
    return result;
}

AnySpcFile ParseOldFormat(FileBytes& file) {
    const auto h = file.RecordAt<SpcOldMainHeader>(0, L"the main header");
    AnySpcFile result;
    result.version = h.oversn;
    result.flags = h.oftflgs;
    result.xUnit = SpcXzwUnit(h.oxtype);
    result.yUnit = SpcYUnit(h.oytype);
    result.zUnit = SpcXzwUnit(static_cast<std::uint8_t>(h.oyear >> 12U));
    result.wUnit = SpcXzwUnit(0);
    result.date = {h.oyear & 0xFFF, h.omonth, h.oday, h.ohour, h.ominute};
    result.memo = TextUpToNul(h.ocmnt);

    // The count of points is a float here: a whole number that the file can hold.
    const double points = h.onpts;
    if (!(points >= 0.0 && points <= static_cast<double>(file.Size())) || std::floor(points) != points) {
        Refuse(TAVRIN_LOCATION(),
               Text::FormatString(
                   L"The SPC file %1 gives %2 as its number of points, no count that it can hold.",
                   file.Name(), std::to_wstring(points)));
    }
    const auto n = static_cast<std::uint64_t>(points);
    const bool sixteenBit = (h.oftflgs & TSPREC) != 0;
    const std::uint64_t subfileSize = SpcSubfileHeader::c_size + (sixteenBit ? 2 : 4) * n;
    // The old format counts no sub-files: those of a multi-file fill it to its end.
    const std::uint64_t start = SpcOldMainHeader::c_firstSubfileOffset;
    std::uint64_t count = 1;
    if ((h.oftflgs & TMULTI) != 0) {
        count = std::max<std::uint64_t>(1, (file.Size() - start) / subfileSize);
        if ((file.Size() - start) % subfileSize != 0) {
            file.Require(start + count * subfileSize, subfileSize, OfSubfile(L"the data", count));
        }
    }
    file.Require(start, TotalSize(count, subfileSize), L"the sub-files");

    const auto x = EvenlySpacedX(h.ofirst, h.olast, gsl::narrow<std::size_t>(n));
    result.subfiles.reserve(gsl::narrow<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t offset = start + i * subfileSize;
        const auto sub = file.RecordAt<SpcSubfileHeader>(offset, OfSubfile(L"the header", i));
        const YLayout layout = LayoutOf(sixteenBit, EffectiveExponent(sub.subexp, h.oexp), true);
        const auto storedY =
            file.At(offset + SpcSubfileHeader::c_size, layout.width * n, OfSubfile(L"the Y array", i));
        AnySpcSubfile subfile;
        subfile.x = x;
        subfile.y = DecodeY(storedY, gsl::narrow<std::size_t>(n), layout);
        result.integerY = result.integerY || layout.storage != YStorage::Float;
        subfile.z = sub.subtime;
        subfile.w = sub.subwlevel;
        result.subfiles.push_back(std::move(subfile));
    }
    return result;
}

AnySpcFile Parse(FileBytes& file) {
    const std::wstring& name = file.Name();
    const auto version = std::to_integer<std::uint8_t>(file.At(1, 1, L"the version byte")[0]);
    switch (version) {
    case c_newFormatVersion:
        return ParseNewFormat(file);
    case c_oldFormatVersion:
        return ParseOldFormat(file);
    case c_newFormatBigEndianVersion:
        Refuse(TAVRIN_LOCATION(),
               Text::FormatString(L"%1 is an SPC file of the new format written big-endian (version byte "
                                  L"0x4C), which is not read: no such file was at hand to test the reading.",
                                  name));
    default:
        Refuse(TAVRIN_LOCATION(),
               Text::FormatString(L"%1 is no SPC file: its version byte is %2, not 0x4B, 0x4C or 0x4D.", name,
                                  HexByte(version)));
    }
}

} // namespace

AnySpcFile ParseAnySpc(std::span<const std::byte> bytes, std::wstring_view name) {
    FileBytes file(bytes, name);
    return Parse(file);
}

AnySpcFile ReadAnySpc(const std::wstring& fileName) {
    const SpcFileReader reader(fileName);
    FileBytes file(reader, fileName);
    // The values as doubles take at most four times the file's bytes, 16-bit integers widened.
    const Platform::HugePageRoom room(gsl::narrow<std::size_t>(4 * reader.Size()));
    return Parse(file);
}

} // namespace Tavrin::Kyt::QuilletSpc
