#pragma once

// What the file tools' tests share: a shell with a device database, an
// Orbit JEDEC file of a chosen pattern, and a Rovip bitstream written by the
// suite's own bitstream writer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataconv/tests/BitTestSupport.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace filetoolstest {

namespace fs = std::filesystem;
inline const std::string kSource = TARKON_SOURCE_DIR;

// The shell with the program's database (the Orbit CPLDs among it).
struct ProgramDatabase {
    ProgramDatabase()
    {
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "ErrorList.txt"})
            fs::copy_file(kSource + "/data/" + f, shell.folder.File(f));
        fs::copy(kSource + "/data/DataBase", shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        shell.UseLog();
        loaded = tarkon::LoadStartupDeviceDatabase(shell.context);
    }
    shelltest::TestShell shell;
    int loaded = -1;
};

// The shell with the bitstream conversion tests' devices (RV-T8 with its
// persistent fuses among them).
struct BitstreamDatabase {
    BitstreamDatabase()
    {
        shell.UseLog();
        XdfCodec codec;
        const std::string dtd = kSource + "/data";
        if (codec.InitXDFFile(jedtest::Data("BitstreamDevices.xdf").c_str(), dtd.c_str(), "READ") >= 0 &&
            codec.Read() == 0 && codec.GetDeviceList())
            shell.context.g_pDeviceList = std::make_unique<DeviceList>(codec.GetDeviceList());
        codec.CloseFile();
    }
    // The design of RV-T8 as the writer makes it, in the test's folder.
    std::string Bitstream(const char* type, const char* name = "design")
    {
        DeviceInfo* d = shell.context.g_pDeviceList->GetDeviceWithName("RV-T8");
        auto design = bittest::Design(*d, 23);
        const std::string path = bittest::Write(*d, *design, shell.folder.Path(), type, "Program", name);
        return path;
    }
    shelltest::TestShell shell;
};

// A JEDEC fuse file of `fuses` fuses, fuse i set when pattern(i), with its
// fuse checksum and transmission checksum.
template <typename Pattern>
std::string WriteJedec(const std::string& path, int fuses, Pattern pattern)
{
    std::string body = "\x02Test design*\nQF" + std::to_string(fuses) + "*\nF0*\n";
    std::uint16_t fuseSum = 0;
    for (int line = 0; line < fuses; line += 64) {
        char address[16];
        std::snprintf(address, sizeof address, "L%05d ", line);
        body += address;
        for (int i = line; i < fuses && i < line + 64; ++i)
            body += pattern(i) ? '1' : '0';
        body += "*\n";
    }
    for (int i = 0; i < fuses; i += 8) {
        unsigned word = 0;
        for (int b = 0; b < 8 && i + b < fuses; ++b)
            word |= (pattern(i + b) ? 1u : 0u) << b;
        fuseSum = static_cast<std::uint16_t>(fuseSum + word);
    }
    char c[16];
    std::snprintf(c, sizeof c, "C%04X*\n", fuseSum);
    body += c;
    body += '\x03';
    std::uint16_t sum = 0;
    for (const unsigned char ch : body)
        sum = static_cast<std::uint16_t>(sum + ch);
    char t[8];
    std::snprintf(t, sizeof t, "%04X", sum);
    shelltest::WriteText(path, body + t);
    return path;
}

} // namespace filetoolstest
