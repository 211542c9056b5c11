// The data file check by the kind of file its last extension names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"

namespace {

const std::string kJedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";

class DataFileCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        p.Choose("sf256");
        ASSERT_NE(p.panel->Project(), nullptr);
    }
    int Check(const std::string& file)
    {
        XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
        d->SetFile(file.c_str());
        return p.panel->CheckDeviceDataFile(d);
    }
    kestradtest::Panel p;
};

TEST_F(DataFileCheck, TheExampleJedecFilePassesWithItsChecksumAndTime)
{
    EXPECT_EQ(Check(kJedec), 0) << p.Pane();
    EXPECT_EQ(p.panel->m_strDataFileChecksum.substr(0, 2), "0x");
    EXPECT_EQ(p.panel->m_strDataFileChecksum.size(), 6u);
    EXPECT_FALSE(p.panel->m_strDataFileTime.empty());
}

TEST_F(DataFileCheck, AJedecFileInAFolderNamedLikeABitstreamIsStillJedec)
{
    const std::string folder = p.shell.folder.File("board.BIT");
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/u3.jed";
    std::filesystem::copy_file(kJedec, copy);
    EXPECT_EQ(Check(copy), 0) << p.Pane();
}

struct RefusalCase {
    const char* name;
    const char* file;
    const char* message;
};

const RefusalCase refusals[] = {
    {"MissingJedec", "none.jed", "cannot be found"},
    {"IscForAFamilyWithoutIsc", "none.isc", "Data File invalid."},
    {"MissingBitstream", "none.bit", "cannot be found"},
};

class DataFileRefusals : public DataFileCheck, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DataFileRefusals, AreReportedAndFail)
{
    EXPECT_LT(Check(p.shell.folder.File(GetParam().file)), 0);
    EXPECT_NE(p.Pane().find(GetParam().message), std::string::npos) << p.Pane();
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileRefusals, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileCheck, AnEmptyNamePasses)
{
    EXPECT_EQ(Check(""), 0);
}

} // namespace
