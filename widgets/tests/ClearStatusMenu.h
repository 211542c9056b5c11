#pragma once

// A status pane cleared as a user clears it: a right click on its text and
// "Clear Status Window", the first item of the menu that opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace testsupport {

inline void ChooseClearStatusWindow(QPlainTextEdit& edit)
{
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        pick.stop();
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Clear Status Window"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().front()).center());
    });
    pick.start(10);
    QWidget* viewport = edit.viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewport, &event);
}

} // namespace testsupport
