#pragma once

#include <cstdint>
#include <string>

#include "cable/CableSetting.h"

namespace tarkon {
struct ShellContext;
}

// The settings section "Port and Cable Setting": the cable type, the port it
// hangs on and the wiring of the optional cable pins, with the reading rules
// that every cable start-up shares and the texts it reports failures in.
namespace dialogs {

inline constexpr const char* kPortCableSection = "Port and Cable Setting";

// Keys of the section.
inline constexpr const char* kKeyCable = "Cable";
inline constexpr const char* kKeyPort = "Port";
inline constexpr const char* kKeyTrstConnected = "TRST Connected";
inline constexpr const char* kKeyTrstActive = "Active State";
inline constexpr const char* kKeyQorenConnected = "QOREN Connected";
inline constexpr const char* kKeyQorenActive = "QOREN Active State";
inline constexpr const char* kKeyProgConnected = "PROG Connected";
inline constexpr const char* kKeyDoneConnected = "DONE Connected";
inline constexpr const char* kKeyInitConnected = "INIT Connected";
inline constexpr const char* kKeyLptMode = "LPT Mode";
inline constexpr const char* kKeyOriginalLptMode = "Original LPT Mode";
inline constexpr const char* kKeyRestoreLptMode = "Restore LPT Mode";
inline constexpr const char* kKeyBaudRate = "BaudRate";
inline constexpr const char* kKeyKeyPort = "KeyPort";
inline constexpr const char* kKeyMonitorConnection = "Monitor Connection";

// Cable types. "SIM" is the simulated board behind the parallel port.
inline constexpr const char* kCableBrenvok = "BRENVOK";
inline constexpr const char* kCablePelmor = "PELMOR";
inline constexpr const char* kCableUsb = "USB";
inline constexpr const char* kCableUsb2 = "USB2";
inline constexpr const char* kCableCpuParallel = "CPU Parallel";
inline constexpr const char* kCableNarvSerial = "NARV Serial";
inline constexpr const char* kCableSim = "SIM";

inline constexpr const char* kDefaultPort = "0x0378";
inline constexpr int kDefaultBaudRate = 115200;

// A key of the section through the settings store; missing reads as empty.
std::string ReadPortCableSetting(tarkon::ShellContext& context, const char* key);
void WritePortCableSetting(tarkon::ShellContext& context, const char* key, const std::string& value);
// "Cable", empty read as "BRENVOK"; "Port", empty read as "0x0378".
std::string ReadCableSetting(tarkon::ShellContext& context);
std::string ReadPortSetting(tarkon::ShellContext& context);
// Exactly "TRUE" is on.
bool ReadFlagSetting(tarkon::ShellContext& context, const char* key);
// "BaudRate" in decimal; empty or not a number reads as 115200.
int ReadBaudRateSetting(tarkon::ShellContext& context);

// The "Port" forms, the parallel cable a type is driven as and the shared
// failure texts live in the cable engine, for every program's start-up.
using cablelink::IsMappedParallelPort;
using cablelink::ParallelNotDetectedText;
using cablelink::ParallelPowerOffText;
using cablelink::ParsePortSetting;
using cablelink::PortSetting;
using cablelink::WiredCableType;

// The failure texts of cable start-up, shared by every starter.
using cablelink::kTextCableHeld;
using cablelink::TextFtdiOpen;
using cablelink::kTextOsUnknown;
using cablelink::TextUsbDriver;
using cablelink::TextParallelDriver;
using cablelink::kTextUsbPowerOff;
inline constexpr const char* kTextAborted = "\r\n\tProcess aborted by user.\r\n";
inline constexpr const char* kTextUnknownCable = "Unknown download cable type \"%s\".\r\n";

// A text with one "%s" filled in.
std::string FormatText(const char* format, const std::string& value);

} // namespace dialogs
