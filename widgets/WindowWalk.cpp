#include "widgets/WindowWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include <map>
#include <vector>

namespace widgets {

namespace {

const char* const kElided = "widgets.elided";
const char* const kStays = "widgets.stays";
const char* const kNoDefault = "widgets.nodefault";

// The letter after the first single '&' ("&&" is a literal ampersand).
QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].isSpace() ? QChar() : text[i + 1].toUpper();
    }
    return {};
}

// The text as it is drawn: mnemonic marks gone, "&&" one ampersand.
QString Shown(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            out += text[i];
            continue;
        }
        if (text[i] != QLatin1Char('&'))
            out += text[i];
    }
    return out;
}

QString Quoted(const QString& text)
{
    // A menu item's keys, after its tab, are no part of its text.
    QString one = Shown(text.section(QLatin1Char('\t'), 0, 0)).simplified();
    if (one.size() > 40)
        one = one.left(37) + QStringLiteral("...");
    return QLatin1Char('"') + one + QLatin1Char('"');
}

QString Describe(const QWidget* w)
{
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        d += QStringLiteral(" '") + w->objectName() + QLatin1Char('\'');
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    if (!text.isEmpty())
        d += QLatin1Char(' ') + Quoted(text);
    return d;
}

// Qt's own parts of a control (a spin box's editor, a scroll area's
// viewport, a tab widget's bar buttons) answer through their owner.
bool Internal(const QWidget* w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    const QWidget* p = w->parentWidget();
    if (!p)
        return false;
    if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QTabBar*>(p))
        return true;
    // A table's corner button.
    if (qobject_cast<const QAbstractItemView*>(p) && qobject_cast<const QAbstractButton*>(w))
        return true;
    for (const QWidget* a = p; a && !a->isWindow(); a = a->parentWidget())
        if (a->focusProxy() == w)
            return true;
    return false;
}

// The pages a widget lies on, outermost first (each page of a tab or
// stacked widget is a scope of its own), and whether it shows at all in
// its page: hidden pages are only out of view, not out of the window.
struct Place {
    std::vector<const QWidget*> pages;
    bool shown = true;
};

Place PlaceOf(const QWidget* w, const QWidget* window)
{
    Place place;
    for (const QWidget* a = w; a && a != window; a = a->parentWidget()) {
        const bool page = qobject_cast<const QStackedWidget*>(a->parentWidget()) != nullptr;
        if (page)
            place.pages.insert(place.pages.begin(), a);
        else if (a->isHidden())
            place.shown = false;
    }
    return place;
}

// Two scopes meet when one page path lies within the other.
bool Meet(const std::vector<const QWidget*>& a, const std::vector<const QWidget*>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

struct Holder {
    QString what;
    std::vector<const QWidget*> pages;
};

class Walk {
public:
    Walk(QWidget& window, QString name) : m_window(window), m_name(std::move(name)) {}

    QStringList Run()
    {
        m_findings.clear();
        if (auto* menu = qobject_cast<QMenu*>(&m_window)) {
            Menu(*menu, QStringLiteral("menu"));
            return m_findings;
        }
        Mnemonics();
        const QList<QWidget*> all = m_window.findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (w->isWindow())
                continue;
            // Texts and names are checked where they are seen; a page not
            // shown yet has had no room given at all.
            if (!w->isVisible())
                continue;
            Fit(*w);
            Accessible(*w);
        }
        for (QMenuBar* bar : m_window.findChildren<QMenuBar*>())
            MenuBar(*bar);
        if (m_window.isWindow()) {
            Icon();
            if (auto* dialog = qobject_cast<QDialog*>(&m_window))
                Dialog(*dialog);
        }
        return m_findings;
    }

private:
    void Add(const QString& control, const QString& rule)
    {
        m_findings << m_name + QStringLiteral(": ") + control + QStringLiteral(": ") + rule;
    }

    // Controls of one scope that answer to the same Alt+letter.
    void Mnemonics()
    {
        std::map<QChar, std::vector<Holder>> letters;
        const auto hold = [&](const QWidget* w, const QString& text, const QString& what) {
            const QChar c = Mnemonic(text);
            if (c.isNull())
                return;
            const Place place = PlaceOf(w, &m_window);
            if (!place.shown)
                return;
            letters[c].push_back({what, place.pages});
        };
        for (QWidget* w : m_window.findChildren<QWidget*>()) {
            if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                hold(w, b->text(), Quoted(b->text()));
            else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
                hold(w, l->text(), Quoted(l->text()));
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                hold(w, g->title(), Quoted(g->title()));
            else if (auto* bar = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isTabVisible(i))
                        hold(w, bar->tabText(i), QStringLiteral("tab ") + Quoted(bar->tabText(i)));
        }
        for (const auto& [letter, holders] : letters)
            for (size_t i = 0; i < holders.size(); ++i)
                for (size_t j = i + 1; j < holders.size(); ++j)
                    if (Meet(holders[i].pages, holders[j].pages)) {
                        const QString line = m_name + QStringLiteral(": ") + holders[i].what + QStringLiteral(" and ") +
                                             holders[j].what + QStringLiteral(": share the mnemonic ") + letter;
                        // Three buttons of one text are one finding.
                        if (!m_findings.contains(line))
                            m_findings << line;
                    }
    }

    void Actions(const QList<QAction*>& actions, const QString& where)
    {
        std::map<QChar, QStringList> letters;
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QChar c = Mnemonic(a->text());
            if (!c.isNull())
                letters[c] << Quoted(a->text());
        }
        for (const auto& [letter, items] : letters)
            if (items.size() > 1)
                Add(where, items.join(QStringLiteral(", ")) + QStringLiteral(" share the mnemonic ") + letter);
    }

    void Menu(QMenu& menu, const QString& where)
    {
        Actions(menu.actions(), where);
        for (QAction* a : menu.actions())
            if (QMenu* sub = a->menu(); sub && a->isVisible())
                Menu(*sub, where + QStringLiteral(" > ") + Quoted(a->text()));
    }

    void MenuBar(QMenuBar& bar)
    {
        Actions(bar.actions(), QStringLiteral("menu bar"));
        for (QAction* a : bar.actions())
            if (QMenu* sub = a->menu(); sub && a->isVisible())
                Menu(*sub, QStringLiteral("menu ") + Quoted(a->text()));
    }

    // A text cut by its room, unless the code cuts it on purpose.
    void Fit(QWidget& w)
    {
        if (w.property(kElided).toBool())
            return;
        if (auto* label = qobject_cast<QLabel*>(&w)) {
            if (label->text().isEmpty() || (label->pixmap().isNull() == false))
                return;
            const QRect room = label->contentsRect();
            QSize need;
            if (label->wordWrap())
                need = QSize(room.width(), label->heightForWidth(label->width()) - (label->height() - room.height()));
            else
                need = label->sizeHint() - (label->size() - room.size());
            if (need.width() > room.width() || need.height() > room.height())
                Add(Describe(label), QStringLiteral("text needs %1x%2, has %3x%4")
                                         .arg(need.width())
                                         .arg(need.height())
                                         .arg(room.width())
                                         .arg(room.height()));
            return;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
            if (button->text().isEmpty() || qobject_cast<QToolButton*>(button))
                return;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            opt.icon = button->icon();
            opt.iconSize = button->iconSize();
            QStyle::SubElement room = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(button))
                room = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(button))
                room = QStyle::SE_RadioButtonContents;
            else if (!qobject_cast<QPushButton*>(button))
                return;
            if (auto* push = qobject_cast<QPushButton*>(button); push && push->menu())
                opt.features |= QStyleOptionButton::HasMenu;
            int space = button->style()->subElementRect(room, &opt, button).width();
            if (opt.features & QStyleOptionButton::HasMenu)
                space -= button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button);
            int need = 0;
            for (const QString& line : Shown(button->text()).split(QLatin1Char('\n')))
                need = std::max(need, button->fontMetrics().horizontalAdvance(line));
            if (!opt.icon.isNull())
                need += opt.iconSize.width() + 4;
            if (need > space)
                Add(Describe(button), QStringLiteral("text needs %1 wide, has %2").arg(need).arg(space));
            return;
        }
        if (auto* header = qobject_cast<QHeaderView*>(&w)) {
            if (header->orientation() != Qt::Horizontal || !header->model() ||
                (header->parentWidget() && header->parentWidget()->property(kElided).toBool()))
                return;
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
                    continue;
                // The last column stretches to the view's edge, and past
                // it only scrolls: its room is what the view has.
                const QString text = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                int need = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
                if (header->isSortIndicatorShown() && header->sortIndicatorSection() == i)
                    need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
                if (!header->model()->headerData(i, Qt::Horizontal, Qt::DecorationRole).isNull())
                    need += header->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, header) + margin;
                if (need > header->sectionSize(i))
                    Add(Describe(header->parentWidget() ? header->parentWidget() : header),
                        QStringLiteral("column title ") + Quoted(text) +
                            QStringLiteral(" needs %1 wide, has %2").arg(need).arg(header->sectionSize(i)));
            }
        }
    }

    // Every control reaches a screen reader by its name, and a view by its
    // role and its text or cells. The focus never comes to a lamp, a value
    // shown in a label or a progress bar, but the reader walks over them
    // with the rest of the window.
    void Accessible(QWidget& w)
    {
        // A control that hands its focus on is heard through the one it
        // hands it to.
        if (w.focusProxy() || Internal(&w))
            return;
        const bool focus = (w.focusPolicy() & Qt::TabFocus) != 0;
        if (!focus && !Shows(w))
            return;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&w);
        if (!face) {
            Add(Describe(&w), QStringLiteral("no accessible interface"));
            return;
        }
        const QAccessible::Role role = face->role();
        if (role == QAccessible::NoRole || role == QAccessible::Client) {
            Add(Describe(&w), QStringLiteral("no accessible role"));
            return;
        }
        if (!focus && !Told(role))
            return;
        const bool view = role == QAccessible::EditableText || role == QAccessible::Document ||
                          role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List ||
                          role == QAccessible::TreeItem;
        if (view) {
            // A view may go without a name of its own when its cells or
            // its text speak for it.
            const bool text = face->textInterface() != nullptr || !face->text(QAccessible::Value).isEmpty();
            const bool cells = face->tableInterface() != nullptr || face->childCount() > 0;
            if (!text && !cells)
                Add(Describe(&w), QStringLiteral("no accessible value"));
            if (face->text(QAccessible::Name).isEmpty())
                Add(Describe(&w), QStringLiteral("no accessible name"));
            return;
        }
        if (face->text(QAccessible::Name).isEmpty())
            Add(Describe(&w), QStringLiteral("no accessible name"));
        // A lamp says what it shows, not only what it is.
        if (role == QAccessible::Indicator && face->text(QAccessible::Description).isEmpty() &&
            face->text(QAccessible::Value).isEmpty())
            Add(Describe(&w), QStringLiteral("no accessible state"));
    }

    // Whether a control the focus does not reach shows the user something:
    // a label's text or picture, or a leaf that paints itself. Plain
    // containers (a frame, a page, a box of controls) only hold others.
    static bool Shows(const QWidget& w)
    {
        if (auto* label = qobject_cast<const QLabel*>(&w))
            return !label->text().isEmpty() || !label->pixmap().isNull();
        if (qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QAbstractSlider*>(&w) ||
            qobject_cast<const QProgressBar*>(&w) || qobject_cast<const QLCDNumber*>(&w))
            return true;
        // Qt's other kinds are containers or parts of one (a splitter's
        // handle, a tool bar's line, a size grip).
        if (w.metaObject()->className()[0] == 'Q')
            return false;
        // A widget of the program's own kind with nothing inside paints itself.
        for (const QObject* child : w.children())
            if (auto* cw = qobject_cast<const QWidget*>(child); cw && !cw->isWindow())
                return false;
        return true;
    }

    // The roles a reader reads out without the focus on them; bars, panes
    // and lines it passes over.
    static bool Told(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::ScrollBar:
        case QAccessible::Separator:
        case QAccessible::Splitter:
        case QAccessible::Grip:
        case QAccessible::Pane:
        case QAccessible::Grouping:
        case QAccessible::Border:
        case QAccessible::Whitespace:
        case QAccessible::ToolBar:
        case QAccessible::StatusBar:
        case QAccessible::MenuBar:
        case QAccessible::Window:
        case QAccessible::Dialog:
        case QAccessible::PageTabList:
        case QAccessible::PropertyPage:
            return false;
        default:
            return true;
        }
    }

    void Icon()
    {
        const Qt::WindowType type = m_window.windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            return;
        const QIcon icon = m_window.windowIcon();
        if (icon.isNull()) {
            Add(QStringLiteral("window"), QStringLiteral("no icon"));
            return;
        }
        const QIcon program = QApplication::windowIcon();
        if (program.isNull() || program.cacheKey() == icon.cacheKey())
            return;
        const QImage mine = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage theirs = program.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        if (mine != theirs)
            Add(QStringLiteral("window"), QStringLiteral("not the program's icon"));
    }

    void Dialog(QDialog& dialog)
    {
        if (dialog.property(kStays).toBool())
            return;
        // Enter presses the default of the dialog's buttons; a dialog with
        // no buttons at all (a list only Esc and the title bar close) has
        // none to press.
        bool buttons = false, defaulted = false;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (PlaceOf(b, &dialog).shown && b->window() == &dialog) {
                buttons = true;
                defaulted = defaulted || (b->isDefault() && !dialog.isHidden());
            }
        if (buttons && !defaulted && !dialog.property(kNoDefault).toBool())
            Add(QStringLiteral("dialog"), QStringLiteral("no default button"));
        if (!dialog.isVisible())
            return;
        // Esc pressed where the focus is, as a user would; the dialog's
        // own signals held back so that its owner does not take it for an
        // answer, and the dialog shown again for whatever follows.
        // The user presses Esc in the window in front of them: the dialog
        // is the active one, so another window's Esc shortcut (a frame's
        // Stop) does not take the key first.
        if (QApplication::activeWindow() != &dialog) {
            // The display server answers in its own time: a loaded machine
            // takes longer than a few turns of the event loop.
            dialog.activateWindow();
            QElapsedTimer waited;
            waited.start();
            while (QApplication::activeWindow() != &dialog && waited.elapsed() < 3000) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                if (QApplication::activeWindow() != &dialog)
                    QThread::msleep(5);
            }
        }
        const bool deletes = dialog.testAttribute(Qt::WA_DeleteOnClose);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QPointer<QDialog> alive(&dialog);
        {
            const QSignalBlocker quiet(&dialog);
            QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            if (alive)
                QApplication::sendEvent(alive->focusWidget() ? alive->focusWidget() : alive.data(), &release);
        }
        if (!alive)
            return;
        const bool closed = !dialog.isVisible();
        if (closed) {
            dialog.setResult(0);
            dialog.show();
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        } else {
            Add(QStringLiteral("dialog"), QStringLiteral("Esc does not close it"));
        }
        dialog.setAttribute(Qt::WA_DeleteOnClose, deletes);
    }

    QWidget& m_window;
    QString m_name;
    QStringList m_findings;
};

// The widget's area in the window's coordinates.
QRect InWindow(const QWidget* w, const QWidget* window)
{
    return w == window ? w->rect() : QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// A control whose size a layout may squeeze: it needs its minimum.
bool SqueezableControl(const QWidget* w)
{
    // A one-line caption squeezed loses its end ("Instruction Register
    // Lengt"); a wrapped one only takes more lines, an elided one means to.
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() && !label->wordWrap() && !label->property(kElided).toBool();
    return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

QStringList Clipped(QWidget& window, const QString& name)
{
    QStringList findings;
    const auto add = [&](const QWidget* w, const QString& rule) {
        findings << name + QStringLiteral(": ") + Describe(w) + QStringLiteral(": ") + rule;
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisible() || Internal(w))
            continue;
        // A scrolling view shows its content part by part on purpose.
        bool scrolled = false;
        for (const QWidget* a = w->parentWidget(); a && a != &window; a = a->parentWidget())
            scrolled = scrolled || qobject_cast<const QAbstractScrollArea*>(a) != nullptr;
        if (scrolled)
            continue;
        const QRect whole = InWindow(w, &window);
        QRect seen = whole;
        for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
            seen &= InWindow(a, &window);
            if (a == &window)
                break;
        }
        if (seen != whole) {
            add(w, QStringLiteral("cut off: shows %1x%2 of %3x%4")
                       .arg(seen.width())
                       .arg(seen.height())
                       .arg(whole.width())
                       .arg(whole.height()));
            continue;
        }
        // Siblings stack in their order: a later one is drawn over it.
        if (const QWidget* parent = w->parentWidget()) {
            const QObjectList& siblings = parent->children();
            for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
                auto* s = qobject_cast<const QWidget*>(siblings[i]);
                if (s && !s->isWindow() && s->isVisible() && !Internal(s) && s->geometry().intersects(w->geometry())) {
                    add(w, QStringLiteral("covered by ") + Describe(s));
                    break;
                }
            }
        }
        if (SqueezableControl(w)) {
            // As a layout takes it: a minimum set stands, else the hint,
            // unless the policy lets the layout ignore it.
            const QSize hint = w->minimumSizeHint().expandedTo(QSize(0, 0));
            const QSizePolicy policy = w->sizePolicy();
            const auto need = [](int set, QSizePolicy::Policy p, int hinted) {
                return set > 0 ? set : p == QSizePolicy::Ignored ? 0 : hinted;
            };
            const QSize least(need(w->minimumWidth(), policy.horizontalPolicy(), hint.width()),
                              need(w->minimumHeight(), policy.verticalPolicy(), hint.height()));
            if (w->width() < least.width() || w->height() < least.height())
                add(w, QStringLiteral("squeezed to %1x%2, needs %3x%4")
                           .arg(w->width())
                           .arg(w->height())
                           .arg(least.width())
                           .arg(least.height()));
        }
    }
    return findings;
}

} // namespace

QStringList WalkWindow(QWidget& window, const QString& name)
{
    return Walk(window, name).Run();
}

QStringList WalkClipped(QWidget& window, const QString& name)
{
    return Clipped(window, name);
}

void MarkElided(QWidget* w)
{
    if (w)
        w->setProperty(kElided, true);
}

void MarkStays(QWidget* dialog)
{
    if (dialog)
        dialog->setProperty(kStays, true);
}

void MarkNoDefault(QWidget* dialog)
{
    if (dialog)
        dialog->setProperty(kNoDefault, true);
}

} // namespace widgets
