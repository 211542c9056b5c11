/*
 * Builds a dialog's layout as a column with room for a tool bar above the body and a status bar
 * below it, and keeps button states and prompts current. The constructor makes the column and the
 * idle timer; CreateBars later fills in the bars, so the other methods tolerate null bar pointers.
 * Message text reaches the label by two paths: ids go through m_pane and ShowPane, while status
 * tips from hovered actions are written to the label directly.
 */
#include "widgets/ToolBarDialog.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "widgets/QtText.h"

namespace widgets {

CToolBarDialog::CToolBarDialog(QWidget* parent) : CBaseDialog(parent)
{
    auto* outer = new QVBoxLayout(this);
    // The outer layout has no margins so that the bars reach the dialog's edges; the body carries
    // its own 11 pixels.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(11, 11, 11, 11);
    outer->addLayout(m_body, 1);
    // Idle time: the buttons follow the dialog's state.
    auto* idle = new QTimer(this);
    idle->setInterval(100);
    // The timer runs for the dialog's whole life, so ticks while it is hidden are skipped.
    connect(idle, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdateCommands();
    });
    idle->start();
}

// A bar that already exists is left as it is: a second call ignores new indicators or buttons for
// it and still counts it as made.
bool CToolBarDialog::CreateBars(bool toolTips, bool statusBar, const std::vector<std::uint32_t>* indicators,
                                const std::vector<BarButton>& buttons)
{
    // The cast relies on the constructor's QVBoxLayout still being the dialog's layout.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    if (statusBar && !m_statusBar) {
        m_statusBar = new QStatusBar(this);
        m_statusBar->setObjectName(QStringLiteral("statusBar"));
        m_statusBar->setSizeGripEnabled(false);
        m_message = new QLabel(m_statusBar);
        m_message->setObjectName(QStringLiteral("messagePane"));
        m_statusBar->addWidget(m_message, 1);
        const std::vector<std::uint32_t> defaults = {0, prompts::kIndicatorCaps, prompts::kIndicatorNum,
                                                     prompts::kIndicatorScroll};
        const std::vector<std::uint32_t>& panes = indicators ? *indicators : defaults;
        // Entry 0 stands for the message pane made above, so a list of four ids adds three labels,
        // and an empty list adds none.
        for (std::size_t i = 1; i < panes.size(); ++i) {
            std::string text;
            m_strings.Find(panes[i], text);
            auto* pane = new QLabel(ToQt(text), m_statusBar);
            pane->setFrameShape(QFrame::StyledPanel);
            pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
            // The key-lock states are not known here: the panes stay grey.
            pane->setEnabled(false);
            m_statusBar->addPermanentWidget(pane);
        }
        outer->addWidget(m_statusBar);
        SetMessageString(prompts::kIdleMessage);
    }
    if (!buttons.empty() && !m_toolBar) {
        m_toolBar = new QToolBar(this);
        m_toolBar->setObjectName(QStringLiteral("toolBar"));
        m_toolBar->setIconSize(QSize(16, 16));
        for (const BarButton& b : buttons) {
            m_strings.Add(b.command, b.prompt);
            const PromptParts parts = SplitPrompt(b.prompt);
            QAction* action = m_toolBar->addAction(QIcon(b.picture), ToQt(parts.tip));
            action->setObjectName(QStringLiteral("command%1").arg(b.command));
            action->setData(b.command);
            action->setStatusTip(ToQt(parts.prompt));
            // A tip is at most 79 characters, as the bar's tip buffer holds.
            action->setToolTip(toolTips ? ToQt(parts.tip).trimmed().left(79) : QString());
            // The id is copied into the lambda because b refers to the caller's vector, which need
            // not outlive this call.
            connect(action, &QAction::triggered, this, [this, id = b.command] { emit command(id); });
            m_commands.push_back(action);
        }
        // Index 0 puts the bar above the body even though the status bar was added first.
        outer->insertWidget(0, m_toolBar);
    }
    return (!statusBar || m_statusBar) && (buttons.empty() || m_toolBar);
}

QAction* CToolBarDialog::Command(std::uint32_t id) const
{
    for (QAction* a : m_commands)
        if (a->data().toUInt() == id)
            return a;
    return nullptr;
}

QString CToolBarDialog::MessageText() const
{
    return m_message ? m_message->text() : QString();
}

void CToolBarDialog::ShowPane()
{
    if (m_message)
        m_message->setText(ToQt(m_pane.Text()));
}

void CToolBarDialog::SetMessageString(std::uint32_t id)
{
    m_pane.SetMessage(id);
    ShowPane();
}

bool CToolBarDialog::event(QEvent* event)
{
    // The prompt of the action under the mouse, or the idle message when it
    // leaves.
    if (event->type() == QEvent::StatusTip) {
        // An empty tip means the pointer has left the action.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty())
            SetMessageString(prompts::kIdleMessage);
        else if (m_message)
            m_message->setText(tip);
        // Handled here, so the tip does not travel on to a parent window.
        return true;
    }
    return CBaseDialog::event(event);
}

void CToolBarDialog::ShowToolBar(bool show)
{
    if (!m_toolBar || m_toolBar->isVisible() == show)
        return;
    // The same hint height is used both ways, so hiding and showing cancel out: with a hint of 26,
    // a height of 300 becomes 274, then 300 again.
    const int h = m_toolBar->sizeHint().height();
    m_toolBar->setVisible(show);
    resize(width(), height() + (show ? h : -h));
}

void CToolBarDialog::ShowStatusBar(bool show)
{
    if (!m_statusBar || m_statusBar->isVisible() == show)
        return;
    const int h = m_statusBar->sizeHint().height();
    m_statusBar->setVisible(show);
    resize(width(), height() + (show ? h : -h));
}

} // namespace widgets
