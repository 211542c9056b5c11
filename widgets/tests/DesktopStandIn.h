#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <string>
#include <vector>

namespace widgetstest {

// Stands in for the desktop's viewer of local files while it lives: every
// file the program asks the desktop to open is recorded, and none is shown.
class DesktopStandIn : public QObject {
    Q_OBJECT
public:
    DesktopStandIn();
    ~DesktopStandIn() override;
    // The paths asked for, in order.
    std::vector<std::string> Paths() const;

public slots:
    void open(const QUrl& url);

private:
    QList<QUrl> m_urls;
};

} // namespace widgetstest
