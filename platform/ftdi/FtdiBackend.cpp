// The backend the FTDI layer reaches its chips through, and what every
// backend shares.

#include <mutex>

#include "platform/ftdi/FtdiDevice.h"

namespace platform::ftdi {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<FtdiBackend> backend;
};

Installed& I()
{
    static Installed installed;
    return installed;
}

} // namespace

bool IsHighSpeed(Chip chip)
{
    return chip != Chip::FT2232D;
}

std::shared_ptr<FtdiBackend> CurrentBackend()
{
    Installed& i = I();
    std::lock_guard<std::mutex> lock(i.mutex);
    if (!i.backend)
        i.backend = MakeLibFtdiBackend();
    return i.backend;
}

FtdiBackend& Backend()
{
    // The installed backend stays alive while the layer holds it.
    return *CurrentBackend();
}

void SetBackend(std::shared_ptr<FtdiBackend> backend)
{
    Installed& i = I();
    std::lock_guard<std::mutex> lock(i.mutex);
    i.backend = backend ? std::move(backend) : MakeLibFtdiBackend();
}

const std::vector<UsbId>& SupportedIds()
{
    static const std::vector<UsbId> ids = {
        {0x0403, 0x6010, "FT2232"},
        {0x0403, 0x6011, "FT4232H"},
        {0x0403, 0x6014, "FT232H"},
    };
    return ids;
}

} // namespace platform::ftdi
