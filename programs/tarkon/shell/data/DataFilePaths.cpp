#include "programs/tarkon/shell/data/DataFilePaths.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"

namespace tarkon {

std::string ResolveDataFile(const std::string& chainFile, const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path given(path);
    if (path.empty() || given.is_absolute())
        return path;
    const fs::path folder = fs::path(chainFile).parent_path();
    if (folder.empty())
        return path;
    // Found beside the chain file: absolute, so that resolving it again (or
    // from another folder) names the same file.
    std::error_code ec;
    const fs::path beside = fs::absolute(folder / given, ec).lexically_normal();
    return !ec && fs::exists(beside, ec) ? beside.string() : path;
}

namespace {

void Resolve(const std::string& chainFile, const char* text, const std::function<void(const char*)>& set)
{
    const std::string path = text != nullptr ? text : "";
    const std::string resolved = ResolveDataFile(chainFile, path);
    if (resolved != path)
        set(resolved.c_str());
}

void ResolveDevice(const std::string& chainFile, XcfChainDev* device)
{
    if (device == nullptr)
        return;
    Resolve(chainFile, device->GetFile(), [&](const char* p) { device->SetFile(p); });
    Resolve(chainFile, device->GetISCDataFile(), [&](const char* p) { device->SetISCDataFilename(p); });
    Resolve(chainFile, device->GetMaskFile(), [&](const char* p) { device->SetMaskFile(p); });
    Resolve(chainFile, device->GetBSDLFile(), [&](const char* p) { device->SetBSDLFilename(p); });
    XcfDevOption* option = device->GetDeviceOption();
    Resolve(chainFile, option->GetBSDLFile(), [&](const char* p) { option->SetBSDLFile(p); });
    for (int i = 0; i < option->GetVectorFileCount(); ++i)
        Resolve(chainFile, option->GetIOVectorFile(i), [&](const char* p) { option->SetIOVectorFile(i, p); });
    if (USFOption* usf = option->GetUSFOption())
        Resolve(chainFile, usf->GetUSFFile(), [&](const char* p) { usf->SetUSFFile(p); });
    if (SecurityOption* security = option->GetSecurityOption())
        Resolve(chainFile, security->GetBEKFileName(), [&](const char* p) { security->SetBEKFileName(p); });

    XcfFPGALoader* loader = device->GetFPGALoader();
    if (loader == nullptr)
        return;
    ResolveDevice(chainFile, loader->GetCPLDDeviceInfo());
    ResolveDevice(chainFile, loader->GetFlashDeviceInfo());
    if (XcfFlashChain* flashes = loader->GetFlashChainInfo())
        for (int i = 0; i < flashes->GetDeviceCount(); ++i)
            ResolveDevice(chainFile, flashes->GetDevice(i));
    ResolveDevice(chainFile, loader->GetFPGADeviceInfo());
}

} // namespace

void ResolveChainDataFiles(XcfProject& project, const std::string& chainFile)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        XcfChain* chain = project.GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d)
            ResolveDevice(chainFile, chain->GetDevice(d));
    }
}

} // namespace tarkon
