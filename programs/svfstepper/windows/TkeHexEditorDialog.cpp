#include "programs/svfstepper/windows/TkeHexEditorDialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "base/WholeFile.h"
#include "platform/xmlwalker/AtomicFile.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace svfstepper {

namespace {

constexpr const char* kNoName = "noname";
constexpr std::size_t kMaxBytes = std::size_t{1} << 30;

QPushButton* Button(QHBoxLayout* row, const char* text, const char* name)
{
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

CTkeHexEditorDlg::CTkeHexEditorDlg(widgets::WidgetHost& host, QWidget* parent)
    : widgets::CBaseDialog(parent), m_host(host), m_hex(new widgets::CHexEdit)
{
    setWindowTitle(QStringLiteral("TKE Hex Editor"));
    setObjectName(QStringLiteral("TkeHexEditorDialog"));
    setWindowFlag(Qt::Window);
    m_hex->setObjectName(QStringLiteral("hex"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hex, 1);
    auto* row = new QHBoxLayout;
    QPushButton* load = Button(row, "&Load file...", "load");
    QPushButton* fresh = Button(row, "&New file", "new");
    row->addStretch(1);
    QPushButton* save = Button(row, "&Save", "save");
    QPushButton* exit = Button(row, "Exit", "exit");
    exit->setDefault(true);
    layout->addLayout(row);

    chooseOpen = [this] {
        return widgets::PathFromQt(QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                                QStringLiteral("TKE Files (*.tke);;ALL (*)")));
    };
    chooseSave = [this] {
        QFileDialog dialog(this, QStringLiteral("Browse  HEX  Files"), QString(),
                           QStringLiteral("TKE (*.tke);;ALL (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("TKE"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().front());
    };
    connect(load, &QPushButton::clicked, this, [this] {
        const std::string path = chooseOpen();
        if (!path.empty())
            Load(path);
    });
    connect(fresh, &QPushButton::clicked, this, &CTkeHexEditorDlg::New);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(exit, &QPushButton::clicked, this, &CTkeHexEditorDlg::Exit);
    New();
}

void CTkeHexEditorDlg::Show(const std::vector<std::uint8_t>& bytes)
{
    m_hex->SetBytes(bytes.data(), static_cast<long>(bytes.size()));
    m_hex->SetShortProperty(7, m_rows);
    m_rows = m_hex->GetShortProperty(7);
}

std::vector<std::uint8_t> CTkeHexEditorDlg::Bytes() const
{
    return m_hex->Editor().Model().Data();
}

void CTkeHexEditorDlg::New()
{
    m_path = kNoName;
    m_saved.clear();
    Show(m_saved);
}

bool CTkeHexEditorDlg::Load(const std::string& path)
{
    std::string text;
    if (bkit::ReadRegularFile(path, text, kMaxBytes) != bkit::WholeFile::kRead) {
        m_host.ShowMessageBox("Cannot open " + path + " to read.\r\n");
        return false;
    }
    m_path = path;
    m_saved.assign(text.begin(), text.end());
    Show(m_saved);
    return true;
}

bool CTkeHexEditorDlg::Save()
{
    if (m_path.empty())
        return false;
    std::string path = m_path;
    if (path == kNoName) {
        path = chooseSave();
        if (path.empty())
            return false;
    }
    const std::vector<std::uint8_t> bytes = Bytes();
    platform::AtomicFile out;
    // An emptied file is written as nothing (fwrite takes no null buffer).
    if (!out.Open(path) ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) ||
        !out.Commit()) {
        m_host.ShowMessageBox("Cannot write " + path + ": " + out.GetError() + "\r\n");
        return false;
    }
    m_path = path;
    m_saved = bytes;
    return true;
}

void CTkeHexEditorDlg::Exit()
{
    if (Modified() && m_host.AskYesNo("Do you want to save changes?") && !Save())
        return;
    accept();
}

} // namespace svfstepper
