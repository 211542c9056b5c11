/*
 * Holds the pane's text in a string under a mutex and copies it to the edit on the thread this
 * object lives on. Replace changes the string and queues Refresh, which shows the latest text and
 * scrolls to its end.
 */
#include "programs/tarkon/shell/windows/StatusPane.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>

#include <algorithm>

#include "widgets/QtText.h"

namespace tarkon {

StatusPaneText::StatusPaneText(QPlainTextEdit* edit) : m_edit(edit) {}

std::shared_ptr<StatusPaneText> StatusPaneText::Make(QPlainTextEdit* edit)
{
    // The last holder may be a worker; the object goes on its own thread.
    return std::shared_ptr<StatusPaneText>(new StatusPaneText(edit), [](StatusPaneText* pane) {
        if (QThread::currentThread() == pane->thread())
            delete pane;
        else
            pane->deleteLater();
    });
}

std::size_t StatusPaneText::Length() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_text.size();
}

std::string StatusPaneText::Text() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_text;
}

void StatusPaneText::Replace(std::size_t from, std::size_t to, const std::string& text)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Out-of-range positions are pulled in: on "abcdef", Replace(4, 99, "X") gives "abcdX",
        // and a start past the end appends.
        from = std::min(from, m_text.size());
        to = std::clamp(to, from, m_text.size());
        m_text.replace(from, to - from, text);
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
    }
    // One queued refresh serves every change made before it runs.
    QMetaObject::invokeMethod(this, &StatusPaneText::Refresh, Qt::QueuedConnection);
}

void StatusPaneText::Refresh()
{
    std::string text;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Cleared under the same lock as the copy, so a change made after it queues another
        // refresh and is not lost.
        m_refreshQueued = false;
        text = m_text;
    }
    // The edit may be destroyed before a queued refresh runs.
    if (!m_edit)
        return;
    m_edit->setPlainText(widgets::ToQt(text));
    m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
}

} // namespace tarkon
