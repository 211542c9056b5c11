// The steppers' boxes as the user meets them during a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "stepper/StepperSettings.h"
#include "stepper/windows/StepperWidgetHost.h"

namespace {

// Answers the next box with `button`, noting the cursor shown over it.
Qt::CursorShape AnswerNextBox(QMessageBox::StandardButton button, const std::function<void()>& show)
{
    Qt::CursorShape over = Qt::BlankCursor;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        over = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->close();
    });
    show();
    return over;
}

// While a run shows the busy cursor, its boxes and questions show the arrow;
// the busy cursor comes back after each.
TEST(StepperWidgetHost, BoxesShowTheArrowOverARunsBusyCursor)
{
    bkit::PrivateTempDir dir{"stepperhost"};
    stepper::StepperSettings settings{dir.Path() + "/Stepper.ini", "Stepper.ini"};
    stepper::StepperWidgetHost host(settings, "Stepper");
    std::vector<std::string> logged;
    host.logLine = [&](const std::string& t) { logged.push_back(t); };
    QApplication::setOverrideCursor(Qt::BusyCursor);
    EXPECT_EQ(AnswerNextBox(QMessageBox::Ok, [&] { host.ShowMessageBox("Breakpoint detected.\r\n"); }),
              Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(AnswerNextBox(QMessageBox::Ok, [&] { host.ShowLoggedMessageBox("shown only"); }), Qt::ArrowCursor);
    bool yes = false;
    EXPECT_EQ(AnswerNextBox(QMessageBox::Yes, [&] { yes = host.AskYesNo("Save?"); }), Qt::ArrowCursor);
    EXPECT_TRUE(yes);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "every arrow given back";
    EXPECT_EQ(logged, std::vector<std::string>{"Breakpoint detected.\r\n"});
}

} // namespace
