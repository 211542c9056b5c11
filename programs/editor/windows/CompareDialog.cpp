/*
 * Collects four paths for a comparison and runs it on OK, staying open when the run does not go
 * through. The edits are the store of the paths: Fields reads them afresh, and the Browse handlers
 * fill them through the replaceable chooseFile. The first file's name steers the rest, as it gives
 * the proposed report name and decides the filters for the second file and the mask. HostCompareUi
 * passes the comparison's messages and questions on to the host.
 */
#include "programs/editor/windows/CompareDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/editor/EditorStart.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace editor {

namespace {

// Lets RunCompare, which is given a CompareUi, speak through the host. It holds a reference, so
// the host must outlive it.
class HostCompareUi : public CompareUi {
public:
    explicit HostCompareUi(widgets::WidgetHost& host) : m_host(host) {}
    void Message(const std::string& text) override { m_host.ShowMessageBox(text); }
    bool AskYesNo(const std::string& question) override { return m_host.AskYesNo(question); }

private:
    widgets::WidgetHost& m_host;
};

} // namespace

// Turns "OUT (*.out)|*.out|ALL (*.*)|*||" into "OUT (*.out);;ALL (*)": each name loses its own
// bracketed list and gets the real patterns, with ';' replaced by the blanks Qt expects. The
// closing "||" yields an empty name, which ends the loop.
QString QtFilter(const std::string& filter)
{
    // Pairs of (name, patterns) between '|'; the names are what the box shows.
    QStringList parts = widgets::ToQt(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i];
        const int open = name.indexOf(QLatin1Char('('));
        if (open >= 0)
            name = name.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns.trimmed());
    }
    return out.join(QStringLiteral(";;"));
}

CCompareDlg::CCompareDlg(const EditorContext& context, widgets::WidgetHost& host, QWidget* parent)
    : QDialog(parent), m_context(context), m_host(host)
{
    setWindowTitle(QStringLiteral("Data Files comparison"));
    setObjectName(QStringLiteral("CompareDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct Row {
        const char* label;
        const char* name;
        QLineEdit** edit;
        void (CCompareDlg::*browse)();
    };
    const Row rows[] = {
        {"&First Data ( *.jed, *.isc, *.rbt, *.rbka, *.mska, *.bit, *.rbk, *.msk) File:", "first", &m_first,
         &CCompareDlg::BrowseFirst},
        {"&Second Data (*.jed,  *.isc, *.rbt, *.mska, *.bit, *.msk ) File:", "second", &m_second,
         &CCompareDlg::BrowseSecond},
        {"- Optional - &Mask File Name ( *.isc,*.msk, *.mska) :", "mask", &m_mask, &CCompareDlg::BrowseMask},
        {"&Output File Name:", "output", &m_report, &CCompareDlg::BrowseOutput},
    };
    int r = 0;
    QList<QWidget*> order; // each edit, then its Browse button
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label));
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(row.name));
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 50);
        label->setBuddy(edit);
        edit->setAccessibleName(label->text().remove(QLatin1Char('&')));
        auto* browse = new QPushButton(QStringLiteral("Browse"));
        browse->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Browse"));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit
        // could then press Browse instead of OK.
        browse->setAutoDefault(false);
        connect(browse, &QPushButton::clicked, this, row.browse);
        grid->addWidget(label, r, 1);
        grid->addWidget(browse, r + 1, 0);
        grid->addWidget(edit, r + 1, 1);
        *row.edit = edit;
        if (row.edit == &m_mask)
            m_maskBrowse = browse;
        order << edit << browse;
        // One entry takes two grid rows, the label above its edit and button: the mask, third in
        // the table, lands on rows 4 and 5.
        r += 2;
    }
    layout->addLayout(grid);
    layout->addWidget(widgets::MakeOkCancel(this).box);
    // setTabOrder needs both widgets in the same window, so this comes after addLayout has given
    // them the dialog as parent.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    EnableMask(false);
    m_first->setFocus();

    chooseFile = [this](const std::string& title, const std::string& filter, bool save) {
        QFileDialog dialog(this, widgets::ToQt(title), QString(), QtFilter(filter));
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            // A name typed without an extension gets one: "report" comes back as "report.out".
            dialog.setDefaultSuffix(QStringLiteral("out"));
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().front());
    };
}

// Switching off also clears the text, so a mask chosen for an earlier pair of files does not reach
// RunCompare through Fields.
void CCompareDlg::EnableMask(bool on)
{
    if (!on)
        m_mask->clear();
    m_mask->setEnabled(on);
    m_maskBrowse->setEnabled(on);
}

CompareFields CCompareDlg::Fields() const
{
    return {widgets::PathFromQt(m_first->text()), widgets::PathFromQt(m_second->text()),
            widgets::PathFromQt(m_mask->text()), widgets::PathFromQt(m_report->text())};
}

void CCompareDlg::BrowseFirst()
{
    EnableMask(false);
    const std::string path = Trim(chooseFile(
        "Open  Data  File",
        "Data File "
        "(*.jed;*.isc;*.rbt;*.rbka;*.mska;*.bit;*.rbk;*.msk)|*.jed;*.isc;*.rbt;*.rbka;*.mska;*.bit;*.rbk;*.msk||",
        false));
    if (path.empty())
        return;
    m_first->setText(widgets::PathToQt(path));
    m_report->setText(widgets::PathToQt(ProposedOutput(path)));
}

// The mask is dropped first and comes back only if SecondFileFilter, judging by the first file,
// sets maskEnabled. An empty filter ends the call with the mask still off; cancelling the box
// leaves the mask as the filter set it.
void CCompareDlg::BrowseSecond()
{
    EnableMask(false);
    bool maskEnabled = false;
    const std::string filter = SecondFileFilter(Fields().first, maskEnabled);
    if (filter.empty())
        return;
    EnableMask(maskEnabled);
    const std::string path = Trim(chooseFile("Open  Data  File", filter, false));
    if (!path.empty())
        m_second->setText(widgets::PathToQt(path));
}

void CCompareDlg::BrowseMask()
{
    const std::string filter = MaskFileFilter(Fields().first);
    if (filter.empty())
        return;
    const std::string path = Trim(chooseFile("Open  Data  File", filter, false));
    if (!path.empty())
        m_mask->setText(widgets::PathToQt(path));
}

void CCompareDlg::BrowseOutput()
{
    const std::string path = Trim(chooseFile("Open  OUTPUT  File", "OUT (*.out)|*.out|ALL (*.*)|*||", true));
    if (!path.empty())
        m_report->setText(widgets::PathToQt(path));
}

// When RunCompare returns false the dialog stays open with its fields kept. m_output is set before
// QDialog::accept because CMainFrame::Compare reads Output as soon as exec returns.
void CCompareDlg::accept()
{
    HostCompareUi ui(m_host);
    if (!RunCompare(m_context, Fields(), ui))
        return;
    m_output = Trim(Fields().output);
    QDialog::accept();
}

} // namespace editor
