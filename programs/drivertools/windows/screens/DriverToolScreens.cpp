// Shows qorPORT's and qordriverinstl's windows with fixture data (the port
// tool after Detect Cable on the simulated board) and saves each as
// <folder>/<program><window><suffix>.png. Run under a display (xvfb-run in
// the tests); QT_SCALE_FACTOR=2 gives the @2x pictures.
#include <QApplication>

#include <string>

#include "base/PrivateTempDir.h"
#include "cable/ports/LptGate.h"
#include "programs/drivertools/PortTester.h"
#include "programs/drivertools/windows/DriverInstallDialog.h"
#include "programs/drivertools/windows/PortTestDialog.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/tests/ScreenPictures.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: drivertools_screens <folder> <@1x|@2x>\n");
        return 2;
    }
    widgets::test::ScreenPictures s(QStringLiteral("drivertools_screens"), QString::fromLocal8Bit(argv[1]),
                                    QString::fromLocal8Bit(argv[2]));
    bkit::PrivateTempDir folder("drivertools_screens");
    {
        std::string error;
        const std::shared_ptr<sim::SimBoard> board =
            sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        if (!board) {
            std::fprintf(stderr, "drivertools_screens: %s\n", error.c_str());
            return 1;
        }
        sim::AttachToLptGate(board, 0);
        drivertools::PortTester tester(folder.Path() + "/qorPORT.log");
        tester.StartUp("Debian GNU/Linux 12", {});
        tester.OnDetectCable();
        drivertools::CPortTestDlg dialog(tester);
        s.Save(QStringLiteral("QorPort"), dialog);
        sim::DetachFromLptGate();
        platform::LptGateReset();
    }
    {
        drivertools::DriverPlaces places;
        places.programDir = folder.Path();
        drivertools::CDriverInstallDlg dialog(places);
        s.Save(QStringLiteral("QorDriverInstall"), dialog);
    }
    return s.Result();
}
