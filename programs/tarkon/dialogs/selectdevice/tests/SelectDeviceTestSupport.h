#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace dialogstest {

inline std::string DataFile(const std::string& name)
{
    return std::string(DIALOGS_TEST_DATA) + "/" + name;
}

// The database of an XDF file (the DTD of the source tree).
inline std::unique_ptr<DeviceList> ReadXdf(const std::string& path)
{
    XdfCodec codec;
    int rc = codec.InitXDFFile(path.c_str(), TARKON_SOURCE_DIR "/data", "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    EXPECT_GE(rc, 0) << path;
    return rc >= 0 && codec.GetDeviceList() ? std::make_unique<DeviceList>(codec.GetDeviceList()) : nullptr;
}

// A shell whose database is the Select Device fixture.
struct DatabaseShell {
    DatabaseShell() { shell.context.g_pDeviceList = ReadXdf(DataFile("SelectDevices.xdf")); }
    std::vector<std::string> Boxes() const { return shell.ui.Texts("box"); }
    shelltest::TestShell shell;
};

} // namespace dialogstest
