#include "chain/XcfFileFields.h"

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"

namespace chain {

namespace {

void VisitDevice(const std::string& place, XcfChainDev* device, const FileFieldVisit& visit)
{
    if (device == nullptr)
        return;
    visit(place + "/file", device->GetFile(), [&](const char* p) { device->SetFile(p); });
    visit(place + "/isc", device->GetISCDataFile(), [&](const char* p) { device->SetISCDataFilename(p); });
    visit(place + "/mask", device->GetMaskFile(), [&](const char* p) { device->SetMaskFile(p); });
    visit(place + "/bsdl", device->GetBSDLFile(), [&](const char* p) { device->SetBSDLFilename(p); });
    XcfDevOption* option = device->GetDeviceOption();
    visit(place + "/option-bsdl", option->GetBSDLFile(), [&](const char* p) { option->SetBSDLFile(p); });
    for (int i = 0; i < option->GetVectorFileCount(); ++i)
        visit(place + "/vectors" + std::to_string(i), option->GetIOVectorFile(i),
              [&](const char* p) { option->SetIOVectorFile(i, p); });
    if (USFOption* usf = option->GetUSFOption())
        visit(place + "/usf", usf->GetUSFFile(), [&](const char* p) { usf->SetUSFFile(p); });
    if (SecurityOption* security = option->GetSecurityOption())
        visit(place + "/bek", security->GetBEKFileName(), [&](const char* p) { security->SetBEKFileName(p); });

    XcfFPGALoader* loader = device->GetFPGALoader();
    if (loader == nullptr)
        return;
    VisitDevice(place + "/cpld", loader->GetCPLDDeviceInfo(), visit);
    VisitDevice(place + "/flash", loader->GetFlashDeviceInfo(), visit);
    if (XcfFlashChain* flashes = loader->GetFlashChainInfo())
        for (int i = 0; i < flashes->GetDeviceCount(); ++i)
            VisitDevice(place + "/flash" + std::to_string(i), flashes->GetDevice(i), visit);
    VisitDevice(place + "/fpga", loader->GetFPGADeviceInfo(), visit);
}

} // namespace

void VisitFileFields(XcfProject& project, const FileFieldVisit& visit)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        XcfChain* devices = project.GetChain(c);
        for (int d = 0; devices != nullptr && d < devices->GetDeviceCount(); ++d)
            VisitDevice(std::to_string(c) + "/" + std::to_string(d), devices->GetDevice(d), visit);
    }
}

std::vector<std::string> FileFieldTexts(XcfProject& project)
{
    std::vector<std::string> files;
    VisitFileFields(project, [&](const std::string&, const char* text, const std::function<void(const char*)>&) {
        if (text != nullptr && *text != '\0')
            files.emplace_back(text);
    });
    return files;
}

} // namespace chain
