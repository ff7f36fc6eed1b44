// Spectra, folders and file bytes for the tests of the SPC writer and loaders.
#pragma once

#include "acquisitionparametersbase.h"
#include "context.h"
#include "platform/filetime.h"
#include "spectrometerdescription.h"
#include "spectrometerproperties.h"
#include "spectrum.h"
#include "spectrumstream.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc::Testing {

// A new folder of its own, removed with everything in it.
class TempFolder : public TestSupport::TempFolder {
public:
    // Returns the wide path of a name inside the folder, the form the readers take; the file need
    // not exist.
    std::wstring File(const std::string& name) const { return (Path() / name).wstring(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path())) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator yields entries in no fixed order, so the names are sorted to compare
        // them reliably.
        std::sort(names.begin(), names.end());
        return names;
    }
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps the bytes untranslated; a file that cannot be opened gives an empty
    // string, because both iterators are at the end at once.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // trunc makes the file exactly these bytes, so any longer old content is gone.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads a T through memcpy, which needs no alignment at offset; the caller must keep offset +
// sizeof(T) inside the string.
template <typename T> T ValueAt(const std::string& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Overwrites sizeof(T) bytes at offset without changing the string's size, so that range must
// already exist.
template <typename T> void SetValueAt(std::string& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

inline Platform::FILETIME FileTimeOf(Platform::SYSTEMTIME time) {
    Platform::FILETIME result;
    // A refused conversion fails the current test without stopping it.
    EXPECT_TRUE(Platform::SystemTimeToFileTime(time, result));
    return result;
}

// Each call makes a new shared description, so a test can change one without affecting another.
inline std::shared_ptr<Common::SpectrometerDescription> Description() {
    auto description = std::make_shared<Common::SpectrometerDescription>();
    description->SpectrometerType = Common::SpectrometerTypeModel01;
    description->PolychromatorSerial = L"P1";
    description->DetectorSerial = L"D1";
    description->ControllerSerial = L"C1";
    description->SlitID = Common::SlitIdStandard90;
    // The limits are in metres, 850 nm to 1650 nm, while MakeSpectrum's X values are in
    // nanometres.
    description->SpectrometerWavelengthMin = 8.5e-07;
    description->SpectrometerWavelengthMax = 1.65e-06;
    return description;
}

// A spectrum with every descriptor, n points over the wavelengths 850 nm upwards in steps of 2.5 nm.
inline Common::Spectrum MakeSpectrum(std::size_t n = 3, bool withAcquisition = true) {
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        // For n = 3, X is 850, 852.5, 855 and Y is 1000.25, 1010.25, 1020.25, so no Y value is a
        // whole number.
        x[i] = 850.0 + 2.5 * static_cast<double>(i);
        y[i] = 1000.0 + 10.0 * static_cast<double>(i) + 0.25;
    }
    Common::Context context(FileTimeOf({2024, 3, 0, 5, 14, 7, 30, 250}), L"sample A");
    context.Computer = L"lab1";
    // Y in counts, the context, description, properties, acquisition parameters and 36.5 come
    // first; WithX then adds the nanometre axis and WithOperations the steps. Passing
    // withAcquisition false leaves the acquisition pointer null.
    return Common::Spectrum(
               Common::YUnitCounts, y, context, Description(),
               std::make_shared<Common::SpectrometerProperties>(
                   std::vector<double>{8.5e-07, 3.125e-09}, std::vector<double>{-272, 3.2e8}, 0.1, 0.8, 0.1),
               withAcquisition ? std::make_shared<Common::AcquisitionParametersBase>(0.25, 4) : nullptr, 36.5)
        .WithX(Common::XUnitNanometers, x)
        .WithOperations({Common::Operation::Original, Common::Operation::CountsPerSecond});
}

// The binary stream of a spectrum: two spectra with the same stream are the same spectrum.
inline std::string StreamOf(const Common::Spectrum& spectrum) {
    std::ostringstream out(std::ios::binary);
    out << spectrum;
    // Calling str() on the moved stream takes its buffer without a copy (C++20).
    return std::move(out).str();
}

} // namespace Tavrin::Kyt::QuilletSpc::Testing
