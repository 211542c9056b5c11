#include "programs/tarkon/shell/windows/AutoUpgrade.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/support/UpdateCheck.h"
#include "widgets/ProgressWnd.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

constexpr int kBlock = 1024;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

CAutoUpgrade::CAutoUpgrade(widgets::WidgetHost& host, QObject* parent)
    : QObject(parent), m_host(host), m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

CAutoUpgrade::~CAutoUpgrade() = default;

bool CAutoUpgrade::ReportError(const std::string& text)
{
    if (m_progress)
        m_progress->Hide();
    QMessageBox box(QMessageBox::Critical, widgets::ToQt(kProgramTitle), widgets::ToQt(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("UpgradeError"));
    box.exec();
    return false;
}

void CAutoUpgrade::Status(const std::string& text)
{
    if (!m_progress)
        return;
    m_progress->SetText(text);
    m_progress->Show();
    m_progress->PeekAndPump(false);
}

std::string CAutoUpgrade::DownloadFile(const std::string& baseUrl, const std::string& fileName,
                                       const std::string& directory)
{
    const QUrl url(widgets::ToQt(baseUrl + "/" + fileName));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        ReportError("URL Address invalid.");
        return {};
    }
    QTemporaryFile file(QDir(widgets::PathToQt(directory)).filePath(QStringLiteral("CUAXXXXXX")));
    if (!file.open()) {
        ReportError("Cannot create a temporary file.");
        return {};
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/*");
    request.setRawHeader("User-Agent", "Tarkon");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    bool writeFailed = false;
    QEventLoop loop;
    const auto drain = [&] {
        while (reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(kBlock);
            if (file.write(block) != block.size())
                writeFailed = true;
            if (m_progress)
                m_progress->StepIt();
        }
    };
    connect(reply, &QNetworkReply::readyRead, &loop, drain);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool cancelled = false;
    QTimer watch;
    if (m_progress) {
        // Cancel in the progress window stops the download.
        m_progress->SetRange(0, 18000000, kBlock);
        connect(&watch, &QTimer::timeout, &loop, [&] {
            if (m_progress->IsCancelled()) {
                cancelled = true;
                reply->abort();
            }
        });
        watch.start(50);
    }
    if (!reply->isFinished())
        loop.exec();
    watch.stop();
    drain();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    if (cancelled) {
        ReportError("Progress Cancelled");
        return {};
    }
    if (status != 200 || (error != QNetworkReply::NoError && status == 0)) {
        ReportError(status == 0 ? "Cannot connect to the Internet." : "The updated file is not available.");
        return {};
    }
    if (writeFailed || !file.flush()) {
        ReportError("Cannot write the downloaded file.");
        return {};
    }
    file.setAutoRemove(false);
    return widgets::PathFromQt(file.fileName());
}

bool CAutoUpgrade::CheckForUpgrade(const std::string& baseUrl, const std::string& versionFile,
                                   const std::string& running, const std::string& directory)
{
    m_installer.clear();
    m_progress = std::make_unique<widgets::CProgressWnd>(m_host, nullptr, "Progress");
    Status("Retrieving file from the web...");
    const std::string versionPath = DownloadFile(baseUrl, versionFile, directory);
    if (versionPath.empty())
        return false;
    Status("Parsing version file...");
    const std::string text = ReadAll(versionPath);
    bkit::RemoveFile(versionPath, bkit::WritePermit());
    AvailableVersion available;
    if (!ParseVersionFile(text, running, available))
        return ReportError(text.find("Not Found") != std::string::npos ? "File is not Found."
                                                                       : "Cannot read from downloaded version file.");
    Status("Checking file versions...");
    if (!IsNewerVersion(running, available.version))
        return ReportError("The latest version is already installed.  No upgrade is required.");
    m_progress->Hide();
    if (QMessageBox::question(nullptr, widgets::ToQt(kProgramTitle),
                              QStringLiteral("A new Tarkon version is available. Would you like to Upgrade?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        m_progress.reset();
        return true;
    }
    m_progress->Reset();
    Status("Please wait... downloading upgrade. The download might take several minutes...");
    const std::string downloaded = DownloadFile(baseUrl, available.installer, directory);
    if (downloaded.empty())
        return false;
    // The installer takes its own name in the folder, replacing an older one
    // (its mode, or the file a link names) only once it is whole.
    const std::string target = directory + "/" + available.installer;
    platform::AtomicFile installer;
    const bool placed = installer.Open(target) && installer.CopyFrom(downloaded) && installer.Commit();
    bkit::RemoveFile(downloaded, bkit::WritePermit());
    if (!placed)
        return ReportError("Cannot move downloaded upgrade file to the execution location.");
    m_installer = target;
    m_progress.reset();
    QMessageBox done(QMessageBox::Information, widgets::ToQt(kProgramTitle),
                     widgets::ToQt("The file " + target + "\nhas been downloaded. Install it when Tarkon is closed."),
                     QMessageBox::Ok);
    done.setObjectName(QStringLiteral("UpgradeSaved"));
    done.exec();
    return true;
}

} // namespace tarkon
