/*
 * Checks part lists read from a text file with bracketed headings, and the predicates that answer
 * from the installed copy of that file. The first tests fill their own PartLists objects through
 * Load or Parse. The later ones use the shared object from Installed(), so their results depend on
 * the PartLists.txt in the program's directory.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/tests/NonRegularFiles.h"
#include "rules/FamilyRules.h"
#include "rules/PartLists.h"

namespace {

using rules::PartLists;

TEST(PartListsFile, ListsEntriesCommentsAndLineEnds)
{
    PartLists lists;
    ASSERT_TRUE(lists.Load(TARKON_SOURCE_DIR "/rules/tests/data/PartLists.txt"));
    EXPECT_EQ(lists.Entries("First"), (std::vector<std::string>{"Alpha1", "beta-2"}));
    EXPECT_EQ(lists.Entries("Second"), (std::vector<std::string>{"Gamma"}));
    EXPECT_TRUE(lists.Entries("Empty").empty());
    EXPECT_TRUE(lists.Entries("NotAList").empty());
    // Lookups ignore letter case, while Entries returns the spelling in the file. A match needs
    // the whole name: "Alpha" is refused although "Alpha1" is listed.
    EXPECT_TRUE(lists.Contains("First", "ALPHA1"));
    EXPECT_TRUE(lists.Contains("First", "Beta-2"));
    EXPECT_FALSE(lists.Contains("First", "Alpha"));
    EXPECT_FALSE(lists.Contains("First", "stray-before-heading"));
    EXPECT_FALSE(lists.Contains("Second", "Alpha1"));
    EXPECT_FALSE(lists.Contains("First", nullptr));
}

TEST(PartListsFile, MissingFileHoldsNothing)
{
    PartLists lists;
    // Filled first so that the failing Load has something to drop; on a new object the final check
    // would pass whatever Load did.
    lists.Parse("[First]\nAlpha1\n");
    EXPECT_FALSE(lists.Load(TARKON_SOURCE_DIR "/rules/tests/data/NoSuchFile.txt"));
    EXPECT_TRUE(lists.Entries("First").empty());
}

TEST(PartListsFile, OnlyARegularFileIsRead)
{
    bkittest::NonRegularFiles nonRegular;
    for (const std::string& path : nonRegular.Paths()) {
        rules::PartLists lists;
        EXPECT_FALSE(lists.Load(path)) << path;
    }
}

TEST(InstalledPartLists, AreReadFromBesideTheProgram)
{
    EXPECT_EQ(PartLists::InstalledPath(), std::string(TARKON_BIN_DIR) + "/PartLists.txt");
    const PartLists& lists = PartLists::Installed();
    // These sizes pin the installed file, so adding or removing a part means changing the matching
    // number here.
    EXPECT_EQ(lists.Entries("IsZEVDevice").size(), 22u);
    EXPECT_EQ(lists.Entries("IsDualDevice").size(), 22u);
    EXPECT_EQ(lists.Entries("IsZelmoPlusJuvoDevice").size(), 6u);
    EXPECT_EQ(lists.Entries("IsZelmoIIDevice").size(), 10u);
}

using PartPredicate = int (*)(const char*);

struct PartCase {
    const char* list;
    PartPredicate predicate;
};

const PartCase kPartPredicates[] = {
    {"IsZEVDevice", IsZEVDevice},
    {"IsDualDevice", IsDualDevice},
    {"IsZelmoPlusJuvoDevice", IsZelmoPlusJuvoDevice},
    {"IsZelmoIIDevice", IsZelmoIIDevice},
};

// Swaps the case of ASCII letters and leaves digits and punctuation alone: "Nesko32" becomes
// "nESKO32". It works on its own copy, so the list entry stays as it was.
std::string Flip(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

TEST(PartPredicates, EveryEntryInAnyCaseButNoNearMiss)
{
    for (const PartCase& p : kPartPredicates) {
        const auto& entries = PartLists::Installed().Entries(p.list);
        // An empty list would let the inner loop pass without checking a single name.
        ASSERT_FALSE(entries.empty()) << p.list;
        for (const std::string& name : entries) {
            EXPECT_EQ(p.predicate(name.c_str()), 1) << p.list << ": " << name;
            EXPECT_EQ(p.predicate(Flip(name).c_str()), 1) << p.list << ": " << name;
            // A trailing space or an extra letter must break the match. A list holding both a name
            // and the same name followed by X would fail here.
            EXPECT_EQ(p.predicate((name + " ").c_str()), 0) << p.list << ": " << name;
            EXPECT_EQ(p.predicate((name + "X").c_str()), 0) << p.list << ": " << name;
        }
        EXPECT_EQ(p.predicate(nullptr), 0) << p.list;
        EXPECT_EQ(p.predicate(""), 0) << p.list;
    }
}

TEST(PartPredicates, ListsAreKeptApart)
{
    EXPECT_EQ(IsZEVDevice("Tevlo1016E"), 0);
    EXPECT_EQ(IsDualDevice("Tevlo1016E"), 1);
    EXPECT_EQ(IsZEVDevice("Nesko32"), 1);
    EXPECT_EQ(IsDualDevice("Nesko32"), 0);
    EXPECT_EQ(IsZelmoIIDevice("QuivoJ640"), 0);
    EXPECT_EQ(IsZelmoPlusJuvoDevice("quivoj640_eng"), 1);
}

} // namespace
