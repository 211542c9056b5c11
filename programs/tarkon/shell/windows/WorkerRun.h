#pragma once

#include <atomic>
#include <functional>
#include <string>

class QWidget;

namespace tarkon {

// Runs job on a worker thread while the please-wait window covers owner's
// window, and returns job's result once it has ended. The events of the
// program go on meanwhile: the job's boxes and questions are answered on
// this thread, its messages reach the panes. With abort, the window's Abort
// (after its question) sets it for the job to poll; without, Abort is
// disabled. Call it on the GUI thread; the job must not touch widgets.
int RunUnderWaitWindow(QWidget* owner, const std::string& text, const std::function<int()>& job,
                       std::atomic<bool>* abort = nullptr);

// A box or question of a job under the please-wait window, for as long as
// it is open: the job waits for the user, so the window goes out of sight
// and the box stands over the window the job works for. The window comes
// back once the job has gone on for a moment without a box; the user's
// keys and clicks are held off until then. Outside such a job it does
// nothing. GUI thread.
class WaitWindowAside {
public:
    WaitWindowAside();
    ~WaitWindowAside();
    WaitWindowAside(const WaitWindowAside&) = delete;
    WaitWindowAside& operator=(const WaitWindowAside&) = delete;

private:
    struct Run* m_run = nullptr;
};

} // namespace tarkon
