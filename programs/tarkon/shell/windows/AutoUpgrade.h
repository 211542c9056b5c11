#pragma once

#include <QObject>

#include <memory>
#include <string>

class QNetworkAccessManager;

namespace widgets {
class CProgressWnd;
class WidgetHost;
} // namespace widgets

namespace tarkon {

// "Auto Update": the version file from the update server, the numeric
// version compare, and, when the user wants it, the installer saved into
// the download folder under its own name. The installer is only
// downloaded, never started; every download goes into a private temporary
// file that is removed on every way out unless it became the installer.
// Only http and https addresses are used, and a redirect counts as a
// failure.
class CAutoUpgrade : public QObject {
    Q_OBJECT
public:
    explicit CAutoUpgrade(widgets::WidgetHost& host, QObject* parent = nullptr);
    ~CAutoUpgrade() override;

    // True when the user declined the upgrade, or the installer was saved;
    // false on any failure or when no upgrade is needed (reported in a box).
    bool CheckForUpgrade(const std::string& baseUrl, const std::string& versionFile, const std::string& running,
                         const std::string& directory);
    // baseUrl "/" fileName into a new temporary file of directory; its path,
    // or empty after a reported failure.
    std::string DownloadFile(const std::string& baseUrl, const std::string& fileName, const std::string& directory);
    // Where the last check saved the installer.
    const std::string& InstallerPath() const { return m_installer; }

    static constexpr const char* kVersionFile = "Tarkon_version.dat";

private:
    bool ReportError(const std::string& text);
    void Status(const std::string& text);

    widgets::WidgetHost& m_host;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<widgets::CProgressWnd> m_progress;
    std::string m_installer;
};

} // namespace tarkon
