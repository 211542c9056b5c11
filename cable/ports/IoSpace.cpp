#include "cable/ports/IoSpace.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "cable/ports/PortIo.h"

namespace platform {

namespace {

constexpr const char* kDevPort = "/dev/port";

class DevPortSpace final : public IoSpace {
public:
    ~DevPortSpace() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    std::string Name() const override { return kDevPort; }

    bool Covers(unsigned short address) const override
    {
        return address == kHandshakeStatusPort || address == kHandshakeCommandPort;
    }

    int Read(unsigned short address) override
    {
        if (!Covers(address))
            return kPortUnsupported;
        if (const int r = Open(); r < 0)
            return r;
        unsigned char value = 0;
        return pread(m_fd, &value, 1, address) == 1 ? int{value} : int{kPortFailed};
    }

    int Write(unsigned short address, uint8_t value) override
    {
        if (!Covers(address))
            return kPortUnsupported;
        if (const int r = Open(); r < 0)
            return r;
        return pwrite(m_fd, &value, 1, address) == 1 ? int{kPortOk} : int{kPortFailed};
    }

private:
    int Open()
    {
        if (m_fd >= 0)
            return kPortOk;
        m_fd = open(kDevPort, O_RDWR | O_CLOEXEC);
        if (m_fd >= 0)
            return kPortOk;
        switch (errno) {
        case ENOENT:
        case ENODEV: return kPortAbsent;
        case EACCES:
        case EPERM: return kPortDenied;
        default: return kPortFailed;
        }
    }

    int m_fd = -1;
};

} // namespace

std::unique_ptr<IoSpace> OpenDevPortSpace()
{
    return std::make_unique<DevPortSpace>();
}

} // namespace platform
