// qorPORT: with a display its window; without one the start-up (report
// log, system lines, port probe, port choice, driver check) and Detect
// Cable, then the fields as "label value" lines, ending -1 when no port is
// there. The report log is written in the suite's working folder.
// TARKON_SIM_BOARD puts the simulated board's port in place of the
// system's first port.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "platform/system/OwnPath.h"
#include "programs/drivertools/PortTester.h"
#include "sim/SimSession.h"
#ifdef TARKON_HAS_WINDOWS
#include <QApplication>
#include <QMessageBox>

#include "programs/drivertools/windows/DriverToolPictures.h"
#include "programs/drivertools/windows/PortTestDialog.h"
#include "platform/system/DisplayCheck.h"
#include "widgets/QtText.h"
#endif

namespace {

struct Shown {
    int id;
    const char* label;
};

constexpr Shown kShown[] = {
    {1046, "PC OS:"},
    {1031, "Parallel Port Driver Installed:"},
    {1072, "LPT Mode:"},
    {1049, "ECP Support:"},
    {1044, "Fast/FIFO:"},
    {1086, "FIFO Size:"},
    {1022, "Data:"},
    {1021, "Status:"},
    {1020, "Control:"},
    {1017, "Ext Control:"},
    {1116, "Driven High Read:"},
    {1115, "Driven Low Read:"},
    {1102, "Cable:"},
    {1109, "Detected Cable:"},
    {1019, "cable connected to port:"},
};

} // namespace

namespace {

int ProgramMain(int argc, char** argv)
{
    const char* board = std::getenv("TARKON_SIM_BOARD");
    if (board && *board) {
        std::string error;
        const auto sim = sim::CurrentBoard(error);
        if (!sim) {
            std::fprintf(stderr, "qorport: %s\n", error.c_str());
            return 1;
        }
        sim::AttachToLptGate(sim, 0);
    }
    const std::string self = platform::OwnExecutablePath();
    drivertools::PortTester tester(drivertools::ReportLogPath(platform::ProgramDirectory(self.empty() ? argv[0] : self)));
#ifdef TARKON_HAS_WINDOWS
    if (platform::DisplayAvailable()) {
        QApplication app(argc, argv);
        QApplication::setWindowIcon(drivertools::PortToolIcon());
        if (!tester.StartUp(platform::ReadSystemSources())) {
            for (const std::string& m : tester.Messages())
                QMessageBox::critical(nullptr, QStringLiteral("qorPORT"), widgets::ToQt(m));
            return -1;
        }
        drivertools::CPortTestDlg dialog(tester);
        dialog.exec();
        // As the run without a window ends: a computer without a port to test
        // is no success.
        return tester.NoPortFound() ? -1 : 0;
    }
#endif
    (void)argc;
    if (!tester.StartUp(platform::ReadSystemSources())) {
        for (const std::string& m : tester.Messages())
            std::fputs(m.c_str(), stderr);
        return -1;
    }
    tester.OnDetectCable();
    for (const std::string& m : tester.Messages())
        std::fputs(m.c_str(), stderr);
    for (const Shown& s : kShown)
        std::printf("%s %s\n", s.label, tester.Field(s.id).c_str());
    return tester.NoPortFound() ? -1 : 0;
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("qorport", -1, [&] { return ProgramMain(argc, argv); });
}
