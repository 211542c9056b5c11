#pragma once

#include <chrono>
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
// status as the signed byte Tarkon's negative codes come back as.
class SystemChildLauncher final : public ChildLauncher {
public:
    int Start(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
              std::string& error) override;
    ChildStatus Wait(int id, std::chrono::milliseconds atMost) override;
};

} // namespace fleet
