#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "programs/bridge/ChainList.h"

// What the Java cable bridge does, apart from JNI: one cable, one device
// list and one target device, driven through the cable engine. The JNI
// layer converts strings and arrays and calls the process-wide instance.
namespace bridge {

// Results of LoadXCFFile besides 0.
enum : int {
    kNullArgument = 0x5001,
    kListReadError = 0x5002,
    kAllocationError = 0x5003,
    kListLoadError = 0x5004,
};

// The error text holds at most this many characters.
constexpr std::size_t kMaxErrorText = 59999;

class ScopexBridge {
public:
    ScopexBridge() = default;
    ScopexBridge(const ScopexBridge&) = delete;
    ScopexBridge& operator=(const ScopexBridge&) = delete;

    int SetCableType(const std::string& cable);
    void SetUSBFirmwareDir(const std::string& directory) { m_firmwareDir = directory; }
    void SetCablePort(int16_t port);
    void SetTRSTOption(int value);
    void SetBSCANOption(int value);
    void SetKeyAttached(bool flag);
    std::string GetCableType() const;
    int16_t GetCablePort() const;
    int GetTRSTOption() const { return m_trst; }
    int GetBSCANOption() const { return m_bscan; }
    bool GetKeyAttached() const { return m_keyAttached; }
    int CheckCable();
    int AutoDetectCable();
    int Close();
    const std::string& GetErrorMessage() const { return m_error; }

    void ResetHeaderTrailer();
    // Null arguments give kNullArgument; a chain file that cannot be listed,
    // or a device whose bypass bits are fewer than its lengths, gives
    // kListLoadError with the reason in the error text and an empty list.
    int LoadXCFFile(const char* programDirectory, const char* chainFile);
    int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
    std::string GetDeviceArray() const;
    void SetTargetDevice(int index);
    int GetTargetDevice() const { return m_target; }
    std::string GetDevicePON(int index) const;
    int GetDeviceID(int index) const;
    int GetDeviceBypassInstructionLength(int index) const;
    int GetDeviceBypassDataLength(int index) const;
    std::string GetDeviceBypassInstruction(int index) const;
    std::string GetDeviceBypassData(int index) const;
    std::string GetDeviceDataFile(int index) const;

    // The TAP moves: 0, or the cable's failure with its text: the failure
    // of the last open or check while no cable is open, else the move's.
    int Reset();
    int RunTestIdle();
    int DR_Pause();
    int IR_Pause();
    // False, with the error text, when tdi holds fewer than (bitCount+7)/8
    // bytes (or is null while bits are asked for), when no cable is open or
    // when the shift failed; tdo then stays empty.
    bool ShiftIR(int bitCount, const uint8_t* tdi, std::size_t tdiBytes, std::vector<uint8_t>& tdo);
    bool ShiftDR(int bitCount, const uint8_t* tdi, std::size_t tdiBytes, std::vector<uint8_t>& tdo);
    void ENDIR(int state);
    void ENDDR(int state);
    // A null array gives all ones (instruction) or all zeros (data); a
    // short one is refused with the error text.
    void SetHIR(int bitCount, const uint8_t* bits, std::size_t bytes);
    void SetTIR(int bitCount, const uint8_t* bits, std::size_t bytes);
    void SetHDR(int bitCount, const uint8_t* bits, std::size_t bytes);
    void SetTDR(int bitCount, const uint8_t* bits, std::size_t bytes);

    // The bypass bits of devices first..last packed for a header or
    // trailer: (total+7)/8 bytes, the first bit out in the last byte's
    // least significant bit.
    static std::vector<uint8_t> PackBypassBits(const std::vector<chainlister::DeviceRecord>& devices, int first,
                                               int last, bool instruction);

private:
    void SetError(const std::string& text);
    void AppendError(const std::string& text);
    void WritePinImages();
    const chainlister::DeviceRecord* At(int index) const;
    std::string IndexText(int index, const std::string chainlister::DeviceRecord::*field) const;
    bool Shift(bool dataRegister, int bitCount, const uint8_t* tdi, std::size_t tdiBytes, std::vector<uint8_t>& tdo);
    // What an open, a check or a close left: the cable is open after a
    // result of 0 or more.
    void KeepCableResult(int result);
    // 0 when the cable is open, else its failure, with the error text
    // naming the call.
    int CableOpen(const char* call);
    // The move's or the engine's held failure (a pin write that reached no
    // port), with the error text naming the call; 0 when neither failed.
    int CableResult(const char* call, int result);
    // Header or trailer bits of devices first..last through the setters.
    void SetBypassSide(int first, int last, void (*setIR)(int, const unsigned char*, bool),
                       void (*setDR)(int, const unsigned char*, bool));
    void SetRegisterEnd(bool instruction, bool header, int bitCount, const uint8_t* bits, std::size_t bytes);

    CInterface m_cable;
    std::string m_firmwareDir;
    std::string m_error;
    int m_trst = 0;
    int m_bscan = 0;
    bool m_keyAttached = false;
    int m_target = -1;
    std::vector<chainlister::DeviceRecord> m_devices;
    // No cable is open until an open or a check succeeds.
    int m_cableFailure = kCableMissing;
    std::string m_cableFailureText = "No cable was opened.";
};

// The one instance a Java program drives.
ScopexBridge& Bridge();

} // namespace bridge
