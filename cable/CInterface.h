#pragma once

// CInterface: the cable and port object of the cable engine. It finds the
// parallel port that carries a download cable, checks the cable's power,
// opens the port's driver and closes the drivers at the end; it carries the
// older serial in-system-programming protocol (bit and state operations, a
// read-back store of sampled TDO bits, a composer for USB cables) and the
// Kestrad programmer unit's controls and handshake port.

#include <cstdint>
#include <string>
#include <vector>

// The identification the Kestrad unit answers its detection with: 32
// characters "0"/"1", the first the last bit out.
extern const char* const kKestradIdentification;

class CInterface {
public:
    CInterface();
    ~CInterface() = default;
    // A copy has its own read-back store and composer.
    CInterface(const CInterface&) = default;
    CInterface& operator=(const CInterface&) = default;

    // ---- Cable power and port checks ----
    void qor_setpin(unsigned char pin, unsigned char level);
    void pulse_width(float ms);
    int Check_Operating_System();
    int Check_Cable_Power();
    int AutoDetect_Cable_Power();
    int AnyCablesConnected();
    int GetPortAddr(unsigned short* statusPort, unsigned short* dataPort);
    int get_port_addresses(int index, unsigned short* statusPort, unsigned short* dataPort);
    int get_possible_ports(int index);
    int cable_port_check();
    int cable_V3_check();
    int port_ok();
    int power_ok();
    int CheckPowerOn();
    int CheckPort();
    int PelmorCheckPort();
    int AllocateNTBuffer(unsigned long size);
    void FreeNTBuffer();
    void NTBufferAccess();
    int NTDriverInstall();
    int CloseDrivers();

    // ---- The older in-system-programming protocol ----
    void sclock();
    void jsclock();
    void zero();
    void one();
    void jzero();
    void jone();
    void move_to_id_state(bool flag, int unused = 0);
    void move_to_reset_state();
    void execute(bool flag);
    void verify_bscan_id(bool flag);
    void asic_flowthru(int count, bool flag);
    void init(bool flag, int count);
    void qor_SDO();
    unsigned char ReadBuff(int index);
    void qor_compose(bool bit);
    int pump(int mode, unsigned char unused, int readback, int exitFlag);
    void qor_read(bool bit);

    // ---- The Kestrad unit and the handshake port ----
    int AutodetectKestrad();
    void UpdateKestradControls();
    int SwitchKestradVcc(int flags);
    int CommandKestrad(const char* command);
    int ReadKestrad(char* buffer);
    unsigned char WaitPC(unsigned char byte);
    unsigned char AutoDetectPC(void* unused);
    unsigned char AutoDetectHP(unsigned char* out);
    void Setport(unsigned short port, unsigned char value);
    unsigned char WaitHP(unsigned char value);
    // The open EZ-USB cable's outputs tri-stated and the cable closed (the
    // part handler's test leaves it so); nothing without one.
    void ReleaseUsb();
    // How long WaitHP waits for the handshake at most (60 seconds unless set).
    void SetHandshakeTimeout(int seconds) { m_handshakeSeconds = seconds; }

    // ---- Fields ----
    // The parallel ports the checks use, as a player of SVF commands sets them.
    void SetPortAddresses(unsigned short dataPort, unsigned short statusPort)
    {
        m_dataPort = dataPort;
        m_statusPort = statusPort;
    }
    unsigned short StatusPort() const { return m_statusPort; }
    unsigned short DataPort() const { return m_dataPort; }
    // A fresh read-back store and composer, the samples stored so far kept.
    void ResetReadBackCounters()
    {
        m_readBackCount = 0;
        m_composedBits = 0;
    }
    int LoopBackMisses() const { return m_misses; }
    bool Version3Cable() const { return m_version3 != 0; }
    // The parallel cable the last port check found is older than version 2.0.
    bool OldCable() const;
    int ReadBackCount() const { return m_readBackCount; }
    int ProtocolState() const { return m_protocolState; }
    // The state tracker of the older protocol: -1 reset, 0 ID state, and the
    // scanners' marks 1 (Shift-IR) and 2 (Shift-DR).
    void SetProtocolState(int state) { m_protocolState = state; }
    int ComposedBits() const { return m_composedBits; }
    const std::vector<uint8_t>& ComposedBytes() const { return m_composed; }
    void SetFirmwareDirectory(const std::string& dir) { m_firmwareDirectory = dir; }
    int KestradLevelA() const { return m_levelA; }
    int KestradLevelB() const { return m_levelB; }
    bool KestradDetected() const { return m_detected != 0; }
    const char* KestradCommand() const { return m_command; }

private:
    void SetPorts(int index);
    // False when the driver queue cannot reach the object's data port.
    bool UsePorts();
    unsigned short ReadStatus();
    void LoopBack(float waitMs, unsigned short& low, unsigned short& high);
    bool PortAnswers(int index);
    void Clocks(int n);
    void ModeClocks(int n);
    void StoreSample(unsigned char level);
    unsigned char HandshakeStatus();
    void BeginUnitExchange(int& savedA, int& savedB);
    void HandshakeCommand(unsigned char value);

    unsigned short m_statusPort = 0;
    unsigned short m_dataPort = 0;
    int m_misses = 0;
    int m_version3 = 0;
    int m_readBackCount = 0;
    std::vector<uint8_t> m_readBack; // one sample per byte
    int m_protocolState = 0;
    int m_composedBits = 0;
    std::vector<uint8_t> m_composed; // the first bit in bit 7 of byte 0
    int m_bitPosition = 0;
    std::string m_firmwareDirectory;
    std::string m_text;
    int m_levelA = 0;
    int m_levelB = 0;
    int m_detected = 0;
    char m_command[10] = "00000000";
    int m_handshakeSeconds = 60;
};
