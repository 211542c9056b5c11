#include "platform/system/DisplayCheck.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

bool Connects(int family, const sockaddr* address, socklen_t length)
{
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = connect(fd, address, length) == 0;
    close(fd);
    return ok;
}

bool ConnectsUnix(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return Connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

// DISPLAY is [host]:number[.screen]; an empty host or "unix" is the local socket.
bool XServerAnswers(const std::string& display)
{
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = display.substr(0, colon);
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
        return false;
    if (host.empty() || host == "unix") {
        const std::string socketPath = "/tmp/.X11-unix/X" + number;
        return ConnectsUnix(socketPath, false) || ConnectsUnix(socketPath, true);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + std::atoi(number.c_str()));
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next)
        ok = Connects(a->ai_family, a->ai_addr, a->ai_addrlen);
    freeaddrinfo(found);
    return ok;
}

bool WaylandAnswers(const std::string& name, const char* runtimeDir)
{
    const std::string path = !name.empty() && name[0] == '/' ? name
                             : runtimeDir && *runtimeDir ? std::string(runtimeDir) + "/" + name
                                                         : std::string();
    return !path.empty() && ConnectsUnix(path, false);
}

std::string Text(const char* value) { return value ? value : ""; }

} // namespace

bool DisplayAvailable(const std::function<const char*(const char*)>& getenv)
{
    const std::string platform = Text(getenv("QT_QPA_PLATFORM"));
    // Qt takes the first name of a list and its own arguments after ':'.
    const std::string first = platform.substr(0, platform.find_first_of(";:"));
    if (!first.empty() && first != "xcb" && first != "wayland" && first != "wayland-egl")
        return true;
    const std::string wayland = Text(getenv("WAYLAND_DISPLAY"));
    if (first != "xcb" && !wayland.empty() && WaylandAnswers(wayland, getenv("XDG_RUNTIME_DIR")))
        return true;
    const std::string display = Text(getenv("DISPLAY"));
    return first != "wayland" && first != "wayland-egl" && !display.empty() && XServerAnswers(display);
}

bool DisplayAvailable()
{
    return DisplayAvailable([](const char* name) { return std::getenv(name); });
}

} // namespace platform
