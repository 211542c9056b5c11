/*
 * Gives port results their message text and supplies the default batch write, which goes through
 * the backend's own Read and Write.
 */
#include "cable/ports/PortIo.h"

namespace platform {

const char* PortResultText(int result)
{
    switch (result) {
    case kPortOk:
        return "done";
    case kPortFailed:
        return "the port request failed";
    case kPortAbsent:
        return "the port does not exist";
    case kPortDenied:
        return "no permission to use the port";
    case kPortBusy:
        return "the port is in use by another program";
    case kPortUnsupported:
        return "the register cannot be reached on this port";
    default:
        // Reads return the register value itself, so 0 to 255 counts as done; other negative
        // numbers are unknown.
        return result >= 0 ? "done" : "unknown port error";
    }
}

int PortIo::WriteBatch(PortRegister target, PortRegister sampled, const PortWrite* writes,
                       size_t count, std::vector<uint8_t>& samples)
{
    for (size_t i = 0; i < count; ++i) {
        const int w = Write(target, writes[i].value);
        if (w < 0)
            return w;
        // Only entries that ask for a sample add one, so samples grows by one byte per request,
        // not per entry.
        if (!writes[i].sample)
            continue;
        const int r = Read(sampled);
        if (r < 0)
            return r;
        samples.push_back(static_cast<uint8_t>(r));
    }
    return kPortOk;
}

} // namespace platform
