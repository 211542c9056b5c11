#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "platform/filewriter/AtomicFile.h"
#include "base/Blanks.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"

namespace dialogs {

namespace {

constexpr const char* kViewerFailed = "Error launching external text editor to view file.\r\n";

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::string Line(const std::string& text)
{
    return text + "\r\n";
}

int Refuse(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    return -1;
}

std::string Format(const char* format, const std::string& path)
{
    std::vector<char> out(path.size() + 160);
    std::snprintf(out.data(), out.size(), format, path.c_str());
    return out.data();
}

// The status of a named file: 0 a file, 1 none, 2 a directory.
int Status(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 1;
    return S_ISDIR(st.st_mode) ? 2 : 0;
}

void TakeFuses(const DeviceInfo& device, std::unique_ptr<DeviceInfo>& own, std::uint64_t bits)
{
    if (bits == device.GetFuseNumber())
        return;
    if (!own)
        own = std::make_unique<DeviceInfo>(&device);
    own->SetFuseNumber(static_cast<std::uint32_t>(bits));
}

int View(tarkon::ShellContext& context, const std::string& file, const ViewerStart& start)
{
    if (start("xdg-open", {file}) > 0)
        return 0;
    DisplayMessageBox(context, kViewerFailed);
    DisplayMessage(context, kViewerFailed);
    return -1;
}

} // namespace

bool RefusedInUse(tarkon::ShellContext& context, const std::string& target)
{
    const std::string refused = platform::AtomicFile::InUse(target);
    if (refused.empty())
        return false;
    DisplayMessageBox(context, "Error:  " + refused + "\r\n");
    return true;
}

ViewerStart DefaultViewerStart()
{
    return [](const std::string& program, const std::vector<std::string>& args) {
        return rules::StartProcess(program, args, "");
    };
}

int CheckConverterDataFile(tarkon::ShellContext& context, const std::string& deviceName, const std::string& file,
                           std::unique_ptr<DeviceInfo>& own)
{
    if (file.empty())
        return 0;
    const DeviceList* db = context.g_pDeviceList.get();
    const DeviceInfo* device = db ? db->GetDeviceWithCodeName(deviceName.c_str()) : nullptr;
    const bool bitstream = Contains(file, ".BIT") || Contains(file, ".bit");
    const bool ascii = !bitstream && (Contains(file, ".RBT") || Contains(file, ".rbt") || Contains(file, ".MSK") ||
                                      Contains(file, ".msk"));
    const int status = Status(file);
    if (bitstream || ascii) {
        if (status == 1)
            return Refuse(context, Line("Data file cannot be found."));
        if (status == 2)
            return Refuse(context, Line("File name given is a directory."));
        if (!device)
            return Refuse(context, Line("Invalid Device."));
        std::uint64_t bits = 0;
        if (bitstream) {
            if (::access(file.c_str(), R_OK) != 0)
                return Refuse(context, Format("File %s is invalid for this device.\r\n", file));
            struct stat st {};
            ::stat(file.c_str(), &st);
            bits = static_cast<std::uint64_t>(st.st_size) * 8;
        } else {
            unsigned long counted = 0;
            DeviceInfo copy(device);
            if (RBTCheck(file.c_str(), &copy, counted) < 0)
                return Refuse(context, Format("File %s: is Invalid for this device.\r\n", file));
            bits = counted;
        }
        TakeFuses(*device, own, bits);
        return 0;
    }
    if (status == 1)
        return Refuse(context, Line("JEDEC file cannot be found."));
    if (status == 2)
        return Refuse(context, Line("File name given is a directory."));
    if (device && GetJEDEC_Encrypted(file.c_str()) > 0)
        return Refuse(context, Format("File %s is encrypted.\r\nThe operation is not supported in this version.\r\n", file));
    const unsigned long fuses = ues_edit_read_num(file.c_str());
    // No QF field, no file or no STX: nothing to convert.
    if (fuses == 0 || fuses == static_cast<unsigned long>(-1) || fuses == static_cast<unsigned long>(-4))
        return Refuse(context, Line("JEDEC file is invalid"));
    if (device) {
        const unsigned long expected = device->GetFuseNumber();
        // Two parts whose JEDEC files carry more fuses than their maps.
        const bool known = (fuses == 5892 && expected == 5828) || (fuses == 4988064 && expected == 4982712);
        if (!known && fuses != expected) {
            char text[512];
            std::snprintf(text, sizeof text, "File %s\r\n\t%s\r\nFuseMap Number: File %ld Device %ld", file.c_str(),
                          "JEDEC file is invalid for this device", fuses, expected);
            return Refuse(context, Line(text));
        }
    }
    std::uint16_t computed = 0;
    std::uint16_t stored = 0;
    if (ValidTransmissionChecksum(file.c_str(), computed, stored) == 0) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Note: file %s: Transmission Checksum does not match. \nExpected: 0x%04X  In File: 0x%04X.\r\n",
                      file.c_str(), computed, stored);
        DisplayMessageBox(context, text);
    }
    return 0;
}

int ViewIscDataFile(tarkon::ShellContext& context, const std::string& file, const ViewerStart& start)
{
    if (file.empty())
        return 0;
    return View(context, file, start);
}

int ViewCompareReport(tarkon::ShellContext& context, const std::string& report, const ViewerStart& start,
                      const FileToolTexts& texts)
{
    if (::access(report.c_str(), R_OK) != 0) {
        const std::string text = "\r\nError opening Report file\r\n" + report + ".\r\n" + texts.reportNotOpened + "\r\n";
        DisplayMessageBox(context, text);
        DisplayMessage(context, text);
        return -1;
    }
    return View(context, report, start);
}

int InitCompactSelection(tarkon::ShellContext& context, CompactSelection& s)
{
    auto refuse = [&context](const char* text) {
        const std::string line = Line(text);
        DisplayMessageBox(context, line);
        DisplayMessage(context, line);
        return 0;
    };
    auto choose = [](const std::vector<std::string>& list, std::string& chosen) {
        if (chosen.empty()) {
            chosen = list.empty() ? "" : list.front();
            return !list.empty();
        }
        chosen = std::string(bkit::TrimSpace(chosen));
        for (const std::string& entry : list)
            if (entry == chosen)
                return true;
        return false;
    };
    const DeviceList* db = context.g_pDeviceList.get();
    s.families.clear();
    s.devices.clear();
    s.packages.clear();
    for (int i = 0; db && i < db->GetFamilyCount(); ++i)
        if (const FamilyList* f = db->GetFamily(i); f && db->GetISCReleasewfamilyName(f->GetName()) != 0)
            s.families.push_back(f->GetName() ? f->GetName() : "");
    if (!choose(s.families, s.family))
        return refuse("Device Family is not valid.");
    const FamilyList* family = db->GetFamily(s.family.c_str());
    if (!family)
        return refuse("Device Family is not valid.");
    for (int i = 0; i < family->GetDeviceCount(); ++i) {
        const DeviceInfo* d = family->GetDevice(i);
        if (!d || !d->GetCodeName())
            return refuse("Device is not valid.");
        s.devices.push_back(d->GetCodeName());
    }
    if (!choose(s.devices, s.device))
        return refuse("Device is not valid.");
    const DeviceInfo* device = family->GetDeviceWithCodeName(s.device.c_str());
    if (!device)
        return refuse("Device is not valid.");
    const PackageList* packages = device->GetDevicePackage();
    if (!packages)
        return refuse("Device Package is not valid.");
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* p = packages->GetPackage(i);
        if (!p || !p->GetType())
            return refuse("Device Package is not valid.");
        s.packages.push_back(p->GetType());
    }
    const bool given = !s.package.empty();
    if (!choose(s.packages, s.package))
        return refuse(given ? "Device is not valid." : "Device Package is not valid.");
    const Package* package = packages->GetPackage(s.package.c_str());
    if (!package)
        return refuse("Device Package is not valid.");
    s.description = package->GetPON() ? package->GetPON() : "";
    return 1;
}

} // namespace dialogs
