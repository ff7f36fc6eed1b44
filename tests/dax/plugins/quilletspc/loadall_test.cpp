/*
 * Tests QuilletSpcImpl::LoadAll, and Load, on SPC images laid byte by byte. Bytes copies raw
 * values to given offsets. MainHeaderBytes, AddSubfileHeader and AddLogBlock lay the 512-byte main
 * header, the 32-byte sub-file headers and a log block, and EvenFile, CommonXFile, OwnXFile and
 * EvenFileWithText compose them into whole files. LoadAllTest writes each image into a temporary
 * folder and loads it. The tests then check values, units, times and descriptors, or, for a
 * damaged image, the text of the refusal it raises.
 */
#include "quilletspcimpl.h"
#include "support/raised.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"
#include "save/singlefilewriter.h"
#include "spctestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using TestSupport::MessageOf;

using namespace Common;
using namespace Testing;

// The function line that each refusal quoting a check condition carries;
// EveryCheckRefusesWithItsText looks for it after the quoted condition.
const std::wstring c_loadAllFunction = L"Function: 'Tavrin::Kyt::QuilletSpc::QuilletSpcImpl::LoadAll()'";

// 2024-03-05 14:07, packed as the SPC date field, and the same minute in 100 ns since 1601-01-01.
constexpr std::uint32_t c_fdate = 0x7E832B87;
// c_textTicks below lies 302,500,000 ticks (30.25 s) after this value.
constexpr std::uint64_t c_fdateTicks = 133541212200000000ULL;
// 2024-03-05 14:07:30.250, the TIMESTAMP of the texts below.
constexpr std::uint64_t c_textTicks = 133541212502500000ULL;

// File bytes laid by hand: values are stored little-endian at the offsets of the published layout.
class Bytes {
public:
    // Grows the buffer with zero bytes to reach offset + sizeof(T), then copies the value's bytes
    // there. Bytes never written read as 0, which is how unset header fields stay zero. Writing
    // inside existing bytes overwrites them, which is how the tests damage a built file.
    template <typename T> Bytes& At(std::size_t offset, T value) {
        if (m_bytes.size() < offset + sizeof(T)) {
            m_bytes.resize(offset + sizeof(T));
        }
        std::memcpy(m_bytes.data() + offset, &value, sizeof(T));
        return *this;
    }
    // Appends by writing at the current end.
    template <typename T> Bytes& Add(T value) { return At(m_bytes.size(), value); }
    // Appends raw bytes; used for zero runs and texts that may hold NUL.
    Bytes& Add(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    // Each value goes in as a 4-byte float, the form in which these files hold X and Y values.
    Bytes& Floats(const std::vector<float>& values) {
        for (const float value : values) {
            Add(value);
        }
        return *this;
    }
    std::size_t Size() const { return m_bytes.size(); }
    const std::string& Text() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The defaults describe a valid file with one sub-file and no log block; tests change only the
// fields they need.
struct MainHeader {
    std::uint8_t flags = 0;
    // A point count; OwnXFile stores the directory's offset here instead.
    std::uint32_t fnpts = 0;
    double ffirst = 0.0;
    double flast = 0.0;
    std::uint32_t fnsub = 1;
    std::uint8_t fxtype = 3; // nanometres
    std::uint8_t fytype = 4; // counts
    std::uint32_t flogoff = 0;
    std::uint32_t fwplanes = 0;
    std::uint8_t fwtype = 0;
};

// Offset 1 gets 0x4B, the version the loader requires. Offset 2 gets 0, an experiment type it
// accepts. Offset 3 gets 0x80, the Y exponent it checks as -128. Changing any of these gives a
// refusal tested below. Writing offset 511 makes the header exactly 512 bytes, so the first
// sub-file starts at 512.
Bytes MainHeaderBytes(const MainHeader& h) {
    Bytes bytes;
    bytes.At<std::uint8_t>(0, h.flags)
        .At<std::uint8_t>(1, 0x4B)
        .At<std::uint8_t>(2, 0)
        .At<std::uint8_t>(3, 0x80)
        .At(4, h.fnpts)
        .At(8, h.ffirst)
        .At(16, h.flast)
        .At(24, h.fnsub)
        .At(28, h.fxtype)
        .At(29, h.fytype)
        .At<std::uint8_t>(30, 4)
        .At(32, c_fdate)
        .At(248, h.flogoff)
        .At(316, h.fwplanes)
        .At(324, h.fwtype)
        .At<std::uint8_t>(511, 0);
    return bytes;
}

// Byte 1 is the exponent 0x80, checked as -128, and subindx at +2 must equal the sub-file's
// position. subtime at +4 is the Z offset in seconds added to the file's time. subnpts at +16 is
// the point count of a sub-file with its own X; the other builders leave it 0. subwlevel at +24 is
// the W value read as a temperature.
void AddSubfileHeader(Bytes& bytes, std::uint16_t index, float subtime = 0.0F, std::uint32_t subnpts = 0,
                      float subwlevel = 0.0F) {
    const std::size_t at = bytes.Size();
    bytes.At<std::uint8_t>(at, 0)
        .At<std::uint8_t>(at + 1, 0x80)
        .At(at + 2, index)
        .At(at + 4, subtime)
        .At(at + 8, subtime)
        .At(at + 16, subnpts)
        .At(at + 24, subwlevel)
        .At<std::uint32_t>(at + 28, 0);
}

// A log block with a binary area and a text, closed by CR LF NUL; logsizd as declared, unless given.
void AddLogBlock(Bytes& bytes, const std::string& text, const std::string& binary = {},
                 std::uint32_t declaredSize = 0) {
    // Worked example: an empty text without binary gives 64 + 0 + 0 + 3 = 67 bytes, which the next
    // step rounds up to 4096.
    const auto size = static_cast<std::uint32_t>(64 + binary.size() + text.size() + 3);
    const std::uint32_t logsizd = declaredSize != 0 ? declaredSize : size;
    // Header in order: logsizd, logsizm (logsizd rounded up to a multiple of 4096, which the
    // loader checks), the text's offset from the block start, the binary size, then 48 zero bytes
    // to fill 64 bytes.
    bytes.Add(logsizd)
        .Add((logsizd + 4095U) & ~4095U)
        .Add(static_cast<std::uint32_t>(64 + binary.size()))
        .Add(static_cast<std::uint32_t>(binary.size()))
        .Add(std::string(48, '\0'))
        .Add(binary)
        .Add(text)
        .Add(std::string("\r\n\0", 3));
}

class LoadAllTest : public ::testing::Test {
protected:
    // Returns the file's full name as a wide string, the form the loader takes.
    std::wstring Write(const Bytes& bytes, const std::string& name = "a.spc") const {
        WriteBytes(m_folder.Path() / name, bytes.Text());
        return m_folder.File(name);
    }
    // stop is passed through unchanged; null never stops the loading.
    std::vector<Spectrum> LoadAll(const Bytes& bytes, const bool* stop = nullptr) const {
        return QuilletSpcImpl().LoadAll(Write(bytes), stop);
    }

    TempFolder m_folder;
};

// Three evenly spaced points from 1.0 to 2.0, one sub-file, no log block.
Bytes EvenFile() {
    // No X array: X is spread evenly from ffirst to flast over fnpts points.
    Bytes bytes = MainHeaderBytes({.fnpts = 3, .ffirst = 1.0, .flast = 2.0});
    AddSubfileHeader(bytes, 0);
    bytes.Floats({10.0F, 20.5F, -3.25F});
    return bytes;
}

TEST_F(LoadAllTest, AFileWithoutLogBlockLoadsWithDefaultDescriptors) {
    const auto spectra = LoadAll(EvenFile());
    ASSERT_EQ(spectra.size(), 1U);
    const Spectrum& s = spectra[0];
    // Step (2.0 - 1.0) / (3 - 1) = 0.5.
    EXPECT_EQ(s.X(), (std::vector<double>{1.0, 1.5, 2.0}));
    EXPECT_EQ(s.Y(), (std::vector<double>{10.0, 20.5, -3.25}));
    // Units come from the MainHeader defaults, fxtype 3 and fytype 4.
    EXPECT_EQ(s.XUnit(), XUnitNanometers);
    EXPECT_EQ(s.YUnit(), YUnitCounts);
    ASSERT_NE(s.SpectrometerDescription(), nullptr);
    EXPECT_EQ(s.SpectrometerDescription()->SpectrometerType, SpectrometerTypeUnknown);
    EXPECT_EQ(s.SpectrometerDescription()->PolychromatorSerial, L"");
    EXPECT_EQ(s.SpectrometerProperties(), nullptr);
    EXPECT_EQ(s.AcquisitionParameters(), nullptr);
    // Without a log text the time is the file date, whole minutes only.
    EXPECT_EQ(Platform::ToUInt64(s.Context().Timestamp), c_fdateTicks);
    EXPECT_EQ(s.Context().Description, L"");
    // Nothing gives a temperature, so it is NaN.
    EXPECT_TRUE(std::isnan(s.SensorTemperature()));
    EXPECT_TRUE(s.Operations().empty());
}

TEST_F(LoadAllTest, EvenlySpacedSubfilesOfOneOrNoPoint) {
    Bytes one = MainHeaderBytes({.fnpts = 1, .ffirst = 7.5, .flast = 9.0});
    AddSubfileHeader(one, 0);
    one.Floats({4.0F});
    const auto single = LoadAll(one);
    // A single point takes ffirst; flast is not used, so nothing divides by fnpts - 1 = 0.
    EXPECT_EQ(single.at(0).X(), std::vector<double>{7.5});
    EXPECT_EQ(single.at(0).Y(), std::vector<double>{4.0});

    Bytes none = MainHeaderBytes({.fnpts = 0, .ffirst = 7.5, .flast = 9.0});
    AddSubfileHeader(none, 0);
    // Zero points need no Y floats and give an empty X.
    EXPECT_TRUE(LoadAll(none).at(0).X().empty());
}

// Four sub-files over one common X array, Z times 0, 1.5, 3 and -0.25 seconds, temperatures as W values.
Bytes CommonXFile(std::uint32_t fwplanes, std::uint8_t fwtype, const std::string& logText) {
    // Flag 0x04 allows several sub-files (the TMULTI of the checks). The common X array of fnpts
    // floats follows the main header directly.
    MainHeader header{.flags = 0x80 | 0x04 | 0x10, .fnpts = 2, .fnsub = 4, .fxtype = 16, .fytype = 2};
    header.fwplanes = fwplanes;
    header.fwtype = fwtype;
    // Worked example: 512 + 8 for two X floats + 4 × (32-byte header + 8 bytes of Y) = 680, just
    // past the last sub-file.
    const std::uint32_t logOffset = 512 + 8 + 4 * (32 + 8);
    // flogoff 0 means no log block.
    header.flogoff = logText.empty() ? 0 : logOffset;
    Bytes bytes = MainHeaderBytes(header);
    bytes.Floats({100.0F, 200.0F});
    const float times[] = {0.0F, 1.5F, 3.0F, -0.25F};
    for (std::uint16_t i = 0; i < 4; ++i) {
        // W values 36.5, 37.5, 38.5 and 39.5.
        AddSubfileHeader(bytes, i, times[i], 0, 36.5F + static_cast<float>(i));
        bytes.Floats({static_cast<float>(i), static_cast<float>(10 * i)});
    }
    if (!logText.empty()) {
        AddLogBlock(bytes, logText);
    }
    return bytes;
}

TEST_F(LoadAllTest, SubfilesShareOneXVectorAndTakeTheirOwnTimes) {
    const auto spectra = LoadAll(CommonXFile(0, 0, ""));
    ASSERT_EQ(spectra.size(), 4U);
    // Z in seconds times 10,000,000 ticks: 1.5 s gives 15,000,000 and -0.25 s gives -2,500,000, so
    // a negative Z moves the time earlier.
    const std::uint64_t expectedTimes[] = {c_fdateTicks, c_fdateTicks + 15'000'000, c_fdateTicks + 30'000'000,
                                           c_fdateTicks - 2'500'000};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(spectra[i].X(), (std::vector<double>{100.0, 200.0})) << i;
        // The same address, not just equal values: every spectrum holds one shared X vector.
        EXPECT_EQ(&spectra[i].X(), &spectra[0].X()) << "one X vector for all";
        EXPECT_EQ(spectra[i].Y(), (std::vector<double>{1.0 * i, 10.0 * i})) << i;
        EXPECT_EQ(spectra[i].XUnit(), XUnitPixel);
        EXPECT_EQ(spectra[i].YUnit(), YUnitAbsorbance);
        EXPECT_EQ(Platform::ToUInt64(spectra[i].Context().Timestamp), expectedTimes[i]) << i;
        // The spectrometer description pointer is shared as well.
        EXPECT_EQ(spectra[i].SpectrometerDescription(), spectra[0].SpectrometerDescription());
        EXPECT_TRUE(std::isnan(spectra[i].SensorTemperature()));
    }
}

TEST_F(LoadAllTest, TemperaturesComeFromTheWPlanesOnlyInDegreesCelsius) {
    const std::string text = "SENSORTEMPERATURE = 20\r\n";
    const struct {
        std::uint32_t fwplanes;
        std::uint8_t fwtype;
        double first;
        double last;
    } cases[] = {{1, 20, 36.5, 39.5}, {1, 4, 20.0, 20.0}, {0, 20, 20.0, 20.0}};
    for (const auto& c : cases) {
        const auto spectra = LoadAll(CommonXFile(c.fwplanes, c.fwtype, text));
        ASSERT_EQ(spectra.size(), 4U);
        EXPECT_EQ(spectra.front().SensorTemperature(), c.first) << c.fwplanes << " " << int{c.fwtype};
        EXPECT_EQ(spectra.back().SensorTemperature(), c.last) << c.fwplanes << " " << int{c.fwtype};
    }
}

// Two sub-files of 2 and 3 points, each with its own X array, with or without a directory.
Bytes OwnXFile(bool withDirectory, std::uint32_t secondSize = 32 + 8 * 3) {
    // Worked example: 512 + sub-file 0 (32 + 2 X + 2 Y floats = 48) + sub-file 1 (32 + 3 + 3
    // floats = 56) = 616, where the directory starts.
    const std::uint32_t directoryOffset = 512 + (32 + 16) + (32 + 24);
    Bytes bytes = MainHeaderBytes(
        {.flags = 0x80 | 0x40 | 0x04, .fnpts = withDirectory ? directoryOffset : 0, .fnsub = 2, .fxtype = 1});
    AddSubfileHeader(bytes, 0, 0.0F, 2);
    bytes.Floats({1.0F, 2.0F, 5.0F, 6.0F});
    AddSubfileHeader(bytes, 1, 2.0F, 3);
    bytes.Floats({3.0F, 4.0F, 4.5F, 7.0F, 8.0F, 9.0F});
    if (withDirectory) {
        // Each directory entry holds offset, size and Z time in 12 bytes; 48 matches sub-file 0.
        bytes.Add<std::uint32_t>(512).Add<std::uint32_t>(48).Add(0.0F);
        // The default secondSize of 56 matches sub-file 1; passing another size breaks that
        // agreement.
        bytes.Add<std::uint32_t>(512 + 48).Add(secondSize).Add(2.0F);
    }
    return bytes;
}

TEST_F(LoadAllTest, OwnXArraysWithAndWithoutDirectory) {
    for (const bool withDirectory : {true, false}) {
        const auto spectra = LoadAll(OwnXFile(withDirectory));
        ASSERT_EQ(spectra.size(), 2U);
        EXPECT_EQ(spectra[0].X(), (std::vector<double>{1.0, 2.0}));
        EXPECT_EQ(spectra[0].Y(), (std::vector<double>{5.0, 6.0}));
        EXPECT_EQ(spectra[1].X(), (std::vector<double>{3.0, 4.0, 4.5}));
        EXPECT_EQ(spectra[1].Y(), (std::vector<double>{7.0, 8.0, 9.0}));
        EXPECT_EQ(spectra[1].XUnit(), XUnitWavenumber);
        // Sub-file 1's Z of 2.0 s adds 20,000,000 ticks.
        EXPECT_EQ(Platform::ToUInt64(spectra[1].Context().Timestamp), c_fdateTicks + 20'000'000);
    }
    // The directory's size must agree with the sub-file; without a directory nothing is compared.
    const std::wstring message = MessageOf([&] { LoadAll(OwnXFile(true, 32 + 8 * 4)); });
    EXPECT_NE(message.find(L"'subfileDirectory.empty() || subfileDirectory[i].ssfsize == size'"),
              std::wstring::npos);
}

const std::string c_fullText = "MODEL = Model01\r\n"
                               "POLYCHROMATORSERIAL = P1\r\n"
                               "DETECTORSERIAL = D1\r\n"
                               "CONTROLLERSERIAL = C1\r\n"
                               "SLITID = Standard90\r\n"
                               "SPECTROMETERADC = 16\r\n"
                               "C1 = 0.1\r\nC2 = 0.8\r\nC3 = 0.1\r\n"
                               "P0 = 1\r\nP1 = 99\r\nQ0 = 0.01\r\nQ1 = -99\r\n"
                               "USER = ann\r\n"
                               "COMPUTER = lab1\r\n"
                               "DESCRIPTION = sample A\r\n"
                               "TIMESTAMP = 2024-03-05_14-07-30-250\r\n"
                               "AVERAGE = 4\r\n"
                               "INTEGRATIONTIME = 0.25\r\n"
                               "DESTINATIONCOUNT = 3\r\nXUNIT = Nanometers\r\nWAVELENGTHMIN = 8.5e-07\r\n"
                               "WAVELENGTHMAX = 1.65e-06\r\nFILLFACTORCOMPENSATION = FALSE\r\nDECAY = 10\r\n"
                               "EXTENDEDCOUNT = 256\r\nSOURCECOUNT = 3\r\n"
                               "PPROC1 = Original\r\nPPROC2 = CountsPerSecond\r\n"
                               "SENSORTEMPERATURE = 36.5\r\n";

// flogoff 512 + 32 + 12 = 556 puts the log block right after the one sub-file's header and three Y
// floats; the checks below patch fields at 556.
Bytes EvenFileWithText(const std::string& text, std::uint32_t declaredSize = 0) {
    Bytes bytes = MainHeaderBytes({.fnpts = 3, .ffirst = 1.0, .flast = 2.0, .flogoff = 512 + 32 + 12});
    AddSubfileHeader(bytes, 0);
    bytes.Floats({10.0F, 20.5F, -3.25F});
    AddLogBlock(bytes, text, {}, declaredSize);
    return bytes;
}

TEST_F(LoadAllTest, DescriptorsComeFromTheLogText) {
    // Every descriptor is read from the log text alone; this file has no binary log.
    const Spectrum s = LoadAll(EvenFileWithText(c_fullText)).at(0);
    ASSERT_NE(s.SpectrometerDescription(), nullptr);
    EXPECT_EQ(s.SpectrometerDescription()->SpectrometerType, SpectrometerTypeModel01);
    EXPECT_EQ(s.SpectrometerDescription()->DetectorSerial, L"D1");
    ASSERT_NE(s.SpectrometerProperties(), nullptr);
    EXPECT_DOUBLE_EQ(s.SpectrometerProperties()->P.at(1), 1e-09);
    EXPECT_DOUBLE_EQ(s.SpectrometerProperties()->Q.at(0), -100.0);
    ASSERT_NE(s.AcquisitionParameters(), nullptr);
    EXPECT_EQ(s.AcquisitionParameters()->Average, 4);
    EXPECT_EQ(s.AcquisitionParameters()->IntegrationTime, 0.25);
    EXPECT_EQ(s.Context().User, L"ann");
    EXPECT_EQ(s.Context().Computer, L"lab1");
    EXPECT_EQ(s.Context().Description, L"sample A");
    // The text's time, to the millisecond, not the minute of the file date.
    EXPECT_EQ(Platform::ToUInt64(s.Context().Timestamp), c_textTicks);
    EXPECT_EQ(s.ResamplingParameters().XUnit, XUnitNanometers);
    EXPECT_FALSE(s.ResamplingParameters().FillFactorCompensation);
    EXPECT_EQ(s.ResamplingParameters().SourceCount, 3);
    EXPECT_EQ(s.Operations(), (std::vector<Operation>{Operation::Original, Operation::CountsPerSecond}));
    EXPECT_EQ(s.SensorTemperature(), 36.5);
    EXPECT_EQ(s.X(), (std::vector<double>{1.0, 1.5, 2.0}));
}

TEST_F(LoadAllTest, TextThatGivesNothingLeavesTheDescriptorsAbsent) {
    // The first text ends its lines with LF alone, and even MODEL stays unknown. In the second the
    // integration time is 0, in the third the average is 0; either leaves the acquisition
    // parameters absent.
    for (const std::string& text : {std::string("MODEL = Model01\nAVERAGE = 4\nINTEGRATIONTIME = 1\n"),
                                    std::string("AVERAGE = 4\r\nINTEGRATIONTIME = 0\r\n"),
                                    std::string("AVERAGE = 0\r\nINTEGRATIONTIME = 0.5\r\n")}) {
        const Spectrum s = LoadAll(EvenFileWithText(text)).at(0);
        EXPECT_EQ(s.SpectrometerDescription()->SpectrometerType, SpectrometerTypeUnknown) << text;
        EXPECT_EQ(s.AcquisitionParameters(), nullptr) << text;
        EXPECT_TRUE(s.Operations().empty());
    }
}

TEST_F(LoadAllTest, ANaNIntegrationTimeCountsAsGiven) {
    // NaN is not 0, so the pair still counts as given.
    const Spectrum s = LoadAll(EvenFileWithText("AVERAGE = 2\r\nINTEGRATIONTIME = nan\r\n")).at(0);
    ASSERT_NE(s.AcquisitionParameters(), nullptr);
    EXPECT_EQ(s.AcquisitionParameters()->Average, 2);
    EXPECT_TRUE(std::isnan(s.AcquisitionParameters()->IntegrationTime));
}

TEST_F(LoadAllTest, ALogTextThatRunsPastTheEndOfTheFileIsReadUpToTheEnd) {
    // The block declares 5000 bytes more than the file holds.
    const Bytes bytes =
        EvenFileWithText(c_fullText, static_cast<std::uint32_t>(64 + c_fullText.size() + 5003));
    const Spectrum s = LoadAll(bytes).at(0);
    EXPECT_EQ(s.SensorTemperature(), 36.5);
    EXPECT_EQ(s.Context().Computer, L"lab1");
}

TEST_F(LoadAllTest, WhereTheBinaryLogHoldsTheDescriptorsTheyAreTakenWhole) {
    const Spectrum model = MakeSpectrum(3);
    Common::Context context = model.Context();
    context.User = L"ann";
    const Spectrum saved =
        Spectrum(model.YUnit(), model.Y(), context, model.SpectrometerDescription(),
                 model.SpectrometerProperties(),
                 std::make_shared<AcquisitionParametersBase>(1.23456789e-05, 4), 36.123456789)
            .WithX(XUnitNanometers, model.X())
            .WithResamplingParameters(std::make_shared<ResamplingParameters>(
                3, XUnitNanometers, 8.5e-07, 1.65e-06, false, 1234567.0, 256, 3));
    SaveSpectrumParametersSpc parameters;
    // Saved with its own X array, so the loader reads the binary log this writer lays.
    parameters.SpectrumFormat = SpectrumFormatOwnX;
    const std::wstring name = m_folder.File("saved.spc");
    SaveSingleFile(name, saved, L"2024-03-05_14-07-00-000", &parameters, L"");
    // The text, which holds six significant digits and no user, is changed as another program might.
    std::string bytes = ReadBytes(m_folder / "saved.spc");
    // The text holds only six significant digits of 1.23456789e-05.
    const std::size_t at = bytes.find("INTEGRATIONTIME = 1.23457e-05");
    ASSERT_NE(at, std::string::npos);
    // 29 is the length of "INTEGRATIONTIME = 1.23457e-05"; the new text is just as long, so no
    // offset in the file moves.
    bytes.replace(at, 29, "INTEGRATIONTIME = 9.99999e-05");
    WriteBytes(m_folder / "saved.spc", bytes);

    const Spectrum loaded = QuilletSpcImpl().LoadAll(name, nullptr).at(0);
    ASSERT_NE(loaded.AcquisitionParameters(), nullptr);
    // The exact binary value, neither text value: the binary log wins over the text.
    EXPECT_EQ(loaded.AcquisitionParameters()->IntegrationTime, 1.23456789e-05);
    EXPECT_EQ(loaded.ResamplingParameters().Decay, 1234567.0);
    EXPECT_EQ(loaded.SensorTemperature(), 36.123456789);
    // The user comes from the binary log, since the text holds none.
    EXPECT_EQ(loaded.Context().User, L"ann");
    EXPECT_EQ(loaded.Context().Computer, L"lab1");
    // The spectrum's own time, to the millisecond, not the minute of saving.
    EXPECT_EQ(Platform::ToUInt64(loaded.Context().Timestamp), c_textTicks);
    EXPECT_EQ(loaded.SpectrometerProperties()->P, (std::vector<double>{8.5e-07, 3.125e-09}));
}

// The binary log's time is the file's word: any 64 bits, with a Z offset that may leave the range.
TEST_F(LoadAllTest, ATimeAtTheEndOfTheRangeLoadsAndAnOffsetPastItKeepsTheFirstTime) {
    // 65,536 ticks below 2^64.
    constexpr std::uint64_t c_lastTicks = 0xFFFF'FFFF'FFFF'0000ULL;
    const Spectrum model = MakeSpectrum(3);
    Common::Context context = model.Context();
    context.Timestamp = Platform::FileTimeFromUInt64(c_lastTicks);
    const Spectrum saved =
        Spectrum(model.YUnit(), model.Y(), context, model.SpectrometerDescription(),
                 model.SpectrometerProperties(), std::make_shared<AcquisitionParametersBase>(0.1, 1), 20.0)
            .WithX(XUnitNanometers, model.X());
    SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = SpectrumFormatOwnX;
    const std::wstring name = m_folder.File("late.spc");
    SaveSingleFile(name, saved, L"2024-03-05_14-07-00-000", &parameters, L"");
    EXPECT_EQ(Platform::ToUInt64(QuilletSpcImpl().LoadAll(name, nullptr).at(0).Context().Timestamp),
              c_lastTicks);

    // +1 s adds 10,000,000 ticks, past 2^64 with only 65,535 left, so the first time is kept. -1 s
    // stays in range and subtracts.
    for (const float seconds : {1.0F, -1.0F}) {
        std::string bytes = ReadBytes(m_folder / "late.spc");
        // The sub-file's Z, in the sub-file header after the main header and the X array of 3 floats.
        std::memcpy(bytes.data() + 512 + 12 + 4, &seconds, sizeof seconds);
        WriteBytes(m_folder / "late.spc", bytes);
        const std::uint64_t expected = seconds > 0 ? c_lastTicks : c_lastTicks - 10'000'000;
        EXPECT_EQ(Platform::ToUInt64(QuilletSpcImpl().LoadAll(name, nullptr).at(0).Context().Timestamp),
                  expected)
            << seconds;
    }
}

TEST_F(LoadAllTest, AFileWithoutAnyTimeSaysSo) {
    Bytes bytes = MainHeaderBytes({.fnpts = 3, .ffirst = 1.0, .flast = 2.0});
    // With fdate zeroed, the sub-file's Z of 1.5 s has nothing to be added to, and the time stays
    // 0.
    bytes.At<std::uint32_t>(32, 0); // no fdate
    AddSubfileHeader(bytes, 0, 1.5F);
    bytes.Floats({10.0F, 20.5F, -3.25F});
    const Spectrum s = LoadAll(bytes).at(0);
    EXPECT_EQ(Platform::ToUInt64(s.Context().Timestamp), 0U);
    // Nothing of the reading machine either.
    EXPECT_EQ(s.Context().Computer, L"");
}

// A word that is not a number ('many', 'x3') and a number beyond double range ('1e999', or the
// seconds field of TIMESTAMP) give different texts.
TEST_F(LoadAllTest, ABadNumberInTheLogTextNamesTheFileTheKeyAndTheText) {
    const struct {
        const char* text;
        const wchar_t* message;
    } cases[] = {
        {"AVERAGE = many\r\n", L"holds no number for AVERAGE: 'many'."},
        {"SENSORTEMPERATURE = 1e999\r\n", L"holds a number out of range for SENSORTEMPERATURE: '1e999'."},
        {"C1 = 1\r\nC2 = 2\r\nC3 = x3\r\n", L"holds no number for C3: 'x3'."},
        {"TIMESTAMP = 2024-03-05_14-07-99999999999-000\r\n",
         L"holds a number out of range for TIMESTAMP: '2024-03-05_14-07-99999999999-000'."},
    };
    for (const auto& c : cases) {
        const std::wstring message = MessageOf([&] { LoadAll(EvenFileWithText(c.text)); });
        // The message names the file, then the key, then the raw text in quotes.
        EXPECT_NE(message.find(L"The log text of " + m_folder.File("a.spc") + L" " + c.message),
                  std::wstring::npos)
            << message;
    }
}

TEST_F(LoadAllTest, TheStopFlagIsReadAfterEachSpectrum) {
    const bool stop = true;
    // The flag is read after each spectrum: set, only the first of four sub-files comes back;
    // clear, all four do.
    EXPECT_EQ(LoadAll(CommonXFile(0, 0, ""), &stop).size(), 1U);
    const bool go = false;
    EXPECT_EQ(LoadAll(CommonXFile(0, 0, ""), &go).size(), 4U);
}

TEST_F(LoadAllTest, ZODEriruzNamesAreLoadedThroughLoadAll) {
    std::filesystem::create_directory(m_folder.Path() / "ZODEriruz");
    std::filesystem::create_directory(m_folder.Path() / "zoderiruz");
    const Bytes bytes = CommonXFile(0, 0, "");
    WriteBytes(m_folder.Path() / "ZODEriruz" / "a.spc", bytes.Text());
    WriteBytes(m_folder.Path() / "zoderiruz" / "a.spc", bytes.Text());
    // With no extension given in the ZODEriruz folder, Load returns sub-file 0 of the four, with Y
    // {0, 0} over the common X.
    const Spectrum first = QuilletSpcImpl().Load(m_folder.File("ZODEriruz/a"));
    EXPECT_EQ(first.Y(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(first.X(), (std::vector<double>{100.0, 200.0}));
    // The same bytes in zoderiruz, named with .spc, are refused by Load's one-sub-file check.
    EXPECT_NE(MessageOf([&] {
                  QuilletSpcImpl().Load(m_folder.File("zoderiruz/a.spc"));
              }).find(L"'mainHeader.fnsub == 1'"),
              std::wstring::npos);
}

TEST_F(LoadAllTest, TheNameIsUsedAsGiven) {
    // Only sample.spc exists; loading "sample" fails to open, so no extension is added.
    Write(EvenFile(), "sample.spc");
    const std::wstring message =
        MessageOf([&] { QuilletSpcImpl().LoadAll(m_folder.File("sample"), nullptr); });
    EXPECT_NE(message.find(L"DaxErrorCode 42005: QuilletSPC - Cannot open " + m_folder.File("sample") +
                           L" for reading."),
              std::wstring::npos);
}

TEST_F(LoadAllTest, EveryCheckRefusesWithItsText) {
    // Takes the bytes by value, so each case damages its own copy.
    const auto withByte = [](Bytes bytes, std::size_t offset, std::uint8_t value) {
        return bytes.At(offset, value);
    };
    const auto cutTo = [](const Bytes& bytes, std::size_t size) {
        Bytes cut;
        cut.Add(bytes.Text().substr(0, size));
        return cut;
    };
    Bytes smallLog = EvenFileWithText("");
    // logsizd is 67 and logsizm 4096, which agree, but a binary size of 10 makes header plus
    // binary 74 bytes, more than 67.
    smallLog.At<std::uint32_t>(556, 64 + 3).At<std::uint32_t>(556 + 4, 4096).At<std::uint32_t>(556 + 12, 10);
    Bytes badLogMemory = EvenFileWithText("");
    // 8192 is not 67 rounded up, which is 4096.
    badLogMemory.At<std::uint32_t>(556 + 4, 8192);
    // Sub-file 0 takes 3 points, so that its values run into the header of sub-file 1.
    Bytes overlapping = OwnXFile(true);
    // subnpts 3 at 512 + 16 makes sub-file 0 take 32 + 24 = 56 bytes, and directory entry 0's size
    // at 616 + 4 is set to 56 so the size check passes. The two sub-files now need 56 + 56 = 112
    // bytes.
    overlapping.At<std::uint32_t>(512 + 16, 3).At<std::uint32_t>(616 + 4, 56);
    // A header claiming 2^31 points in 65535 sub-files, cut below to 100 bytes; the claim must end
    // as a cut-short refusal.
    Bytes claims = MainHeaderBytes({.fnpts = 0x80000000U, .fnsub = 65535});
    claims.At<std::uint8_t>(0, 0x04);

    // Cut-short cases: one sub-file needs 32 + 3 × 4 = 44 bytes and the cut leaves 40; 1000 common
    // X points need 4000 bytes after 512; sub-file 1 keeps its header and 2 of its 3 X floats; the
    // directory keeps 20 of its 24 bytes; the log header keeps 20 of its 64. 70000 sub-files
    // exceed the 65535 that fit in a WORD.
    const struct {
        const char* what;
        Bytes bytes;
        std::wstring expected;
    } cases[] = {
        {"version", withByte(EvenFile(), 1, 0x4D), L"'0x4B == mainHeader.fversn'"},
        {"70000 sub-files", EvenFile().At<std::uint32_t>(24, 70000).At<std::uint8_t>(0, 0x04),
         L"'numeric_limits<WORD>::max() >= mainHeader.fnsub'"},
        {"two without TMULTI", EvenFile().At<std::uint32_t>(24, 2),
         L"'(mainHeader.ftflgs & TMULTI) && 1 < mainHeader.fnsub || !(mainHeader.ftflgs & TMULTI) && 1 == "
         L"mainHeader.fnsub'"},
        {"one with TMULTI", withByte(EvenFile(), 0, 0x04), L"&& 1 == mainHeader.fnsub'"},
        {"integer Y", withByte(EvenFile(), 3, 0), L"'-128 == mainHeader.fexp'"},
        {"experiment type", withByte(EvenFile(), 2, 4),
         L"'SPCNIR == mainHeader.fexper || SPCGEN == mainHeader.fexper'"},
        {"X code", withByte(EvenFile(), 28, 13), L"DaxErrorCode 42002: QuilletSPC - Unknown X type."},
        {"Y code", withByte(EvenFile(), 29, 130), L"DaxErrorCode 42003: QuilletSPC - Unknown Y type."},
        {"W planes", EvenFile().At<std::uint32_t>(316, 2),
         L"'mainHeader.fwplanes == 0 || mainHeader.fwplanes == 1'"},
        {"W increment", EvenFile().At(320, 0.5F), L"'mainHeader.fwinc == 0'"},
        {"W increment NaN", EvenFile().At(320, std::numeric_limits<float>::quiet_NaN()),
         L"'mainHeader.fwinc == 0'"},
        {"log memory size", badLogMemory, L"'logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095)'"},
        {"log smaller than its parts", smallLog,
         L"its size (67 bytes) is less than its header and its binary log"},
        {"log header cut", cutTo(EvenFileWithText(""), 556 + 20),
         L"the log block header (64 bytes at offset 556)"},
        {"sub-file index", EvenFile().At<std::uint16_t>(512 + 2, 1), L"'i == subHeader.subindx'"},
        {"sub-file exponent", withByte(EvenFile(), 512 + 1, 0), L"'-128 == subHeader.subexp'"},
        {"Y cut short", cutTo(EvenFile(), 512 + 32 + 8),
         L"is cut short: the sub-files (44 bytes at offset 512)"},
        {"huge claims", cutTo(claims, 100), L"is cut short: the sub-files"},
        {"X array cut short", cutTo(MainHeaderBytes({.flags = 0x80, .fnpts = 1000}), 600),
         L"is cut short: the X array"},
        {"own X cut short", cutTo(OwnXFile(false), 512 + 48 + 32 + 8), L"the X array of sub-file 1"},
        {"overlapping sub-files", overlapping,
         L"its first 2 sub-files take 112 bytes, more than the file holds"},
        {"directory cut short", cutTo(OwnXFile(true), 512 + 48 + 56 + 20),
         L"is cut short: the sub-file directory"},
    };
    for (const auto& c : cases) {
        const std::wstring message = MessageOf([&] { LoadAll(c.bytes); });
        EXPECT_NE(message.find(c.expected), std::wstring::npos)
            << c.what << ": " << Platform::ToUtf8(message);
        // A text starting with a quote is a check condition; it must also name LoadAll and its
        // source file.
        if (c.expected.starts_with(L"'")) {
            // The operation and source that hosts know, whichever helper checks.
            EXPECT_NE(
                message.find(c_loadAllFunction + L"   \nFile: 'dax/plugins/quilletspc/quilletspcimpl.cpp'"),
                std::wstring::npos)
                << c.what;
        }
    }
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
