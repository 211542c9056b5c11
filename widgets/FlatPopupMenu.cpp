#include "widgets/FlatPopupMenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace widgets {

namespace {

const char* const GreyProperty = "flatPopupGrey";
const char* const CaptionProperty = "flatPopupCaption";

// Draws the items marked grey in the grey text colour; the item under the
// pointer keeps the selected text colour like any other.
class FlatMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        if (action && action->property(CaptionProperty).toBool()) {
            // A caption is not chosen, but it is read: the menu's own text
            // colour, not the disabled grey.
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                option->palette.setColor(QPalette::Disabled, role, option->palette.color(QPalette::Active, role));
            return;
        }
        if (!action || !action->property(GreyProperty).toBool() || (option->state & QStyle::State_Selected))
            return;
        const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            option->palette.setColor(QPalette::Active, role, grey);
            option->palette.setColor(QPalette::Inactive, role, grey);
        }
    }
};

} // namespace

bool CFlatPopupMenu::Create(const std::vector<QPixmap>& pictures)
{
    m_model.Clear();
    m_subs.clear();
    m_pictures = pictures;
    if (m_pictures.empty()) {
        for (int i = 0; i < 13; ++i)
            m_pictures.push_back(ContextMenuPicture(i));
    }
    return true;
}

bool CFlatPopupMenu::AppendPopup(std::uint32_t flags, const std::string& text, CFlatPopupMenu* sub, int image)
{
    if (!sub || !m_model.AppendPopup(flags, text, &sub->m_model, image))
        return false;
    m_subs.push_back(sub);
    return true;
}

void CFlatPopupMenu::Fill(QMenu& menu, const FlatPopupModel& model, const std::vector<QPixmap>& pictures) const
{
    for (const FlatPopupModel::Item& item : model.Items()) {
        if (item.flags & FlatPopupModel::Separator) {
            menu.addSeparator();
            continue;
        }
        const QString text = ToQt(item.text);
        const QIcon icon = item.image >= 0 && static_cast<std::size_t>(item.image) < pictures.size()
                               ? QIcon(pictures[static_cast<std::size_t>(item.image)])
                               : QIcon();
        QAction* action = nullptr;
        if (item.subMenu) {
            auto* sub = new FlatMenu(text, &menu);
            sub->setIcon(icon);
            menu.addMenu(sub);
            Fill(*sub, *item.subMenu, pictures);
            action = sub->menuAction();
        } else {
            action = menu.addAction(icon, text);
            action->setData(item.command);
        }
        QFont font = menu.font();
        font.setBold(item.flags & FlatPopupModel::Bold);
        action->setFont(font);
        // A caption is shown, not chosen; grey items can still be clicked.
        if (item.flags & FlatPopupModel::Disabled) {
            action->setEnabled(false);
            action->setProperty(CaptionProperty, !(item.flags & FlatPopupModel::Grey));
        }
        // Grey items take no mnemonic.
        if (item.flags & FlatPopupModel::Grey) {
            action->setText(QString(text).remove(QLatin1Char('&')));
            action->setProperty(GreyProperty, true);
        }
    }
}

int CFlatPopupMenu::Track(QPoint at, QWidget* owner)
{
    // Not the owner's child: the owner may go while the menu runs.
    FlatMenu menu;
    menu.setObjectName(QStringLiteral("flatPopup"));
    if (owner)
        QObject::connect(owner, &QObject::destroyed, &menu, &QMenu::close);
    Fill(menu, m_model, m_pictures);
    QPointer<QWidget> watch(owner);
    const bool hadOwner = owner != nullptr;
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect work = screen->availableGeometry();
        const QSize size = menu.sizeHint();
        int x = at.x() - work.left(), y = at.y() - work.top();
        FlatPopupModel::FitInto(x, y, size.width(), size.height(), work.width(), work.height());
        at = QPoint(x + work.left(), y + work.top());
    }
    m_open = &menu;
    QAction* chosen = menu.exec(at);
    // An owner that went took this menu object with it when it was its
    // member: nothing of it is touched then.
    if (hadOwner && !watch)
        return 0;
    m_open = nullptr;
    return chosen && chosen->data().isValid() ? chosen->data().toInt() : 0;
}

} // namespace widgets
