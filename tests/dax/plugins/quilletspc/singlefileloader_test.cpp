/*
 * Checks the loading side of SPC files. LoadSpectrum turns a binary log, a 32-bit version word
 * followed by a spectrum stream, back into a spectrum, and refuses other versions, cut streams and
 * counts the bytes cannot hold. QuilletSpcImpl::Load reads files that SaveSingleFile wrote in each
 * format. It rolls back an append whose journal is still there, or reads around it when it may not
 * write, and hands marked names to LoadAll. It refuses bad names, pipes and damaged headers,
 * running its checks in a fixed order. Save and InterruptAppend build the files, and MessageOf and
 * Raised catch the error text so each case can match it.
 */
#include "singlefileloader.h"
#include "support/raised.h"
#include "support/runas.h"
#include "support/tempfolder.h"

#include "diagnostics/tavrinexception.h"
#include "measurementchannelresults.h"
#include "platform/filelock.h"
#include "platform/rollbackjournal.h"
#include "platform/unicode.h"
#include "quilletspcimpl.h"
#include "save/singlefilewriter.h"
#include "spctestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Tavrin::Kyt::QuilletSpc {
namespace {

using TestSupport::MessageOf;

using namespace Common;
using namespace Testing;

// The location line carried by errors raised inside Load. ChecksTheFileInOrder uses it to tell
// Load's own header checks from those that LoadSpectrum raises.
const std::wstring c_loadFunction = L"Function: 'Tavrin::Kyt::QuilletSpc::QuilletSpcImpl::Load()'";

// Writes one spectrum with a fixed time stamp and the custom text "custom". It returns the name so
// that the call can be nested inside Load.
std::wstring Save(const std::wstring& fileName, const Spectrum& spectrum, SpectrumFormat format) {
    SaveSpectrumParametersSpc parameters;
    parameters.SpectrumFormat = format;
    SaveSingleFile(fileName, spectrum, L"2024-03-05_14-07-00-000", &parameters, L"custom");
    return fileName;
}

// The length 4 keeps the three zero bytes of the version word 1, which a constructor reading a
// plain C string would stop at.
std::string BinaryLogOf(const Spectrum& spectrum) {
    return std::string("\x01\0\0\0", 4) + StreamOf(spectrum);
}

// Copies the text's bytes into the std::byte vector that LoadSpectrum takes.
std::vector<std::byte> AsBytes(const std::string& text) {
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

// The second check shows that bytes after the stream, here text like the log's text part, are
// ignored.
TEST(LoadSpectrum, RebuildsTheSpectrumOfTheBinaryLog) {
    const Spectrum spectrum = MakeSpectrum(7);
    EXPECT_EQ(StreamOf(LoadSpectrum(AsBytes(BinaryLogOf(spectrum)))), StreamOf(spectrum));
    EXPECT_EQ(StreamOf(LoadSpectrum(AsBytes(BinaryLogOf(spectrum) + "MODEL = trailing text"))),
              StreamOf(spectrum));
}

// Versions 2, 0 and all bits set are refused alike, and so are a 2-byte and an empty input, which
// cannot hold the 4-byte word. Every case must name the version check and locate it in
// LoadSpectrum, not in Load.
TEST(LoadSpectrum, RefusesAnyVersionButOne) {
    const std::string stream = StreamOf(MakeSpectrum());
    for (const std::string& bytes :
         {std::string("\x02\0\0\0", 4) + stream, std::string("\0\0\0\0", 4) + stream,
          std::string("\xFF\xFF\xFF\xFF", 4) + stream, std::string("\x01\0", 2), std::string()}) {
        const std::wstring message = MessageOf([&] { LoadSpectrum(AsBytes(bytes)); });
        // Printing the input's size tells which case failed.
        EXPECT_NE(message.find(L"'version > 0 && version <= QuilletSpcImpl::m_currentVersionBinaryLog'"),
                  std::wstring::npos)
            << bytes.size();
        EXPECT_NE(message.find(L"Function: 'Tavrin::Kyt::QuilletSpc::LoadSpectrum()'   \n"
                               L"File: 'dax/plugins/quilletspc/quilletspcimpl.cpp'"),
                  std::wstring::npos);
    }
}

TEST(LoadSpectrum, ADamagedStreamIsRefused) {
    const std::string log = BinaryLogOf(MakeSpectrum(16));
    // The cuts leave only the version word, then 8 bytes, then half the log, then all but its last
    // byte. Each must throw CTavrinException.
    for (const std::size_t length : {std::size_t{4}, std::size_t{8}, log.size() / 2, log.size() - 1}) {
        EXPECT_THROW(LoadSpectrum(AsBytes(log.substr(0, length))), CTavrinException) << length;
    }
}

TEST(LoadSpectrum, ACountBeyondTheBytesIsRefusedBeforeAnythingIsAllocated) {
    // Version word 1, spectrum version 2, then an X count of 2^31 - 1 doubles.
    const std::string log = std::string("\x01\0\0\0\x02\0\0\0\xFF\xFF\xFF\x7F", 12) + std::string(64, '\0');
    // The message must quote the 64 bytes left behind the count. This shows the count is weighed
    // against the input before any X array of that size is made.
    EXPECT_NE(
        MessageOf([&] { LoadSpectrum(AsBytes(log)); }).find(L"more than its remaining 64 bytes can hold"),
        std::wstring::npos);
}

TEST(Load, ReadsBackTheSpectrumThatWasSavedInEveryFormat) {
    const TempFolder folder;
    const Spectrum spectrum = MakeSpectrum(64);
    // A fresh loader for each format. s.spc is overwritten on each pass, and the X array and the
    // description must survive along with the stream.
    for (const SpectrumFormat format : {SpectrumFormatEvenX, SpectrumFormatOwnX, SpectrumFormatCommonX}) {
        QuilletSpcImpl io;
        const Spectrum loaded = io.Load(Save(folder.File("s.spc"), spectrum, format));
        EXPECT_EQ(StreamOf(loaded), StreamOf(spectrum)) << format;
        EXPECT_EQ(loaded.X(), spectrum.X());
        EXPECT_EQ(loaded.Context().Description, L"sample A");
    }
}

// The state a killed append leaves: its journal holds the main header as it was, and the header in the
// file is already another.
void InterruptAppend(const std::wstring& fileName) {
    // The whole file is read before anything changes, so the journal can hold the header as it
    // was.
    const std::string bytes = ReadBytes(Platform::ToSystemPath(fileName));
    {
        std::error_code error;
        // The existing file is opened with an exclusive lock, as an append would be. The journal
        // is begun on that lock with the current size given twice.
        const auto lock = Platform::FileLock::Open(fileName, Platform::FileAccess::ReadWrite,
                                                   Platform::FileDisposition::OpenExisting,
                                                   Platform::LockKind::Exclusive, error);
        ASSERT_TRUE(lock.has_value());
        const std::string header = bytes.substr(0, 512);
        // A single saved region: the 512-byte main header at offset 0.
        const Platform::JournalRegion saved[] = {{0, std::as_bytes(std::span(header.data(), header.size()))}};
        ASSERT_TRUE(Platform::RollbackJournal::Begin(*lock, bytes.size(), bytes.size(), saved).has_value());
    }
    // Once the lock's scope has closed, the header in the file is replaced by zeros and the rest
    // is kept. The file then no longer matches the journal's copy.
    WriteBytes(Platform::ToSystemPath(fileName), std::string(512, '\0') + bytes.substr(512));
}

// Load must restore the journaled header. The loaded spectrum matches, the bytes equal those saved
// before, and the folder holds no journal file afterwards.
TEST(Load, AnInterruptedAppendIsRolledBackFirst) {
    const TempFolder folder;
    const Spectrum spectrum = MakeSpectrum(8);
    const std::wstring name = Save(folder.File("s.spc"), spectrum, SpectrumFormatEvenX);
    const std::string saved = ReadBytes(folder.Path() / "s.spc");
    InterruptAppend(name);
    QuilletSpcImpl io;
    EXPECT_EQ(StreamOf(io.Load(name)), StreamOf(spectrum));
    EXPECT_EQ(ReadBytes(folder.Path() / "s.spc"), saved);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"s.spc"});
}

// A group reader, a read-only file or snapshot, or a folder it may only pass through: the reader gets the
// spectrum as the roll-back would leave the file, and leaves the file as it is for a writer to roll back.
TEST(Load, AReaderWhoMayNotWriteTheFileReadsItAsTheRollBackWouldLeaveIt) {
    const TempFolder folder;
    const Spectrum spectrum = MakeSpectrum(8);
    const std::wstring name = Save(folder.File("s.spc"), spectrum, SpectrumFormatEvenX);
    InterruptAppend(name);
    const std::string interrupted = ReadBytes(folder.Path() / "s.spc");
    // With the file read-only the loader cannot roll back, so it must rebuild the header from the
    // journal while reading.
    TestSupport::MakeReadOnly(folder.Path() / "s.spc");
    QuilletSpcImpl io;
    EXPECT_EQ(StreamOf(io.Load(name)), StreamOf(spectrum));
    // LoadAll goes the same way and finds the single spectrum.
    EXPECT_EQ(io.LoadAll(name, nullptr).size(), 1U);
    // The file still holds the zeroed header, left for a writer to roll back.
    EXPECT_EQ(ReadBytes(folder.Path() / "s.spc"), interrupted);

    // The rest switches to another user, which only root can do, so other runs stop here.
    if (::geteuid() != 0) {
        return;
    }
    ::chmod(folder.Path().c_str(), 0711);
    ::chmod((folder.Path() / "s.spc").c_str(), 0644);
    // With the folder at 0711 and the file at 0644, the other user can reach and read the file but
    // cannot list or write anything. A different spectrum throws, so the run counts as failed.
    EXPECT_TRUE(TestSupport::RunAs(TestSupport::c_otherUser, [&] {
        QuilletSpcImpl reader;
        if (StreamOf(reader.Load(name)) != StreamOf(spectrum)) {
            throw std::runtime_error("another spectrum");
        }
    }));
    EXPECT_EQ(ReadBytes(folder.Path() / "s.spc"), interrupted);
}

// t.spc is a hard link to the same data as s.spc. After the interrupted append a 5-point save
// rewrites s.spc. t.spc must then equal a fresh save u.spc, which holds only if the rewrite went
// into the same file. The later Load must also not apply the stale journal to the new contents.
TEST(SingleFileWriter, ARewriteInPlaceIsNotRolledBackToAnInterruptedAppend) {
    const TempFolder folder;
    const std::wstring name = Save(folder.File("s.spc"), MakeSpectrum(8), SpectrumFormatEvenX);
    std::filesystem::create_hard_link(folder.Path() / "s.spc", folder.Path() / "t.spc");
    InterruptAppend(name);
    Save(name, MakeSpectrum(5), SpectrumFormatCommonX);
    const std::string expected =
        ReadBytes(Platform::ToSystemPath(Save(folder.File("u.spc"), MakeSpectrum(5), SpectrumFormatCommonX)));
    EXPECT_EQ(ReadBytes(folder.Path() / "t.spc"), expected);
    QuilletSpcImpl io;
    EXPECT_EQ(StreamOf(io.Load(name)), StreamOf(MakeSpectrum(5)));
    EXPECT_EQ(ReadBytes(folder.Path() / "s.spc"), expected);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"s.spc", "t.spc", "u.spc"}));
}

// The reference is the sample times 100, so both the spectrum's own Absorbance and the channel's
// absorbance sample must give 2 at each of the 3 points.
TEST(Load, LoadedSpectraGiveAbsorbanceAboveZero) {
    const TempFolder folder;
    const Spectrum sample = MakeSpectrum(3);
    QuilletSpcImpl io;
    const Spectrum loadedSample = io.Load(Save(folder.File("sample.spc"), sample, SpectrumFormatOwnX));
    const Spectrum loadedReference =
        io.Load(Save(folder.File("reference.spc"), sample * 100.0, SpectrumFormatOwnX));
    // The third spectrum is left empty. Only the sample and the reference matter here.
    const MeasurementChannelResults channel(loadedSample, loadedReference, Spectrum());

    // -log10(1 / 100) at every point, below the 16-bit ceiling of log10(65535).
    for (const Spectrum& absorbance :
         {loadedSample.Absorbance(loadedReference), channel.GetSample(false, YUnitAbsorbance, nullptr)}) {
        ASSERT_EQ(absorbance.Y().size(), 3U);
        for (const double value : absorbance.Y()) {
            EXPECT_NEAR(value, 2.0, 1e-12);
        }
    }
}

// A name without an extension gets ".spc" appended. "sample" finds sample.spc, a missing name is
// reported as missing.spc with its cause, and even the folder's own path is tried as a file with
// ".spc" appended.
TEST(Load, ANameWithoutExtensionNamesAnSpcFile) {
    const TempFolder folder;
    Save(folder.File("sample.spc"), MakeSpectrum(), SpectrumFormatCommonX);
    QuilletSpcImpl io;
    EXPECT_EQ(io.Load(folder.File("sample")).Y(), MakeSpectrum().Y());
    EXPECT_EQ(MessageOf([&] { io.Load(folder.File("missing")); }),
              L"DaxErrorCode 42005: QuilletSPC - Cannot open " + folder.File("missing.spc") +
                  L" for reading.\nCause: No such file or directory (0x80070002)");
    EXPECT_EQ(TestSupport::Raised([&] { io.Load(folder.Path().wstring()); }).GetText(),
              L"DaxErrorCode 42005: QuilletSPC - Cannot open " + folder.Path().wstring() +
                  L".spc for reading.");
}

// The 2 counts the two separators. For a folder path of 20 characters, remaining is 238, split
// into a 119-character folder and a 119-character file, giving 20 + 1 + 119 + 1 + 119 = 260.
// Adding 53 characters makes 313. Load must refuse that name rather than cut it to the
// 260-character file that exists and would load.
TEST(Load, ANameLongerThanThePathLimitIsRefusedNotCut) {
    const TempFolder folder;
    // A 5-point file whose path is the first 260 characters of the name that is asked for.
    const std::size_t remaining = 260 - folder.Path().string().size() - 2;
    const auto directory = folder.Path() / std::string(remaining / 2, 'd');
    std::filesystem::create_directory(directory);
    const std::wstring cut = (directory / std::string(remaining - remaining / 2, 'f')).wstring();
    ASSERT_EQ(cut.size(), 260U);
    Save(cut, MakeSpectrum(5), SpectrumFormatCommonX);
    const std::wstring name = cut + std::wstring(53, L'f');
    EXPECT_EQ(TestSupport::Raised([&] { QuilletSpcImpl().Load(name); }).GetText(),
              L"The path '" + name + L"' is 313 characters long; a path may have at most 260 characters.");
}

// Opening a FIFO for reading blocks until a writer appears. Load must instead fail at once with
// the plain open message.
TEST(Load, APipeInTheFilesPlaceIsRefusedWithoutWaiting) {
    const TempFolder folder;
    ASSERT_EQ(::mkfifo((folder.Path() / "pipe.spc").c_str(), 0666), 0);
    EXPECT_EQ(MessageOf([&] { QuilletSpcImpl().Load(folder.File("pipe.spc")); }),
              L"DaxErrorCode 42005: QuilletSPC - Cannot open " + folder.File("pipe.spc") + L" for reading.");
}

// Records the hand-over to the multi-spectrum loader.
class RecordingQuilletSpc : public QuilletSpcImpl {
public:
    // Records each name it is given and checks that Load passes no stop flag. It answers with a
    // 2-point and a 5-point spectrum.
    std::vector<Spectrum> LoadAll(std::wstring fileName, const bool* stop) override {
        calls.push_back(fileName);
        EXPECT_EQ(stop, nullptr);
        return {MakeSpectrum(2), MakeSpectrum(5)};
    }
    std::vector<std::wstring> calls;
};

// Only the folder spelled runZODEriruz is handed to LoadAll, with ".spc" added, and Load returns
// its first spectrum of 2 points. The lower-case folder loads its own 3-point file directly, so
// the call count stays at one.
TEST(Load, NamesWithTheMultiFileMarkGoToLoadAllAndGiveItsFirstSpectrum) {
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "runZODEriruz");
    std::filesystem::create_directory(folder.Path() / "runzoderiruz");
    Save(folder.File("runzoderiruz/a.spc"), MakeSpectrum(3), SpectrumFormatCommonX);
    RecordingQuilletSpc io;
    EXPECT_EQ(io.Load(folder.File("runZODEriruz/a")).Y().size(), 2U);
    EXPECT_EQ(io.calls, std::vector<std::wstring>{folder.File("runZODEriruz/a.spc")});
    EXPECT_EQ(io.Load(folder.File("runzoderiruz/a")).Y().size(), 3U);
    EXPECT_EQ(io.calls.size(), 1U);
}

TEST(Load, ChecksTheFileInOrder) {
    const TempFolder folder;
    // A good 3-point file is the base for every damage. logOffset is the log block's offset read
    // from offset 248.
    const std::string good = ReadBytes(Save(folder.File("good.spc"), MakeSpectrum(3), SpectrumFormatCommonX));
    const std::uint32_t logOffset = ValueAt<std::uint32_t>(good, 248);
    const auto changed = [&](auto&& change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    // The cases are listed in the order Load checks them. With both integer Y and two sub-files,
    // only the exponent check is reported, so it runs before the sub-file count.
    const struct {
        const char* what;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"100 bytes", std::string(100, '\0'), L"'mainHeader.fversn == 0x4B'"},
        {"old format", changed([](std::string& b) { b[1] = 0x4D; }), L"'mainHeader.fversn == 0x4B'"},
        {"integer Y", changed([](std::string& b) { b[3] = 0; }), L"'mainHeader.fexp == -128'"},
        {"two sub-files, integer Y", changed([](std::string& b) { b[3] = 0, b[24] = 2; }),
         L"'mainHeader.fexp == -128'"},
        {"two sub-files", changed([](std::string& b) { b[24] = 2; }), L"'mainHeader.fnsub == 1'"},
        {"log sizes", changed([&](std::string& b) { SetValueAt<std::uint32_t>(b, logOffset + 4, 8192); }),
         L"'logHeader.logsizm == ((logHeader.logsizd + 4095) & ~4095)'"},
        {"no binary log", changed([&](std::string& b) { SetValueAt<std::uint32_t>(b, logOffset + 12, 0); }),
         L"DaxErrorCode 42006: QuilletSPC - SPC file does not contain a binary log. \n"},
        {"no log block", changed([](std::string& b) { SetValueAt<std::uint32_t>(b, 248, 0); }),
         L"DaxErrorCode 42006: QuilletSPC - SPC file does not contain a binary log. \n"},
        {"log version", changed([&](std::string& b) { b[logOffset + 64] = 2; }),
         L"'version > 0 && version <= QuilletSpcImpl::m_currentVersionBinaryLog'"},
        {"log block beyond the end", good.substr(0, logOffset + 20), L"is cut short: the log block header"},
        {"binary log cut short", good.substr(0, logOffset + 64 + 40), L"is cut short: the binary log ("},
        {"binary log larger than the file", changed([&](std::string& b) {
             // The log size and its rounded size are both set to 0xFFFFF000, a multiple of 4096,
             // so the rounding check passes.
             SetValueAt<std::uint32_t>(b, logOffset, 0xFFFFF000U);
             SetValueAt<std::uint32_t>(b, logOffset + 4, 0xFFFFF000U);
             // The binary log's size is set to 0xFFFFE000, 4294959104 bytes, which is the size the
             // expected message quotes when it is checked against the file.
             SetValueAt<std::uint32_t>(b, logOffset + 12, 0xFFFFE000U);
         }),
         L"is cut short: the binary log (4294959104 bytes"},
    };
    for (const auto& c : cases) {
        // Each case overwrites bad.spc, which a fresh loader then opens.
        WriteBytes(folder.Path() / "bad.spc", c.bytes);
        const std::wstring message = MessageOf([&] { QuilletSpcImpl().Load(folder.File("bad.spc")); });
        EXPECT_NE(message.find(c.expected), std::wstring::npos)
            << c.what << ": " << Platform::ToUtf8(message);
        // The file's own checks are located in Load, the binary log's in LoadSpectrum.
        if (c.expected.starts_with(L"'mainHeader") || c.expected.starts_with(L"'logHeader")) {
            EXPECT_NE(message.find(c_loadFunction), std::wstring::npos) << c.what;
        }
    }
}

TEST(Load, RefusesEveryForeignFileWithItsMessage) {
    // A folder of SPC files made elsewhere. Each must fail at the first check it breaks.
    const std::filesystem::path foreign = QUILLET_FOREIGN_DATA;
    ASSERT_TRUE(std::filesystem::is_directory(foreign)) << foreign;
    const struct {
        const char* file;
        std::wstring expected;
    } cases[] = {
        {"m_ordz.spc", L"'mainHeader.fversn == 0x4B'"},
        {"4d_map.spc", L"'mainHeader.fexp == -128'"},
        {"Ft-ir.spc", L"'mainHeader.fexp == -128'"},
        {"m_evenz.spc", L"'mainHeader.fexp == -128'"},
        {"m_xyxy.spc", L"'mainHeader.fexp == -128'"},
        {"NDR0002.SPC", L"'mainHeader.fexp == -128'"},
        {"s_evenx.spc", L"'mainHeader.fexp == -128'"},
        {"s_xy.spc", L"'mainHeader.fexp == -128'"},
        {"raman-sion.spc", L"'mainHeader.fnsub == 1'"},
        {"resolutionPro.spc", L"DaxErrorCode 42006: QuilletSPC - SPC file does not contain a binary log. \n"},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        const std::wstring message = MessageOf([&] { QuilletSpcImpl().Load((foreign / c.file).wstring()); });
        EXPECT_NE(message.find(c.expected), std::wstring::npos)
            << c.file << ": " << Platform::ToUtf8(message);
        // seen counts the listed files that exist, and present counts every .spc or .SPC file in
        // the folder. They must agree, so any foreign file added to the folder needs an expected
        // message here.
        seen += std::filesystem::exists(foreign / c.file) ? 1 : 0;
    }
    std::size_t present = 0;
    for (const auto& entry : std::filesystem::directory_iterator(foreign)) {
        const auto extension = entry.path().extension().string();
        present += extension == ".spc" || extension == ".SPC" ? 1 : 0;
    }
    EXPECT_EQ(seen, present) << "a foreign file without an expected message";
}

} // namespace
} // namespace Tavrin::Kyt::QuilletSpc
