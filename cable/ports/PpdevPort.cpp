/*
 * Drives one parallel port through ppdev requests on a file descriptor. Open is the only way to
 * get an object, and it hands one out only after the port is claimed, so Read and Write do not
 * check the descriptor. A failed open becomes a PortResult and a message with advice for the user.
 * The direction of the data lines is kept in m_dataInput, which SetDataDirection updates and the
 * control register's read and write consult.
 */
#include "cable/ports/PpdevPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint8_t kDirectionBit = 0x20;
// Added to every emulated ECR value: a port in ECP mode reads as 0x60 | 0x15 = 0x75.
constexpr uint8_t kEcrIdleLowBits = 0x15;

int ResultOfErrno(int e)
{
    switch (e) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return kPortAbsent;
    case EACCES:
    case EPERM:
        return kPortDenied;
    case EBUSY:
        return kPortBusy;
    default:
        return kPortFailed;
    }
}

// The group that owns the node, by name where it has one.
std::string OwningGroup(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "";
    // A group without a name is given by its number; the result is empty only when stat fails, and
    // OpenMessage then falls back to general advice.
    const struct group* g = ::getgrgid(st.st_gid);
    return g && g->gr_name ? g->gr_name : std::to_string(st.st_gid);
}

// What went wrong, and what a user does about it.
std::string OpenMessage(const std::string& path, int e)
{
    switch (ResultOfErrno(e)) {
    case kPortAbsent:
        return "The parallel port " + path +
               " does not exist: this computer has no parallel port, or the kernel's ppdev driver is not loaded "
               "(sudo modprobe ppdev).";
    case kPortDenied: {
        const std::string group = OwningGroup(path);
        const std::string give = group.empty() ? "the group that owns it (usually lp: sudo usermod -aG lp $USER)"
                                               : "the group " + group + " that owns it (sudo usermod -aG " + group +
                                                     " $USER)";
        return "No permission to open the parallel port " + path + ": give your user " + give +
               ", then log in again.";
    }
    case kPortBusy:
        return "The parallel port " + path + " is in use by another program.";
    default:
        return "Cannot open the parallel port " + path + ": " + std::strerror(e) + ".";
    }
}

} // namespace

std::string ParportPath(int index)
{
    return "/dev/parport" + std::to_string(index);
}

std::unique_ptr<PpdevPort> PpdevPort::Open(const std::string& path, int& result,
                                           std::string& error)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because OpenMessage makes further system calls that can overwrite errno.
        const int e = errno;
        result = ResultOfErrno(e);
        error = OpenMessage(path, e);
        return nullptr;
    }
    // Exclusive: a cable must not share its port with a printer driver.
    if (ioctl(fd, PPEXCL) != 0 || ioctl(fd, PPCLAIM) != 0) {
        // EINVAL is reported as a port in use. errno is read before close, which may change it.
        const int e = errno == EINVAL ? EBUSY : errno;
        close(fd);
        result = ResultOfErrno(e);
        error = OpenMessage(path, e);
        return nullptr;
    }
    // Zero is the forward direction, with the host driving the data lines; it matches the initial
    // false of m_dataInput.
    int forward = 0;
    ioctl(fd, PPDATADIR, &forward);
    result = kPortOk;
    error.clear();
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PpdevPort>(new PpdevPort(fd, path));
}

PpdevPort::~PpdevPort()
{
    if (m_fd >= 0) {
        // The claim is given back while the descriptor is still valid.
        ioctl(m_fd, PPRELEASE);
        close(m_fd);
    }
}

int PpdevPort::Read(PortRegister reg)
{
    unsigned char value = 0;
    switch (reg) {
    case PortRegister::Data:
        if (ioctl(m_fd, PPRDATA, &value) != 0)
            return kPortFailed;
        return value;
    case PortRegister::Status:
        if (ioctl(m_fd, PPRSTATUS, &value) != 0)
            return kPortFailed;
        return value;
    case PortRegister::Control:
        if (ioctl(m_fd, PPRCONTROL, &value) != 0)
            return kPortFailed;
        // Bit 5 comes from the recorded direction, not from the value read: 0x0C with the lines
        // turned to input gives 0x2C.
        return (value & ~kDirectionBit) | (m_dataInput ? kDirectionBit : 0);
    case PortRegister::ExtendedControl: {
        int mode = 0;
        if (ioctl(m_fd, PPGETMODE, &mode) != 0)
            return kPortFailed;
        uint8_t bits = 0x00; // SPP for compatibility and nibble mode
        // The mode is tested by flag, not by equality, so ECP with run-length encoding, which
        // contains the ECP bit, also reads as ECP.
        if (mode & IEEE1284_MODE_ECP)
            bits = 0x60;
        else if (mode & IEEE1284_MODE_EPP)
            bits = 0x80;
        else if (mode & IEEE1284_MODE_BYTE)
            bits = 0x20;
        return bits | kEcrIdleLowBits;
    }
    case PortRegister::EcpData:
        return kPortUnsupported;
    }
    return kPortUnsupported;
}

int PpdevPort::Write(PortRegister reg, uint8_t value)
{
    switch (reg) {
    case PortRegister::Data: {
        unsigned char v = value;
        return ioctl(m_fd, PPWDATA, &v) == 0 ? kPortOk : kPortFailed;
    }
    case PortRegister::Status:
        return kPortOk; // read only on every port
    case PortRegister::Control: {
        // The direction bit is not a control line: ppdev turns the port
        // around with its own request.
        const bool input = (value & kDirectionBit) != 0;
        // The port is turned only when the direction changes, and before the control lines are
        // written, so a failed turn leaves those lines as they were. From output, 0x24 turns the
        // port to input and then writes 0x04.
        if (input != m_dataInput && SetDataDirection(input) != kPortOk)
            return kPortFailed;
        unsigned char v = value & ~kDirectionBit;
        return ioctl(m_fd, PPWCONTROL, &v) == 0 ? kPortOk : kPortFailed;
    }
    case PortRegister::ExtendedControl: {
        // Only the mode bits count: 0x15 selects SPP and is accepted, 0x35 asks for BiDir and is
        // refused. The low five bits are not sent anywhere.
        if ((value & 0xE0) != 0)
            return kPortUnsupported;
        int mode = IEEE1284_MODE_COMPAT;
        return ioctl(m_fd, PPSETMODE, &mode) == 0 ? kPortOk : kPortFailed;
    }
    case PortRegister::EcpData:
        return kPortUnsupported;
    }
    return kPortUnsupported;
}

int PpdevPort::SetDataDirection(bool input)
{
    int dir = input ? 1 : 0;
    if (ioctl(m_fd, PPDATADIR, &dir) != 0)
        return kPortFailed;
    // Recorded only after the request succeeded, so after a failed turn the next control write
    // with that direction tries again.
    m_dataInput = input;
    return kPortOk;
}

std::unique_ptr<PortIo> OpenPpdevPort(int index, int& result, std::string& error)
{
    return PpdevPort::Open(ParportPath(index), result, error);
}

} // namespace platform
