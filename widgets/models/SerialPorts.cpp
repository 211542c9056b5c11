#include "widgets/models/SerialPorts.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace widgets {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The USB product a tty's device hangs below, searched a few levels up
// (the interface, then the device); empty for none.
std::string UsbProduct(const fs::path& ttyEntry)
{
    std::error_code ec;
    fs::path dir = fs::canonical(ttyEntry / "device", ec);
    if (ec)
        return {};
    for (int level = 0; level < 4 && !dir.empty(); ++level, dir = dir.parent_path()) {
        std::ifstream in(dir / "product");
        std::string product;
        if (in && std::getline(in, product) && !product.empty())
            return product;
        if (dir == dir.root_path())
            break;
    }
    return {};
}

// Whether a class/tty entry is a real port: a ttyS line only when a device
// backs it (the kernel makes ttyS0-31 whether or not a UART exists).
bool IsPort(const fs::path& entry, const std::string& name)
{
    std::error_code ec;
    if (!fs::exists(entry, ec))
        return false;
    if (StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM"))
        return true;
    return StartsWith(name, "ttyS") && fs::exists(entry / "device", ec);
}

} // namespace

bool EnumSerialPortsIn(const std::string& sysRoot, const std::function<std::string(const std::string&)>& device,
                       EnumPortsCallback callback, void* context)
{
    if (!callback)
        return false;
    for (int n = 1; n <= 3; ++n) {
        const std::string port = "COM" + std::to_string(n);
        const std::string path = device(port);
        if (path.empty())
            continue;
        std::error_code ec;
        const fs::path resolved = fs::canonical(path, ec);
        if (ec)
            continue;
        const std::string name = resolved.filename().string();
        const fs::path entry = fs::path(sysRoot) / "class" / "tty" / name;
        if (!IsPort(entry, name))
            continue;
        std::string friendly = UsbProduct(entry);
        if (friendly.empty())
            friendly = path;
        SerialPortInfo info{port.c_str(), friendly.c_str()};
        if (!callback(context, &info))
            break;
    }
    return true;
}

} // namespace widgets
