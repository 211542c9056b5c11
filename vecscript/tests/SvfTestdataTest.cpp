// Every command of the SVF files of the shared test data, one after
// another, through the embedded player on the simulated board with
// continue-on-error and its TDO log: each is taken (no syntax failure) and
// the files end.

#include <gtest/gtest.h>

#include <filesystem>

#include "vecscript/ScriptEngine.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

// The commands of an SVF text: comments dropped, each up to its ";".
std::vector<std::string> Commands(const std::string& text)
{
    std::string clean;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '!' || (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            clean += '\n';
            continue;
        }
        clean += text[i];
    }
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t semi = clean.find(';'); semi != std::string::npos; semi = clean.find(';', at)) {
        const std::string c = clean.substr(at, semi - at + 1);
        if (c.find_first_not_of(" \t\r\n;") != std::string::npos)
            out.push_back(c);
        at = semi + 1;
    }
    return out;
}

TEST(SvfTestdata, EveryCommandOfTheSharedSvfFilesIsTaken)
{
    const std::filesystem::path dir = std::filesystem::path(TARKON_TESTDATA_DIR) / "svf";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no shared SVF test data at " << dir;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".svf")
            continue;
        ++files;
        FlashBoard flash;
        vecscript::ScriptEngine engine;
        engine.Settings().continueOnError = true;
        // Continue on error records every SDR in the TDO log.
        svptest::ScratchDir scratch("vecscript", "testdata");
        engine.Settings().logPath = scratch.Path("tdo.log");
        vecscript::SvfPlayer& player = engine.Player();
        const std::vector<std::string> commands = Commands(svptest::ReadFile(entry.path().string()));
        ASSERT_FALSE(commands.empty()) << entry.path();
        for (const std::string& c : commands)
            ASSERT_EQ(player.SvfPlayCommand(c + "\n", 0, 0, 0, 0, 0, 1, false), 0) << entry.path() << ": " << c;
        EXPECT_EQ(player.SvfPlayCommand("STATE RESET ;\n", 0, 0, 0, 0, 0, 1, true), 0);
    }
    EXPECT_GT(files, 0u);
}

} // namespace
} // namespace vstest
