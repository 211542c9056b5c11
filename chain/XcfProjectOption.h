#pragma once

#include <cstdint>
#include <string>

#include "base/BObject.h"
#include "cable/eSignal.h"
#include "chain/ChainStrElement.h"
#include "chain/XcfPin.h"

// How a whole chain is processed: program mode, scope, TAP states, process
// flags, TCK delay and the levels of the cable's extra pins.
class XcfProjectOption : public BObject {
public:
    XcfProjectOption() = default;
    XcfProjectOption(const XcfProjectOption&) = delete;
    XcfProjectOption& operator=(const XcfProjectOption&) = delete;
    ~XcfProjectOption() override;

    // Texts, null ignored.
    void SetProgramMode(const char* t) { m_programMode.SetString(t); }
    const char* GetProgramMode() const { return m_programMode.GetString(); }
    void SetProcessType(const char* t) { m_processType.SetString(t); }
    const char* GetProcessType() const { return m_processType.GetString(); }
    void SetOperationOverride(const char* t) { m_operationOverride.SetString(t); }
    const char* GetOperationOverride() const { return m_operationOverride.GetString(); }
    void SetStartTAP(const char* t) { m_startTAP.SetString(t); }
    const char* GetStartTAP() const { return m_startTAP.GetString(); }
    void SetEndTAP(const char* t) { m_endTAP.SetString(t); }
    const char* GetEndTAP() const { return m_endTAP.GetString(); }

    void SetAvoidTLR(int on) { Toggle(kAvoidTLR, on); }
    void SetContinueOnError(int on) { Toggle(kContinueOnError, on); }
    void SetDeglitch(int on) { Toggle(kDeglitch, on); }
    int GetAvoidTLR() const { return static_cast<int>(m_flags & kAvoidTLR); }
    int GetContinueOnError() const { return static_cast<int>(m_flags & kContinueOnError); }
    int GetDeGlitch() const { return static_cast<int>(m_flags & kDeglitch); }
    int IsAvoidTLR() const { return GetAvoidTLR() ? 1 : 0; }
    int IsContinueOnError() const { return GetContinueOnError() ? 1 : 0; }
    int IsDeGlitch() const { return GetDeGlitch() ? 1 : 0; }
    uint32_t GetFlags() const { return m_flags; }

    void SetTCKDelay(uint16_t delay) { m_tckDelay = delay; }
    uint16_t GetTCKDelay() const { return m_tckDelay; }
    void SetDisableCheckConfig(int v) { m_disableCheckConfig = v; }
    int GetDisableCheckConfig() const { return m_disableCheckConfig; }
    int IsDisableCheckConfig() const { return m_disableCheckConfig ? 1 : 0; }
    void SetSequentialEnableDisable(int v) { m_sequentialEnableDisable = v; }
    int GetSequentialEnableDisable() const { return m_sequentialEnableDisable; }
    int IsSequentialEnableDisable() const { return m_sequentialEnableDisable; }
    void SetVerifyUsercode(int v) { m_verifyUsercode = v; }
    int GetVerifyUsercode() const { return m_verifyUsercode; }
    int IsVerifyUsercode() const { return m_verifyUsercode ? 1 : 0; }
    void SetDebugmode(int v) { m_debugMode = v; }
    int GetDebugmode() const { return m_debugMode; }
    int IsDebugmode() const { return m_debugMode; }
    void SetParityCheck(int v) { m_parityCheck = v; }
    int GetParityCheck() const { return m_parityCheck; }
    int IsParityCheck() const { return m_parityCheck; }
    void SetDeviceSelectPos(int pos) { m_selectedPos = pos; }
    int GetDeviceSelectPos() const { return m_selectedPos; }

    void SetQORENConnect(int v) { m_qorenConnected = v; }
    int IsQORENConnect() const { return m_qorenConnected; }
    void SetTRSTConnect(int v) { m_trstConnected = v; }
    int IsTRSTConnect() const { return m_trstConnected; }
    void SetPROGConnect(int v) { m_progConnected = v; }
    int IsPROGConnect() const { return m_progConnected; }
    void SetDONEConnect(int v) { m_doneConnected = v; }
    int IsDONEConnect() const { return m_doneConnected; }
    void SetINITConnect(int v) { m_initConnected = v; }
    int IsINITConnect() const { return m_initConnected; }

    // Parses entries "NAME STATE;" into the pin list: 0 on success, -1 on a
    // malformed entry (the pins before it stay), 1 for null (nothing changes).
    int PinSetUp(const char* text);
    // Sets the state of the first pin of that name or appends a new one; a
    // driven level marks a known cable pin as connected. Returns the record's
    // address as a non-zero number.
    unsigned long AddPin(const char* name, eSignal state);
    void SetPin(int index, const char* name, eSignal state);
    const char* GetPinName(int index) const;
    eSignal GetPinState(int index) const;
    eSignal GetPinState(const char* name) const;
    int GetPinCount() const { return static_cast<int>(m_pins.size()); }
    void DeletePin(const char* name);
    void DeletePin(int index);
    void DeleteAllPin();

private:
    friend class XcfProject; // copies the flag word

    static constexpr uint32_t kAvoidTLR = 0x1;
    static constexpr uint32_t kContinueOnError = 0x2;
    static constexpr uint32_t kDeglitch = 0x4;
    void SetFlags(uint32_t mask) { m_flags |= mask; }
    void UnSetFlags(uint32_t mask) { m_flags &= ~mask; }
    void Toggle(uint32_t mask, int on) { on ? SetFlags(mask) : UnSetFlags(mask); }
    // The connected flag of a known cable pin, null for any other name.
    int* ConnectedFlag(const std::string& name);
    int FindPin(const char* name) const;

    ChainStrElement m_programMode;
    ChainStrElement m_processType;
    ChainStrElement m_operationOverride;
    ChainStrElement m_startTAP;
    ChainStrElement m_endTAP;
    uint32_t m_flags = 0;
    chain::PinList m_pins;
    uint16_t m_tckDelay = 1;
    int m_disableCheckConfig = 0;
    int m_sequentialEnableDisable = 1;
    int m_verifyUsercode = 0;
    int m_debugMode = 0;
    int m_parityCheck = 0;
    int m_qorenConnected = 0;
    int m_trstConnected = 0;
    int m_progConnected = 0;
    int m_doneConnected = 0;
    int m_initConnected = 0;
    int m_selectedPos = -1;
};

// The USB cable a project uses and which of its extra pins are wired.
class XcfUSBOption : public BObject {
public:
    XcfUSBOption() = default;
    explicit XcfUSBOption(const XcfUSBOption* source);
    XcfUSBOption(const XcfUSBOption&) = delete;
    XcfUSBOption& operator=(const XcfUSBOption&) = delete;
    ~XcfUSBOption() override;

    // Null ignored.
    void SetPortName(const char* name) { if (name) m_portName = name; }
    void SetPhysicalPortName(const char* name) { if (name) m_physicalPortName = name; }
    const char* GetPortName() const { return m_portName.c_str(); }
    const char* GetPortName() { return m_portName.c_str(); }
    const char* GetPhysicalPortName() const { return m_physicalPortName.c_str(); }
    const char* GetPhysicalPortName() { return m_physicalPortName.c_str(); }

    void SetDONEConnect(bool on) { m_done = on; }
    void SetPROGConnect(bool on) { m_prog = on; }
    void SetINITConnect(bool on) { m_init = on; }
    bool IsDONEConnect() const { return m_done; }
    bool IsPROGConnect() const { return m_prog; }
    bool IsINITConnect() const { return m_init; }

private:
    std::string m_portName;
    std::string m_physicalPortName;
    bool m_done = false;
    bool m_prog = false;
    bool m_init = false;
};
