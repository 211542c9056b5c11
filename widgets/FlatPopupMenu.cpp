#include "widgets/FlatPopupMenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace widgets {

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
            QMenu* sub = menu.addMenu(icon, text);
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
        if (item.flags & FlatPopupModel::Disabled)
            action->setEnabled(false);
        // Grey items take no mnemonic.
        if (item.flags & FlatPopupModel::Grey)
            action->setText(QString(text).remove(QLatin1Char('&')));
    }
}

int CFlatPopupMenu::Track(QPoint at, QWidget* owner)
{
    // Not the owner's child: the owner may go while the menu runs.
    QMenu menu;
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
