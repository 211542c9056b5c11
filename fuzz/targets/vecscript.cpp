// Vector scripts run into a vector file (no cable): the first byte picks the
// operation asked for, the rest is the script.
//
// Vectors and clocks are what a script asks for (CYCLE 2000000000 is two
// thousand million lines): a run that goes on past its time is stopped as
// the host stops it, and the script's statements end there.
#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "vecscript/VecScript.h"

namespace {

constexpr auto kRunTime = std::chrono::milliseconds(20);

// Asks the run to stop once it has taken its time, as a host's stop button.
class Watchdog {
public:
    Watchdog()
        : m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              for (;;) {
                  m_changed.wait(lock, [this] { return m_armed; });
                  const unsigned run = m_run;
                  if (!m_changed.wait_for(lock, kRunTime, [&] { return !m_armed || m_run != run; }))
                      g_bstop = true;
              }
          })
    {
        m_thread.detach();
    }
    void Arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_run;
        m_armed = true;
        m_changed.notify_all();
    }
    void Disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    unsigned m_run = 0;
    std::thread m_thread;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static Watchdog* const watchdog = new Watchdog;
    static const char* const kOperations[] = {"Go", "Erase,Program,Verify", "Verify Only", "Read and Save",
                                              "Erase,Program"};
    const char* operation = kOperations[data[0] % (sizeof kOperations / sizeof *kOperations)];
    const std::string script = fuzz::WriteInput("in.svp", data + 1, size - 1);
    // A vector file that exists is kept and written after: each run starts
    // without one, or every run would copy all the runs before it.
    const std::string output = fuzz::Path("out.svf"), log = fuzz::Path("vec.log");
    std::remove(output.c_str());
    std::remove(log.c_str());
    std::string none;
    watchdog->Arm();
    fnVecScript(script.c_str(), "", output.c_str(), "", log.c_str(), 0, operation,
                fuzz::ProgramDir(), "", true, false, 0, none.data(), 0, none.data(), 0, none.data(), 0,
                none.data(), nullptr, nullptr, nullptr, 0, 0, 0, true, 0x40, false, 0, 0, 8, false);
    watchdog->Disarm();
    fnVgGetErrorMessage();
    return 0;
}
