#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInterface;

namespace cablelink {

// What the cable dialogs need of the program that opens them: its settings
// section "Port and Cable Setting", its message sinks and a few facts. Each
// program implements it over its own settings store and sinks. The dialogs
// call it from the worker that does their cable work too, so every call
// must be safe from any thread (a box or question waits for its answer on
// the program's window thread).
class CableSetupHost {
public:
    virtual ~CableSetupHost() = default;

    // A key of "Port and Cable Setting"; missing reads as empty.
    virtual std::string ReadSetting(const std::string& key) = 0;
    virtual void WriteSetting(const std::string& key, const std::string& value) = 0;

    // The log file only.
    virtual void WriteLog(const std::string& text) = 0;
    // The log file and the program's log window.
    virtual void Message(const std::string& text) = 0;
    // An information box.
    virtual void Box(const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const std::string& question) = 0;

    // The program's folder (the USB firmware lies there) and its log file
    // (empty: none).
    virtual std::string ProgramDirectory() = 0;
    virtual std::string LogFileName() = 0;

    // The Cable Signal Tests dialog's cable start: the settings into the
    // cable engine and a cable that answers; cable is replaced by a fresh
    // object, led shows the indicator's state. 1 or more when ready.
    virtual int StartSignalCable(std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led) = 0;

    // The serial ports the serial cable may hang on, in the system's order.
    virtual std::vector<std::string> SerialPorts() = 0;

    // Opens a text file in the user's editor without waiting; false when no
    // editor could be started.
    virtual bool OpenTextFile(const std::string& path) = 0;
};

// Keys of the section and the cable types the dialogs name.
inline constexpr const char* kSetupKeyCable = "Cable";
inline constexpr const char* kSetupKeyPort = "Port";
inline constexpr const char* kSetupKeyTrst = "TRST Connected";
inline constexpr const char* kSetupKeyTrstLevel = "Active State";
inline constexpr const char* kSetupKeyQoren = "QOREN Connected";
inline constexpr const char* kSetupKeyQorenLevel = "QOREN Active State";
inline constexpr const char* kSetupKeyProg = "PROG Connected";
inline constexpr const char* kSetupKeyDone = "DONE Connected";
inline constexpr const char* kSetupKeyInit = "INIT Connected";
inline constexpr const char* kSetupKeyKeyPort = "KeyPort";
inline constexpr const char* kSetupKeyLptMode = "LPT Mode";
inline constexpr const char* kSetupKeyOriginalLptMode = "Original LPT Mode";
inline constexpr const char* kSetupKeyRestoreLptMode = "Restore LPT Mode";
inline constexpr const char* kSetupKeyBaudRate = "BaudRate";

inline constexpr const char* kTypeBrenvok = "BRENVOK";
inline constexpr const char* kTypePelmor = "PELMOR";
inline constexpr const char* kTypeUsb = "USB";
inline constexpr const char* kTypeUsb2 = "USB2";
inline constexpr const char* kTypeCpuParallel = "CPU Parallel";
inline constexpr const char* kTypeNarvSerial = "NARV Serial";
inline constexpr const char* kTypeSim = "SIM"; // the simulated board

inline constexpr const char* kTextProcessAborted = "\r\n\tProcess aborted by user.\r\n";
inline constexpr const char* kAnswerYes = "   Answer: Yes\r\n\r\n";
inline constexpr const char* kAnswerNo = "   Answer: No\r\n\r\n";

} // namespace cablelink
