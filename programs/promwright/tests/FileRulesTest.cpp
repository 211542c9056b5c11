/*
 * Checks the rules that decide which input files are taken: extension matching, how many files of
 * a type may be open, how an extension is cut from a path, and the filter text for a file dialog.
 * Each rule set is built on the spot with AddFileType and queried with plain names, so no file
 * needs to exist on disk.
 */
#include <gtest/gtest.h>

#include "programs/promwright/formats/CFGBase.h"
#include "programs/promwright/formats/CInputFileEnforcer.h"

namespace {

TEST(FileRules, ExtensionsCompareInLowerCaseAndTheMaximumMayBeLowered)
{
    CInputFileEnforcer rules;
    rules.AddFileType(1, ".JED");
    EXPECT_TRUE(rules.IsSupportedFile("Design.JeD"));
    EXPECT_FALSE(rules.IsSupportedFile("design.jed.bak"));
    EXPECT_FALSE(rules.IsSupportedFile("design"));
    EXPECT_STREQ(rules.GetExtension(0), ".jed");

    CInputFileEnforcer two;
    two.AddFileType(1, ".bit");
    two.AddFileType(1, ".rbt");
    // Lowering the maximum below the two registered types leaves both extensions listed; the limit
    // and the list are separate.
    two.SetMaxFileCount(1);
    EXPECT_EQ(two.GetMaxFileCount(), 1);
    EXPECT_EQ(two.GetExtensionCount(), 2);
    EXPECT_STREQ(two.GetExtension(1), ".rbt");
    EXPECT_EQ(two.GetExtension(2), nullptr);
}

TEST(FileRules, RoomPerTypeCountsThePresentFiles)
{
    CInputFileEnforcer one;
    one.AddFileType(1, ".bit");
    EXPECT_FALSE(one.HasRoomFor("b.bit", {"a.BIT"}));
    EXPECT_FALSE(one.HasRoomFor("a.isc", {}));
    CInputFileEnforcer many;
    many.AddFileType(10000, ".bit");
    EXPECT_TRUE(many.HasRoomFor("b.bit", {"a.bit"}));
    CInputFileEnforcer pair;
    pair.AddFileType(1, ".bit", ".rbt");
    EXPECT_FALSE(pair.HasRoomFor("b.rbt", {"a.bit"})) << "one file of either extension";
    CInputFileEnforcer shared;
    shared.AddFileType(1, ".bit");
    shared.AddFileType(2, ".bit", ".rbt");
    EXPECT_TRUE(shared.HasRoomFor("b.bit", {"a.bit"})) << "the second type of .bit still has room";
    // A present file counts against each type that lists its extension: a.bit fills the first type
    // (1 of 1) and, with b.rbt, the second (2 of 2). Above, a.bit alone left the second at 1 of 2.
    EXPECT_FALSE(shared.HasRoomFor("c.bit", {"a.bit", "b.rbt"}));
}

TEST(FileRules, AnExtensionIsTrimmedAtItsEndsOnly)
{
    struct Case {
        const char* name;
        const char* ext;
    };
    const Case cases[] = {{"design.JED ", ".JED"}, {"a.j ed", ".j ed"}, {"dir.v2/design", ""}, {"design", ""}};
    for (const Case& c : cases) {
        // The old text shows that a name without an extension clears the output instead of leaving
        // it untouched.
        std::string ext = "stale";
        GetFileExtension(c.name, ext);
        EXPECT_EQ(ext, c.ext) << c.name;
    }
}

TEST(FileRules, TheFilterListsEveryExtensionInOrder)
{
    CInputFileEnforcer rules;
    rules.AddFileType(1, ".rbt");
    rules.AddFileType(1, ".bit");
    rules.AddFileType(1, ".pcm");
    std::string filter;
    rules.GetFileFilter(filter);
    EXPECT_EQ(filter, "Data File (*.rbt; *.bit; *.pcm)");
    std::vector<std::string> ops;
    CFGBase::GetDefaultOperationList(ops);
    EXPECT_EQ(ops, (std::vector<std::string>{"Program", "Read", "Read_Mask"}));
}

} // namespace
