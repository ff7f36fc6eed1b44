// Files and spectra for the tests of appending: a first file saved by the single-file writer, spectra
// measured some seconds after it, and the records of the grown file.
#pragma once

#include "../spctestsupport.h"
#include "diagnostics/tavrinexception.h"
#include "platform/filetime.h"
#include "records/spcrecords.h"
#include "save/singlefilewriter.h"
#include "savespectrumparametersspc.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc::Testing {

inline constexpr const wchar_t* c_saveTimestamp = L"2024-03-05_14-07-00-000";

inline SaveSpectrumParametersSpc Parameters(SpectrumFormat format, bool safe = false) {
    SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = format;
    parameters.SafeAppendMode = safe;
    return parameters;
}

// A spectrum over the same X as MakeSpectrum(n), taken seconds after it, with Y values from yBase up.
inline Common::Spectrum SpectrumAfter(double seconds, std::size_t n = 3, double yBase = 1.0,
                                      Common::YUnit yUnit = Common::YUnitCounts, double temperature = 21.5) {
    const Common::Spectrum first = MakeSpectrum(n);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        y[i] = yBase + static_cast<double>(i);
    }
    const auto start = Platform::ToUInt64(first.Context().Timestamp);
    const auto ticks = static_cast<std::int64_t>(seconds * 10'000'000.0);
    Common::Context context(Platform::FileTimeFromUInt64(start + static_cast<std::uint64_t>(ticks)),
                            L"later");
    return Common::Spectrum(yUnit, y, context, first.SpectrometerDescription(),
                            first.SpectrometerProperties(), first.AcquisitionParameters(), temperature)
        .WithX(first.XUnit(), first.X());
}

// Saves MakeSpectrum(n) (or the given spectrum) as a new file and returns its bytes.
inline std::string SaveFirst(const std::wstring& fileName, SpectrumFormat format,
                             const Common::Spectrum& spectrum = MakeSpectrum()) {
    const auto parameters = Parameters(format);
    SaveSingleFile(fileName, spectrum, c_saveTimestamp, &parameters, L"");
    return ReadBytes(fileName);
}

template <typename Record> Record RecordAt(const std::string& bytes, std::size_t offset) {
    EXPECT_LE(offset + Record::c_size, bytes.size());
    return DecodeRecord<Record>(std::span<const std::byte, Record::c_size>(
        reinterpret_cast<const std::byte*>(bytes.data()) + offset, Record::c_size));
}

// The log block, from flogoff to the end of the file.
inline std::string LogBlockOf(const std::string& bytes) {
    return bytes.substr(RecordAt<SpcMainHeader>(bytes, 0).flogoff);
}

// The full message of the exception that call raises; empty when it raises none.
template <typename Call> std::wstring MessageOf(Call&& call) {
    try {
        call();
    } catch (const CTavrinException& error) {
        return error.GetFullMessage();
    }
    return {};
}

} // namespace Tavrin::Kyt::QuilletSpc::Testing
