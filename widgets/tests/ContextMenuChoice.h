#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <vector>

namespace widgetstest {

// Opens the context menu of `target` (a view's viewport, an edit) as a right
// click at `at` does, and clicks its first item as a user would; returns the
// texts the menu offered.
inline std::vector<QString> ChooseFirstOfContextMenu(QWidget* target, QPoint at = QPoint(20, 20))
{
    std::vector<QString> offered;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        pick.stop();
        for (QAction* a : menu->actions())
            offered.push_back(a->text());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().front()).center());
    });
    pick.start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return offered;
}

} // namespace widgetstest
