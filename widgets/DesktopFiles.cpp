/*
 * Hands a local file to the desktop's viewer and reports a refusal, with the path, in a box of the
 * host.
 */
#include "widgets/DesktopFiles.h"

#include <QDesktopServices>
#include <QUrl>

#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace widgets {

std::string NoViewerText(const std::string& path)
{
    return "No program of the desktop opened the file\r\n" + path + "\r\n";
}

bool OpenWithDesktop(WidgetHost& host, const std::string& path)
{
    // True means that the desktop took the request, not that the file is already on screen.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(PathToQt(path))))
        return true;
    host.ShowMessageBox(NoViewerText(path));
    return false;
}

} // namespace widgets
