// qordriverinstl: with a display its window; without one it runs "All
// Drivers" and prints what each step found. Options: /s or /us (first),
// --rules-dir DIR.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "platform/system/OwnPath.h"
#include "programs/drivertools/DriverChecks.h"
#ifdef TARKON_HAS_WINDOWS
#include <QApplication>

#include "programs/drivertools/windows/DriverInstallDialog.h"
#include "programs/drivertools/windows/DriverToolPictures.h"
#include "platform/system/DisplayCheck.h"
#endif

namespace {

std::string ProgramDir()
{
    const std::string exe = platform::OwnExecutablePath();
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

} // namespace

namespace {

int ProgramMain(int argc, char** argv)
{
    drivertools::DriverPlaces places = drivertools::InstalledPlaces(ProgramDir());
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rules-dir") {
            if (i + 1 >= argc) {
                std::fputs("qordriverinstl: --rules-dir needs a folder.\n"
                           "Usage: qordriverinstl [/s | /us] [--rules-dir /etc/udev/rules.d]\n",
                           stderr);
                return 1;
            }
            // The folder named is the one to check, alone.
            places.rulesDir = argv[++i];
            places.otherRulesDirs.clear();
            places.prefixRulesDir.clear();
        }
    }
    // The first argument (/s, /us) only keeps the window from asking for a
    // restart; nothing here is installed, so nothing ever asks.
#ifdef TARKON_HAS_WINDOWS
    if (platform::DisplayAvailable()) {
        QApplication app(argc, argv);
        QApplication::setWindowIcon(drivertools::DriverInstallerIcon());
        drivertools::CDriverInstallDlg dialog(places);
        dialog.exec();
        return dialog.ResultCode();
    }
#endif
    std::vector<drivertools::DriverMessage> messages;
    const int code = drivertools::InstallAllDrivers(places, messages);
    for (const drivertools::DriverMessage& m : messages)
        std::fprintf(m.error ? stderr : stdout, "%s\r\n%s\r\n", m.caption.c_str(), m.text.c_str());
    return code;
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("qordriverinstl", 1, [&] { return ProgramMain(argc, argv); });
}
