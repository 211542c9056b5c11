/*
 * Turns one chain of a project into converter entries and writes them out as a TKE file. A search
 * picks the chain, then its devices are checked and copied in chain order, each SVF device as an
 * input and each bypassed one as an IR length. The pre-scan then finds the lengths and MEM that
 * the conversion needs, before the output is opened. An error at any step returns ahead of the
 * commit, which comes last.
 */
#include "tools/tke/TSvf2Tke.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "platform/filewriter/AtomicFile.h"
#include "tools/tke/SvfToTke.h"

namespace {

std::string Text(const char* s)
{
    return s ? s : "";
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

XcfChain* SvfChain(XcfProject& project)
{
    // The first match wins, so a later chain with an SVF device is not looked at. Null devices are
    // passed over here but refused by the caller's loop.
    for (int i = 0; i < project.GetChainCount(); ++i) {
        XcfChain* chain = project.GetChain(i);
        if (!chain || Text(chain->GetComm()) == "ZEV")
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d)
            if (XcfChainDev* device = chain->GetDevice(d); device && Text(device->GetName()) == "JTAG-SVF")
                return chain;
    }
    return nullptr;
}

} // namespace

extern "C" int fnTSvf2Tke(XcfProject* project, const char* tkePath, const char* /*scratchDir*/, int, void*, int,
                          int, int /*sequentialEnableDisable*/, int /*deGlitch*/, int)
{
    if (!project || !tkePath || !*tkePath)
        return tke::kErrCommandLine;
    XcfChain* chain = SvfChain(*project);
    if (!chain)
        return kSvf2TkeNoForm;
    std::vector<tke::Entry> entries;
    tke::Settings settings;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        if (!device)
            return kSvf2TkeNoForm;
        const std::string name = Text(device->GetName());
        tke::Entry e;
        // Only a bypassed device is held to 0..1024; for an SVF device PreScan finds the length
        // from its first SIR.
        e.irLength = device->GetByPass()->GetInstrLen();
        if (name == "JTAG") {
            if (e.irLength < 0 || e.irLength > 1024)
                return kSvf2TkeNoForm;
            e.bypass = true;
        } else if (name == "JTAG-SVF") {
            e.path = Text(device->GetFile());
            const std::string vendor = Upper(Text(device->GetDeviceOption()->GetSVFVendor()));
            e.vendor = vendor == "ALTERA" ? 2 : vendor == "XILINX" ? 3 : 1;
            // The option holds MHz; the copy the engine hands over holds whole numbers.
            const double mhz = std::trunc(device->GetDeviceOption()->GetTCKFrequency());
            // A value of 2.7 is cut to 2 and gives 2000000 Hz; 0.5 is cut to 0, so the clock stays
            // 0 and counts as not given.
            if (mhz > 0 && mhz < 1e4) {
                e.clock = static_cast<long long>(mhz * 1e6);
                settings.frequencyGiven = true;
            }
        } else {
            return kSvf2TkeNoForm;
        }
        entries.push_back(e);
    }
    long mem = 0;
    std::string failed;
    if (int rc = tke::PreScan(tke::Program::Svf2Tke12, entries, settings, mem, failed); rc != tke::kOk)
        return rc;
    platform::AtomicFile file;
    if (!file.Open(tkePath))
        return tke::kErrOpen;
    long line = 0;
    const int rc =
        tke::ConvertTo(file.Stream(), tke::Program::Svf2Tke12, entries, settings, mem, [](const std::string&) {}, line);
    if (rc != tke::kOk)
        return rc;
    return file.Commit() ? 0 : tke::kErrScanLength;
}
