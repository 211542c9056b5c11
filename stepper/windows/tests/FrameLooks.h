#pragma once

// What a user of either stepper sees of its main window and its About box:
// the first start in the middle of the screen, the program's picture at
// every size a desktop asks, and About's values shown whole.

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

#include "widgets/Pictures.h"

namespace steppertest {

// As small as the screen where the window's least size allows, and in its
// middle as far as it fits.
inline void ExpectCentredWithEveryIconSize(QMainWindow& frame)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect at = frame.frameGeometry();
    QSize least = frame.minimumSizeHint();
    if (frame.layout())
        least = least.expandedTo(frame.layout()->totalMinimumSize());
    EXPECT_LE(at.width(), std::max(area.width(), least.width()));
    EXPECT_LE(at.height(), std::max(area.height(), least.height()));
    EXPECT_LE(std::abs(at.left() - std::max(area.left(), area.center().x() - at.width() / 2)), 1) << at.left();
    EXPECT_LE(std::abs(at.top() - std::max(area.top(), area.center().y() - at.height() / 2)), 1) << at.top();
    for (const int side : widgets::kProgramIconSizes)
        EXPECT_TRUE(frame.windowIcon().availableSizes().contains(QSize(side, side))) << side;
    EXPECT_EQ(frame.windowIcon().pixmap(QSize(64, 64), 1.0).size(), QSize(64, 64));
}

// Each field, scrolled to its start, reaches its last character inside its
// right edge: nothing of "Legal notice" or any other value is cut.
inline void ExpectEveryValueWhole(QDialog& about)
{
    const QList<QLineEdit*> fields = about.findChildren<QLineEdit*>();
    EXPECT_FALSE(fields.isEmpty());
    for (QLineEdit* field : fields) {
        field->setCursorPosition(0);
        const QPoint rightEdge(field->width() - 3, field->height() / 2);
        EXPECT_EQ(field->cursorPositionAt(rightEdge), field->text().size())
            << field->objectName().toStdString() << ": " << field->text().toStdString();
    }
}

} // namespace steppertest
