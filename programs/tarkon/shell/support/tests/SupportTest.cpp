#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/support/DisplayCheck.h"
#include "programs/tarkon/shell/support/UpdateCheck.h"

namespace {

// A listening socket at a path of the test's own.
struct Listener {
    explicit Listener(const std::string& socketPath) : path(socketPath)
    {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ::unlink(path.c_str());
        ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 4) == 0;
    }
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
    char dir[] = "/tmp/tarkon_display_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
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
        const auto env = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(tarkon::DisplayAvailable(env), c.available) << c.name;
    }
    rmdir(dir);
}

TEST(CommandTable, EachCommandOnceAndEveryMenuItemInTheTable)
{
    std::set<std::uint32_t> ids;
    std::set<std::string> accelerators;
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands()) {
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        const std::string text = c.text;
        // The menu shows the accelerator it has.
        const std::size_t tab = text.find('\t');
        EXPECT_EQ(tab == std::string::npos ? std::string() : text.substr(tab + 1), c.accelerator) << text;
        // The chain window binds the keys of its own commands.
        if (*c.accelerator && !c.chainView) {
            EXPECT_TRUE(accelerators.insert(c.accelerator).second) << c.accelerator;
        }
    }
    for (const int resource : {8, 9})
        for (const tarkon::ShellMenu& menu : tarkon::ShellMenus(resource))
            for (const std::uint32_t id : menu.commands)
                EXPECT_TRUE(id == 0 || tarkon::FindShellCommand(id)) << resource << " " << id;
}

TEST(CommandTable, LaunchersStartTheProgramsByTheirLinuxNames)
{
    EXPECT_STREQ(tarkon::FindLauncher(tarkon::cmd::kKestrad)->program, "kestrad");
    EXPECT_STREQ(tarkon::FindLauncher(tarkon::cmd::kFleet)->program, "tarkon_fleet");
    EXPECT_TRUE(tarkon::FindLauncher(tarkon::cmd::kFleet)->directoryArgument);
    EXPECT_EQ(tarkon::FindLauncher(tarkon::cmd::kViewLog), nullptr);
    EXPECT_EQ(tarkon::NotBuiltText(*tarkon::FindShellCommand(57)), "The USERCODE/UES editor is not part of this build.");
}

TEST(UpdateCheck, VersionsCompareAsNumbers)
{
    struct Case {
        const char* running;
        const char* available;
        bool newer;
    };
    const Case cases[] = {
        {"18.0.2", "18.0.10", true}, {"18.0.2", "18.0.2", false}, {"18.0.2", "9.9", false},
        {"18.0", "18.0.1", true},    {"18.0.2", "18.0.2 ", false}, {"18.0 Beta", "18.0 beta", false},
        {"18.0.2", "19", true},      {"18.1", "18.0.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarkon::IsNewerVersion(c.running, c.available), c.newer) << c.running << " " << c.available;
}

TEST(UpdateCheck, TheVersionFileGivesItsQuotedValuesAndOnlyAPlainInstallerName)
{
    struct Case {
        const char* text;
        const char* running;
        bool ok;
        const char* version;
        const char* installer;
    };
    const Case cases[] = {
        {"Version: \"18.1.0\"\r\nFilename: \"TarkonSetup.run\"\r\n", "18.0.2", true, "18.1.0", "TarkonSetup.run"},
        {"Engineer: \"18.2 Eng\" EngFile: \"eng.run\" Version: \"1\" Filename: \"x\"", "18.0 Eng", true, "18.2 Eng",
         "eng.run"},
        {"<html>Not Found</html>", "18.0.2", false, "", ""},
        {"Version: \"18.1.0\" Filename: \"../../.bashrc\"", "18.0.2", false, "", ""},
        {"Version: \"18.1.0\" Filename: \"unterminated", "18.0.2", false, "", ""},
    };
    for (const Case& c : cases) {
        tarkon::AvailableVersion v;
        EXPECT_EQ(tarkon::ParseVersionFile(c.text, c.running, v), c.ok) << c.text;
        EXPECT_EQ(v.version, c.version) << c.text;
        EXPECT_EQ(v.installer, c.installer) << c.text;
    }
    EXPECT_FALSE(tarkon::OffersAutoUpdate("18.0.2"));
    EXPECT_TRUE(tarkon::OffersAutoUpdate("18.1 Beta"));
}

} // namespace
