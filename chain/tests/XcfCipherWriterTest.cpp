/*
 * Exercises the enciphered output of XcfCodec against real files in a private directory. The
 * fixture reads one chain file into a project; the tests write that project through WriteChain or
 * a codec of their own, then judge the result by deciphering it with cx0714, by its permissions,
 * or by the exact directory listing from Entries. The listing is what reveals stray plain copies
 * and temporary files, so a test that creates another file in m_dir must add it to the expected
 * names.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"
#include "chain/cx0714.h"
#include "XcfTestSupport.h"

namespace {

namespace fs = std::filesystem;

class EncipheredChainFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Two random numbers in the name keep concurrent runs apart; a shared directory would
        // upset the exact listings.
        m_dir = fs::temp_directory_path() / ("xcfcipher-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_dir / "work");
        XcfCodec codec;
        const std::string fixture = std::string(TARKON_SOURCE_DIR) + "/chain/tests/data/full.xcf";
        ASSERT_GE(codec.InitXCFFile(fixture.c_str(), TARKON_BIN_DIR, "READ"), 0);
        ASSERT_EQ(codec.Read(), 0);
        codec.CloseFile();
        // The fixture keeps a project of its own because the codec that read it ends with SetUp.
        m_project = std::make_unique<XcfProject>(codec.GetXCF());
    }
    void TearDown() override
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Writes as the programs do, in the chosen mode; the codec's result.
    int WriteChain(const XcfProject& project, const fs::path& target, int enciphered, bool workingDir = true)
    {
        XcfCodec codec;
        if (workingDir)
            codec.SetWorkingDir((m_dir / "work").c_str());
        // A negative result is passed on, so a caller that expects 0 also notices a target that
        // could not be bound.
        int rc = codec.InitXCFFile(target.c_str(), TARKON_BIN_DIR, "WRITE");
        if (rc < 0)
            return rc;
        codec.UseDOM(0);
        codec.SetXCF(&project);
        codec.SetEncrypted(enciphered);
        return codec.Write();
    }
    std::vector<std::string> Entries(const fs::path& dir) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // The order of a directory_iterator is unspecified; without the sort the comparisons with
        // fixed lists would depend on the file system.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    std::unique_ptr<XcfProject> m_project;
};

TEST_F(EncipheredChainFile, DeciphersToExactlyThePlainWritersText)
{
    ASSERT_EQ(WriteChain(*m_project, m_dir / "plain.xcf", 0), 0);
    ASSERT_EQ(WriteChain(*m_project, m_dir / "enc.xcf", 1), 0);

    cx0714 cipher;
    EXPECT_TRUE(cipher.IsEncrypted((m_dir / "enc.xcf").c_str()));
    ASSERT_EQ(cipher.Dechipher((m_dir / "enc.xcf").c_str(), (m_dir / "dec.xcf").c_str(), true), 0);
    const std::string plain = xcftest::Slurp(m_dir / "plain.xcf");
    // Two empty files would compare equal, so the plain text must have content before the
    // comparison means anything.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(xcftest::Slurp(m_dir / "dec.xcf"), plain);
    // No plain copy in the working directory, no temporary file beside the target.
    EXPECT_TRUE(Entries(m_dir / "work").empty());
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"dec.xcf", "enc.xcf", "plain.xcf", "work"}));
}

TEST_F(EncipheredChainFile, IsNotReadAsAChainFile)
{
    ASSERT_EQ(WriteChain(*m_project, m_dir / "enc.xcf", 1), 0);
    XcfCodec codec;
    // Binding the enciphered file succeeds; the refusal comes from Read.
    ASSERT_GE(codec.InitXCFFile((m_dir / "enc.xcf").c_str(), TARKON_BIN_DIR, "READ"), 0);
    EXPECT_LT(codec.Read(), 0);
}

TEST_F(EncipheredChainFile, HoldingKeysMakesItReadableByItsOwnerOnly)
{
    ASSERT_EQ(WriteChain(*m_project, m_dir / "keys.xcf", 1), 0);
    EXPECT_EQ(fs::status(m_dir / "keys.xcf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    XcfProject noKeys;
    noKeys.SetComment("no keys here");
    noKeys.NewChain()->NewDevice()->SetName("XC2C64A");
    // The umask decides the mode of a file without keys: with 022, 0666 becomes 0644. It belongs
    // to the whole process, so it is put back before the ASSERT, which would leave the test early.
    const mode_t old = ::umask(022);
    const int rc = WriteChain(noKeys, m_dir / "open.xcf", 1);
    ::umask(old);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(fs::status(m_dir / "open.xcf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(EncipheredChainFile, NeedsNoWorkingDirectory)
{
    ASSERT_EQ(WriteChain(*m_project, m_dir / "enc.xcf", 1, false), 0);
    cx0714 cipher;
    EXPECT_EQ(cipher.Dechipher((m_dir / "enc.xcf").c_str(), (m_dir / "dec.xcf").c_str(), false), 0);
    // No plain file is written here to compare with, so the root element's opening stands as proof
    // of readable text.
    EXPECT_NE(xcftest::Slurp(m_dir / "dec.xcf").find("<qorXCF version="), std::string::npos);
}

TEST_F(EncipheredChainFile, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    const fs::path target = m_dir / "taken.xcf";
    XcfCodec codec;
    // The target is bound while its name is still free; the directory takes the name between this
    // call and Write.
    ASSERT_GE(codec.InitXCFFile(target.c_str(), TARKON_BIN_DIR, "WRITE"), 0);
    codec.SetXCF(m_project.get());
    codec.SetEncrypted(1);
    // A directory takes the target's place: everything is enciphered and
    // written, the final rename fails.
    fs::create_directories(target);
    EXPECT_EQ(codec.Write(), XcfCodec::kErrOutput);
    EXPECT_GT(codec.GetErrorHandler()->GetNumberOfErrorOccured(), 0);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"taken.xcf", "work"}));
}

TEST_F(EncipheredChainFile, WithoutAProjectNothingIsWritten)
{
    {
        // The inner scope closes the stream, so the old contents are on disk before the codec
        // binds the file.
        std::ofstream old(m_dir / "old.xcf");
        old << "old contents";
    }
    XcfCodec codec;
    ASSERT_GE(codec.InitXCFFile((m_dir / "old.xcf").c_str(), TARKON_BIN_DIR, "WRITE"), 0);
    codec.SetEncrypted(1);
    EXPECT_EQ(codec.Write(), XcfCodec::kErrNoProject);
    // Neither binding the file for writing nor the refused Write may truncate what was there.
    EXPECT_EQ(xcftest::Slurp(m_dir / "old.xcf"), "old contents");
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"old.xcf", "work"}));
}

} // namespace
