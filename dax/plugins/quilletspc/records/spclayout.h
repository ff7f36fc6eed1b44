// Where the parts of an SPC file of the new format lie, as its main header places them: the X form, the
// sub-files one behind the other or through the directory, and the text of the log block. Arithmetic only:
// each reader checks what it reads against this one reading and keeps its own refusals.
#pragma once

#include "records/spcrecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {

// How a file gives its X values.
enum class SpcXForm {
    Even,       // from ffirst to flast, without an X array
    Common,     // one X array behind the main header, shared by every sub-file (TXVALS)
    PerSubfile, // an X array in each sub-file (TXYXYS)
};

// The width of a Y value by the flags: 2 bytes with TSPREC, else 4.
std::uint64_t YWidthOf(const SpcMainHeader& header) noexcept;

class SpcLayout {
public:
    // yWidth: the bytes of one Y value; the module's own files hold 4-byte floats whatever the flags say.
    SpcLayout(const SpcMainHeader& header, std::uint64_t yWidth) noexcept;

    SpcXForm XForm() const noexcept { return m_xForm; }

    // The offset of the sub-file directory, which a file with X per sub-file may have (fnpts gives it).
    std::optional<std::uint64_t> DirectoryOffset() const noexcept { return m_directoryOffset; }

    // Where the sub-files begin when they follow one another: behind the main header and the common X.
    std::uint64_t FirstSubfileOffset() const noexcept;

    // The points of a sub-file: its own count where it has its own X, else the file's.
    std::uint32_t PointsOf(const SpcSubfileHeader& subfile) const noexcept;

    // The bytes of a sub-file of so many points: its header, its own X array and its Y values.
    std::uint64_t SubfileSize(std::uint64_t points) const noexcept;

private:
    SpcXForm m_xForm;
    std::uint32_t m_points;
    std::uint64_t m_yWidth;
    std::optional<std::uint64_t> m_directoryOffset;
};

// The X values of the even form: n points from first to last; a single point lies at first.
std::shared_ptr<std::vector<double>> EvenlySpacedX(double first, double last, std::size_t n);

// The entries of a sub-file directory, from bytes that hold whole entries.
std::vector<SpcSubfileDirectoryEntry> DecodeDirectory(std::span<const std::byte> bytes);

struct SpcByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// The log text: from logtxto to the end of the block that logsizd declares; none where logtxto lies beyond
// that end.
std::optional<SpcByteRange> LogTextRange(std::uint64_t logOffset, const SpcLogBlockHeader& header) noexcept;

} // namespace Tavrin::Kyt::QuilletSpc
