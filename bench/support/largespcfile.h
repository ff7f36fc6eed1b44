// Large SPC multi-files for the benchmarks of the readers: many sub-files over one common X array, written
// once to a temporary file that is removed at the end.
#pragma once

#include "records/spcrecords.h"
#include "spectrum.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Tavrin::BenchSupport {

// How the Y values of every sub-file are stored: as floats, or as integers scaled by the file's exponent.
enum class SpcYStorage { Floats, Int16, Int32 };

struct LargeSpcContent {
    // Written as given but for the flags, the point and sub-file counts and, with a log block, its offset.
    Kyt::QuilletSpc::SpcMainHeader mainHeader;
    // The common X values, stored as floats.
    std::vector<double> x;
    std::uint32_t subfiles = 0;
    SpcYStorage storage = SpcYStorage::Floats;
    // The Y values of sub-file i, as many as X values, in the units stored: integers are cut toward zero.
    std::function<std::vector<double>(std::uint32_t)> y;
    // The header of sub-file i; its exponent and index are set when it is written.
    std::function<Kyt::QuilletSpc::SpcSubfileHeader(std::uint32_t)> subfileHeader = [](std::uint32_t) {
        return Kyt::QuilletSpc::SpcSubfileHeader{};
    };
    // Written behind the last sub-file unless empty.
    std::string logBlock;
};

// The main header, X values and log block of the file that this module saves for the spectrum in the
// common-X format: the start and the end of a multi-file that this module wrote.
LargeSpcContent SavedByThisModule(const Kyt::Common::Spectrum& spectrum);

class LargeSpcFile {
public:
    // The file is named from the prefix and a unique suffix, beside the other temporary files.
    LargeSpcFile(const std::string& namePrefix, const LargeSpcContent& content);
    LargeSpcFile(const LargeSpcFile&) = delete;
    LargeSpcFile& operator=(const LargeSpcFile&) = delete;
    ~LargeSpcFile();

    const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace Tavrin::BenchSupport
