#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "programs/tarkon/shell/windows/ConnectionMonitor.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"

namespace {

using shellqt::WaitFor;

TEST(ConnectionMonitor, TicksOffTheGuiThreadOneAtATimeUntilTheCableGoes)
{
    std::atomic<int> ticks{0}, inside{0}, most{0};
    std::atomic<bool> onGui{false};
    QThread* gui = QThread::currentThread();
    tarkon::ConnectionMonitor monitor([] { return true; },
                                      [&] {
                                          onGui = onGui || QThread::currentThread() == gui;
                                          most = std::max(most.load(), ++inside);
                                          std::this_thread::sleep_for(
                                              std::chrono::milliseconds(30)); // longer than the interval
                                          --inside;
                                          return ++ticks == 3; // the third check finds the cable gone
                                      },
                                      5);
    int reports = 0;
    QObject::connect(&monitor, &tarkon::ConnectionMonitor::ticked, [&](bool) { ++reports; });
    monitor.Start();
    ASSERT_TRUE(WaitFor([&] { return !monitor.Active(); }));
    EXPECT_EQ(ticks.load(), 3);
    EXPECT_EQ(reports, 3);
    EXPECT_FALSE(onGui.load());
    EXPECT_EQ(most.load(), 1) << "a running tick skips the next";
}

TEST(ConnectionMonitor, NoTickWhileDisarmed)
{
    std::atomic<bool> armed{false};
    std::atomic<int> ticks{0};
    tarkon::ConnectionMonitor monitor([&] { return armed.load(); },
                                      [&] {
                                          ++ticks;
                                          return false;
                                      },
                                      5);
    int timeouts = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] { ++timeouts; });
    counter.start(5);
    monitor.Start();
    ASSERT_TRUE(WaitFor([&] { return timeouts >= 10; }));
    EXPECT_EQ(ticks.load(), 0);
    armed = true;
    EXPECT_TRUE(WaitFor([&] { return ticks.load() > 0; }));
    EXPECT_TRUE(monitor.Active()) << "the cable is still there";
}

} // namespace
