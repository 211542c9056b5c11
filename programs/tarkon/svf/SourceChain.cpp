/*
 * Loads the chain file behind a source field, derives output names from it, clears what builds
 * left on a project's devices and launches stepper programs. The functions keep no state of their
 * own: folders, settings and messages go through the ShellContext, and the project is passed in.
 * StartStepper depends on FreeCableForProgram, which has to run before the launch.
 */
#include "programs/tarkon/svf/SourceChain.h"

#include <cctype>
#include <vector>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/ConverterRunner.h"
#include "programs/tarkon/svf/SvfSupport.h"

namespace svfgen {

namespace {

std::string Lower(std::string text)
{
    // tolower accepts only unsigned char values and EOF, so a negative char, as in an accented
    // name, must be cast first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void DropDevice(XcfChainDev* device)
{
    if (device == nullptr)
        return;
    device->SetSvpDataStream(nullptr);
    device->SetIniSvpDataStream(nullptr);
    // Removal needs the name, so it is blanked afterwards; the device then no longer names a
    // removed file.
    if (!Empty(device->GetSVPFile())) {
        RemoveFile(device->GetSVPFile());
        device->SetSVPFile("");
    }
    if (!Empty(device->GetTurboSVPFile())) {
        RemoveFile(device->GetTurboSVPFile());
        device->SetTurboSVPFile("");
    }
}

} // namespace

bool HasExtension(const std::string& path, const std::string& extension)
{
    return Lower(path).find(Lower(extension)) != std::string::npos;
}

std::string ReplaceExtension(const std::string& path, const std::string& extension,
                             std::initializer_list<const char*> known)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name or at the start of the file name begins no extension: "a.b/name" and
    // "a/.name" simply get the new one added.
    if (dot == std::string::npos || dot <= start)
        return path + extension;
    // With ".xcf" known and ".svf" as the new extension, "A.XCF" becomes "A.svf" but "A.v2"
    // becomes "A.v2.svf".
    bool cut = known.size() == 0;
    for (const char* k : known)
        cut = cut || Lower(path.substr(dot)) == Lower(k);
    return (cut ? path.substr(0, dot) : path) + extension;
}

std::unique_ptr<XcfProject> ReadSourceChain(tarkon::ShellContext& context, const std::string& path)
{
    const char* invalid = "XCF Source File is not valid\r\n";
    if (!HasExtension(path, ".xcf")) {
        DisplayMessageBox(context, invalid);
        return nullptr;
    }
    XcfCodec codec;
    codec.SetWorkingDir(context.g_strWorkingDir.c_str());
    int rc = codec.InitXCFFile(path.c_str(), context.g_strStartDir.c_str(), "READ");
    // Only a file that was opened is read and closed. rc keeps the result of Read past CloseFile
    // for the check below.
    if (rc >= 0) {
        codec.UseDOM(0);
        rc = codec.Read();
        codec.CloseFile();
    }
    if (rc < 0 || codec.GetXCF() == nullptr) {
        DisplayMessageBox(context, invalid);
        return nullptr;
    }
    return std::make_unique<XcfProject>(codec.GetXCF());
}

bool WarnMixedChain(tarkon::ShellContext& context, const XcfProject& project, bool browse)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        if (chain == nullptr || !Equal(chain->GetComm(), "ZEV"))
            continue;
        DisplayMessageBox(context, browse ? "This is a Mixed Chain! ZEV chain will be ignored!\n"
                                          : "This is a Mixed Chain. ZEV chain will be ignored.\n");
        return true;
    }
    return false;
}

void DropCachedFiles(XcfProject* project)
{
    if (project == nullptr)
        return;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            DropDevice(device);
            // BuildSingleDevice prepares the CPLD entry in place of the loader, so build files can
            // be named there too.
            if (device != nullptr && IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr)
                DropDevice(device->GetFPGALoader()->GetCPLDDeviceInfo());
        }
    }
}

void FreeCableForProgram(tarkon::ShellContext& context)
{
    const std::string cable = tarkon::ReadSetting(context, "Port and Cable Setting", "Cable");
    if (cable == "USB" || cable == "USB2") {
        if (fnGetUSBSupport())
            fnDisableUSBSupport();
    } else {
        fnDisableNTDriver();
    }
}

int StartStepper(tarkon::ShellContext& context, const std::string& program, const std::string& file)
{
    const std::string path = context.g_strStartDir + "/" + program;
    const std::string text =
        std::string(file.empty() ? "\r\nError loading \r\n" : "\r\nError running \r\n") + path + ".";
    if (!FileExists(path)) {
        DisplayMessageBox(context, text);
        DisplayMessage(context, text);
        return -1;
    }
    // Done only once the program is known to exist, so a missing stepper leaves the cable as it
    // was.
    FreeCableForProgram(context);
    std::vector<std::string> args;
    if (!file.empty())
        args.push_back(file);
    // A result of 0 or less means nothing was started; the wording is then "running" even without
    // a file.
    if (rules::StartProcess(path, args, context.g_strStartDir) <= 0) {
        const std::string failed = "\r\nError running \r\n" + path + ".";
        DisplayMessageBox(context, failed);
        DisplayMessage(context, failed);
        return -1;
    }
    return 0;
}

} // namespace svfgen
