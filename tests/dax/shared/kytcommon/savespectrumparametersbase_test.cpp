/*
 * Checks the defaults of SaveSpectrumParametersBase, how it joins the input variables of its name
 * and folder formats, and that the base class refuses to give a file I/O object. Each test builds
 * its own parameters, so no state is shared between them.
 */
#include "savespectrumparametersbase.h"

#include "diagnostics/tavrinexception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Tavrin::Kyt::Common {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(SaveSpectrumParametersBase, Defaults) {
    const SaveSpectrumParametersBase parameters;
    EXPECT_EQ(parameters.FileNameMode, FileNameModeName);
    EXPECT_EQ(parameters.FolderMode, FolderModeFixed);
    EXPECT_EQ(parameters.Name->GetFormat(), L"");
    EXPECT_EQ(parameters.Folder->GetFormat(), L"");
    EXPECT_FALSE(parameters.Append);
    EXPECT_EQ(parameters.MaximumFileSize, -1);
    EXPECT_TRUE(parameters.GetInputVariables().empty());
    EXPECT_EQ(parameters.GetTypeName(), L"SaveSpectrumParametersBase");
}

// The name's variables come first and duplicates are kept, so {a, b} from the name and {b} from
// the folder join into three entries, not a set of two.
TEST(SaveSpectrumParametersBase, InputVariablesOfNameThenFolder) {
    SaveSpectrumParametersBase parameters(FileNameModeIncrement, FolderModeWeek, L"%s_%s", L"%s", 100);
    parameters.Name->InputVariables = {L"a", L"b"};
    parameters.Folder->InputVariables = {L"b"};
    EXPECT_THAT(parameters.GetInputVariables(), ElementsAre(L"a", L"b", L"b"));
    EXPECT_EQ(parameters.Folder->GetFormat(), L"%s");
    EXPECT_EQ(parameters.MaximumFileSize, 100);
}

// GetFileIo on the base throws instead of returning. The location must carry the fully qualified
// function name, so renaming the method or moving it to another namespace changes this
// expectation.
TEST(SaveSpectrumParametersBase, GetFileIoIsNotImplementedOnTheBase) {
    try {
        static_cast<void>(SaveSpectrumParametersBase().GetFileIo());
        ADD_FAILURE() << "nothing was thrown";
    } catch (const CTavrinException& error) {
        EXPECT_EQ(error.GetMessage(), L"not implemented");
        EXPECT_THAT(error.GetLocation(),
                    HasSubstr(L"Function: 'Tavrin::Kyt::Common::SaveSpectrumParametersBase::GetFileIo()'"));
    }
}

} // namespace
} // namespace Tavrin::Kyt::Common
