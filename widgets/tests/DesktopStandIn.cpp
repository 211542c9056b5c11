/*
 * Registers the object as Qt's handler for file URLs, so QDesktopServices::openUrl reaches open,
 * which stores each URL until Paths turns them into local path strings.
 */
#include "widgets/tests/DesktopStandIn.h"

#include <QDesktopServices>

#include "widgets/QtText.h"

namespace widgetstest {

DesktopStandIn::DesktopStandIn()
{
    // Qt looks the method up by this name, so open must stay a slot that takes a QUrl.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

DesktopStandIn::~DesktopStandIn()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void DesktopStandIn::open(const QUrl& url)
{
    m_urls.push_back(url);
}

std::vector<std::string> DesktopStandIn::Paths() const
{
    std::vector<std::string> paths;
    for (const QUrl& url : m_urls)
        paths.push_back(widgets::PathFromQt(url.toLocalFile()));
    return paths;
}

} // namespace widgetstest
