/*
 * Checks how a chosen folder is accepted, refused or created, with recorded answers in place of
 * dialogs. Answers supplies three callbacks that store each text they are given, and its yes flag
 * replies to the question about creating. The tests compare the stored texts exactly and then look
 * at the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "platform/system/FolderCheck.h"

namespace {

struct Answers {
    bool yes = true;
    std::vector<std::string> boxes, messages, questions;
    // The callbacks hold a pointer to this object, so it must outlive the returned value and stay
    // where it is.
    platform::FolderCheckUi Ui()
    {
        return {[this](const std::string& t) { boxes.push_back(t); },
                [this](const std::string& t) { messages.push_back(t); },
                [this](const std::string& t) {
                    questions.push_back(t);
                    return yes;
                }};
    }
};

TEST(FolderCheck, SlashesAreSeparatorsAndWildcardsAreRefused)
{
    bkit::PrivateTempDir dir("folder");
    Answers a;
    const auto cwd = std::filesystem::current_path();
    EXPECT_TRUE(platform::CheckChosenFolder("/", a.Ui()));
    EXPECT_TRUE(platform::CheckChosenFolder(dir.Path() + "/", a.Ui()));
    EXPECT_EQ(std::filesystem::current_path(), cwd); // the current directory stays
    EXPECT_TRUE(a.boxes.empty());
    for (const char* bad : {"a*b", "a?b", "x|y", "<in", "out>", "\"q\""}) {
        // A new recorder for each name, so that the count of one box holds for that name alone.
        Answers b;
        EXPECT_FALSE(platform::CheckChosenFolder(bad, b.Ui())) << bad;
        ASSERT_EQ(b.boxes.size(), 1u);
        EXPECT_EQ(b.boxes[0], std::string(bad) + " is not a valid pathname.\r\n");
        // A refusal is told twice with the same text, once in a box and once as a message.
        EXPECT_EQ(b.messages, b.boxes);
        EXPECT_TRUE(b.questions.empty());
    }
}

TEST(FolderCheck, AMissingFolderIsCreatedOneLevelOnlyAfterYes)
{
    bkit::PrivateTempDir dir("folder");
    const std::string fresh = dir.Path() + "/New Folder";
    Answers no;
    no.yes = false;
    EXPECT_FALSE(platform::CheckChosenFolder(fresh, no.Ui()));
    EXPECT_EQ(no.questions.at(0), "Directory " + fresh + " does not exist.\nCreate this directory?");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    Answers yes;
    EXPECT_TRUE(platform::CheckChosenFolder(fresh, yes.Ui()));
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    EXPECT_TRUE(yes.boxes.empty());

    // The parent "one" does not exist either. The default answer is yes, yet creating fails, and
    // "one" must not be left behind.
    const std::string deep = dir.Path() + "/one/two";
    Answers fails;
    EXPECT_FALSE(platform::CheckChosenFolder(deep, fails.Ui()));
    EXPECT_EQ(fails.boxes.at(0), "There was a problem creating " + deep + ".\r\nThe new directory was not created.\r\n");
    EXPECT_EQ(fails.messages, fails.boxes);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/one"));
}

} // namespace
