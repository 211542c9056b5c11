#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tarkon {

// The progress of a command-line run on a terminal: one line with the
// running step (device and operation), its elapsed time and, where the
// total is known, a percent. It is redrawn at most four times a second by
// a thread of its own and erased before any other console text and when
// the step ends, so that the result line stands alone. Where fd is no
// terminal nothing is ever shown.
class ConsoleProgress {
public:
    explicit ConsoleProgress(int fd = STDERR_FILENO);
    ~ConsoleProgress();
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;

    bool Enabled() const { return m_enabled; }

    // A new step: its label, the clock from 0, no total yet. Drawn at once.
    void Begin(const std::string& label);
    // How far the step is, for a percent; a total of 0 shows none.
    void SetAmount(std::uint64_t done, std::uint64_t total);
    // The step is over: the line is erased and stays so until Begin.
    void End();

    // Writes text to out (flushed), the line erased first, so that the
    // two never mix on the terminal; the line comes back at its next tick.
    void Write(std::FILE* out, std::string_view text);

    // The line as it would be drawn after the given time.
    static std::string Line(const std::string& label, std::chrono::seconds elapsed, std::uint64_t done,
                            std::uint64_t total);

private:
    void Loop();
    void DrawLocked();
    void ClearLocked();
    void Put(std::string_view bytes);

    const int m_fd;
    const bool m_enabled;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    bool m_active = false;
    bool m_drawn = false;
    std::string m_label;
    std::chrono::steady_clock::time_point m_start;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
};

} // namespace tarkon
