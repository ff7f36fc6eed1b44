// The XML of the SPC save parameters: the documented document, element by element, and a round trip.
#include "savespectrumparametersspc.h"
#include "spcobjectfactory.h"
#include "xmlserialization/archive.h"

#include "support/tempfolder.h"
#include "xmlelements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tavrin;
using namespace Tavrin::Kyt;
using namespace Tavrin::Kyt::QuilletSpc;
using Tavrin::Kyt::Common::Testing::ElementLines;
using ::testing::ElementsAre;

namespace {

// Fixture that writes parameters into a file in a temporary folder and reads that same file back
// with the SPC factory.
class SaveSpectrumParametersSpcXmlTest : public ::testing::Test {
protected:
    // Written inside an element of the caller's choice, as a host stores them.
    std::string Write(const SaveSpectrumParametersSpc& parameters) {
        // WriteXml writes only the child elements, so the fixture supplies the enclosing start and
        // end elements itself.
        Common::XmlWriter writer(m_file);
        writer.WriteStartElement(L"SaveParameters");
        parameters.WriteXml(writer);
        writer.WriteEndElement();
        // Closed before the text is read back, so the returned string is the finished document.
        writer.Close();
        return TestSupport::ReadTextFile(m_folder / "parameters.xml");
    }

    std::shared_ptr<SaveSpectrumParametersSpc> Read() {
        // CreateSpcObject is this reader's factory; the written root has no @type attribute, yet
        // the read is expected to yield an object.
        Common::XmlReader reader(m_file, &CreateSpcObject);
        std::shared_ptr<SaveSpectrumParametersSpc> read;
        Common::SerializeItem(reader, L"SaveParameters", read);
        return read;
    }

    TestSupport::TempFolder m_folder;
    // Initialised after m_folder because of declaration order, so the folder is ready when this
    // runs.
    std::wstring m_file = m_folder.Wide("parameters.xml");
};

} // namespace

// With default-constructed parameters, Name and Folder each appear as a StringFormatter with empty
// texts, MaximumFileSize appears as -1, and the lines are sorted by name rather than by member
// order.
TEST_F(SaveSpectrumParametersSpcXmlTest, DefaultsGiveTheDocumentedElementsInNameOrder) {
    EXPECT_THAT(
        ElementLines(Write(SaveSpectrumParametersSpc())),
        ElementsAre(
            "SaveParameters", "SaveParameters/Append: false", "SaveParameters/FileNameMode: 0",
            "SaveParameters/Folder @type=StringFormatter", "SaveParameters/Folder/Format: ",
            "SaveParameters/Folder/InputVariables: ", "SaveParameters/Folder/InvalidCharacterReplacement: ",
            "SaveParameters/Folder/ValidateStringAs: 0", "SaveParameters/FolderMode: 0",
            "SaveParameters/MaximumFileSize: -1", "SaveParameters/Name @type=StringFormatter",
            "SaveParameters/Name/Format: ", "SaveParameters/Name/InputVariables: ",
            "SaveParameters/Name/InvalidCharacterReplacement: ", "SaveParameters/Name/ValidateStringAs: 0",
            "SaveParameters/SafeAppendMode: false", "SaveParameters/SpectrumFormat: 2"));
}

// Every field is set away from the values that the defaults test shows, so a field that falls back
// to its default would be caught.
TEST_F(SaveSpectrumParametersSpcXmlTest, EveryFieldReadsBack) {
    SaveSpectrumParametersSpc parameters;
    parameters.FileNameMode = Common::FileNameModeTimestampMilliseconds;
    parameters.FolderMode = Common::FolderModeWeek;
    parameters.Name = std::make_shared<Common::StringFormatter>(L"Spectrum_%s_%d");
    parameters.Name->InputVariables = {L"Name", L"Count"};
    parameters.Name->InvalidCharacterReplacement = L"_";
    parameters.Name->ValidateStringAs = Common::ValidateStringAsFileName;
    parameters.Folder = std::make_shared<Common::StringFormatter>(L"/data/%s");
    parameters.Folder->InputVariables = {L"Operator"};
    parameters.Folder->ValidateStringAs = Common::ValidateStringAsPath;
    parameters.Append = true;
    // 5'000'000'000 exceeds the 32-bit range, so the check shows that the size keeps its full
    // value through writing and reading.
    parameters.MaximumFileSize = 5'000'000'000;
    parameters.SpectrumFormat = SpectrumFormatOwnX;
    parameters.SafeAppendMode = true;

    const std::string document = Write(parameters);
    // IsSupersetOf ignores order and any other lines; it checks only that each InputVariables
    // entry becomes its own string child and that the large size is written in full.
    EXPECT_THAT(ElementLines(document),
                ::testing::IsSupersetOf({"SaveParameters/Name/InputVariables/string: Name",
                                         "SaveParameters/Name/InputVariables/string: Count",
                                         "SaveParameters/MaximumFileSize: 5000000000"}));
    const auto read = Read();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FileNameMode, parameters.FileNameMode);
    EXPECT_EQ(read->FolderMode, parameters.FolderMode);
    ASSERT_NE(read->Name, nullptr);
    EXPECT_EQ(read->Name->GetFormat(), L"Spectrum_%s_%d");
    EXPECT_EQ(read->Name->InputVariables, parameters.Name->InputVariables);
    EXPECT_EQ(read->Name->InvalidCharacterReplacement, L"_");
    EXPECT_EQ(read->Name->ValidateStringAs, Common::ValidateStringAsFileName);
    ASSERT_NE(read->Folder, nullptr);
    EXPECT_EQ(read->Folder->GetFormat(), L"/data/%s");
    EXPECT_EQ(read->Folder->InputVariables, parameters.Folder->InputVariables);
    // Folder's replacement was never set, so it reads back empty.
    EXPECT_EQ(read->Folder->InvalidCharacterReplacement, L"");
    EXPECT_EQ(read->Folder->ValidateStringAs, Common::ValidateStringAsPath);
    EXPECT_EQ(read->Append, true);
    EXPECT_EQ(read->MaximumFileSize, 5'000'000'000);
    EXPECT_EQ(read->SpectrumFormat, SpectrumFormatOwnX);
    EXPECT_EQ(read->SafeAppendMode, true);
}

// A null Name is written as an empty element; reading it back keeps the Name that the newly made
// object already has, which is non-null with an empty format.
TEST_F(SaveSpectrumParametersSpcXmlTest, NullNameIsAnEmptyElementThatLeavesTheFieldAsItWas) {
    SaveSpectrumParametersSpc parameters;
    parameters.Name = nullptr;
    EXPECT_THAT(ElementLines(Write(parameters)), ::testing::Contains("SaveParameters/Name: "));
    const auto read = Read();
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->Name, nullptr);
    EXPECT_EQ(read->Name->GetFormat(), L"");
}

TEST_F(SaveSpectrumParametersSpcXmlTest, NameWithoutTypeIsAStringFormatter) {
    // A hand-written document replaces the file that Read opens: Name has no @type attribute and
    // holds only a Format, and SpectrumFormat is absent.
    TestSupport::WriteTextFile(m_folder / "parameters.xml",
                               "<SaveParameters><Name><Format>Sample</Format></Name><Append>true</Append>"
                               "</SaveParameters>");
    const auto read = Read();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name->GetFormat(), L"Sample");
    EXPECT_TRUE(read->Append);
    // The absent SpectrumFormat element leaves that field at SpectrumFormatCommonX.
    EXPECT_EQ(read->SpectrumFormat, SpectrumFormatCommonX);
}
