/*
 * Shows the configured chain beside the one found on the board in a modal window that does all its
 * work while it is constructed. The two projects go to DiagnoseBoardView, whose result supplies
 * the columns, rows, reports and marked cells of the grid. The engine gets here through
 * QtDiagnosticsDialogs, which moves the call to the GUI thread, builds projects for the dialog to
 * own and runs it until it is closed.
 */
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "chain/XcfProject.h"
#include "programs/tarkon/dialogs/diagnostics/BoardDiagnosticsView.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "widgets/GuiCall.h"
#include "widgets/DiagnosticGrid.h"
#include "widgets/DialogButtons.h"

CBoardDiagnosticsDlg::CBoardDiagnosticsDlg(tarkon::ShellContext& context, std::unique_ptr<XcfProject> config,
                                           std::unique_ptr<XcfProject> board, QWidget* parent,
                                           const dialogs::BoardDiagnosticsVariant& variant)
    : QDialog(parent), m_pConfigProject(std::move(config)), m_pBoardProject(std::move(board))
{
    setObjectName(QStringLiteral("BoardDiagnosticsDlg"));
    setWindowTitle(QStringLiteral("Board Diagnostics"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new widgets::CDiagnostic(this);
    m_grid->setAccessibleName(QStringLiteral("Board Diagnostics"));
    m_grid->setMinimumSize(560, 300);
    layout->addWidget(m_grid, 1);
    auto* note = new QLabel(QString::fromLatin1(variant.note), this);
    note->setObjectName(QStringLiteral("note"));
    layout->addWidget(note);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QString());
    layout->addWidget(row.box);

    // The constructor's parameters are empty after the move, so the projects are read from the
    // members.
    const dialogs::BoardDiagnosticsView view =
        dialogs::DiagnoseBoardView(m_pConfigProject.get(), m_pBoardProject.get(), context.g_pDeviceList.get(), variant);
    for (const std::string& column : view.columns)
        m_grid->AddColumn(column, false);
    for (const dialogs::BoardDiagnosticsView::Row& r : view.rows) {
        // The calls for texts 2 to 4 name no row, so they have to follow the AddRow they complete.
        // A row needs four texts.
        m_grid->AddRow(r.text[0], false);
        m_grid->AddRowText2(r.text[1]);
        m_grid->AddRowText3(r.text[2]);
        m_grid->AddRowText4(r.text[3]);
    }
    for (const dialogs::BoardDiagnosticsView::Report& report : view.reports) {
        // A boxed report appears in both places, the message box first. This happens in the
        // constructor, before the dialog itself is on screen.
        if (report.box)
            DisplayMessageBox(context, report.text);
        DisplayMessage(context, report.text);
    }
    if (view.laidOut) {
        // The layout is computed once all columns and rows are in, then the marks are set, and
        // only then is the grid asked for its size.
        m_grid->RecalcLayout();
        for (const auto& [column, row] : view.marks)
            m_grid->MarkCell(column, row);
        // Every signal column and its marks in view, as far as the screen
        // has room beside the dialog's margins and window frame; the grid
        // scrolls beyond that.
        const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        const QMargins margins = layout->contentsMargins();
        const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 16;
        // The lower bound of 560 keeps the range valid for std::clamp on a narrow screen. With a
        // width of 1024, margins of 9 and a frame width of 1, frame is 18 and widest is 1024 - 18
        // - 18 = 988, so a table of 1200 gets 988 and scrolls. On a height of 768 the limit is
        // 460.
        const int widest = std::max(560, room.width() - margins.left() - margins.right() - frame);
        const QSize table = m_grid->sizeHint();
        m_grid->setMinimumSize(std::clamp(table.width(), 560, widest),
                               std::clamp(table.height(), 300, room.height() * 6 / 10));
    }
}

// Defined here because deleting the projects needs the complete XcfProject, which the header only
// declares.
CBoardDiagnosticsDlg::~CBoardDiagnosticsDlg() = default;

namespace dialogwindows {

void QtDiagnosticsDialogs::BoardDiagnostics(const XcfProject& project, const XcfProject& diagnosis)
{
    // The lambda captures by reference, which holds only because the caller waits until the dialog
    // has closed. If the parent window is already gone, m_parent is null and the dialog opens
    // without one.
    widgets::CallOnGui(*this, [&] {
        CBoardDiagnosticsDlg dialog(m_context, std::make_unique<XcfProject>(&project),
                                    std::make_unique<XcfProject>(&diagnosis), m_parent);
        dialog.exec();
    });
}

std::unique_ptr<engine::DiagnosticsDialogs> MakeWindowDiagnosticsDialogs(QWidget* parent,
                                                                          tarkon::ShellContext& context)
{
    // The object keeps a reference to the context, so the context has to outlive it.
    return std::make_unique<QtDiagnosticsDialogs>(parent, context);
}

} // namespace dialogwindows
