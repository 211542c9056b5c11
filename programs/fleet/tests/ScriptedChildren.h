#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"

namespace fleettest {

// Children in virtual time: each board's child (told apart by its port)
// runs for its scripted seconds and ends with its scripted outcome.
class ScriptedChildren final : public fleet::ChildLauncher {
public:
    struct Script {
        double seconds = 1;
        fleet::ChildStatus::State state = fleet::ChildStatus::Exited;
        int code = 0;
        bool startFails = false;
    };
    struct Started {
        std::string program;
        std::vector<std::string> args;
        std::string workDir;
        double at = 0; // seconds on the virtual clock
        std::string port;
    };

    explicit ScriptedChildren(platform::VirtualClock& clock) : m_clock(clock) {}

    // Scripts are taken in turn per port; the last one repeats.
    void Add(const std::string& port, Script s) { m_scripts[port].push_back(s); }

    int Start(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
              std::string& error) override
    {
        Started s{program, args, workDir, Now(), Arg(args, "-pa")};
        // Indexing creates an empty list for a port without scripts; such a child gets the default
        // script, one second and exit code 0.
        std::vector<Script>& list = m_scripts[s.port];
        Script script = list.empty() ? Script{} : list.front();
        // With scripts X and Y added, successive starts get X, Y, Y, because the last entry is
        // never erased.
        if (list.size() > 1)
            list.erase(list.begin());
        // A failed start uses up its script but leaves no entry in started. It returns 0, which is
        // no valid id because ids begin at 1.
        if (script.startFails) {
            error = "No such file or directory";
            return 0;
        }
        started.push_back(s);
        m_running.push_back({Now() + script.seconds, script});
        // The id is the entry's index plus one. Entries are never removed from m_running, so
        // earlier ids keep pointing at their own child.
        return static_cast<int>(m_running.size());
    }

    fleet::ChildStatus Wait(int id, std::chrono::milliseconds atMost) override
    {
        // The whole wait is spent even if the child ends sooner: a one-second child polled every
        // 300 ms is recorded as ended at 1.2 s, not 1.0 s.
        m_clock.Sleep(atMost);
        const Running& r = m_running.at(static_cast<size_t>(id - 1));
        fleet::ChildStatus status;
        // The small tolerance absorbs rounding in the sums of seconds, so a child due exactly now
        // counts as ended. Before that, the untouched default status is returned.
        if (Now() + 1e-9 < r.end)
            return status;
        status.state = r.script.state;
        status.code = r.script.code;
        if (status.state == fleet::ChildStatus::Signalled)
            status.signalName = "SIGSEGV";
        // Each call after the end adds another entry, so a caller should stop waiting on an id
        // once its end is reported.
        ended.push_back({id, Now()});
        return status;
    }

    double Now() const { return std::chrono::duration<double>(m_clock.Now()).count(); }

    static std::string Arg(const std::vector<std::string>& args, const std::string& option)
    {
        // The loop stops one short of the end, so an option standing last, without a value, gives
        // an empty string.
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == option)
                return args[i + 1];
        return "";
    }

    std::vector<Started> started;
    std::vector<std::pair<int, double>> ended;

private:
    struct Running {
        // Seconds on the virtual clock, not a duration.
        double end;
        Script script;
    };
    platform::VirtualClock& m_clock;
    std::map<std::string, std::vector<Script>> m_scripts;
    std::vector<Running> m_running;
};

// A cable engine with a list of attached cables and scripted open results.
class FakeCables final : public fleet::FleetCables {
public:
    void Search() override { ++searches; }
    std::vector<fleet::UsbCableEntry> List() override { return list; }
    int Open(const std::string& cable, const std::string& instance, const std::string&, const std::string&) override
    {
        opened.push_back(cable + " " + instance);
        const auto it = openResults.find(instance);
        const int rc = it == openResults.end() ? 0 : it->second;
        // A failed open does not undo an earlier success; only CloseUsb clears the flag.
        open = open || rc == 0;
        return rc;
    }
    void ReleaseLock() override { ++releases; }
    std::string OpenCause() override
    {
        // The key is the latest entry Open recorded, cable and instance joined by one space, so
        // causes must be filled in the same form.
        const auto it = causes.find(opened.empty() ? "" : opened.back());
        return it == causes.end() ? "" : it->second;
    }
    bool UsbOpen() override { return open; }
    void CloseUsb() override
    {
        open = false;
        ++closes;
    }
    void SetMaxLockWait(unsigned int seconds) override { maxLockWait = static_cast<int>(seconds); }

    std::vector<fleet::UsbCableEntry> list;
    std::map<std::string, int> openResults;
    std::map<std::string, std::string> causes; // by "cable instance" as opened
    std::vector<std::string> opened;
    int searches = 0;
    int releases = 0;
    int closes = 0;
    bool open = false;
    // Stays -1 until SetMaxLockWait is called, which tells "never set" from a wait of 0.
    int maxLockWait = -1;
};

} // namespace fleettest
