#pragma once

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class QPlainTextEdit;

namespace tarkon {

// The text of one chain window's status pane. Writers on any thread change
// the text under its lock and at once; the edit follows on the GUI thread,
// so a worker never waits for the window to draw and appends keep their
// order.
class StatusPaneText : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<StatusPaneText> Make(QPlainTextEdit* edit);

    std::size_t Length() const;
    std::string Text() const;
    // Replaces [from, to) (to past the end: up to the end) with text.
    void Replace(std::size_t from, std::size_t to, const std::string& text);

private:
    explicit StatusPaneText(QPlainTextEdit* edit);
    void Refresh();

    mutable std::mutex m_lock;
    std::string m_text;
    bool m_refreshQueued = false;
    QPointer<QPlainTextEdit> m_edit;
};

} // namespace tarkon
