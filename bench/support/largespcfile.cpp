/*
 * Writes an SPC multi-file to a uniquely named temporary file. It writes the main header, the
 * common X floats, then for each sub-file its header and Y values in the chosen storage, and last
 * the optional log block. The file is removed when the object is destroyed, or at once if writing
 * throws. SavedByThisModule takes the header, X values and log block from what the module saves
 * for one spectrum, so large files end as the module's own do.
 */
#include "support/largespcfile.h"

#include "records/littleendian.h"
#include "records/spcfloats.h"
#include "save/singlefilewriter.h"

#include <gsl/narrow>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <span>
#include <stdexcept>

namespace Tavrin::BenchSupport {

using namespace Kyt::QuilletSpc;

namespace {

std::size_t Width(SpcYStorage storage) {
    // Int16 takes 2 bytes per value; floats and Int32 take 4.
    return storage == SpcYStorage::Int16 ? 2 : 4;
}

void StoreY(std::span<std::byte> out, const std::vector<double>& y, SpcYStorage storage) {
    switch (storage) {
    case SpcYStorage::Floats:
        StoreSpcFloats(out.first(4 * y.size()), y);
        break;
    case SpcYStorage::Int16:
        for (std::size_t i = 0; i < y.size(); ++i) {
            // The cast cuts each value toward zero.
            StoreLittleEndian(out, 2 * i, static_cast<std::int16_t>(y[i]));
        }
        break;
    case SpcYStorage::Int32:
        for (std::size_t i = 0; i < y.size(); ++i) {
            StoreLittleEndian(out, 4 * i, static_cast<std::int32_t>(y[i]));
        }
        break;
    }
}

void Write(const std::filesystem::path& path, const LargeSpcContent& content) {
    const std::size_t points = content.x.size();
    const std::size_t width = Width(content.storage);
    SpcMainHeader mainHeader = content.mainHeader;
    // Only 16-bit storage sets TSPREC. TXVALS marks the common X array that follows the header.
    mainHeader.ftflgs = TXVALS | TMULTI | TORDRD | (content.storage == SpcYStorage::Int16 ? TSPREC : 0);
    mainHeader.fnpts = gsl::narrow<std::uint32_t>(points);
    mainHeader.fnsub = content.subfiles;
    if (!content.logBlock.empty()) {
        // The log block follows the header, the X floats and every sub-file. For example, with
        // float Y values and 1024 points, each sub-file adds its header plus 4096 bytes.
        mainHeader.flogoff =
            gsl::narrow<std::uint32_t>(SpcMainHeader::c_size + 4 * points +
                                       content.subfiles * (SpcSubfileHeader::c_size + width * points));
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto put = [&out](std::span<const std::byte> bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    put(EncodeRecord(mainHeader));
    // One buffer sized for 4 bytes per point holds the X values, then each sub-file's Y values in
    // turn, since no storage is wider than 4 bytes.
    std::vector<std::byte> values(4 * points);
    StoreSpcFloats(values, content.x);
    put(values);
    for (std::uint32_t i = 0; i < content.subfiles; ++i) {
        SpcSubfileHeader subHeader = content.subfileHeader(i);
        // Float Y values need the float exponent in each sub-file; integers take the file's
        // exponent.
        subHeader.subexp = content.storage == SpcYStorage::Floats ? c_floatExponent : mainHeader.fexp;
        subHeader.subindx = gsl::narrow<std::uint16_t>(i);
        put(EncodeRecord(subHeader));
        const std::vector<double> y = content.y(i);
        // The sub-file header is already written when this throws. The constructor then removes
        // the partial file.
        if (y.size() != points) {
            throw std::invalid_argument("a sub-file's Y values do not match the X values");
        }
        StoreY(values, y, content.storage);
        put(std::span(values).first(width * points));
    }
    out.write(content.logBlock.data(), static_cast<std::streamsize>(content.logBlock.size()));
    // The flush makes any earlier write failure show on the stream before the file counts as
    // written.
    if (!out.flush()) {
        throw std::runtime_error("writing the benchmark file failed");
    }
}

} // namespace

LargeSpcContent SavedByThisModule(const Kyt::Common::Spectrum& spectrum) {
    const std::size_t points = spectrum.X().size();
    const std::string single =
        MakeSingleFileContent(spectrum, L"2024-03-05_14-07-00-000", SpectrumFormatCommonX, L"");
    LargeSpcContent content;
    content.mainHeader = DecodeRecord<SpcMainHeader>(
        std::span(reinterpret_cast<const std::byte*>(single.data()), SpcMainHeader::c_size)
            .first<SpcMainHeader::c_size>());
    content.x = spectrum.X();
    // The saved single file holds 4 bytes of X and 4 bytes of float Y per point and one sub-file
    // header before its log block, so the rest of the string is taken as the log block.
    content.logBlock = single.substr(SpcMainHeader::c_size + 8 * points + SpcSubfileHeader::c_size);
    return content;
}

LargeSpcFile::LargeSpcFile(const std::string& namePrefix, const LargeSpcContent& content) {
    // mkstemp replaces the trailing XXXXXX in place and creates the file, so the name cannot
    // clash.
    std::string pattern = (std::filesystem::temp_directory_path() / (namePrefix + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    ::close(fd);
    // The descriptor is closed, but the file it created stays; Write opens it again by path and
    // truncates it.
    m_path = pattern;
    try {
        Write(m_path, content);
    } catch (...) {
        std::error_code ignored;
        // Errors from removing the file are ignored, so the original exception is the one
        // rethrown.
        std::filesystem::remove(m_path, ignored);
        throw;
    }
}

LargeSpcFile::~LargeSpcFile() {
    std::error_code ignored;
    // Removal errors are ignored, so the destructor never throws.
    std::filesystem::remove(m_path, ignored);
}

} // namespace Tavrin::BenchSupport
