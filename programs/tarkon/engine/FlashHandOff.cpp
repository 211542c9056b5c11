// The flash programmer's hand-off in the sequential path, and the flash
// detection by trial: every SPI flash of the database handed to the loader
// in turn until the loader download accepts one.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"
#include "vecscript/VecScript.h"

using engine::Text;

namespace {

// Whole strings are compared, case included, so an operation has to match one of the four exactly.
// The callers put both the loader device's operation and the flash's own through it, which is why
// the plain "Bypass" stands beside the flash forms.
bool IsFlashBypass(const std::string& op)
{
    return op == "Bypass" || op == "SPI Flash Bypass" || op == "SPI MRAM Bypass" || op == "SPI Flash Background Bypass";
}

std::string DeviceHeader(const XcfChainDev* device)
{
    return "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) + ": " +
           Text(device->GetOperation()) + "\r\n";
}

// The candidates: the database without the families that are not SPI
// flashes, and without the MRAM ones.
std::unique_ptr<DeviceList> Candidates(const DeviceList& database)
{
    // The deletions below go to this list and not to the database passed in, which is const here.
    auto list = std::make_unique<DeviceList>(&database);
    // Goes from the last family down: a deletion at f then moves no family that is still to be
    // looked at.
    for (int f = list->GetFamilyCount() - 1; f >= 0; --f) {
        const std::string name = Text(list->GetFamily(f)->GetName());
        // The test is on the name and is case-sensitive: a family named "SPI Serial Flash" stays,
        // while "SPI MRAM" and a name without "SPI" go.
        if (name.find("SPI") == std::string::npos || name.find("MRAM") != std::string::npos)
            list->DeleteFamily(f);
    }
    return list;
}

// Fills a flash entry for one trial from the database record. The files stay empty and both
// addresses 0, as the trial brings no data of its own. One flash is set, so that RunLoaderFlash
// makes a single round and PrepareFlashOf leaves the QorEN and TRST lines as they are.
void Describe(XcfFlashDevice& flash, const DeviceInfo& candidate, const std::string& operation)
{
    flash.SetName(candidate.GetCodeName());
    flash.SetFamilyName(candidate.GetFamily());
    flash.SetVendor(candidate.GetVendor());
    flash.SetOperation(operation.c_str());
    flash.SetAddressBase(0);
    flash.SetEndAddress(0);
    flash.SetReadBackFile("");
    flash.SetFile("");
    flash.SetDeviceSize(candidate.GetFuseNumber());
    const PackageList* packages = candidate.GetDevicePackage();
    // A record without a package list, or without a first package, gives an empty PON.
    const Package* package = packages != nullptr ? packages->GetPackage(0) : nullptr;
    flash.SetPON(package != nullptr ? package->GetPON() : "");
    flash.SetNumberFlash(1);
    flash.SetDeviceID(candidate.GetjtagDeviceID());
    flash.SetReinitialize(false);
    flash.SetSecure(false);
}

// The number counts matches from 1. The unit depends on the size: 512 is printed as "512 Kbits",
// while 64 gives "64 Mbits". Very long names are cut at the end of the buffer.
std::string FoundText(int number, const DeviceInfo& candidate)
{
    const unsigned size = candidate.GetFuseNumber();
    char text[512];
    std::snprintf(text, sizeof text,
                  "\r\nSPI Flash Device #%d :\r\nVendor:%s\r\nName:%s\r\nDevice ID:0x%X\r\nSize:%u %s\r\nFamily:%s\r\n",
                  number, Text(candidate.GetVendor()).c_str(), Text(candidate.GetCodeName()).c_str(),
                  candidate.GetjtagDeviceID(), size, size == 512 ? "Kbits" : "Mbits",
                  Text(candidate.GetFamily()).c_str());
    return (number > 1 ? "\r\nOR" : "") + std::string(text);
}

} // namespace

// A candidate is put into the loader as its flash and run through download(), which the callers
// bind to the one-index or the whole-project download. The search goes on after a match, so
// several records that answer alike are listed one after another. Returns 0 if at least one
// matched, otherwise kFailed.
int ChainEngine::DetectFlashByTrial(XcfChainDev* programmer, const std::string& operation,
                                    const std::function<int()>& download)
{
    if (m_context.g_pDeviceList == nullptr)
        return engine::kFailed;
    const std::unique_ptr<DeviceList> candidates = Candidates(*m_context.g_pDeviceList);
    int found = 0;
    for (int f = 0; f < candidates->GetFamilyCount(); ++f) {
        FamilyList* family = candidates->GetFamily(f);
        for (int d = 0; d < family->GetDeviceCount(); ++d) {
            // Asked again in each round before the loader is used; a device that is no flash
            // programmer, or has no loader, ends the search as failed.
            XcfFPGALoader* loader = IsFlashProgrammerDevice(programmer) ? programmer->GetFPGALoader() : nullptr;
            if (loader == nullptr)
                return engine::kFailed;
            const DeviceInfo* candidate = family->GetDevice(d);
            XcfFlashDevice description;
            Describe(description, *candidate, operation);
            loader->SetFlashDeviceInfo(&description);
            // Just the low byte is passed on: 0x1234 would go out as 0x34. An ID of 0 means that
            // the record has none to set.
            if (candidate->GetqorDeviceID() != 0)
                fnVgSetVendorID(static_cast<unsigned char>(candidate->GetqorDeviceID() & 0xFF));
            // 0 is the sole sign of a match. LoaderDevice starts a flash programmer with result 1,
            // so a candidate that was passed over without a script run is not counted as found.
            if (download() == 0)
                DisplayMessage(m_context, FoundText(++found, *candidate));
        }
    }
    // The loader is left with a placeholder, not with the last candidate tried. LoaderDevice
    // passes over a flash named "Unknown", so a later download of the whole project does not run
    // this one.
    if (XcfFPGALoader* loader = programmer->GetFPGALoader()) {
        XcfFlashDevice unknown;
        unknown.SetName("Unknown");
        unknown.SetFamilyName("");
        unknown.SetVendor("");
        unknown.SetOperation(operation.c_str());
        unknown.SetPON("");
        unknown.SetDeviceID(0);
        loader->SetFlashDeviceInfo(&unknown);
    }
    if (found == 0) {
        DisplayMessage(m_context, "No Flash Device Detected.\r\nPlease check your connection or the CPLD/FPGA setup.\r\n");
        return engine::kFailed;
    }
    DisplayMessage(m_context, "\r\n" + std::to_string(found) +
                                  (found == 1 ? " Flash Device Detected.\r\n" : " Flash Devices Detected.\r\n"));
    return 0;
}

// The flash step after a good repetition of the loader's own device, or
// in its place when the loader device is passed over: 0 or more, or a
// failure that ends the run.
int ChainEngine::FlashProgrammerStep(int chainIndex, int deviceIndex)
{
    StopProgress();
    // The start time is kept over the step and put back after a good result, so the device's time
    // still counts from its own beginning.
    const long long start = m_deviceStart;
    XcfChainDev* programmer = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    const std::string operation = Text(programmer->GetOperation());
    int result = 0;
    if (!IsScanInst(operation.c_str())) {
        // The index is looked up in each chain of the project, not just in the one at chainIndex.
        result = FPGALoaderChainDownload(deviceIndex);
    } else {
        // PrepareFlashOf prints no device line for a scan operation, so the header comes from
        // here, once for the whole row of trials.
        DisplayMessage(m_context, DeviceHeader(programmer));
        result = DetectFlashByTrial(programmer, operation, [&] { return FPGALoaderChainDownload(deviceIndex); });
    }
    if (result < 0) {
        m_run.endRunWithErrors = true;
        return result;
    }
    m_deviceStart = start;
    m_run.flashProgrammerInChain = false;
    return result;
}

// The prologue of a flash programmer with a loader; kGoOn sends the
// loader's own device to the repetitions in the programmer's place.
engine::Flow ChainEngine::RouteFlashProgrammer(int chainIndex, int deviceIndex, int& result, bool& repetitions)
{
    XcfChainDev* programmer = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    XcfFPGALoader* loader = programmer->GetFPGALoader();
    m_run.flashProgrammerInChain = true;
    // An "Uploaded" programmer goes straight to its flash, without the loader device's own
    // operation. Where PROG is connected, it is first pulled low and then released high.
    if (Text(programmer->GetOperation()) == "Uploaded") {
        if (m_run.progConnected) {
            jtagSetPROG(LOW);
            fnSetBufferAcess();
            jtagSetPROG(HIGH);
            fnSetBufferAcess();
        }
        result = FlashProgrammerStep(chainIndex, deviceIndex);
        return engine::Flow::kEndDevice;
    }
    XcfChainDev* cpld = loader->GetCPLDDeviceInfo();
    // Messages give a device's chain position, so the loader device takes over that of the
    // programmer it stands in for.
    if (cpld != nullptr)
        cpld->SetPos(programmer->GetPos());
    // With no loader device, one named "N/A" or one in bypass there is nothing to repeat: the
    // flash step runs at once and supplies the result.
    if (cpld == nullptr || Text(cpld->GetName()) == "N/A" || IsFlashBypass(Text(cpld->GetOperation()))) {
        result = FlashProgrammerStep(chainIndex, deviceIndex);
        return engine::Flow::kEndDevice;
    }
    const XcfFlashDevice* flash = loader->GetFlashDeviceInfo();
    // With the flash passed over, the loader device is not run either, and result keeps the
    // caller's value.
    if (flash != nullptr && IsFlashBypass(Text(flash->GetOperation())))
        return engine::Flow::kEndDevice;
    DisplayMessage(m_context, "\r\nDevice" + std::to_string(programmer->GetPos()) + " " +
                                  Text(programmer->GetName()) + ": " + Text(cpld->GetName()) + ": " +
                                  Text(cpld->GetOperation()) + "\r\n");
    WriteLogMessage(m_context, "File Name: " + Text(cpld->GetFile()) + "\r\n\r\n");
    m_routedDevice = cpld;
    repetitions = true;
    return engine::Flow::kGoOn;
}

// The turbo pre-pass of a flash programmer: the loader takes the whole run
// over when its own device is passed over. kNotHandedOff when the loader
// device goes on through the turbo passes in the programmer's place;
// otherwise the download's result.
int ChainEngine::TurboFlashHandOff(int chainIndex, int deviceIndex)
{
    XcfChainDev* programmer = m_view.m_pProject->GetChain(chainIndex)->GetDevice(deviceIndex);
    XcfFPGALoader* loader = programmer->GetFPGALoader();
    const XcfChainDev* cpld = loader->GetCPLDDeviceInfo();
    const XcfFlashDevice* flash = loader->GetFlashDeviceInfo();
    const bool uploaded = Text(programmer->GetOperation()) == "Uploaded";
    // Wider than the test in RouteFlashProgrammer: a loader device marked "Uploaded" and a
    // bypassed flash lead to the take-over here as well.
    const bool takesOver = uploaded || cpld == nullptr || Text(cpld->GetName()) == "N/A" ||
                           IsFlashBypass(Text(cpld->GetOperation())) || Text(cpld->GetOperation()) == "Uploaded" ||
                           (flash != nullptr && IsFlashBypass(Text(flash->GetOperation())));
    if (!takesOver)
        return kNotHandedOff;
    StopProgress();
    // Cleared so that TurboFlashStep returns at once and does not download the flash a second
    // time.
    m_run.flashProgrammerInChain = false;
    if (m_run.progConnected) {
        jtagSetPROG(LOW);
        fnSetBufferAcess();
        jtagSetPROG(HIGH);
        fnSetBufferAcess();
    }
    // The scan is read from the flash's own operation, whereas the sequential path reads the
    // programmer's. A trial here goes through FPGALoaderDownload, and so over the flash
    // programmers of the whole project.
    if (!uploaded && flash != nullptr && IsScanInst(flash->GetOperation())) {
        DisplayMessage(m_context, DeviceHeader(programmer));
        return DetectFlashByTrial(programmer, Text(flash->GetOperation()), [&] { return FPGALoaderDownload(); });
    }
    return FPGALoaderDownload();
}

// After the turbo passes: the flash programmers whose flash is to be found
// are tried one by one, then every flash programmer downloaded at once.
int ChainEngine::TurboFlashStep(XcfProject* project)
{
    if (!m_run.flashProgrammerInChain)
        return 0;
    m_run.flashProgrammerInChain = false;
    int count = 0;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!IsFlashProgrammerDevice(device) || device->GetFPGALoader() == nullptr)
                continue;
            const std::string operation = Text(device->GetOperation());
            if (!IsScanInst(operation.c_str())) {
                // Flashes with an ordinary operation are just counted, as one download at the end
                // serves them together.
                ++count;
                continue;
            }
            DisplayMessage(m_context, DeviceHeader(device));
            const int found =
                DetectFlashByTrial(device, operation, [this, d] { return FPGALoaderChainDownload(d); });
            // A failed detection returns before the counted devices are downloaded.
            if (found < 0)
                return found;
        }
    }
    // With two ordinary programmers and one detected, count is 2 and a single download runs both;
    // the third is passed over because its trial left the flash named "Unknown".
    return count > 0 ? FPGALoaderDownload() : 0;
}
