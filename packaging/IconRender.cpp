// Writes each windowed program's own window icon as the PNG files a Linux
// desktop looks up (hicolor/<size>x<size>/apps/<program>.png), so that the
// installed launchers show the pictures the windows paint.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

#include "programs/drivertools/windows/DriverToolPictures.h"
#include "programs/editor/windows/MainFrame.h"
#include "programs/fleet/windows/FleetPictures.h"
#include "programs/kestrad/windows/KestradMainFrame.h"
#include "programs/promwright/windows/SplashScreen.h"
#include "programs/staplstepper/windows/StaplPictures.h"
#include "programs/svfstepper/windows/SvfPictures.h"
#include "programs/tarkon/shell/windows/ShellPictures.h"

namespace {

struct ProgramIcon {
    const char* program;
    std::function<QIcon()> icon;
};

const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// An icon made of fixed pictures gives only the sizes it holds: its largest
// one, at the largest ratio it was drawn for, is scaled to the others.
QImage LargestPicture(const QIcon& icon)
{
    QImage best;
    for (const QSize& base : icon.availableSizes())
        for (const qreal ratio : {1.0, 2.0, 4.0}) {
            const QImage image = icon.pixmap(base, ratio).toImage();
            if (image.width() > best.width())
                best = image;
        }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::vector<ProgramIcon> icons = {
        {"tarkon", [] { return tarkon::ProgramIcon(); }},
        {"kestrad", [] { return kestrad::KestradIcon(); }},
        {"promwright", [] { return promwright::PromwrightIcon(); }},
        {"tarkon_fleet", [] { return fleet::FleetIcon(); }},
        {"staplstepper", [] { return staplstepper::ProgramIcon(); }},
        {"svfstepper", [] { return svfstepper::ProgramIcon(); }},
        {"qoreditor", [] { return editor::EditorIcon(); }},
        {"qordriverinstl", [] { return drivertools::DriverInstallerIcon(); }},
        {"qorport", [] { return drivertools::PortToolIcon(); }},
    };
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : kSizes) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
            return 1;
        }
        for (const ProgramIcon& p : icons) {
            const QIcon icon = p.icon();
            QImage image = icon.pixmap(QSize(size, size)).toImage();
            if (image.size() != QSize(size, size))
                image = LargestPicture(icon).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QString file = QStringLiteral("%1/%2.png").arg(folder, QLatin1String(p.program));
            // A picture that paints nothing would install as an empty square.
            bool painted = false;
            for (int y = 0; y < image.height() && !painted; ++y)
                for (int x = 0; x < image.width() && !painted; ++x)
                    painted = qAlpha(image.pixel(x, y)) != 0;
            if (image.size() != QSize(size, size) || !painted || !image.save(file, "PNG")) {
                std::fprintf(stderr, "cannot render %s at %d pixels into %s\n", p.program, size, qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
