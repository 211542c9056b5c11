/*
 * Runs a window that edits one file as bytes: the hex control holds the working copy, m_saved the
 * bytes last loaded or written. Modified() compares the two, so New, Load and Save each leave them
 * equal on success. m_path and m_use move along with them, the one naming where Save writes, the
 * other marking the shown file as in use. Every way out asks through MayClose and then closes
 * through CloseAsked.
 */
#include "widgets/HexEditorDialog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "base/FileDoor.h"
#include "base/WholeFile.h"
#include "platform/filewriter/AtomicFile.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace widgets {

namespace {

// Also a marker: while m_path equals this, Save asks for a file name first.
constexpr const char* kNoName = "noname";
// 1,073,741,824 bytes, the limit Load gives the reader; a size up to that also fits a 32-bit long,
// which matters for the cast in Show.
constexpr std::size_t kMaxBytes = std::size_t{1} << 30;

QPushButton* Button(QHBoxLayout* row, const std::string& text, const std::string& name)
{
    auto* b = new QPushButton(ToQt(text));
    b->setObjectName(ToQt(name));
    // Otherwise a focused button would become the dialog's default and take Enter from the closing
    // button.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

CHexEditorDlg::CHexEditorDlg(WidgetHost& host, HexEditorTexts texts, QWidget* parent)
    : CBaseDialog(parent), m_host(host), m_texts(std::move(texts)), m_hex(new CHexEdit)
{
    setWindowTitle(ToQt(m_texts.title));
    setObjectName(ToQt(m_texts.objectName));
    setWindowFlag(Qt::Window);
    m_hex->setObjectName(QStringLiteral("hex"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hex, 1);
    auto* row = new QHBoxLayout;
    QPushButton* load = Button(row, "&Load file...", "load");
    QPushButton* fresh = Button(row, "&New file", "new");
    row->addStretch(1);
    QPushButton* save = Button(row, "&Save", "save");
    QPushButton* exit = Button(row, m_texts.closeText, m_texts.closeName);
    exit->setDefault(true);
    layout->addLayout(row);

    chooseOpen = [this] {
        QFileDialog dialog(this, QStringLiteral("Open"), QString(), ToQt(m_texts.openFilter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A name that does not exist yet is taken where Load makes the file.
        dialog.setFileMode(m_texts.createMissing ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return PathFromQt(dialog.selectedFiles().front());
    };
    chooseSave = [this] {
        QFileDialog dialog(this, ToQt(m_texts.saveTitle), QString(), ToQt(m_texts.saveFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A file in use is refused before any question: Save asks.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!m_texts.defaultSuffix.empty())
            dialog.setDefaultSuffix(ToQt(m_texts.defaultSuffix));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return PathFromQt(dialog.selectedFiles().front());
    };
    connect(load, &QPushButton::clicked, this, [this] {
        const std::string path = chooseOpen();
        if (!path.empty())
            Load(path);
    });
    connect(fresh, &QPushButton::clicked, this, &CHexEditorDlg::New);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(exit, &QPushButton::clicked, this, &CHexEditorDlg::Exit);
    New();
}

void CHexEditorDlg::Show(const std::vector<std::uint8_t>& bytes)
{
    m_hex->SetBytes(bytes.data(), static_cast<long>(bytes.size()));
    // Property 7 is the bytes per row. Reading it back keeps the value the control reports, so the
    // next Show starts from that one.
    m_hex->SetShortProperty(7, m_rows);
    m_rows = m_hex->GetShortProperty(7);
}

std::vector<std::uint8_t> CHexEditorDlg::Bytes() const
{
    return m_hex->Editor().Model().Data();
}

void CHexEditorDlg::New()
{
    m_path = kNoName;
    m_use.Release();
    m_saved.clear();
    Show(m_saved);
}

bool CHexEditorDlg::Load(const std::string& path)
{
    std::error_code ec;
    // With an error code, exists() returns false on failure instead of throwing. A file that could
    // not be made is not reported here, as the read below then fails.
    if (m_texts.createMissing && !std::filesystem::exists(path, ec)) {
        // Made, never truncated: a file in use is not made either.
        if (std::FILE* made = bkit::OpenForWriting(path, "ab", {}))
            std::fclose(made);
    }
    std::string text;
    // No member is touched before the read succeeds, so a failure leaves the old path, use and
    // bytes still matching each other.
    if (bkit::ReadRegularFile(path, text, kMaxBytes) != bkit::WholeFile::kRead) {
        m_host.ShowMessageBox("Cannot open " + path + " to read.\r\n");
        return false;
    }
    m_path = path;
    m_use = bkit::FilesInUse::Enter(path, "document");
    m_saved.assign(text.begin(), text.end());
    Show(m_saved);
    return true;
}

bool CHexEditorDlg::Save()
{
    if (m_path.empty())
        return false;
    std::string path = m_path;
    // Made from this window's own use, so saving over the file it shows is not refused as in use.
    const bkit::WritePermit permit = bkit::WritePermit::Replacing(m_use);
    if (path == kNoName) {
        path = chooseSave();
        if (path.empty())
            return false;
        // A file in use is refused before the question to replace it.
        if (const std::string refused = platform::AtomicFile::InUse(path, permit); !refused.empty()) {
            m_host.ShowMessageBox(refused + ".\r\n");
            return false;
        }
        std::error_code ec;
        if (std::filesystem::exists(path, ec) &&
            !m_host.AskYesNo(std::filesystem::path(path).filename().string() +
                             " already exists.\nDo you want to replace it?"))
            return false;
    }
    const std::vector<std::uint8_t> bytes = Bytes();
    // The steps below run left to right and stop at the first failure, so Commit is reached only
    // with every byte written. On failure m_saved is left alone and the bytes still count as
    // modified.
    platform::AtomicFile out;
    // An emptied file is written as nothing (fwrite takes no null buffer).
    if (!out.Open(path, permit) ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) || !out.Commit()) {
        m_host.ShowMessageBox("Cannot write " + path + ": " + out.GetError() + "\r\n");
        return false;
    }
    // Only a newly chosen name needs a new use: going from noname to a.bin enters a.bin, saving
    // a.bin again keeps the one held.
    if (path != m_path)
        m_use = bkit::FilesInUse::Enter(path, "document");
    m_path = path;
    m_saved = bytes;
    return true;
}

bool CHexEditorDlg::MayClose()
{
    // Unchanged bytes close without a question, a No closes without saving, and a Yes closes only
    // if Save succeeds. Cancelling the file box makes Save return false, so the window stays.
    return !Modified() || !m_host.AskYesNo("Do you want to save changes?") || Save();
}

template <class Close>
void CHexEditorDlg::CloseAsked(Close close)
{
    // Each way out reaches the others (accept and reject close a modeless
    // window, the close box rejects a modal one): one question is enough.
    const bool asked = std::exchange(m_asked, true);
    close();
    // Puts back the former value, not plain false: a nested call leaves it true for the outer one,
    // and once the outermost is done a later close asks again.
    m_asked = asked;
}

void CHexEditorDlg::Exit()
{
    if (!m_asked && !MayClose())
        return;
    CloseAsked([this] { accept(); });
}

void CHexEditorDlg::reject()
{
    if (!m_asked && !MayClose())
        return;
    CloseAsked([this] { CBaseDialog::reject(); });
}

void CHexEditorDlg::closeEvent(QCloseEvent* event)
{
    if (!m_asked && !MayClose()) {
        event->ignore();
        return;
    }
    CloseAsked([this, event] { CBaseDialog::closeEvent(event); });
}

} // namespace widgets
