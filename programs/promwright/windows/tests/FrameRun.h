/*
 * Builds the main window over the real start-up and lends it, with its core, to a test body; frame
 * and host exist only while that body runs, so keep no pointer to them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>

#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"
#include "programs/promwright/windows/PromwrightFrame.h"
#include "programs/promwright/windows/QtPromwrightUi.h"

namespace prwtest {

// The real start-up into the main window, shown and active; body drives it.
inline void RunFrame(const Scratch& dir,
                     const std::function<void(promwright::CPromwrightFrame&, PromwrightMainWindow&)>& body)
{
    promwright::QtPromwrightUi ui(*qApp);
    const int rc = StartWindow(dir, ui, [&](PromwrightMainWindow& core) {
        promwright::PromwrightWidgetHost host(core.GetIniFile(), ui);
        promwright::CPromwrightFrame frame(core, ui, host);
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        body(frame, core);
    });
    // Runs even after an ASSERT failed in body, which returns from body alone.
    EXPECT_EQ(rc, 0);
}

} // namespace prwtest
