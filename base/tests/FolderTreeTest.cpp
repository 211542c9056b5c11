#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/FolderTree.h"

namespace fs = std::filesystem;

TEST(FolderTree, DeepestFoldersComeFirstSiblingsInNameOrderWithoutCase)
{
    const fs::path root = fs::temp_directory_path() / ("folder_tree_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* d : {"b/deep/deeper", "A", "c"})
        fs::create_directories(root / d);
    std::FILE* f = std::fopen((root / "a_file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    fs::create_directory_symlink(root / "b", root / "link"); // not followed

    std::vector<std::string> got = bkit::SubfoldersDeepestFirst(root.string());
    for (std::string& s : got)
        s = fs::path(s).lexically_relative(root).string();
    EXPECT_EQ(got, (std::vector<std::string>{"A", "b/deep/deeper", "b/deep", "b", "c"}));
    EXPECT_TRUE(bkit::SubfoldersDeepestFirst((root / "missing").string()).empty());
    fs::remove_all(root);
}

// The system reads a path only up to a NUL: a text with one names no folder,
// and behind it the same folder would be listed again at every level below.
TEST(FolderTree, ATextWithANulNamesNoFolder)
{
    const fs::path root = fs::temp_directory_path() / ("folder_tree_nul_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "only");
    EXPECT_TRUE(bkit::SubfoldersDeepestFirst(root.string() + std::string("\0junk", 5)).empty());
    EXPECT_EQ(bkit::SubfoldersDeepestFirst(root.string()).size(), 1u);
    fs::remove_all(root);
}

TEST(FolderTree, CompareNoCaseFoldsLettersThenOrdersByBytes)
{
    EXPECT_LT(bkit::CompareNoCase("Tarkon_a.xdf", "Tarkon_B.xdf"), 0);
    EXPECT_GT(bkit::CompareNoCase("tarkon_c.xdf", "Tarkon_B.xdf"), 0);
    EXPECT_LT(bkit::CompareNoCase("ab", "ABC"), 0);
    EXPECT_NE(bkit::CompareNoCase("A", "a"), 0); // a total order
    EXPECT_EQ(bkit::CompareNoCase("same", "same"), 0);
}
