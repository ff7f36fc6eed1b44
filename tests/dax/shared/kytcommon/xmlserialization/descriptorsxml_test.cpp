// The XML of the descriptor classes: every field written, in the documented order, and read back.
#include "acquisitionparametersbase.h"
#include "resamplingparameters.h"
#include "spectrometerdescription.h"
#include "xmlserialization/archive.h"

#include "support/tempfolder.h"
#include "xmlelements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tavrin;
using namespace Tavrin::Kyt::Common;
using Tavrin::Kyt::Common::Testing::ElementLines;
using ::testing::ElementsAre;

namespace {

// Fixture whose RoundTrip writes one descriptor into a file in a temporary folder and reads it
// back, keeping the written text so that a test can check both the document and the copy.
class DescriptorsXmlTest : public ::testing::Test {
protected:
    // Writes the object as the root element "Item" and reads it back through the factory.
    template <typename T> std::shared_ptr<T> RoundTrip(const std::shared_ptr<T>& object) {
        // Close comes before the file is read as text, so the text that the tests check is the
        // finished document.
        XmlWriter writer(m_file);
        // std::as_const makes the object const, which is the form used for writing; the read below
        // passes an empty mutable pointer for the reader to fill.
        SerializeItem(writer, L"Item", std::as_const(object));
        writer.Close();
        m_document = TestSupport::ReadTextFile(m_folder / "item.xml");
        std::shared_ptr<T> read;
        // The reader is given CreateCommonObject as its factory; the written root carries an @type
        // attribute that names the class, such as SpectrometerDescription.
        XmlReader reader(m_file, &CreateCommonObject);
        SerializeItem(reader, L"Item", read);
        return read;
    }

    TestSupport::TempFolder m_folder;
    // Declared after m_folder because members are initialised in declaration order, so the folder
    // exists when this initialiser runs.
    std::wstring m_file = m_folder.Wide("item.xml");
    // Text of the last written document, which each test parses with ElementLines.
    std::string m_document;
};

} // namespace

// Each field gets its own distinct value, so a value read into the wrong member would show.
TEST_F(DescriptorsXmlTest, SpectrometerDescription) {
    const auto description = std::make_shared<SpectrometerDescription>();
    description->PolychromatorSerial = L"P1";
    description->DetectorSerial = L"D1";
    description->ControllerSerial = L"C1";
    description->ControllerFirmwareVersion = L"2.1";
    description->SlitID = SlitIdStandard135;
    description->PixelToCorrect = {5, 17};
    description->SpectrometerType = SpectrometerTypeModel07;
    description->ADConverterBits = 18;
    description->SpectrometerWavelengthMin = 8.5e-07;
    description->SpectrometerWavelengthMax = 1.65e-06;
    description->SpectrometerWavelengthRamanLaser = 7.85e-07;

    const auto read = RoundTrip(description);
    // The expected lines come in name order, not in the order the fields were set; enum fields
    // appear as integers, and PixelToCorrect as one int child per entry in vector order.
    EXPECT_THAT(ElementLines(m_document),
                ElementsAre("Item @type=SpectrometerDescription", "Item/ADConverterBits: 18",
                            "Item/ControllerFirmwareVersion: 2.1", "Item/ControllerSerial: C1",
                            "Item/DetectorSerial: D1", "Item/PixelToCorrect", "Item/PixelToCorrect/int: 5",
                            "Item/PixelToCorrect/int: 17", "Item/PolychromatorSerial: P1", "Item/SlitID: 2",
                            "Item/SpectrometerType: 7", "Item/SpectrometerWavelengthMax: 1.65e-06",
                            "Item/SpectrometerWavelengthMin: 8.5e-07",
                            "Item/SpectrometerWavelengthRamanLaser: 7.85e-07"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PolychromatorSerial, L"P1");
    EXPECT_EQ(read->DetectorSerial, L"D1");
    EXPECT_EQ(read->ControllerSerial, L"C1");
    EXPECT_EQ(read->ControllerFirmwareVersion, L"2.1");
    EXPECT_EQ(read->SlitID, SlitIdStandard135);
    EXPECT_EQ(read->PixelToCorrect, description->PixelToCorrect);
    EXPECT_EQ(read->SpectrometerType, SpectrometerTypeModel07);
    EXPECT_EQ(read->ADConverterBits, 18);
    // Exact comparison relies on the written text, such as 8.5e-07, reading back as the same
    // double.
    EXPECT_EQ(read->SpectrometerWavelengthMin, 8.5e-07);
    EXPECT_EQ(read->SpectrometerWavelengthMax, 1.65e-06);
    EXPECT_EQ(read->SpectrometerWavelengthRamanLaser, 7.85e-07);
}

TEST_F(DescriptorsXmlTest, ResamplingParameters) {
    // The constructor arguments are, in order, DestinationCount 1024, XUnit, WavelengthMin 9e-07,
    // WavelengthMax 1.7e-06, FillFactorCompensation false, Decay 12.5, ExtendedCount 128 and
    // SourceCount 512, as the checks below confirm.
    const auto parameters =
        std::make_shared<ResamplingParameters>(1024, XUnitWavenumber, 9e-07, 1.7e-06, false, 12.5, 128, 512);
    const auto read = RoundTrip(parameters);
    // The bool is written as the word false, and each element name is sorted here just as in the
    // test above.
    EXPECT_THAT(ElementLines(m_document),
                ElementsAre("Item @type=ResamplingParameters", "Item/Decay: 12.5",
                            "Item/DestinationCount: 1024", "Item/ExtendedCount: 128",
                            "Item/FillFactorCompensation: false", "Item/SourceCount: 512",
                            "Item/WavelengthMax: 1.7e-06", "Item/WavelengthMin: 9e-07", "Item/XUnit: 3"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SourceCount, 512);
    EXPECT_EQ(read->DestinationCount, 1024);
    EXPECT_EQ(read->XUnit, XUnitWavenumber);
    EXPECT_EQ(read->WavelengthMin, 9e-07);
    EXPECT_EQ(read->WavelengthMax, 1.7e-06);
    EXPECT_FALSE(read->FillFactorCompensation);
    EXPECT_EQ(read->Decay, 12.5);
    EXPECT_EQ(read->ExtendedCount, 128);
}

TEST_F(DescriptorsXmlTest, AcquisitionParameters) {
    // The arguments are IntegrationTime 0.25 and Average 4.
    const auto parameters = std::make_shared<AcquisitionParametersBase>(0.25, 4);
    const auto read = RoundTrip(parameters);
    EXPECT_THAT(ElementLines(m_document), ElementsAre("Item @type=AcquisitionParametersBase",
                                                      "Item/Average: 4", "Item/IntegrationTime: 0.25"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Average, 4);
    EXPECT_EQ(read->IntegrationTime, 0.25);
}
