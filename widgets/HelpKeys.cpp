/*
 * Opens a help page when F1 is pressed anywhere in the program, using one event filter on the
 * application. A window's own page is kept as a property on the window itself, so it can be set
 * before any keys are installed. The free functions reach the installed filter through Current,
 * which turns null once the filter's owner is gone.
 */
#include "widgets/HelpKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "widgets/QtText.h"

namespace widgets {

namespace {

const char* const kHelpPage = "widgets.helpPage";

class HelpKeys : public QObject {
public:
    HelpKeys(QObject* owner, std::function<std::string()> page, std::function<void(const std::string&)> open)
        : QObject(owner), m_page(std::move(page)), m_open(std::move(open))
    {
        // Qt drops the filter when this object is destroyed, which happens at the latest with its
        // owner.
        qApp->installEventFilter(this);
    }

    std::string PageFor(const QWidget* w) const
    {
        // A box opened over a dialog is read with the dialog's page.
        for (const QWidget* window = w ? w->window() : nullptr; window;
             window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
            const QString own = window->property(kHelpPage).toString();
            if (!own.isEmpty())
                return PathFromQt(own);
        }
        return m_page ? m_page() : std::string();
    }

    void Open(const QWidget* w) const
    {
        if (m_open)
            m_open(PageFor(w));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Shift and the keypad flag are let through, so Ctrl+F1 or Alt+F1 stays with the
        // window.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
            return false;
        // The key reaches the window's own widget after the window system's
        // object; a menu open in front takes no help.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window()->windowType() == Qt::Popup)
            return false;
        // A held key is still taken, but it opens the page only once.
        if (!key->isAutoRepeat())
            Open(w);
        return true;
    }

private:
    std::function<std::string()> m_page;
    std::function<void(const std::string&)> m_open;
};

QPointer<HelpKeys>& Current()
{
    static QPointer<HelpKeys> current;
    return current;
}

} // namespace

void InstallHelpKeys(QObject* owner, std::function<std::string()> programPage,
                     std::function<void(const std::string& page)> open)
{
    // The old filter goes first, so its callbacks are not kept beside the new ones; deleting null
    // does nothing.
    delete Current().data();
    Current() = new HelpKeys(owner, std::move(programPage), std::move(open));
}

void SetHelpPage(QWidget* window, const std::string& page)
{
    // An invalid QVariant removes the property, and the window falls back to its parent window's
    // page.
    if (window)
        window->setProperty(kHelpPage, page.empty() ? QVariant() : QVariant(PathToQt(page)));
}

std::string HelpPageFor(const QWidget* w)
{
    return Current() ? Current()->PageFor(w) : std::string();
}

bool ShowHelp(const QWidget* w)
{
    if (!Current())
        return false;
    Current()->Open(w);
    return true;
}

} // namespace widgets
