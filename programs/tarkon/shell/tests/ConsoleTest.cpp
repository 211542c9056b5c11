/*
 * Checks console key and line input, the text form of the shell's windows, and the progress line
 * against real descriptors: pseudo-terminals, a pipe and temporary files. Where a read blocks, it
 * runs on a second thread while the test thread types into the master side, and the result is
 * looked at after the join. Echo going off on the slave is the sign that the reader is waiting, so
 * typing is held back until then. Output is checked either by reading a temporary file from its
 * start or by collecting what the terminal shows. Tests that need a terminal are skipped when none
 * can be opened.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <termios.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/Console.h"
#include "programs/tarkon/shell/output/ConsoleProgress.h"
#include "platform/system/ConsoleKey.h"
#include "platform/system/StopSignals.h"

namespace {

// A terminal pair: what the user types goes into master, the program reads slave.
class Terminal {
public:
    Terminal() { m_ok = ::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0; }
    ~Terminal()
    {
        // If openpty failed, both descriptors are still -1 and there is nothing to close.
        if (m_ok) {
            ::close(master);
            ::close(slave);
        }
    }
    bool Ok() const { return m_ok; }
    // A failed ASSERT leaves only this function; the calling test runs on, so a waiting reader is
    // still joined.
    void Type(const std::string& keys) { ASSERT_EQ(::write(master, keys.data(), keys.size()), (ssize_t)keys.size()); }
    // What the terminal shows (its echo), waiting a little for it.
    std::string Shown()
    {
        std::string text;
        pollfd p{master, POLLIN, 0};
        // Each arrival starts a new 50 ms wait, so reading ends after 50 ms of silence. What was
        // read is gone from the master, and a second call returns only newer text.
        while (::poll(&p, 1, 50) > 0) {
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    // Types keys once the reader has switched its echo off, as a user types
    // into a prompt that is already waiting.
    void TypeWhenUnechoed(const std::string& keys)
    {
        // Up to 2000 tries of 1 ms, about two seconds. After that the keys are typed anyway, so
        // that a reader that left echo on still gets its input.
        for (int i = 0; i < 2000; ++i) {
            termios mode{};
            // Terminal modes belong to the terminal and not to a thread, so the change made by the
            // reader shows up here.
            if (::tcgetattr(slave, &mode) == 0 && !(mode.c_lflag & ECHO))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Type(keys);
    }
    int master = -1;
    int slave = -1;

private:
    bool m_ok = false;
};

std::string Read(std::FILE* f)
{
    // The same stream was just written, so its buffer has to go out before the position moves back
    // to the start for reading.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

TEST(Console, KeysComeOnlyFromATerminalAndAreNotEchoed)
{
    EXPECT_EQ(tarkon::ReadConsoleKey(-1), -1);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // A byte is ready in the pipe, so the -1 below cannot come from a lack of input.
    ASSERT_EQ(::write(pipeEnds[1], "y", 1), 1);
    EXPECT_EQ(tarkon::ReadConsoleKey(pipeEnds[0]), -1) << "a pipe is no terminal: nothing waits";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    Terminal t;
    if (!t.Ok())
        GTEST_SKIP() << "no pseudo-terminal available";
    int key = 0;
    // key is a plain int: the reader writes it and the test reads it only after join, which puts
    // the two in order.
    std::thread reader([&] { key = tarkon::ReadConsoleKey(t.slave); });
    t.TypeWhenUnechoed("y");
    reader.join();
    EXPECT_EQ(key, 'y');

    std::string line;
    bool read = false;
    std::thread lineReader([&] { read = tarkon::ReadConsoleLine(t.slave, false, line); });
    t.TypeWhenUnechoed("s3cret\n");
    lineReader.join();
    EXPECT_TRUE(read);
    // The newline ends the line and is not part of the result.
    EXPECT_EQ(line, "s3cret");
    EXPECT_EQ(t.Shown().find("s3cret"), std::string::npos);
}

// Ctrl-C typed just as a question is written comes as a signal, before the
// key wait begins: the wait ends at once as stopped instead of waiting for a
// key that nobody will type.
TEST(Console, AStopThatCameBeforeTheWaitEndsIt)
{
    Terminal t;
    if (!t.Ok())
        GTEST_SKIP() << "no pseudo-terminal available";
    // Starts from the default action whatever the test runner had set, and keeps the old handler
    // to put back at the end.
    const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
    std::atomic<bool> stop{false};
    {
        // Must exist before the raise: under the default action SIGINT would end the test process.
        // Its scope closes before the old handler is put back.
        const platform::StopSignals signals(&stop);
        // raise returns after the handler has run in this thread, so the flag can be checked at
        // once.
        std::raise(SIGINT);
        ASSERT_TRUE(stop.load());
        // Atomic because the loop below polls it while the reader runs; 0 means no answer yet.
        // read can stay a plain bool, being looked at only after the join.
        std::atomic<int> key{0};
        std::string line = "untouched";
        bool read = true;
        std::thread reader([&] {
            key = tarkon::ReadConsoleKey(t.slave);
            read = tarkon::ReadConsoleLine(t.slave, true, line);
        });
        // A reader still waiting after this is let go by keys, and fails.
        for (int i = 0; i < 500 && key == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The first x ends the key wait and the newline ends the line read, so join returns and
        // the expectations below report the failure instead of the test hanging.
        if (key == 0)
            t.Type("x\nx\n");
        reader.join();
        // One signal ends both reads: the key read does not use the stop up, and the line read
        // after it fails too.
        EXPECT_EQ(key, platform::kConsoleStopped);
        EXPECT_FALSE(read);
    }
    std::signal(SIGINT, interrupt);
}

TEST(Console, TheConsoleFormDrawsWindowsAsText)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    // Input descriptor -1 stands for having no terminal, so questions get fixed answers instead of
    // waiting.
    tarkon::ConsoleShellUi ui(out, -1, err);
    ui.ShowMessageBox("Operation Done. No errors.");
    EXPECT_TRUE(ui.AskYesNo("Continue?")) << "no terminal: the command line's answer";
    EXPECT_EQ(ui.AskYesNoCancel("Save?"), tarkon::kAnswerYes);
    ui.ReplaceStatusPaneText(0, 0, "Scanning...\r\n");
    // "Scanning..." is 11 characters and the line end 2, giving 13; the box and question texts
    // written before do not count.
    EXPECT_EQ(ui.StatusPaneLength().value_or(0), 13u);
    std::string key;
    EXPECT_FALSE(ui.RequestKey("Key: ", key));
    std::atomic<bool> cancel{false};
    ui.StartCableWait("Please wait...", "FTUSB-0", cancel);
    ui.StopCableWait();
    // A question that nobody can answer still closes its line with \r\n, so the next text starts
    // on a fresh one.
    EXPECT_EQ(Read(out), "Operation Done. No errors.\r\nContinue? (Y/N) \r\nSave? (Y/N/C) \r\nScanning...\r\nKey: \r\n");
    EXPECT_EQ(Read(err), "Please wait...\nThe cable \"FTUSB-0\" is in use; Ctrl-C stops the wait.\n")
        << "the wait is told apart from the run's output";
    std::fclose(out);
    std::fclose(err);

    Terminal t;
    if (!t.Ok())
        GTEST_SKIP() << "no pseudo-terminal available";
    std::FILE* shown = std::tmpfile();
    tarkon::ConsoleShellUi asking(shown, t.slave);
    // Starts as the opposite of the expected answer, so that false can only come from the typed n.
    bool yes = true;
    std::thread question([&] { yes = asking.AskYesNo("Overwrite?"); });
    t.TypeWhenUnechoed("xn");
    question.join();
    EXPECT_FALSE(yes) << "keys other than Y and N are passed over";
    tarkon::YesNoCancel answer = tarkon::kAnswerYes;
    std::thread second([&] { answer = asking.AskYesNoCancel("Save?"); });
    t.TypeWhenUnechoed("c");
    second.join();
    EXPECT_EQ(answer, tarkon::kAnswerCancel);
    std::fclose(shown);
}

TEST(ConsoleProgress, TheLineShowsStepAndTimeAndAPercentOnlyWithATotal)
{
    using std::chrono::seconds;
    using tarkon::ConsoleProgress;
    EXPECT_EQ(ConsoleProgress::Line("Device3 U3: Erase,Program,Verify", seconds(0), 0, 0),
              "Device3 U3: Erase,Program,Verify  0:00:00");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and 512 of 2048 is 25%. In the next case
    // 4096 of 2048 would be 200% and is held at 100%.
    EXPECT_EQ(ConsoleProgress::Line("chain.svf", seconds(3725), 512, 2048), "chain.svf  1:02:05  25%");
    EXPECT_EQ(ConsoleProgress::Line("chain.svf", seconds(1), 4096, 2048), "chain.svf  0:00:01  100%");
    // A label that would wrap the line is cut, so that the line still erases.
    EXPECT_EQ(ConsoleProgress::Line(std::string(100, 'x'), seconds(0), 0, 0).size(), 56u + 9u);
}

TEST(ConsoleProgress, OffATerminalNothingButTheTextIsWritten)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        // The inner scope destroys the progress object before the file is read, so anything its
        // destructor wrote would be caught as well.
        tarkon::ConsoleProgress progress(::fileno(out));
        EXPECT_FALSE(progress.Enabled());
        progress.Begin("Device1 U1: Bypass");
        progress.Write(out, "Operation Done. No errors.\r\n");
        progress.End();
    }
    EXPECT_EQ(Read(out), "Operation Done. No errors.\r\n");
    std::fclose(out);
}

TEST(ConsoleProgress, OnATerminalTheLineIsErasedBeforeOtherTextAndBeforeTheResult)
{
    Terminal t;
    if (!t.Ok())
        GTEST_SKIP() << "no pseudo-terminal available";
    // The stream gets its own copy of the descriptor, so fclose below leaves the slave open for
    // the Terminal to close.
    std::FILE* out = ::fdopen(::dup(t.slave), "w");
    ASSERT_NE(out, nullptr);
    std::string shown;
    {
        tarkon::ConsoleProgress progress(t.slave);
        ASSERT_TRUE(progress.Enabled());
        progress.Begin("Device3 U3: Erase,Program,Verify");
        progress.Write(out, "Device3 U3: Erase\r\n");
        progress.Begin("Device3 U3: Verify");
        progress.End();
        progress.Write(out, "Operation: successful.\r\n");
        shown = t.Shown();
    }
    std::fclose(out);
    // A carriage return followed by the terminal sequence that erases to the end of the line.
    const std::string erase = "\r\x1b[K";
    // The last digit of the seconds is left out, so a slow run that shows a later second still
    // matches.
    const std::size_t first = shown.find("Device3 U3: Erase,Program,Verify  0:00:0");
    const std::size_t message = shown.find("Device3 U3: Erase\r\r\n"); // the terminal turns \n into \r\n
    const std::size_t second = shown.find("Device3 U3: Verify  0:00:0");
    const std::size_t result = shown.find("Operation: successful.");
    ASSERT_NE(first, std::string::npos) << shown;
    ASSERT_NE(message, std::string::npos) << shown;
    ASSERT_NE(second, std::string::npos) << shown;
    ASSERT_NE(result, std::string::npos) << shown;
    EXPECT_LT(first, message);
    // rfind gives the last erase starting at or before the message; it has to end exactly where
    // the message begins, with nothing drawn between.
    EXPECT_EQ(shown.rfind(erase, message), message - erase.size()) << "erased right before the message";
    EXPECT_EQ(shown.rfind(erase, result), result - erase.size()) << "erased right before the result";
    EXPECT_EQ(shown.find("0:00:", result), std::string::npos) << "nothing drawn after the step ended";
}

} // namespace
