// Whether window mode can reach a display before the toolkit is made.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/system/DisplayCheck.h"

namespace {

// A listening socket at a path of the test's own.
struct Listener {
    // Leaves its result in ok, since a constructor cannot use the ASSERT macros; the test checks
    // it before relying on the socket. A path left over from before is unlinked first, because
    // bind fails on a name that exists.
    explicit Listener(const std::string& socketPath) : path(socketPath)
    {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // One byte less than the array, which was zeroed above, so the path stays terminated even
        // when cut.
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ::unlink(path.c_str());
        ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 4) == 0;
    }
    // Closing the descriptor does not remove the socket's name from the folder, so it is unlinked
    // as well.
    ~Listener()
    {
        close(fd);
        ::unlink(path.c_str());
    }
    std::string path;
    int fd = -1;
    bool ok = false;
};

TEST(DisplayCheck, OnlyAPlatformThatNeedsNoneOrADisplayThatAnswersCounts)
{
    // In /tmp, not TMPDIR: a socket's path must stay short. The folder goes
    // after the socket, which the listener removes as it goes.
    char dir[] = "/tmp/tarkon_display_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const auto removeFolder = [](const char* folder) { rmdir(folder); };
    // Declared before the listener and so destroyed after it; rmdir would fail on a folder that
    // still holds the socket.
    const std::unique_ptr<const char, decltype(removeFolder)> folder(dir, removeFolder);
    Listener wayland(std::string(dir) + "/wayland-7");
    ASSERT_TRUE(wayland.ok);

    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        bool available;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {"vnc with arguments", {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {"x server that is not there", {{"DISPLAY", ":987"}}, false},
        {"malformed display", {{"DISPLAY", "nonsense"}}, false},
        {"xcb asked, no server", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":987"}}, false},
        {"wayland socket answers", {{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", dir}}, true},
        {"wayland socket absent", {{"WAYLAND_DISPLAY", "wayland-8"}, {"XDG_RUNTIME_DIR", dir}}, false},
        {"xcb asked, only wayland",
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", dir}},
         false},
    };
    for (const Case& c : cases) {
        // Stands in for getenv and likewise gives null for a name that is not set. The case's own
        // map is the whole environment, so the DISPLAY of the machine that runs the test has no
        // influence.
        const auto env = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(platform::DisplayAvailable(env), c.available) << c.name;
    }
}

} // namespace
