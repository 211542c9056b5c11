#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace genbsdltest {

inline const std::string kData = GENBSDL_TEST_DATA;
inline const std::string kSb24 = std::string(TARKON_SOURCE_DIR) + "/examples/sb24.bsm";

// A shell with the simulated board's device database and the BSDL reader's
// message catalogue, the test's files in a folder of their own.
class GenBsdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string data = std::string(TARKON_SOURCE_DIR) + "/data/";
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt", "PackagePinMap.dat"})
            fs::copy_file(data + f, shell.folder.File(f));
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(data + "DataBase/Tarkon_Sim.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
    }
    // A copy of a fixture in the test's folder.
    std::string Copy(const std::string& from, const std::string& name)
    {
        const std::string to = shell.folder.File(name);
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    std::vector<std::string> Boxes() const { return shell.ui.Texts("box"); }

    shelltest::TestShell shell;
};

} // namespace genbsdltest
