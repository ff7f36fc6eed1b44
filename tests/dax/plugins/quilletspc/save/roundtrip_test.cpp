// What a host saves is what it loads back: every descriptor set by a host, saved through the loaded module
// by SaveSpectrum and SaveResults in both modes and by appending, read back by Load and LoadAll. Numbers
// the binary log holds come back exactly; times to the millisecond; free text cannot turn into keys.
#include "loadedplugin.h"
#include "spctestsupport.h"

#include "measurementchannelresults.h"
#include "stringformatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using namespace Common;
using namespace Testing;

constexpr std::size_t c_points = 6;

// 2024-03-05 at the given time of day, in 100 ns since 1601-01-01 (local time).
std::uint64_t Ticks(int hour, int minute, int second, int millisecond) {
    return Platform::ToUInt64(
        FileTimeOf({2024, 3, 0, 5, static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                    static_cast<std::uint16_t>(second), static_cast<std::uint16_t>(millisecond)}));
}

// A spectrum with every descriptor a host sets, its numbers needing more than six significant digits and
// its texts holding line breaks followed by what would be keys. X and Y values are exact floats, so that
// the SPC arrays keep them.
Spectrum HostSpectrum(std::uint64_t time, double firstY, double temperature) {
    auto description = std::make_shared<SpectrometerDescription>(
        L"P1\r\nMODEL = Model09", L"D1\nSLITID = Standard315", L"C1\r", L"fw 1.2\r\nPIXELTOCORRECT = 7",
        SlitIdStandard135, std::vector<std::int32_t>{12, 512}, 15, 8.51234567e-07, 1.65432198e-06,
        7.85123456789e-07, SpectrometerTypeModel02);
    auto properties = std::make_shared<SpectrometerProperties>(std::vector<double>{8.5e-07, 3.1234567e-09},
                                                               std::vector<double>{-272.123456789, 3.2e8},
                                                               0.123456789, 0.87654321, 1e-10);
    Context context(Platform::FileTimeFromUInt64(time),
                    L"sample A\r\nSPECTROMETERWAVELENGTHRAMANLASER = 785\r\nPPROC3 = KubelkaMunk");
    context.User = L"ann\r\nAVERAGE = 99";
    context.Computer = L"lab1\nTIMESTAMP = 1999-01-01_00-00-00-000";
    std::vector<double> x(c_points);
    std::vector<double> y(c_points);
    for (std::size_t i = 0; i < c_points; ++i) {
        x[i] = 850.0 + 2.5 * static_cast<double>(i);
        y[i] = firstY + 0.5 * static_cast<double>(i);
    }
    return Spectrum(YUnitCounts, y, context, description, properties,
                    std::make_shared<AcquisitionParametersBase>(1.23456789e-05, 7), temperature)
        .WithX(XUnitNanometers, x)
        .WithResamplingParameters(std::make_shared<ResamplingParameters>(
            300, XUnitNanometers, 8.61234567e-07, 1.61234567e-06, false, 1234567.0, 333, 256))
        .WithOperations({Operation::Original, Operation::CountsPerSecond});
}

// The three spectra of a series, measured at 14:07:00.250, 14:07:30.250 and 14:08:00.750.
std::vector<Spectrum> Series() {
    return {HostSpectrum(Ticks(14, 7, 0, 250), 100, 36.123456789),
            HostSpectrum(Ticks(14, 7, 30, 250), 200, 37.25), HostSpectrum(Ticks(14, 8, 0, 750), 300, 38.5)};
}

// A sub-file of a file that holds several spectra: its own values, time and temperature; the descriptors
// are those of the file's first spectrum, which the file holds alone.
void ExpectSubfile(const Spectrum& loaded, const Spectrum& saved, const Spectrum& first) {
    EXPECT_EQ(loaded.X(), saved.X());
    EXPECT_EQ(loaded.Y(), saved.Y());
    EXPECT_EQ(Platform::ToUInt64(loaded.Context().Timestamp), Platform::ToUInt64(saved.Context().Timestamp));
    EXPECT_EQ(loaded.SensorTemperature(), saved.SensorTemperature());
    const Spectrum expected =
        Spectrum(loaded.YUnit(), loaded.Y(), first.Context(), first.SpectrometerDescription(),
                 first.SpectrometerProperties(), first.AcquisitionParameters(), loaded.SensorTemperature())
            .WithX(loaded.XUnit(), loaded.X())
            .WithResamplingParameters(std::make_shared<ResamplingParameters>(first.ResamplingParameters()))
            .WithOperations(first.Operations());
    Context context = loaded.Context();
    context.Timestamp = first.Context().Timestamp;
    const Spectrum sameTime =
        Spectrum(loaded.YUnit(), loaded.Y(), context, loaded.SpectrometerDescription(),
                 loaded.SpectrometerProperties(), loaded.AcquisitionParameters(), loaded.SensorTemperature())
            .WithX(loaded.XUnit(), loaded.X())
            .WithResamplingParameters(std::make_shared<ResamplingParameters>(loaded.ResamplingParameters()))
            .WithOperations(loaded.Operations());
    EXPECT_EQ(StreamOf(sameTime), StreamOf(expected));
}

class RoundTrip : public ::testing::Test {
protected:
    RoundTrip() : io(LoadedPlugin::Get().MakeFileIo()), parameters(LoadedPlugin::Get().MakeParameters()) {
        parameters->Folder->SetFormat(folder.Wide());
        parameters->Name->SetFormat(L"S");
        io->SetParameters(parameters);
    }

    TempFolder folder;
    std::unique_ptr<QuilletBase> io;
    std::shared_ptr<SaveSpectrumParametersSpc> parameters;
};

TEST_F(RoundTrip, SaveSpectrumGivesEveryDescriptorBackThroughLoadAndLoadAll) {
    const Spectrum saved = Series().front();
    for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatOwnX, SpectrumFormatCommonX}) {
        SCOPED_TRACE(format);
        parameters->SpectrumFormat = format;
        const std::wstring path =
            io->SaveSpectrum(saved, nullptr, nullptr, L"note\r\nPPROC2 = KubelkaMunk\r\nSPECTROMETERADC = 8");
        EXPECT_EQ(StreamOf(io->Load(path)), StreamOf(saved));
        const std::vector<Spectrum> all = io->LoadAll(path, nullptr);
        ASSERT_EQ(all.size(), 1U);
        EXPECT_EQ(StreamOf(all.front()), StreamOf(saved));
    }
}

TEST_F(RoundTrip, AppendedSpectraKeepTheirTimesToTheMillisecond) {
    parameters->Append = true;
    const std::vector<Spectrum> series = Series();
    for (const bool safe : {false, true}) {
        for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatOwnX, SpectrumFormatCommonX}) {
            SCOPED_TRACE(std::to_string(safe) + " " + std::to_string(format));
            const TempFolder own;
            parameters->Folder->SetFormat(own.Wide());
            parameters->SafeAppendMode = safe;
            parameters->SpectrumFormat = format;
            std::wstring path;
            for (const Spectrum& spectrum : series) {
                path = io->SaveSpectrum(spectrum, nullptr, nullptr, L"");
            }
            const std::vector<Spectrum> all = io->LoadAll(path, nullptr);
            ASSERT_EQ(all.size(), series.size());
            EXPECT_EQ(StreamOf(all[0]), StreamOf(series[0]));
            for (std::size_t i = 1; i < series.size(); ++i) {
                SCOPED_TRACE(i);
                ExpectSubfile(all[i], series[i], series[0]);
            }
        }
    }
}

TEST_F(RoundTrip, SaveResultsGivesEachRoleBackInBothModes) {
    const std::vector<Spectrum> series = Series();
    const auto channel = [&] {
        return std::make_unique<MeasurementChannelResults>(series[0], series[1], series[2], nullptr, false,
                                                           false, L"channel\r\nPPROC2 = Absorbance");
    };
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append);
        const TempFolder own;
        parameters->Folder->SetFormat(own.Wide());
        parameters->Append = append;
        const auto results = channel();
        // One file per role: each file holds its role whole.
        io->SaveResults(*results, false, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
        const char* names[] = {"Sample_S.spc", "Reference_S.spc", "Dark_S.spc"};
        for (std::size_t role = 0; role < series.size(); ++role) {
            SCOPED_TRACE(names[role]);
            const std::wstring path = own.Wide(names[role]);
            EXPECT_EQ(StreamOf(io->Load(path)), StreamOf(series[role]));
            const std::vector<Spectrum> all = io->LoadAll(path, nullptr);
            ASSERT_EQ(all.size(), 1U);
            EXPECT_EQ(StreamOf(all.front()), StreamOf(series[role]));
        }
        // One file: the sample whole, the other roles with their own values and times.
        const std::wstring path =
            io->SaveResults(*results, true, nullptr, nullptr, XUnitNanometers, YUnitCounts, false, false);
        const std::vector<Spectrum> all = io->LoadAll(path, nullptr);
        ASSERT_EQ(all.size(), series.size());
        EXPECT_EQ(StreamOf(all[0]), StreamOf(series[0]));
        for (std::size_t i = 1; i < series.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSubfile(all[i], series[i], series[0]);
        }
    }
}

// Without acquisition parameters the file has no binary log, and LoadAll reads the log text alone: line
// breaks in the texts are written so that no value starts a line and passes for a key.
TEST_F(RoundTrip, TextsWithLineBreaksChangeNoOtherDescriptorOfTheLogText) {
    const Spectrum full = Series().front();
    const auto description = std::make_shared<SpectrometerDescription>(*full.SpectrometerDescription());
    description->PolychromatorSerial = L"P1\r\n";
    description->DetectorSerial = L"D1\n";
    description->ControllerSerial = L"C1\r";
    description->ControllerFirmwareVersion = L"fw\r\n1.2";
    const Spectrum saved = Spectrum(full.YUnit(), full.Y(), full.Context(), description,
                                    full.SpectrometerProperties(), nullptr, 36.5)
                               .WithX(full.XUnit(), full.X())
                               .WithOperations(full.Operations());
    const std::wstring path = io->SaveSpectrum(saved, nullptr, nullptr, L"note\r\nPPROC3 = Absorbance");
    const Spectrum loaded = io->LoadAll(path, nullptr).at(0);
    EXPECT_EQ(loaded.Operations(), full.Operations());
    EXPECT_EQ(loaded.AcquisitionParameters(), nullptr);
    EXPECT_EQ(loaded.SensorTemperature(), 36.5);
    ASSERT_NE(loaded.SpectrometerDescription(), nullptr);
    const SpectrometerDescription& read = *loaded.SpectrometerDescription();
    EXPECT_EQ(read.SpectrometerType, SpectrometerTypeModel02);
    EXPECT_EQ(read.SlitID, SlitIdStandard135);
    EXPECT_EQ(read.PixelToCorrect, (std::vector<std::int32_t>{12, 512}));
    EXPECT_EQ(read.ADConverterBits, 15);
    EXPECT_EQ(read.SpectrometerWavelengthRamanLaser, 7.85123e-07);
    // The texts come back with their line breaks spelled out.
    EXPECT_EQ(read.PolychromatorSerial, L"P1\\r\\n");
    EXPECT_EQ(read.DetectorSerial, L"D1\\n");
    EXPECT_EQ(read.ControllerSerial, L"C1\\r");
    EXPECT_EQ(read.ControllerFirmwareVersion, L"fw\\r\\n1.2");
    // The context's texts hold equals signs, which make their lines unreadable: an empty context at the
    // text's own time, to the millisecond, not the time of saving, nor this machine's name.
    EXPECT_EQ(loaded.Context().Computer, L"");
    EXPECT_EQ(Platform::ToUInt64(loaded.Context().Timestamp), Ticks(14, 7, 0, 250));
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
