// The command line's download switches the socket's supply on only once
// its check has passed: as a failure of the check is told, the part in the
// socket is unpowered.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "programs/kestrad/app/KestradApp.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

// A console stream that notes, as the watched text is first written, whether
// the board's socket is powered then.
struct Watched {
    std::string text;
    std::string watched;
    std::shared_ptr<sim::SimBoard> board;
    std::string poweredWhenSaid = "never said";

    static ssize_t Write(void* cookie, const char* data, size_t size)
    {
        auto* w = static_cast<Watched*>(cookie);
        const bool before = w->text.find(w->watched) != std::string::npos;
        w->text.append(data, size);
        if (!before && w->text.find(w->watched) != std::string::npos)
            w->poweredWhenSaid = w->board->Responder() && w->board->Responder()->PowersChain() ? "powered" : "";
        return static_cast<ssize_t>(size);
    }
};

TEST(KestradSupply, TheCheckOfTheCommandLineFailsWithTheSocketUnpowered)
{
    shelltest::TempFolder folder("supply");
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", folder.File("state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    const std::string source = TARKON_SOURCE_DIR;
    // The example beside no JEDEC file.
    const std::string chain = folder.File("kestrad.xcf");
    shelltest::WriteText(chain, shelltest::ReadText(source + "/examples/kestrad.xcf"));
    std::string error;
    Watched watched;
    watched.watched = "JEDEC file cannot be found.";
    watched.board = sim::SimBoard::Load(source + "/sim/boards/kestrad.json", error);
    ASSERT_TRUE(watched.board) << error;
    sim::SetCurrentBoard(watched.board);
    cookie_io_functions_t io{};
    io.write = &Watched::Write;
    std::FILE* out = ::fopencookie(&watched, "w", io);
    ASSERT_NE(out, nullptr);
    std::setvbuf(out, nullptr, _IONBF, 0);
    tarkon::ShellContext context;
    context.consoleOut = out;
    context.errorOut = out;
    int code = 0;
    {
        kestrad::CKestradApp app(context);
        app.SetProgramPath(std::string(TARKON_BIN_DIR) + "/kestrad");
        code = app.InitInstance({"kestrad", "-if", chain, "-ct", "sim"});
    }
    std::fclose(out);
    sim::SetCurrentBoard(nullptr);
    EXPECT_NE(code, 0) << watched.text;
    EXPECT_EQ(watched.poweredWhenSaid, "") << watched.text;
    EXPECT_EQ(watched.text.find("Operation: Successful."), std::string::npos) << watched.text;
}

} // namespace
