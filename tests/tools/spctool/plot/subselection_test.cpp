/*
 * Checks how SubfileSelection::Parse reads a sub-file list of single indices and inclusive ranges
 * separated by commas, and that every other form is refused with a CTavrinException quoting the
 * list.
 */
#include "plot/subselection.h"

#include "diagnostics/tavrinexception.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace {

using Spctool::Plot::SubfileSelection;

TEST(SubfileSelection, PicksIndicesAndRanges) {
    const auto selection = SubfileSelection::Parse("0,3-5,9,4");
    // Index 10 lies past the largest member, 9, so it must be outside; indices 6 to 8 fall between
    // the range 3-5 and the single 9.
    const bool expected[] = {true, false, false, true, true, true, false, false, false, true, false};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(selection.Contains(i), expected[i]) << i;
    }
    // Largest is 9 although 4 comes last in the list, so members are not taken in the order
    // written.
    EXPECT_EQ(selection.Largest(), 9u);
    // A range whose two ends are equal holds just that one index.
    EXPECT_TRUE(SubfileSelection::Parse("7-7").Contains(7));
    // A range of every possible index is held as a range, not as its members.
    EXPECT_TRUE(SubfileSelection::Parse("0-18446744073709551615").Contains(123456789));
}

TEST(SubfileSelection, RefusesListsOfAnotherForm) {
    // Refused: empty items, trailing commas, signs, open or chained ranges, a descending range
    // 5-3, a leading blank, a decimal, and a number too large for 64 bits.
    for (const char* list :
         {"", ",", "1,", "a", "-1", "3-", "-", "1-2-3", "5-3", " 1", "1.5", "99999999999999999999999"}) {
        try {
            SubfileSelection::Parse(list);
            // ADD_FAILURE, unlike FAIL, records the failure and lets the loop go on to the next
            // list.
            ADD_FAILURE() << '"' << list << "\" was taken";
        } catch (const Tavrin::CTavrinException& error) {
            EXPECT_NE(std::string(error.what())
                          .find("The sub-file list \"" + std::string(list) + "\" is not valid"),
                      std::string::npos)
                << list;
        }
    }
}

} // namespace
