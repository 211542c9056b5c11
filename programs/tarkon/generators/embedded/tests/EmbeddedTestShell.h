#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

// What the embedded pair dialogs' tests share: a shell with the suite's
// synthetic slave-SPI and I2C parts, their chain projects, and stand-ins
// for the outside programs that record their arguments.
namespace embeddedtest {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

inline const std::string kSource = TARKON_SOURCE_DIR;

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& text, bool executable = false)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable)
        fs::permissions(path, fs::perms::owner_all);
}

// A program that writes its arguments, one a line, to record and exits
// with code.
inline void StandIn(const std::string& path, const std::string& record, int code)
{
    WriteFile(path,
              // Written aside and renamed, so that a waiting test never
              // reads the record half written.
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".part'\nmv '" +
                  record + ".part' '" + record + "'\nexit " + std::to_string(code) + "\n",
              true);
}

// The shell with the database of the embedded parts loaded.
struct EmbeddedShell {
    EmbeddedShell()
    {
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "ErrorList.txt"})
            fs::copy_file(kSource + "/data/" + f, shell.folder.File(f));
        const std::string db = shell.context.g_strDatabaseDir;
        fs::create_directories(db + "/Algorithms");
        fs::copy_file(kSource + "/data/DataBase/Tarkon_Embedded.xdf", db + "/Tarkon.xdf");
        for (const char* t : {"SimSspi.tpl", "SimI2c.tpl"})
            fs::copy_file(kSource + "/data/DataBase/Algorithms/" + t, db + "/Algorithms/" + t);
        shell.UseLog();
        loaded = tarkon::LoadStartupDeviceDatabase(shell.context);
    }
    shelltest::TestShell shell;
    int loaded = -1;
};

// A chain of devices parts of one record, each with its access mode and
// data file.
inline std::unique_ptr<XcfProject> PartProject(const char* operation, const char* name, const char* family,
                                               const char* pon, const char* accessMode, const std::string& dataFile,
                                               int devices = 1)
{
    auto project = std::make_unique<XcfProject>();
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    for (int i = 0; i < devices; ++i) {
        XcfChainDev* d = chain->NewDevice();
        d->SetPos(static_cast<uint16_t>(i + 1));
        d->SetName(name);
        d->SetFamily(family);
        d->SetVendor("Tarkon");
        d->SetPackage("SIM8");
        d->SetPON(pon);
        d->SetOperation(operation);
        d->SetFile(dataFile.c_str());
        d->GetDeviceOption()->SetAccessMode(accessMode);
    }
    return project;
}

// Waits a little for a program started without waiting to leave its record.
inline std::string WaitForRecord(const std::string& path)
{
    // A started program may take its time on a loaded machine.
    for (int i = 0; i < 1500 && !fs::exists(path); ++i)
        ::usleep(20000);
    return shelltest::ReadText(path);
}

} // namespace embeddedtest
