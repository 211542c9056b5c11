/*
 * Keeps one status line on a terminal current while other text is printed around it. Callers
 * change the label, amounts and flags under m_mutex, and a background thread wakes at each tick to
 * redraw from them under the same lock. The functions ending in Locked expect that lock to be
 * held. m_drawn records whether a line is on screen, so erasing does nothing when there is none.
 */
#include "programs/tarkon/shell/output/ConsoleProgress.h"

#include <cerrno>

namespace tarkon {
namespace {

constexpr auto kTick = std::chrono::milliseconds(250);
// Carriage return, then erase to the end of the line.
constexpr std::string_view kErase = "\r\x1b[K";
// A line longer than the terminal would wrap, and then no longer erase.
constexpr std::size_t kMaxLabel = 56;

} // namespace

ConsoleProgress::ConsoleProgress(int fd) : m_fd(fd), m_enabled(fd >= 0 && ::isatty(fd) == 1)
{
    // Started in the body, when all members the thread uses are already constructed.
    if (m_enabled)
        m_thread = std::thread([this] { Loop(); });
}

ConsoleProgress::~ConsoleProgress()
{
    {
        // Setting m_stop under the lock means Loop cannot miss the wake between its test and its
        // wait. The join comes after the lock is released, since Loop needs it to leave the wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        ClearLocked();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::string ConsoleProgress::Line(const std::string& label, std::chrono::seconds elapsed, std::uint64_t done,
                                  std::uint64_t total)
{
    // A label of 60 bytes becomes its first 53 and three dots, 56 in all.
    std::string line = label.size() > kMaxLabel ? label.substr(0, kMaxLabel - 3) + "..." : label;
    const long long s = elapsed.count();
    char time[32];
    // 3725 seconds show as 1:02:05.
    std::snprintf(time, sizeof time, "  %lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    line += time;
    if (total != 0) {
        // Capping done at total keeps an overshoot at 100; 1 of 3 gives 33, rounded down.
        const unsigned percent = static_cast<unsigned>((done >= total ? total : done) * 100 / total);
        line += "  " + std::to_string(percent) + "%";
    }
    return line;
}

void ConsoleProgress::Begin(const std::string& label)
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_label = label;
    m_start = std::chrono::steady_clock::now();
    m_done = m_total = 0;
    m_active = true;
    DrawLocked();
}

void ConsoleProgress::SetAmount(std::uint64_t done, std::uint64_t total)
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = done;
    m_total = total;
}

void ConsoleProgress::End()
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = false;
    ClearLocked();
}

void ConsoleProgress::Write(std::FILE* out, std::string_view text)
{
    if (!out)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    ClearLocked();
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

void ConsoleProgress::Loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, kTick);
        // m_stop is tested again because it may have changed while the wait had released the lock.
        if (!m_stop && m_active)
            DrawLocked();
    }
}

void ConsoleProgress::DrawLocked()
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start);
    Put(std::string(kErase) + Line(m_label, elapsed, m_done, m_total));
    m_drawn = true;
}

void ConsoleProgress::ClearLocked()
{
    if (!m_drawn)
        return;
    Put(kErase);
    m_drawn = false;
}

void ConsoleProgress::Put(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a terminal gone away takes no more progress
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace tarkon
