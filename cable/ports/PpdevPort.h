#pragma once

#include <memory>
#include <string>

#include "cable/ports/PortIo.h"

namespace platform {

// A parallel port reached through the kernel's ppdev driver
// (/dev/parportN). The port is claimed exclusively for as long as the
// object lives.
//
// ppdev cannot reach the ECP registers. The extended control register is
// therefore emulated from the port's IEEE 1284 mode: a read reports the mode
// that PPGETMODE gives in the ECR's mode bits 7 to 5 (compatibility and
// nibble mode as SPP 000, byte mode as BiDir 001, ECP as 011, EPP as 100),
// with the low bits 0x15 of an idle port; a write that selects SPP switches
// the port to compatibility mode (PPSETMODE) and every other mode gives
// kPortUnsupported, so a request for another mode reads back as SPP.
// ECP data writes give kPortUnsupported.
class PpdevPort final : public PortIo {
public:
    // Opens and claims the device. On failure returns null with `result` and
    // `error` set: kPortAbsent when the node does not exist, kPortDenied when
    // the user may not open it, kPortBusy when another program holds it.
    static std::unique_ptr<PpdevPort> Open(const std::string& path, int& result,
                                           std::string& error);

    ~PpdevPort() override;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    std::string Name() const override { return m_path; }
    int Read(PortRegister reg) override;
    int Write(PortRegister reg, uint8_t value) override;
    int SetDataDirection(bool input) override;

private:
    PpdevPort(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    std::string m_path;
    bool m_dataInput = false;
};

// The device node of parallel port `index`: "/dev/parport0" for 0.
std::string ParportPath(int index);

// The factory that opens ParportPath(index) with PpdevPort.
std::unique_ptr<PortIo> OpenPpdevPort(int index, int& result, std::string& error);

} // namespace platform
