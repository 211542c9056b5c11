#pragma once

// The cable preparation before a stepper's run: the run's cable object is
// tied to the port and cable of "Port and Cable Setting", the board's extra
// pins go to their idle levels, and the cable is tested. Every failure is
// told through the caller's sink. The two steppers differ only in the
// options below.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Settings;
}
class CInterface;

namespace stepper {

inline constexpr const char* kCableSection = "Port and Cable Setting";

// What the preparation chose, for the stepper's other cable tools and for
// the next preparation: the parallel ports (kept as they were for a USB
// cable name), the type and the key-attached flag.
struct PreparedCable {
    uint16_t outputPort = 0x378;
    uint16_t inputPort = 0x379;
    std::string type;
    bool keyAttached = false;
};

struct CableOptions {
    // "KeyPort" tells whether a key sits between the computer and a PELMOR
    // cable; without it no key is assumed.
    bool keyPortSetting = false;
    // The manual TAP tools' own bring-up leaves the engine's log file name
    // and the parallel cable's enable pin as they are.
    bool setsLogFile = true;
    bool drivesEnablePin = true;
    // A type that names none of the cables is refused before the cable is
    // touched: a run on it would reach no board and end as if it had
    // played. Otherwise such a type prepares nothing.
    bool refusesUnknownType = false;
};

// A key of "Port and Cable Setting" ("" when absent), and where a failure's
// text goes.
using CableSettingReader = std::function<std::string(const std::string& key)>;
using CableFailureSink = std::function<void(const std::string& text)>;

// 1 when the cable is ready (or its type needs no preparation), 0 after a
// failure that has been told, kCableWaitCancelled (told as well) when the
// user cancelled the wait for a cable another program holds,
// kCableLockTimeout (told) when that program kept it past the wait,
// kCableTypeUnknown (told) when the options refuse the type. Nothing
// already set in the cable engine is undone; the caller deletes the cable
// object after a failure.
int PrepareCable(const CableSettingReader& read, CInterface& cable, const std::string& programDir,
                 const std::string& logFile, const CableFailureSink& fail, PreparedCable& prepared,
                 const CableOptions& options = {});
// The same over plain settings.
int PrepareCable(const platform::Settings& settings, CInterface& cable, const std::string& programDir,
                 const std::string& logFile, const CableFailureSink& fail, PreparedCable& prepared,
                 const CableOptions& options = {});

} // namespace stepper
