/*
 * Tests the XML Archive, XmlWriter and XmlReader through Sample, whose Items template lists one
 * field of each value kind and serves both WriteXml and ReadXml. The fixture writes a sample into
 * a temporary file. It reads a document back either whole, through SerializeItem with the
 * CreateObject factory, or into an existing sample after the root start tag. The tests fix the
 * written format: UTF-8 with a BOM, items in name order, and doubles with as few digits as still
 * read back exactly. They also fix how reading treats order, unknown, empty and missing elements,
 * numbers, booleans and object types, the text and position of errors, and when a writer replaces
 * the target file.
 */
#include "stringformatter.h"
#include "xmlserialization/archive.h"

#include "platform/unicode.h"
#include "support/raised.h"
#include "support/tempfolder.h"
#include "xmlelements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include <limits>
#include <stdexcept>

using namespace Tavrin;
using namespace Tavrin::Kyt::Common;
using Tavrin::Kyt::Common::Testing::ElementLines;
using Tavrin::TestSupport::Raised;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A class with one item of each value kind.
class Sample final : public DynCreate {
public:
    std::wstring GetTypeName() const override { return L"Sample"; }
    void WriteXml(XmlWriter& writer) const override { Items(Archive(writer), *this); }
    void ReadXml(XmlReader& reader) override { Items(Archive(reader), *this); }

    std::int32_t Count = 0;
    std::int64_t Size = 0;
    double Ratio = 0.0;
    bool Flag = false;
    std::wstring Text;
    std::vector<std::wstring> Names;
    std::vector<std::int32_t> Pixels;
    // An enum item, written as its integer value.
    ValidateStringAs Mode = ValidateStringAsNone;
    // An object item; a null pointer is written as an empty element.
    std::shared_ptr<StringFormatter> Formatter;

private:
    // One list serves both directions: Archive over XmlWriter writes these names and Archive over
    // XmlReader reads the same ones, so one Add keeps the two in step. Self is const when writing
    // and mutable when reading. Each name may be added only once, and Serialize runs after all the
    // Add calls.
    template <typename Stream, typename Self> static void Items(Archive<Stream> archive, Self& self) {
        archive.Add(L"Count", self.Count)
            .Add(L"Size", self.Size)
            .Add(L"Ratio", self.Ratio)
            .Add(L"Flag", self.Flag)
            .Add(L"Text", self.Text)
            .Add(L"Names", self.Names)
            .Add(L"Pixels", self.Pixels)
            .Add(L"Mode", self.Mode)
            .Add(L"Formatter", self.Formatter)
            .Serialize();
    }
};

// The factory passed to the reader creates Sample itself and hands every other type name to
// CreateCommonObject.
std::shared_ptr<DynCreate> CreateObject(const std::wstring& typeName) {
    return typeName == L"Sample" ? std::make_shared<Sample>() : CreateCommonObject(typeName);
}

class ArchiveTest : public ::testing::Test {
protected:
    // Writes the items under a Sample root and calls Close to commit the file. Returns the raw
    // bytes of the file so tests can check the exact text.
    std::string Write(const Sample& sample) {
        XmlWriter writer(m_file);
        writer.WriteStartElement(L"Sample");
        sample.WriteXml(writer);
        writer.WriteEndElement();
        writer.Close();
        return TestSupport::ReadTextFile(m_folder / "sample.xml");
    }

    // The whole document, with the sample as its root element.
    static Sample Read(const std::string& document) {
        // SerializeItem reads the Sample root itself into a fresh sample, so items missing from
        // the document keep their default values.
        auto reader = XmlReader::FromText(document, &CreateObject);
        auto read = std::make_shared<Sample>();
        SerializeItem(reader, L"Sample", read);
        return *read;
    }

    // Reads into an existing sample from the root element's children.
    static Sample ReadInto(const std::string& document, Sample sample) {
        auto reader = XmlReader::FromText(document, &CreateObject);
        // The root start tag is read here so ReadXml sees only the children; any field the
        // document lacks keeps its value from the passed copy.
        reader.ReadStartElement(L"Sample");
        sample.ReadXml(reader);
        return sample;
    }

    TestSupport::TempFolder m_folder;
    // m_folder must be declared first, because members are initialized in declaration order.
    std::wstring m_file = m_folder.Wide("sample.xml");
};

} // namespace

TEST_F(ArchiveTest, EveryValueKindReadsBackAsItWasWritten) {
    Sample sample;
    sample.Count = -42;
    // The int64 minimum here and the int32 maximum in Pixels test the ends of their ranges.
    sample.Size = std::numeric_limits<std::int64_t>::min();
    sample.Ratio = 1.0 / 3.0;
    sample.Flag = true;
    // Holds XML-special characters, a non-ASCII letter, a character outside the Basic Multilingual
    // Plane, a tab and CR LF; all must survive escaping and UTF-8 encoding.
    sample.Text = L"a < b & \"c\" \u00e9\U0001F600\ttab\r\nline";
    sample.Names = {L"first", L"", L"third"};
    sample.Pixels = {3, -1, 2147483647};
    sample.Mode = ValidateStringAsFileName;
    sample.Formatter = std::make_shared<StringFormatter>(L"%s_%d");
    sample.Formatter->InputVariables = {L"Name", L"Count"};

    const Sample read = Read(Write(sample));
    EXPECT_EQ(read.Count, sample.Count);
    EXPECT_EQ(read.Size, sample.Size);
    EXPECT_EQ(read.Ratio, sample.Ratio);
    EXPECT_EQ(read.Flag, sample.Flag);
    EXPECT_EQ(read.Text, sample.Text);
    EXPECT_EQ(read.Names, sample.Names);
    EXPECT_EQ(read.Pixels, sample.Pixels);
    EXPECT_EQ(read.Mode, sample.Mode);
    ASSERT_NE(read.Formatter, nullptr);
    EXPECT_EQ(read.Formatter->GetFormat(), L"%s_%d");
    EXPECT_EQ(read.Formatter->InputVariables, sample.Formatter->InputVariables);
}

TEST_F(ArchiveTest, DocumentIsUtf8WithByteOrderMarkAndDeclaration) {
    const std::string document = Write(Sample());
    // rfind at position 0 works as a starts-with test: it returns 0 only if the document begins
    // with the BOM, the declaration and the root tag.
    EXPECT_EQ(document.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Sample>\n", 0), 0U)
        << document;
}

TEST_F(ArchiveTest, ItemsAreWrittenInNameOrderAndANullObjectAsAnEmptyElement) {
    Sample sample;
    sample.Names = {L"a"};
    // Elements come out in name order (Count, Flag, Formatter and so on), not in the order of the
    // Add calls. The null Formatter and the empty Pixels both give an empty element, and vector
    // entries are elements named string.
    EXPECT_THAT(ElementLines(Write(sample)),
                ElementsAre("Sample", "Sample/Count: 0", "Sample/Flag: false",
                            "Sample/Formatter: ", "Sample/Mode: 0", "Sample/Names", "Sample/Names/string: a",
                            "Sample/Pixels: ", "Sample/Ratio: 0", "Sample/Size: 0", "Sample/Text: "));
}

// Each value must be written with the listed text and read back bit for bit. 1/3 needs 17 digits
// to round-trip, while 0.1 and 1.23456789 stay short.
TEST_F(ArchiveTest, DoublesHaveFifteenDigitsUnlessMoreAreNeeded) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {8.5e-07, "8.5e-07"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {1.0 / 3.0, "0.33333333333333331"},
        // 7 to 15 significant digits: as many as the value needs, neither 6 nor 17.
        {1.23456789, "1.23456789"},
        {1234567.0, "1234567"},
        {1.23456789e-05, "1.23456789e-05"},
        {0.123456789012345, "0.123456789012345"},
        {-98765.4321, "-98765.4321"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Sample sample;
        sample.Ratio = c.value;
        const std::string document = Write(sample);
        EXPECT_THAT(ElementLines(document), ::testing::Contains(std::string("Sample/Ratio: ") + c.text));
        const double read = ReadInto(document, Sample()).Ratio;
        // Comparing the bit patterns, not the doubles, demands an exact round trip down to the
        // last bit.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(c.value));
    }
}

TEST_F(ArchiveTest, ReadingTakesAnyOrderSkipsUnknownAndEmptyElementsAndKeepsMissingItems) {
    Sample before;
    before.Count = 7;
    before.Text = L"kept";
    before.Names = {L"kept"};
    // The expectations show these rules. Children of an unknown element are not read into the
    // sample, so Count stays 7. An empty Text keeps the old text, but an empty Names clears the
    // list. Inside Pixels a foreign element is skipped and an empty int reads as 0. Comments are
    // ignored.
    const Sample read = ReadInto("<Sample><Size>5</Size><Unknown><Count>99</Count></Unknown><Text/>"
                                 "<Names></Names><Pixels><int>4</int><other>9</other><int/></Pixels>"
                                 "<!-- note --><Flag>True</Flag></Sample>",
                                 before);
    EXPECT_EQ(read.Size, 5);
    EXPECT_EQ(read.Count, 7);
    EXPECT_EQ(read.Text, L"kept");
    EXPECT_TRUE(read.Names.empty());
    EXPECT_EQ(read.Pixels, (std::vector<std::int32_t>{4, 0}));
    EXPECT_TRUE(read.Flag);
}

TEST_F(ArchiveTest, NumbersReadAsTheRuntimeReadsThem) {
    const struct {
        const char* text;
        std::int32_t count;
        std::int64_t size;
        double ratio;
    } cases[] = {
        {" 42abc", 42, 42, 42.0},
        {"abc", 0, 0, 0.0},
        {"-2.5e3", -2, -2, -2500.0},
        {"99999999999", 2147483647, 99999999999, 99999999999.0},
        {"-99999999999999999999", -2147483647 - 1, std::numeric_limits<std::int64_t>::min(), -1e20},
    };
    for (const auto& c : cases) {
        const std::string value = c.text;
        const Sample read = Read("<Sample><Count>" + value + "</Count><Size>" + value + "</Size><Ratio>" +
                                 value + "</Ratio></Sample>");
        EXPECT_EQ(read.Count, c.count) << c.text;
        EXPECT_EQ(read.Size, c.size) << c.text;
        EXPECT_DOUBLE_EQ(read.Ratio, c.ratio) << c.text;
    }
}

TEST_F(ArchiveTest, BoolMustBeTrueOrFalse) {
    // Booleans accept true or false in any letter case; any other text raises "TRUE or FALSE
    // expected.".
    EXPECT_TRUE(Read("<Sample><Flag>TRUE</Flag></Sample>").Flag);
    Sample flagged;
    flagged.Flag = true;
    EXPECT_FALSE(ReadInto("<Sample><Flag>fAlSe</Flag></Sample>", flagged).Flag);
    const auto error = Raised([] { Read("<Sample><Flag>yes</Flag></Sample>"); });
    EXPECT_EQ(error.GetFullMessage(), L"TRUE or FALSE expected.");
}

TEST_F(ArchiveTest, ObjectWithoutTypeIsOfTheFieldsClass) {
    // With no TYPE attribute, the reader creates an object of the field's own class,
    // StringFormatter, and fills its Format.
    const Sample read = Read("<Sample><Formatter><Format>x</Format></Formatter></Sample>");
    ASSERT_NE(read.Formatter, nullptr);
    EXPECT_EQ(read.Formatter->GetFormat(), L"x");
}

TEST_F(ArchiveTest, NullObjectReadsBackAsTheFieldWas) {
    Sample before;
    before.Formatter = std::make_shared<StringFormatter>(L"kept");
    // Writing a default Sample gives an empty Formatter element; reading it leaves the existing
    // pointer in place instead of clearing it.
    const Sample read = ReadInto(Write(Sample()), before);
    EXPECT_EQ(read.Formatter, before.Formatter);
}

TEST_F(ArchiveTest, ObjectOfAnotherClassOrUnknownTypeClearsTheField) {
    // Two cases: Sample is a class the field cannot hold, and NoSuchClass is unknown to the
    // factory. Both raise "Could not create object of type" with the name, and both leave the
    // field null, so the old formatter is dropped.
    for (const char* type : {"Sample", "NoSuchClass"}) {
        Sample before;
        before.Formatter = std::make_shared<StringFormatter>(L"old");
        auto reader = XmlReader::FromText(std::string("<Sample><Formatter TYPE=\"") + type +
                                              "\"><Format>x</Format></Formatter></Sample>",
                                          &CreateObject);
        reader.ReadStartElement(L"Sample");
        const auto error = Raised([&] { before.ReadXml(reader); });
        EXPECT_EQ(error.GetFullMessage(), L"Could not create object of type " + Platform::FromUtf8(type));
        EXPECT_EQ(before.Formatter, nullptr);
    }
}

TEST_F(ArchiveTest, DuplicateItemNameFailsTheCheck) {
    auto reader = XmlReader::FromText("<a/>");
    std::wstring first;
    std::wstring second;
    Archive archive(reader);
    archive.Add(L"Name", first);
    // The archive checks that each name is added only once. The second Add raises c_hrCheckFailed,
    // with the checked expression in the message and the function in the location.
    const auto error = Raised([&] { archive.Add(L"Name", second); });
    EXPECT_EQ(error.GetHResult(), c_hrCheckFailed);
    EXPECT_THAT(error.GetFullMessage(), HasSubstr(L"'m_items.find(name) == m_items.end()'"));
    EXPECT_THAT(
        error.GetLocation(),
        HasSubstr(L"Function: 'Tavrin::Kyt::Common::Archive<class Tavrin::Kyt::Common::XmlReader>::Add()'"));
}

TEST_F(ArchiveTest, MalformedXmlRaisesTheShortText) {
    const struct {
        const char* document;
        const wchar_t* text;
    } cases[] = {
        {"<Sample><Count>1</Count>", L"unexpected end of input"},
        {"", L"unexpected end of input"},
        {"<Sample/><Other/>", L"one root element"},
        {"<!DOCTYPE Sample [<!ENTITY a \"b\">]><Sample/>", L"DTD was found but is prohibited"},
        {"<Sample><Count>1</Text></Sample>", L"well-formedness constraint: element type match"},
        {"<Sample a=\"1\" a=\"2\"/>", L"well-formedness constraint: unique attribute spec"},
        {"<?xml version=\"1.0\" encoding=\"no-such\"?><Sample/>", L"unrecognized encoding"},
        {"<Sample><Text>&undefined;</Text></Sample>", L"well-formedness constraint: undeclared entity"},
        {"<p:Sample/>", L"undeclared prefix"},
    };
    for (const auto& c : cases) {
        const auto error = Raised([&] { Read(c.document); });
        // Some errors carry their text in GetText and others only in GetMessage, so the check uses
        // whichever one is set. Every case must be raised from XmlStream::ThrowOnFailure.
        EXPECT_EQ(error.GetText().empty() ? error.GetMessage() : error.GetText(), c.text) << c.document;
        EXPECT_THAT(error.GetLocation(), HasSubstr(L"Tavrin::Kyt::Common::XmlStream::ThrowOnFailure"))
            << c.document;
    }
}

// Fault keeps the line, column and a readable message for the first point where parsing failed,
// and stays empty after a successful read.
TEST_F(ArchiveTest, AReaderTellsWhereTheDocumentStoppedBeingWellFormed) {
    const struct {
        const char* document;
        int line;
        int column;
        const char* message;
    } cases[] = {
        {"<Sample>\n  <Count>1</Text>\n</Sample>", 2, 18,
         "Opening and ending tag mismatch: Count line 2 and Text"},
        // An early end is placed after the last character.
        {"<Sample>\n  <Count>1</Count>\n", 2, 19, "the document ends inside its root element"},
        {"  \n", 1, 1, "the document is empty"},
        {"text", 1, 1, "no element where the document must start"},
        {"<!DOCTYPE Sample [<!ENTITY a \"b\">]><Sample/>", 0, 0,
         "a document type declaration (DTD) is not allowed"},
    };
    for (const auto& c : cases) {
        auto reader = XmlReader::FromText(c.document, &CreateObject);
        std::shared_ptr<Sample> sample;
        // The raised error itself is ignored; only the fault kept by the reader is checked.
        Raised([&] { SerializeItem(reader, L"Sample", sample); });
        ASSERT_TRUE(reader.Fault().has_value()) << c.document;
        EXPECT_EQ(reader.Fault()->line, c.line) << c.document;
        EXPECT_EQ(reader.Fault()->column, c.column) << c.document;
        EXPECT_EQ(reader.Fault()->message, c.message) << c.document;
    }
    auto reader = XmlReader::FromText("<Sample><Count>1</Count></Sample>", &CreateObject);
    std::shared_ptr<Sample> sample;
    SerializeItem(reader, L"Sample", sample);
    EXPECT_FALSE(reader.Fault().has_value());
}

TEST_F(ArchiveTest, FileThatCannotBeOpenedNamesItsPath) {
    const auto error = Raised([&] { XmlReader reader(m_folder.Wide("missing.xml")); });
    EXPECT_EQ(error.GetHResult(), MakeHResult(0x80070002));
    // The message joins the system text with the path in parentheses.
    EXPECT_EQ(error.GetMessage(), L"No such file or directory (" + m_folder.Wide("missing.xml") + L")");
}

TEST_F(ArchiveTest, TextThatXmlCannotCarryIsRefusedAndTheFileStays) {
    TestSupport::WriteTextFile(m_folder / "sample.xml", "old");
    const struct {
        std::wstring text;
        const wchar_t* message;
    } cases[] = {{L"a\x01z", L"illegal xml character"},
                 {L"a\x08z", L"illegal xml character"},
                 {L"a\x0Bz", L"illegal xml character"},
                 {L"a\x1Fz", L"illegal xml character"},
                 {L"a\xFFFEz", L"illegal xml character"},
                 {L"a\xFFFFz", L"illegal xml character"},
                 {std::wstring(1, static_cast<wchar_t>(0xD800)),
                  L"writer: input contains invalid or incomplete surrogate pair"}};
    for (const auto& c : cases) {
        Sample sample;
        sample.Text = c.text;
        const auto error = Raised([&] { Write(sample); });
        EXPECT_EQ(error.GetMessage(), c.message);
    }
    EXPECT_EQ(TestSupport::ReadTextFile(m_folder / "sample.xml"), "old");
}

TEST_F(ArchiveTest, WriterLetGoWithoutCloseCommitsTheDocument) {
    {
        XmlWriter writer(m_file);
        // The file's own path is written as the element text, which is why the expected content
        // holds that path.
        SerializeItem(writer, L"NextIndex", std::as_const(m_file));
    }
    // No Close is called, yet the file holds the full document: letting the writer go commits it.
    EXPECT_EQ(TestSupport::ReadTextFile(m_folder / "sample.xml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NextIndex>" +
                  (m_folder.Path() / "sample.xml").string() + "</NextIndex>\n");
}

TEST_F(ArchiveTest, WriterLetGoWhileAnExceptionUnwindsOrAfterAFailedWriteLeavesTheFile) {
    TestSupport::WriteTextFile(m_folder / "sample.xml", "old");
    // A writer destroyed during unwinding from a foreign exception must not commit.
    EXPECT_THROW(
        {
            XmlWriter writer(m_file);
            writer.WriteStartElement(L"Sample");
            throw std::runtime_error("host failure");
        },
        std::runtime_error);
    {
        XmlWriter writer(m_file);
        writer.WriteStartElement(L"Sample");
        // After a write fails, destroying the writer also leaves the target alone, so "old"
        // survives both blocks.
        EXPECT_THROW(writer.WriteString(L"a\x01z"), CTavrinException);
    }
    EXPECT_EQ(TestSupport::ReadTextFile(m_folder / "sample.xml"), "old");
}

TEST_F(ArchiveTest, CommitThatFailsIsRaisedByCloseAndSwallowedByTheDestructor) {
    const std::wstring inMissingFolder = m_folder.Wide("missing/sample.xml");
    // The target lies in a folder that does not exist, so committing fails. The destructor
    // swallows that failure, Close raises CTavrinException, and the folder is never created.
    EXPECT_NO_THROW({
        XmlWriter writer(inMissingFolder);
        writer.WriteStartElement(L"Sample");
    });
    XmlWriter writer(inMissingFolder);
    writer.WriteStartElement(L"Sample");
    EXPECT_THROW(writer.Close(), CTavrinException);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "missing"));
}
