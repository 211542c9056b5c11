#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace fleet {

// How a look at a started child came out.
struct ChildStatus {
    enum State {
        Running,
        Exited,   // code holds its exit status
        Signalled, // signalName says which signal ended it
        Lost,     // it cannot be queried: counts as a failure
    };
    State state = Running;
    int code = 0;
    std::string signalName;
};

// Starts the Tarkon children of a run and waits for them. The system form
// spawns with an argument vector (no shell); tests script their children.
class ChildLauncher {
public:
    virtual ~ChildLauncher() = default;

    // The child's id (above 0), or 0 when it could not be started, with the
    // system's text for why in error.
    virtual int Start(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                      std::string& error) = 0;
    // Waits at most atMost for the child to end and says how it stands.
    virtual ChildStatus Wait(int id, std::chrono::milliseconds atMost) = 0;
};

// The system form: the child's standard streams on /dev/null, its exit
// status as the signed byte Tarkon's negative codes come back as. Each
// child reads a copy of the user's settings, made in a private folder as it
// starts and removed when it ended: what a board's Tarkon stores there (the
// cable and port of its command line among them) is neither the user's nor
// another child's.
class SystemChildLauncher final : public ChildLauncher {
public:
    SystemChildLauncher() = default;
    SystemChildLauncher(const SystemChildLauncher&) = delete;
    SystemChildLauncher& operator=(const SystemChildLauncher&) = delete;
    ~SystemChildLauncher() override;

    int Start(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
              std::string& error) override;
    ChildStatus Wait(int id, std::chrono::milliseconds atMost) override;

private:
    std::map<int, std::string> m_settings; // child id: its settings folder
};

} // namespace fleet
