#include "programs/tarkon/shell/windows/ChildFrame.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "programs/tarkon/shell/windows/ColumnTreeView.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

// A pane under a small caption band.
QWidget* Captioned(const QString& caption, QWidget* body, QToolButton* close, QWidget* parent)
{
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* band = new QWidget(pane);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(4, 1, 1, 1);
    auto* label = new QLabel(caption, band);
    bandLayout->addWidget(label, 1);
    if (close)
        bandLayout->addWidget(close);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Mid);
    layout->addWidget(band);
    layout->addWidget(body, 1);
    return pane;
}

QWidget* EmptyGrid(const std::vector<std::string>& columns, QWidget* parent)
{
    auto* grid = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    grid->setObjectName(QStringLiteral("ChainGrid"));
    QStringList titles;
    for (const std::string& c : columns)
        titles << widgets::ToQt(c);
    grid->setHorizontalHeaderLabels(titles);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QString TitleOf(const std::string& chainFile)
{
    if (chainFile.empty())
        return QStringLiteral("Chain configuration");
    const std::size_t slash = chainFile.rfind('/');
    return widgets::PathToQt(slash == std::string::npos ? chainFile : chainFile.substr(slash + 1));
}

} // namespace

CChildFrame::CChildFrame(widgets::WidgetHost& host, const std::string& chainFile,
                         const std::vector<std::string>& columns, const ChainViewFactory& factory, QWidget* parent)
    : widgets::CMDIChildWndEx(host, "ChildWnd", parent), m_chainFile(chainFile)
{
    setObjectName(QStringLiteral("ChainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TitleOf(chainFile));

    m_outer = new QSplitter(Qt::Vertical, this);
    m_outer->setObjectName(QStringLiteral("OuterSplitter"));
    m_inner = new QSplitter(Qt::Horizontal, m_outer);
    m_inner->setObjectName(QStringLiteral("InnerSplitter"));

    m_tree = new CColumnTreeView(m_inner);
    auto* closeTree = new QToolButton(m_inner);
    closeTree->setObjectName(QStringLiteral("CloseTree"));
    closeTree->setText(QStringLiteral("x"));
    closeTree->setAutoRaise(true);
    closeTree->setAccessibleName(QStringLiteral("Close"));
    connect(closeTree, &QToolButton::clicked, this, [this] { ShowTreePane(false); });
    m_inner->addWidget(Captioned(QStringLiteral("Device List"), m_tree, closeTree, m_inner));
    QWidget* view = factory ? factory(*this, chainFile) : nullptr;
    m_inner->addWidget(view ? view : EmptyGrid(columns, m_inner));
    m_inner->setStretchFactor(1, 3);

    m_status = new QPlainTextEdit(m_outer);
    m_status->setObjectName(QStringLiteral("StatusPane"));
    m_status->setReadOnly(true);
    m_status->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_outer->addWidget(m_inner);
    m_outer->addWidget(Captioned(QStringLiteral("Status"), m_status, nullptr, m_outer));
    m_outer->setStretchFactor(0, 3);
    m_pane = StatusPaneText::Make(m_status);

    setWidget(m_outer);
    resize(720, 480);
}

CChildFrame::~CChildFrame() = default;

QTreeWidget* CChildFrame::GetTreeCtrl() const { return &m_tree->GetTreeCtrl(); }

void CChildFrame::ShowTreePane(bool show)
{
    if (QWidget* pane = m_inner->widget(0))
        pane->setVisible(show);
}

} // namespace tarkon
