/*
 * Tests the binary stream format of Spectrum and its parts. operator<< writes and operator>> reads
 * one little-endian record per part, each led by its own version: the spectrum header, then the
 * description, context, acquisition parameters, properties and resampling parameters, then the
 * sensor temperature. FixtureSpectrum and the hand-laid byte table pin the exact layout, and the
 * Bytes builder makes records by hand for older versions and malformed input. PipeBuffer and
 * FullBuffer imitate input that cannot seek and output that runs out of room. Raised checks that
 * failures come out as a CTavrinException with a fixed message.
 */
#include "spectrumstream.h"

#include "measurementchannelresults.h"
#include "support/raised.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace Tavrin::Kyt::Common {
namespace {

using testing::HasSubstr;
using TestSupport::Raised;

// A spectrum with every descriptor set, a character outside the Basic Multilingual Plane and a negative
// pixel index.
Spectrum FixtureSpectrum() {
    auto description = std::make_shared<const SpectrometerDescription>(
        L"P1", L"D\U0001F600", L"", L"F", SlitIdStandard135, std::vector<std::int32_t>{3, -1}, 16, 0.5, 1.0,
        0.25, SpectrometerTypeModel06);
    // Each of the eight bytes of this timestamp differs from the others, so the table shows the
    // order in which the halves are written.
    Context context(Platform::FileTimeFromUInt64(0x0807060504030201ULL), L"d");
    context.User = L"u";
    context.Computer = L"pc";
    auto acquisition = std::make_shared<const AcquisitionParametersBase>(0.5, 3);
    // The arguments are P, Q, C1, C2 and C3, in the order the read-back test checks them.
    auto properties = std::make_shared<const SpectrometerProperties>(std::vector<double>{0.5},
                                                                     std::vector<double>{}, 1.0, 2.0, -1.0);
    const Spectrum spectrum(YUnitCountsPerSecond, {10.0, 20.0}, context, description, properties, acquisition,
                            36.5);
    // X stays the pixel indices while the resampling unit is wavenumber. The source count given
    // here (2) is the one written, not one recomputed from the values.
    return spectrum.WithOperations({Operation::Original, Operation::Div})
        .WithResamplingParameters(
            std::make_shared<const ResamplingParameters>(4, XUnitWavenumber, 0.5, 1.0, true, 2.0, 8, 2));
}

// The stream of FixtureSpectrum, laid out by hand.
constexpr unsigned char c_fixtureBytes[] = {
    0x02, 0x00, 0x00, 0x00,                         // spectrum version 2
    0x02, 0x00, 0x00, 0x00,                         // X: 2 values
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   0.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, //   1.0
    0x02, 0x00, 0x00, 0x00,                         // Y: 2 values
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x40, //   10.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x40, //   20.0
    0x00, 0x00, 0x00, 0x00,                         // XUnitPixel
    0x01, 0x00, 0x00, 0x00,                         // YUnitCountsPerSecond
    0x02, 0x00, 0x00, 0x00,                         // operations: 2
    0x00, 0x00, 0x00, 0x00,                         //   Original
    0x04, 0x00, 0x00, 0x00,                         //   Div
    0x04, 0x00, 0x00, 0x00,                         // description version 4
    0x02, 0x00, 0x00, 0x00, 0x50, 0x00, 0x31, 0x00, //   "P1"
    0x03, 0x00, 0x00, 0x00, 0x44, 0x00,             //   "D" and
    0x3D, 0xD8, 0x00, 0xDE,                         //   U+1F600 as a surrogate pair
    0x00, 0x00, 0x00, 0x00,                         //   ""
    0x02, 0x00, 0x00, 0x00,                         //   SlitIdStandard135
    0x02, 0x00, 0x00, 0x00,                         //   pixels to correct: 2
    0x03, 0x00, 0x00, 0x00,                         //     3
    0xFF, 0xFF, 0xFF, 0xFF,                         //     -1
    0x06, 0x00, 0x00, 0x00,                         //   SpectrometerTypeModel06
    0x10, 0x00, 0x00, 0x00,                         //   16 bits
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, //   0.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, //   1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, //   0.25
    0x01, 0x00, 0x00, 0x00, 0x46, 0x00,             //   "F"
    0x01, 0x00, 0x00, 0x00,                         // context version 1
    0x01, 0x00, 0x00, 0x00, 0x75, 0x00,             //   "u"
    0x02, 0x00, 0x00, 0x00, 0x70, 0x00, 0x63, 0x00, //   "pc"
    0x01, 0x00, 0x00, 0x00, 0x64, 0x00,             //   "d"
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, //   time stamp, low half first
    0x01, 0x00, 0x00, 0x00,                         // acquisition parameters version 1
    0x03, 0x00, 0x00, 0x00,                         //   average 3
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, //   0.5 s
    0x01, 0x00, 0x00, 0x00,                         // properties version 1
    0x01, 0x00, 0x00, 0x00,                         //   P: 1 value
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, //     0.5
    0x00, 0x00, 0x00, 0x00,                         //   Q: none
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, //   C1 1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, //   C2 2.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF, //   C3 -1.0
    0x01, 0x00, 0x00, 0x00,                         // resampling parameters version 1
    0x02, 0x00, 0x00, 0x00,                         //   source count 2
    0x04, 0x00, 0x00, 0x00,                         //   destination count 4
    0x03, 0x00, 0x00, 0x00,                         //   XUnitWavenumber
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, //   0.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, //   1.0
    0x01,                                           //   fill-factor compensation
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, //   decay 2.0
    0x08, 0x00, 0x00, 0x00,                         //   extended count 8
    0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x42, 0x40, // sensor temperature 36.5
};

// Copies the table into a string so it can feed a stringstream or be compared with written output.
std::string FixtureBytes() {
    return {std::begin(c_fixtureBytes), std::end(c_fixtureBytes)};
}

// A spectrum with no values but every descriptor present, so it can be written; Spectrum() cannot
// be, since its descriptors are null.
Spectrum EmptySpectrum() {
    return Spectrum(YUnitCounts, {}, Context(L""), std::make_shared<const SpectrometerDescription>(),
                    std::make_shared<const SpectrometerProperties>(),
                    std::make_shared<const AcquisitionParametersBase>(), 20.0);
}

std::string Written(const Spectrum& spectrum) {
    std::ostringstream out(std::ios::binary);
    out << spectrum;
    return out.str();
}

// Reads into a default spectrum, as a loader would. The stream state is never checked afterwards,
// so each failure the tests expect has to be thrown.
Spectrum Read(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    Spectrum spectrum;
    in >> spectrum;
    return spectrum;
}

// Input that cannot seek, as a pipe: its length is unknown until it ends.
class PipeBuffer : public std::streambuf {
public:
    // Only the get area is set and seekoff is not overridden, so the base streambuf reports a
    // failed seek. The reader cannot learn the remaining length up front.
    explicit PipeBuffer(std::string bytes) : m_bytes(std::move(bytes)) {
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
    }

private:
    // Owns the bytes that the get area points into, so they live as long as the buffer.
    std::string m_bytes;
};

// Output that holds only so many bytes, as a full disk.
class FullBuffer : public std::streambuf {
public:
    // Once the put area of capacity bytes is full, the base class's overflow returns end-of-file.
    // The stream then sets badbit, and the rest of the write fails.
    explicit FullBuffer(std::size_t capacity) : m_bytes(capacity, '\0') {
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    }

private:
    std::string m_bytes;
};

// Little-endian records for the cases that the writer no longer produces.
class Bytes {
public:
    // Writes the two's-complement bits low byte first, so negative counts and versions come out as
    // the reader sees them.
    Bytes& Int32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            m_bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
        }
        return *this;
    }
    Bytes& Double(double value) {
        // The raw IEEE bits, low byte first, matching the doubles in the table.
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8) {
            m_bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
        }
        return *this;
    }
    // A length-prefixed string: the count is in UTF-16 units, not characters, followed by each
    // unit low byte first.
    Bytes& Text(std::u16string_view text) {
        Int32(static_cast<std::int32_t>(text.size()));
        for (const char16_t unit : text) {
            m_bytes.push_back(static_cast<char>(unit & 0xFF));
            m_bytes.push_back(static_cast<char>(unit >> 8));
        }
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A byte-for-byte comparison: any change in field order, field width or a version number breaks
// it.
TEST(SpectrumStream, WritesTheLayoutLaidOutByHand) {
    EXPECT_EQ(Written(FixtureSpectrum()), FixtureBytes());
}

// Checks each field by name, so a reader that swapped two fields of the same type fails here even
// though a round trip could still pass.
TEST(SpectrumStream, ReadsEveryField) {
    const Spectrum spectrum = Read(FixtureBytes());
    EXPECT_EQ(spectrum.Version(), 2);
    EXPECT_EQ(spectrum.X(), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(spectrum.Y(), (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(spectrum.XUnit(), XUnitPixel);
    EXPECT_EQ(spectrum.YUnit(), YUnitCountsPerSecond);
    EXPECT_EQ(spectrum.Operations(), (std::vector<Operation>{Operation::Original, Operation::Div}));

    const auto& description = *spectrum.SpectrometerDescription();
    EXPECT_EQ(description.PolychromatorSerial, L"P1");
    EXPECT_EQ(description.DetectorSerial, L"D\U0001F600");
    EXPECT_EQ(description.ControllerSerial, L"");
    EXPECT_EQ(description.ControllerFirmwareVersion, L"F");
    EXPECT_EQ(description.SlitID, SlitIdStandard135);
    EXPECT_EQ(description.PixelToCorrect, (std::vector<std::int32_t>{3, -1}));
    EXPECT_EQ(description.SpectrometerType, SpectrometerTypeModel06);
    EXPECT_EQ(description.ADConverterBits, 16);
    EXPECT_EQ(description.SpectrometerWavelengthMin, 0.5);
    EXPECT_EQ(description.SpectrometerWavelengthMax, 1.0);
    EXPECT_EQ(description.SpectrometerWavelengthRamanLaser, 0.25);

    EXPECT_EQ(spectrum.Context().User, L"u");
    EXPECT_EQ(spectrum.Context().Computer, L"pc");
    EXPECT_EQ(spectrum.Context().Description, L"d");
    EXPECT_EQ(Platform::ToUInt64(spectrum.Context().Timestamp), 0x0807060504030201ULL);

    EXPECT_EQ(spectrum.AcquisitionParameters()->Average, 3);
    EXPECT_EQ(spectrum.AcquisitionParameters()->IntegrationTime, 0.5);

    const auto& properties = *spectrum.SpectrometerProperties();
    EXPECT_EQ(properties.P, (std::vector<double>{0.5}));
    EXPECT_TRUE(properties.Q.empty());
    EXPECT_EQ(properties.C1, 1.0);
    EXPECT_EQ(properties.C2, 2.0);
    EXPECT_EQ(properties.C3, -1.0);

    const auto& resampling = spectrum.ResamplingParameters();
    EXPECT_EQ(resampling.SourceCount, 2);
    EXPECT_EQ(resampling.DestinationCount, 4);
    EXPECT_EQ(resampling.XUnit, XUnitWavenumber);
    EXPECT_EQ(resampling.WavelengthMin, 0.5);
    EXPECT_EQ(resampling.WavelengthMax, 1.0);
    EXPECT_TRUE(resampling.FillFactorCompensation);
    EXPECT_EQ(resampling.Decay, 2.0);
    EXPECT_EQ(resampling.ExtendedCount, 8);

    EXPECT_EQ(spectrum.SensorTemperature(), 36.5);
    // The ceiling of the 16-bit converter that was read.
    EXPECT_DOUBLE_EQ(spectrum.MaxAbsorbance(), std::log10(65535.0));
}

// Counts over a description of that converter width, written and read back as a loader does.
Spectrum Loaded(std::vector<double> y, std::int32_t converterBits) {
    // The description is given a nonzero range, and only the converter width varies between calls.
    auto description = std::make_shared<const SpectrometerDescription>(
        L"P", L"D", L"C", L"F", SlitIdStandard90, std::vector<std::int32_t>{}, converterBits, 8.5e-07,
        1.65e-06, 0.0, SpectrometerTypeModel01);
    const Spectrum built(YUnitCounts, std::move(y), Context(L""), description,
                         std::make_shared<const SpectrometerProperties>(),
                         std::make_shared<const AcquisitionParametersBase>(0.1, 1), 20.0);
    // The round trip matters because the ceiling must come from the description that was read
    // back.
    return Read(Written(built));
}

TEST(SpectrumStream, ReadingSetsTheAbsorbanceCeilingOfTheDescription) {
    const struct {
        std::int32_t bits;
        double ceiling;
    } cases[] = {{12, std::log10(4095.0)},
                 {24, std::log10(16777215.0)},
                 {0, std::log10(65535.0)},
                 {-3, std::log10(65535.0)}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Loaded({1.0}, c.bits).MaxAbsorbance(), c.ceiling) << c.bits;
    }
}

TEST(SpectrumStream, AbsorbanceOfLoadedSpectraIsNotClampedToZero) {
    // These are 12-bit counts. The sample exceeds the reference at index 1, so its absorbance
    // there is negative and must stay negative.
    const Spectrum sample = Loaded({10.0, 1000.0, 1.0, 0.0}, 12);
    const Spectrum reference = Loaded({100.0, 100.0, 100.0, 100.0}, 12);
    // -log10(10 / 100), -log10(1000 / 100), -log10(1 / 100); a zero sample gives the 12-bit ceiling.
    const std::vector<double> expected{1.0, -1.0, 2.0, std::log10(4095.0)};

    // The channel path is checked with the same expectations as Spectrum::Absorbance; its third
    // spectrum is a default one.
    const MeasurementChannelResults channel(sample, reference, Spectrum());
    for (const Spectrum& absorbance :
         {sample.Absorbance(reference), channel.GetSample(false, YUnitAbsorbance, nullptr)}) {
        // ASSERT stops this spectrum's checks on a size mismatch, so indexing below never runs
        // past the end.
        ASSERT_EQ(absorbance.Y().size(), expected.size());
        for (std::size_t index = 0; index < expected.size(); ++index) {
            EXPECT_NEAR(absorbance.Y()[index], expected[index], 1e-12) << index;
        }
    }
}

// Reading then writing must reproduce the bytes, so no field is dropped or normalised along the
// way.
TEST(SpectrumStream, WrittenReadAndWrittenAgainGivesTheSameBytes) {
    const std::string first = Written(FixtureSpectrum());
    EXPECT_EQ(Written(Read(first)), first);
}

// This passes only if the reader finds the end by reading rather than by seeking. Writing the
// result proves that every field arrived.
TEST(SpectrumStream, ReadsInputThatCannotSeek) {
    PipeBuffer pipe(FixtureBytes());
    std::istream in(&pipe);
    Spectrum spectrum;
    in >> spectrum;
    EXPECT_EQ(Written(spectrum), FixtureBytes());
}

TEST(SpectrumStream, EmptySpectrumWritesZeroCounts) {
    const std::string bytes = Written(EmptySpectrum());
    // X count, Y count, the two units, the operation count.
    EXPECT_EQ(bytes.substr(4, 20), std::string(20, '\0'));
    // 4 + 20 = 24. With no values or operations, the description record starts right after the
    // header, led by the current description version.
    EXPECT_EQ(bytes.substr(24, 4), Bytes().Int32(SpectrometerDescription::m_currentVersion).Get());
    const Spectrum spectrum = Read(bytes);
    EXPECT_TRUE(spectrum.X().empty());
    EXPECT_TRUE(spectrum.Y().empty());
    EXPECT_TRUE(spectrum.Operations().empty());
    // The temperature survives even when nothing else is set, since it is the last field.
    EXPECT_EQ(spectrum.SensorTemperature(), 20.0);
}

TEST(SpectrumStream, VersionOneHasNoSensorTemperatureAndIsWrittenAsVersionOne) {
    // Version one is the fixture with its first byte set to 1 and its last eight bytes, the
    // temperature, cut off.
    std::string versionOne = FixtureBytes();
    versionOne[0] = 1;
    versionOne.resize(versionOne.size() - 8);

    const Spectrum spectrum = Read(versionOne);
    EXPECT_EQ(spectrum.Version(), 1);
    EXPECT_TRUE(std::isnan(spectrum.SensorTemperature()));

    // The temperature follows whatever the version; a reader of version 1 stops before it.
    const std::string again = Written(spectrum);
    // The part that was read comes back unchanged, version byte included, so the eight bytes added
    // at the end are the only difference.
    EXPECT_EQ(again.substr(0, versionOne.size()), versionOne);
    EXPECT_EQ(again.size(), versionOne.size() + 8);
    // Reading the longer record as version 1 and writing it again gives the same bytes, so the
    // format is stable after one round.
    EXPECT_EQ(Written(Read(again)), again);
}

// Reading into a spectrum that already holds data must give it new vectors and descriptors. The
// spectra that shared the old ones stay intact.
TEST(SpectrumStream, ReadingReplacesWhatTheTargetHeld) {
    Spectrum target = FixtureSpectrum();
    const Spectrum copy = target;
    std::istringstream in(Written(EmptySpectrum()), std::ios::binary);
    in >> target;
    EXPECT_TRUE(target.X().empty());
    EXPECT_NE(&target.X(), &copy.X());
    EXPECT_NE(&target.Y(), &copy.Y());
    EXPECT_NE(target.SpectrometerDescription(), copy.SpectrometerDescription());
    EXPECT_EQ(copy.Y(), (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(copy.SpectrometerDescription()->PolychromatorSerial, L"P1");
}

// One description record per version, holding the version to write plus the bits, maximum
// wavelength and firmware expected back.
struct DescriptionVersionCase {
    std::int32_t version;
    std::int32_t bits;
    double wavelengthMax;
    const wchar_t* firmware;
};

class DescriptionVersions : public testing::TestWithParam<DescriptionVersionCase> {};

TEST_P(DescriptionVersions, ReadOnlyTheFieldsOfTheirVersion) {
    const auto& c = GetParam();
    Bytes bytes;
    // These fields are common to every version: three strings, the slit, one pixel to correct and
    // the type.
    bytes.Int32(c.version)
        .Text(u"P")
        .Text(u"D")
        .Text(u"C")
        .Int32(SlitIdStandard90)
        .Int32(1)
        .Int32(7)
        .Int32(SpectrometerTypeModel01);
    // Version 2 adds the converter width, 3 the three wavelengths and 4 the firmware. Records
    // without these fields leave them at 16 bits, 0 and empty.
    if (c.version >= 2) {
        bytes.Int32(12);
    }
    if (c.version >= 3) {
        bytes.Double(1e-06).Double(2e-06).Double(5e-07);
    }
    if (c.version >= 4) {
        bytes.Text(u"F");
    }
    std::istringstream in(bytes.Get(), std::ios::binary);
    SpectrometerDescription description;
    in >> description;

    // A byte left unread would mean the reader stopped early; reading past the end would have left
    // the stream failed instead.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "the whole record is read";
    EXPECT_EQ(description.PolychromatorSerial, L"P");
    EXPECT_EQ(description.DetectorSerial, L"D");
    EXPECT_EQ(description.ControllerSerial, L"C");
    EXPECT_EQ(description.SlitID, SlitIdStandard90);
    EXPECT_EQ(description.PixelToCorrect, (std::vector<std::int32_t>{7}));
    EXPECT_EQ(description.SpectrometerType, SpectrometerTypeModel01);
    EXPECT_EQ(description.ADConverterBits, c.bits);
    // No completion from the wavelength table on reading.
    EXPECT_EQ(description.SpectrometerWavelengthMax, c.wavelengthMax);
    EXPECT_EQ(description.ControllerFirmwareVersion, c.firmware);
}

// Each version adds its fields to those of the version before it, so the expectations change one
// step at a time.
INSTANTIATE_TEST_SUITE_P(SpectrumStream, DescriptionVersions,
                         testing::Values(DescriptionVersionCase{1, 16, 0.0, L""},
                                         DescriptionVersionCase{2, 12, 0.0, L""},
                                         DescriptionVersionCase{3, 12, 2e-06, L""},
                                         DescriptionVersionCase{4, 12, 2e-06, L"F"}));

// name becomes the test suffix, read parses one record of a chosen type, and condition is the text
// of the failed version check.
struct BadVersionCase {
    const char* name;
    std::int32_t version;
    std::function<void(std::istream&)> read;
    const wchar_t* condition;
};

class BadVersions : public testing::TestWithParam<BadVersionCase> {};

TEST_P(BadVersions, AreRefused) {
    const auto& c = GetParam();
    // Only the version is in the stream, so the version check must fire before any read past it.
    std::istringstream in(Bytes().Int32(c.version).Get(), std::ios::binary);
    const CTavrinException error = Raised([&] { c.read(in); });
    EXPECT_EQ(error.GetText(), std::wstring(L"This condition is false:\n\n   '") + c.condition + L"'");
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::operator >>"));
}

// Makes a reader for any streamable type, so one table covers each record kind.
template <typename T> std::function<void(std::istream&)> ReaderOf() {
    return [](std::istream& in) {
        T target;
        in >> target;
    };
}

// The spectrum check names its own field while the others name a local variable. Each text must
// match the reader's assertion exactly.
constexpr const wchar_t* c_spectrumCondition =
    L"spectrum.m_version > 0 && spectrum.m_version <= Spectrum::m_currentVersion";
constexpr const wchar_t* c_descriptionCondition =
    L"version > 0 && version <= SpectrometerDescription::m_currentVersion";

// Zero, negative and out-of-range versions are refused for each record kind. Version 2 already
// fails for the context and the acquisition parameters.
INSTANTIATE_TEST_SUITE_P(
    SpectrumStream, BadVersions,
    testing::Values(
        BadVersionCase{"SpectrumZero", 0, ReaderOf<Spectrum>(), c_spectrumCondition},
        BadVersionCase{"SpectrumThree", 3, ReaderOf<Spectrum>(), c_spectrumCondition},
        BadVersionCase{"DescriptionZero", 0, ReaderOf<SpectrometerDescription>(), c_descriptionCondition},
        BadVersionCase{"DescriptionFive", 5, ReaderOf<SpectrometerDescription>(), c_descriptionCondition},
        BadVersionCase{"Context", 2, ReaderOf<Context>(),
                       L"version > 0 && version <= Context::m_currentVersion"},
        BadVersionCase{"AcquisitionParameters", 2, ReaderOf<AcquisitionParametersBase>(),
                       L"version > 0 && version <= AcquisitionParametersBase::m_currentVersion"},
        BadVersionCase{"Properties", 0, ReaderOf<SpectrometerProperties>(),
                       L"version > 0 && version <= SpectrometerProperties::m_currentVersion"},
        BadVersionCase{"Resampling", -1, ReaderOf<ResamplingParameters>(),
                       L"version > 0 && version <= ResamplingParameters::m_currentVersion"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Every strict prefix, the empty one included, must throw. A reader that stopped quietly at the
// end would leave a half-filled spectrum.
TEST(SpectrumStream, EveryCutOfTheInputIsRefused) {
    const std::string bytes = FixtureBytes();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        std::istringstream in(bytes.substr(0, size), std::ios::binary);
        Spectrum spectrum;
        EXPECT_THROW(in >> spectrum, CTavrinException) << size;
    }
}

TEST(SpectrumStream, InputEndingEarlySaysSo) {
    // The cut at 50 bytes falls before the spectrum header is complete.
    const CTavrinException error = Raised([] { Read(FixtureBytes().substr(0, 50)); });
    EXPECT_EQ(error.GetFullMessage(), L"The spectrum stream ends early.");
}

TEST(SpectrumStream, CountsThatTheInputCannotHoldAreRefusedBeforeAllocating) {
    // Two doubles announced, one present.
    const std::string shortOfOne = Bytes().Int32(2).Int32(2).Double(1.0).Get();
    EXPECT_EQ(Raised([&] { Read(shortOfOne); }).GetFullMessage(),
              L"The spectrum stream holds the count 2, more than its remaining 8 bytes can hold.");

    // 16 GiB of doubles announced: refused without the allocation, which the sanitizers would report.
    const std::string huge = Bytes().Int32(2).Int32(0x7FFFFFFF).Get();
    EXPECT_EQ(Raised([&] { Read(huge); }).GetFullMessage(),
              L"The spectrum stream holds the count 2147483647, more than its remaining 0 bytes can hold.");

    // On a pipe the remaining length is unknown, so the count cannot be weighed up front. The same
    // huge count ends with the end-of-stream message instead.
    PipeBuffer pipe(huge);
    std::istream in(&pipe);
    Spectrum spectrum;
    EXPECT_EQ(Raised([&] { in >> spectrum; }).GetFullMessage(), L"The spectrum stream ends early.");
}

TEST(SpectrumStream, NegativeCountsAreRefused) {
    // A negative count gets a message of its own rather than the remaining-bytes one.
    const std::string bytes = Bytes().Int32(2).Int32(-1).Get();
    EXPECT_EQ(Raised([&] { Read(bytes); }).GetFullMessage(),
              L"The spectrum stream holds the invalid count -1.");
}

// The spectrum to write, and the pointer name that the writer's null check should quote.
struct MissingPartCase {
    const char* name;
    std::function<Spectrum()> make;
    const wchar_t* pointer;
};

class MissingParts : public testing::TestWithParam<MissingPartCase> {};

TEST_P(MissingParts, AreRefusedBeforeAnythingIsWritten) {
    const auto& c = GetParam();
    const Spectrum spectrum = c.make();
    std::ostringstream out(std::ios::binary);
    const CTavrinException error = Raised([&] { out << spectrum; });
    EXPECT_EQ(error.GetText(), std::wstring(L"This pointer is NULL:\n\n   '") + c.pointer + L"'");
    EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::operator <<"));
    // Nothing reaches the stream in any case, so every null check runs before the first byte is
    // written.
    EXPECT_EQ(out.str(), "");
}

// A true argument makes that part null.
Spectrum Without(bool acquisition, bool properties) {
    return Spectrum(YUnitCounts, {1.0}, Context(L""), std::make_shared<const SpectrometerDescription>(),
                    properties ? nullptr : std::make_shared<const SpectrometerProperties>(),
                    acquisition ? nullptr : std::make_shared<const AcquisitionParametersBase>(), 0.0);
}

// With both acquisition parameters and properties null, the acquisition pointer is the one
// reported, so it is checked first.
INSTANTIATE_TEST_SUITE_P(SpectrumStream, MissingParts,
                         testing::Values(MissingPartCase{"Description", [] { return Spectrum(); },
                                                         L"spectrum.m_spectrometerDescription"},
                                         MissingPartCase{"AcquisitionBeforeProperties",
                                                         [] { return Without(true, true); },
                                                         L"spectrum.m_acquisitionParameters"},
                                         MissingPartCase{"Properties", [] { return Without(false, true); },
                                                         L"spectrum.m_spectrometerProperties"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SpectrumStream, FailedWritesAreReported) {
    // 100 bytes is fewer than the fixture needs, so the write runs out partway.
    FullBuffer full(100);
    std::ostream out(&full);
    EXPECT_EQ(Raised([&] { out << FixtureSpectrum(); }).GetFullMessage(),
              L"The spectrum stream could not be written.");

    // A stream built without a buffer has badbit set from the start, and the writer must report
    // that too.
    std::ostream broken(nullptr);
    EXPECT_EQ(Raised([&] { broken << FixtureSpectrum(); }).GetFullMessage(),
              L"The spectrum stream could not be written.");
}

TEST(SpectrumStream, StreamsThatRaiseTheirOwnErrorsStillRaiseTheModulesError) {
    std::istringstream in(FixtureBytes().substr(0, 50), std::ios::binary);
    // With exceptions enabled the stream itself would throw std::ios_base::failure; the reader
    // must still raise its own error.
    in.exceptions(std::ios::failbit | std::ios::eofbit | std::ios::badbit);
    Spectrum spectrum;
    EXPECT_EQ(Raised([&] { in >> spectrum; }).GetFullMessage(), L"The spectrum stream ends early.");
}

TEST(SpectrumStream, AnyNonZeroByteReadsAsTrue) {
    // A resampling record built by hand: version 1, source 1, destination 2, pixel, a range of 0
    // to 1, then the byte 2 for the flag, decay 10 and extended count 256.
    std::istringstream in(Bytes().Int32(1).Int32(1).Int32(2).Int32(XUnitPixel).Double(0.0).Double(1.0).Get() +
                              '\x02' + Bytes().Double(10.0).Int32(256).Get(),
                          std::ios::binary);
    ResamplingParameters parameters(0, XUnitPixel, 0.0, 0.0, false, 0.0, 0, 0);
    in >> parameters;
    EXPECT_TRUE(parameters.FillFactorCompensation);
    // The extended count reads correctly after the flag, so the flag takes exactly one byte
    // whatever its value.
    EXPECT_EQ(parameters.ExtendedCount, 256);
}

} // namespace
} // namespace Tavrin::Kyt::Common
