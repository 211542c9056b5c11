#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/BFile.h"
#include "base/DataFileReads.h"
#include "base/WholeFile.h"
#include "base/tests/NonRegularFiles.h"

namespace {

TEST(WholeFile, OnlyRegularFilesAreRead)
{
    bkittest::NonRegularFiles nonRegular;
    for (const std::string& path : nonRegular.Paths()) {
        std::string text = "kept";
        EXPECT_EQ(bkit::ReadRegularFile(path, text, 1 << 20), bkit::WholeFile::kNotRegular) << path;
        EXPECT_EQ(text, "kept") << path;
        EXPECT_FALSE(bkit::ReadWholeFile(path, text)) << path;
    }
    std::string text;
    EXPECT_EQ(bkit::ReadRegularFile(nonRegular.Dir() + "/missing", text, 10), bkit::WholeFile::kCannotOpen);
}

TEST(WholeFile, AFileAboveItsCapIsRefusedAndOneAtItIsRead)
{
    bkittest::NonRegularFiles nonRegular;
    const std::string path = nonRegular.Dir() + "/f.txt";
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    std::string text;
    EXPECT_EQ(bkit::ReadRegularFile(path, text, 99), bkit::WholeFile::kTooLarge);
    EXPECT_EQ(text, "");
    EXPECT_EQ(bkit::WholeFileProblem(bkit::WholeFile::kTooLarge, 99), "is larger than 99 bytes");
    ASSERT_EQ(bkit::ReadRegularFile(path, text, 100), bkit::WholeFile::kRead);
    EXPECT_EQ(text, std::string(100, 'x'));
    EXPECT_FALSE(bkit::ReadWholeFile(path, text, 50));
}

// A regular file whose size says less than it holds (as those of /proc do,
// and as one being written does) is read to its end, or refused past the cap.
TEST(WholeFile, AFileLongerThanItsSizeIsReadToItsEndOrTheCap)
{
    std::string text;
    ASSERT_EQ(bkit::ReadRegularFile("/proc/self/status", text, 1 << 20), bkit::WholeFile::kRead);
    EXPECT_EQ(text.rfind("Name:", 0), 0u);
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
    EXPECT_EQ(bkit::ReadRegularFile("/proc/self/status", text, 16), bkit::WholeFile::kTooLarge);
}

// The steps of a run that each read one data file read it from the disk
// once while it stays as it was; a file changed meanwhile, or written just
// now with the same size, is read as it stands.
TEST(WholeFile, ADataFileThatStaysAsItWasIsReadFromTheDiskOnce)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("bkit03-data-" + std::to_string(::getpid()) + ".jed");
    std::ofstream(file, std::ios::binary) << "QF8*L0 01010101*";
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const unsigned long before = bkit::DataFileDiskReads();
    std::string text;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(bkit::ReadDataFile(file.string(), text, 1 << 20), bkit::WholeFile::kRead);
        EXPECT_EQ(text, "QF8*L0 01010101*");
    }
    EXPECT_EQ(bkit::DataFileDiskReads() - before, 1u);
    EXPECT_EQ(bkit::ReadDataFile(file.string(), text, 4), bkit::WholeFile::kTooLarge) << "the caller's cap holds";

    for (const char* now : {"QF8*L0 10101010*", "QF8*L0 11110000*"}) {
        std::ofstream(file, std::ios::binary) << now;
        ASSERT_EQ(bkit::ReadDataFile(file.string(), text, 1 << 20), bkit::WholeFile::kRead);
        EXPECT_EQ(text, now);
    }
    fs::remove(file);
    EXPECT_EQ(bkit::ReadDataFile(file.string(), text, 1 << 20), bkit::WholeFile::kCannotOpen);
}

} // namespace
