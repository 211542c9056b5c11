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

} // namespace tarkon
