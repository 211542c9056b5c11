#pragma once

// A status pane cleared as a user clears it: a right click on its text and
// "Clear Status Window", the first item of the menu that opens.

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "widgets/tests/ContextMenuChoice.h"

namespace testsupport {

inline void ChooseClearStatusWindow(QPlainTextEdit& edit)
{
    const std::vector<QString> offered = widgetstest::ChooseFirstOfContextMenu(edit.viewport(), QPoint(10, 10));
    ASSERT_FALSE(offered.empty()) << "no menu opened";
    EXPECT_EQ(offered.front(), QStringLiteral("Clear Status Window"));
}

} // namespace testsupport
