/*
 * Derives the positions and sizes of an SPC file's parts from its main header, without reading the
 * file. SpcLayout decides the X form once from the flags and answers the first sub-file offset,
 * each sub-file's point count and each sub-file's size from it. With X per sub-file, a nonzero
 * fnpts is taken as the directory offset. The free functions build even X values, split directory
 * bytes into entries and bound the log text.
 */
#include "records/spclayout.h"

namespace Tavrin::Kyt::QuilletSpc {

namespace {

constexpr std::uint64_t c_xWidth = 4;

SpcXForm XFormOf(std::uint8_t flags) noexcept {
    // TXYXYS wins over TXVALS when both bits are set.
    if ((flags & TXYXYS) != 0) {
        return SpcXForm::PerSubfile;
    }
    return (flags & TXVALS) != 0 ? SpcXForm::Common : SpcXForm::Even;
}

} // namespace

std::uint64_t YWidthOf(const SpcMainHeader& header) noexcept {
    return (header.ftflgs & TSPREC) != 0 ? 2 : 4;
}

SpcLayout::SpcLayout(const SpcMainHeader& header, std::uint64_t yWidth) noexcept
    : m_xForm(XFormOf(header.ftflgs)), m_points(header.fnpts), m_yWidth(yWidth) {
    // With X per sub-file the count of points is free, and a value other than 0 places the directory.
    if (m_xForm == SpcXForm::PerSubfile && header.fnpts != 0) {
        m_directoryOffset = header.fnpts;
    }
}

std::uint64_t SpcLayout::FirstSubfileOffset() const noexcept {
    // With a common X of 100 points, the first sub-file starts at 512 + 4·100 = 912.
    return SpcMainHeader::c_size + (m_xForm == SpcXForm::Common ? c_xWidth * m_points : 0);
}

std::uint32_t SpcLayout::PointsOf(const SpcSubfileHeader& subfile) const noexcept {
    return m_xForm == SpcXForm::PerSubfile ? subfile.subnpts : m_points;
}

std::uint64_t SpcLayout::SubfileSize(std::uint64_t points) const noexcept {
    // For 100 points with 4-byte Y values: 32 + (4+4)·100 = 832 bytes with X per sub-file, and 32
    // + 4·100 = 432 otherwise.
    return SpcSubfileHeader::c_size + ((m_xForm == SpcXForm::PerSubfile ? c_xWidth : 0) + m_yWidth) * points;
}

std::shared_ptr<std::vector<double>> EvenlySpacedX(double first, double last, std::size_t n) {
    auto x = std::make_shared<std::vector<double>>(n);
    for (std::size_t k = 0; k < n; ++k) {
        (*x)[k] =
            n == 1 ? first : static_cast<double>(k) * (last - first) / static_cast<double>(n - 1) + first;
    }
    return x;
}

std::vector<SpcSubfileDirectoryEntry> DecodeDirectory(std::span<const std::byte> bytes) {
    // A trailing partial entry is dropped: 30 bytes give 2 entries.
    std::vector<SpcSubfileDirectoryEntry> entries(bytes.size() / SpcSubfileDirectoryEntry::c_size);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = DecodeRecord<SpcSubfileDirectoryEntry>(
            bytes.subspan(i * SpcSubfileDirectoryEntry::c_size).first<SpcSubfileDirectoryEntry::c_size>());
    }
    return entries;
}

std::optional<SpcByteRange> LogTextRange(std::uint64_t logOffset, const SpcLogBlockHeader& header) noexcept {
    if (header.logtxto > header.logsizd) {
        return std::nullopt;
    }
    return SpcByteRange{logOffset + header.logtxto, std::uint64_t{header.logsizd} - header.logtxto};
}

} // namespace Tavrin::Kyt::QuilletSpc
