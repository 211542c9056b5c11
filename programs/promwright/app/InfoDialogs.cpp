/*
 * Turns the device database into plain strings for display, a title and a tree of family, device
 * and package rows, and builds the splash text. Nothing here draws: the caller supplies the text
 * measuring and keeps the status string between calls.
 */
#include "programs/promwright/app/InfoDialogs.h"

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"

namespace promwright {

namespace {

std::string Text(const char* text)
{
    // A null becomes an empty text, as a std::string must not be built from a null pointer.
    return text ? text : "";
}

} // namespace

std::string DeviceListTitle(const DeviceList& db)
{
    return "Database v" + Text(db.GetVersion());
}

std::vector<DeviceListNode> DeviceListTree(const DeviceList& db)
{
    std::vector<DeviceListNode> families;
    for (int f = 0; f < db.GetFamilyCount(); ++f) {
        const FamilyList* family = db.GetFamily(f);
        if (!family || family->IsHidden())
            continue;
        // The reference stays valid because no family is added until this one's devices are done;
        // the same holds for dev below.
        DeviceListNode& node = families.emplace_back(DeviceListNode{Text(family->GetName()), {}});
        for (int d = 0; d < family->GetDeviceCount(); ++d) {
            const DeviceInfo* device = family->GetDevice(d);
            if (!device)
                continue;
            DeviceListNode& dev = node.children.emplace_back(DeviceListNode{Text(device->GetCodeName()), {}});
            const PackageList* packages = device->GetDevicePackage();
            for (int p = 0; p < packages->GetPackageCount(); ++p) {
                const Package* package = packages->GetPackage(p);
                dev.children.push_back({Text(package->GetType()) + "---" + Text(package->GetPON()), {}});
            }
        }
    }
    return families;
}

std::string SplashText(std::string& status, const std::string& message, int labelWidth,
                       const std::function<int(const std::string&)>& width)
{
    status += "..";
    // A label 220 wide gives a limit of 200. The cut text is the first prefix to reach 200, and
    // the dots come on top of it.
    const int limit = labelWidth - 20;
    std::string shown = message;
    if (width(message) > limit) {
        size_t n = 0;
        while (n < message.size() && width(message.substr(0, n)) < limit)
            ++n;
        shown = message.substr(0, n) + ".....";
    }
    return status + "\r\n" + shown;
}

} // namespace promwright
