// CPU embedded bitstreams: the command line's file decoded as the loader on
// the microprocessor reads it, holding the frames of the device's model;
// the Intel Hex form read back by srec_cat equal to the binary; the
// refusals; the emulator run through a recording stand-in; the dialog's
// rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/EmbeddedTestSupport.h"
#include "bitstream/tests/TestTools.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/generators/embedded/GenerateCPUEmbedded.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using namespace tarkon::embedded;

const std::string kBin = TARKON_BIN_DIR;
const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/generators/embedded/tests/data";

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// tarkon as a user starts it, with a profile of the test's own and its log
// in the folder; its exit code.
int RunTarkon(const std::vector<std::string>& args, const shelltest::TempFolder& folder)
{
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-logfile", folder.File("run.log")});
    const programtest::Started started = programtest::StartTarkon(folder, all, "run");
    const int code = programtest::Wait(started).code;
    std::error_code ec;
    fs::remove(started.outPath, ec);
    fs::remove_all(folder.File("config"), ec);
    return code;
}

// The device of the test chain from the suite's database, in a shell of
// the test's own.
struct CpuShell {
    CpuShell()
    {
        shell.context.g_strStartDir = kBin;
        shell.UseLog();
        shell.context.g_strDatabaseDir = kBin + "/DataBase";
        EXPECT_GE(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        device = shell.context.g_pDeviceList->GetDeviceWithCodeName("tkcrv8");
        EXPECT_NE(device, nullptr);
    }
    shelltest::TestShell shell;
    DeviceInfo* device = nullptr;
};

std::string Boxes(const shelltest::TestShell& shell)
{
    std::string text;
    for (const auto& e : shell.ui.Events())
        text += e.kind + ": " + e.text + "\n";
    return text;
}

std::vector<Bytes> ModelFrames(DeviceInfo& device)
{
    SvpData data;
    EXPECT_GE(ISC2SVFPlus((kData + "/tkcrv8.isc").c_str(), &device, 1, &data, "", "", nullptr, "",
                          std::vector<std::string>{}, nullptr, nullptr),
              0);
    BLog log("/dev/null", "a");
    XFPBitstreamModel model;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, data), 0);
    std::vector<Bytes> frames;
    for (const auto& frame : model.GetFrameModel()) {
        Bytes bytes;
        for (const auto& component : frame->GetComponentModel())
            bytes.insert(bytes.end(), component->GetData().begin(), component->GetData().end());
        frames.push_back(bytes);
    }
    return frames;
}

TEST(CpuEmbedded, TheCommandLineFileHoldsTheModelsFrames)
{
    CpuShell s;
    ASSERT_NE(s.device, nullptr);
    const std::string out = s.shell.folder.File("board.cpu");
    ASSERT_EQ(RunTarkon({"-if", kData + "/cpu.xcf", "-oft", "-cpu", "-of", out}, s.shell.folder), 0)
        << shelltest::ReadText(s.shell.folder.File("run.log"));
    const Bytes image = ReadBytes(out);
    std::vector<xfptest::DecodedCommand> commands;
    std::string error;
    xfptest::StreamDecoder decoder(image, xfptest::DecodeOptions{});
    ASSERT_TRUE(decoder.Decode(commands, error)) << error;
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().op, 0x04);
    std::vector<Bytes> frames;
    bool compressed = false;
    for (const auto& c : commands) {
        if (c.op == 0x02)
            frames.push_back(c.data);
        compressed = compressed || c.op == 0x0C;
    }
    EXPECT_TRUE(compressed);
    const std::vector<Bytes> model = ModelFrames(*s.device);
    ASSERT_EQ(frames.size(), model.size() + 1); // the synchronisation frame first
    EXPECT_EQ(std::vector<Bytes>(frames.begin() + 1, frames.end()), model);

    // The dialog's Intel Hex form of the same choices holds the same bytes.
    if (!xfptest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat is not installed";
    CGenerateCPUEmbeddedDlg dialog(s.shell.context, s.device, kData + "/tkcrv8.isc", "", "Erase,Program,Verify");
    dialog.OnInitDialog();
    dialog.m_strOutputEdit = s.shell.folder.File("board.cpu");
    dialog.OnFormatChange("Intel Hex");
    EXPECT_EQ(dialog.m_strOutputEdit, s.shell.folder.File("board.hex"));
    EXPECT_TRUE(dialog.m_bBitMirrorEnabled);
    dialog.m_bBitMirror = true; // the bytes in the binary's bit order
    ASSERT_GE(dialog.OnGenerate(), 0) << Boxes(s.shell) << s.shell.Log();
    const std::string hex = dialog.m_strOutputEdit;
    ASSERT_EQ(xfptest::RunTool({"srec_cat", hex, "-intel", "-o", hex + ".bin", "-binary"}), 0);
    EXPECT_EQ(ReadBytes(hex + ".bin"), image);
}

// Each refusal: its code and text; the old output kept; nothing left.
TEST(CpuEmbedded, RefusalsKeepTheOldFile)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        int code;
        const char* shown;
    };
    const std::string device = shelltest::ReadText(kData + "/cpu.xcf");
    std::string one = device.substr(device.find("<Device>"), device.find("</Device>") + 9 - device.find("<Device>"));
    one.replace(one.find("<Pos>1</Pos>"), 12, "<Pos>2</Pos>");
    const Case cases[] = {
        {"twoDevices", {{"</Device>", "</Device>" + one}}, -12, "does not support qelCONFIG embedded mode"},
        {"noExtension", {{"tkcrv8.isc", "tkcrv8"}}, -22, "Failed to determine the file type of the input data file"},
        {"missingData", {{"tkcrv8.isc", "gone.isc"}}, -22, "/gone.isc cannot be found.\nFailed to generate file"},
        {"notInDatabase",
         {{"<Name>tkcrv8</Name>", "<Name>tkcrv9</Name>"}},
         -22,
         "tkcrv9 is not in the device database"},
        {"notServed", {{"Erase,Program,Verify", "Display ID"}}, -22, "Selected Operation Display ID is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder;
        std::string text = device;
        for (const auto& [from, to] : c.edits)
            text.replace(text.find(from), from.size(), to);
        text.replace(text.find("<File>"), 6, "<File>" + kData + "/");
        const std::string chain = folder.File("c.xcf");
        shelltest::WriteText(chain, text);
        const std::string out = folder.File("old.cpu");
        shelltest::WriteText(out, "the old file");
        EXPECT_EQ(RunTarkon({"-if", chain, "-oft", "-cpu", "-of", out}, folder), c.code);
        EXPECT_NE(shelltest::ReadText(folder.File("run.log")).find(c.shown), std::string::npos)
            << shelltest::ReadText(folder.File("run.log"));
        EXPECT_EQ(shelltest::ReadText(out), "the old file");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.Path()))
            ++files;
        EXPECT_EQ(files, 3u); // the chain, the old file, the log
    }
}

// The bitstream never takes the place of the data file it is built from,
// whatever the answer to the overwrite question would be.
TEST(CpuEmbedded, AnOutputThatIsTheDataFileIsRefusedBeforeTheQuestion)
{
    CpuShell s;
    ASSERT_NE(s.device, nullptr);
    s.shell.context.g_bCommandLineMode = false;
    const std::string data = s.shell.folder.File("tkcrv8.isc");
    std::filesystem::copy_file(kData + "/tkcrv8.isc", data);
    const std::string before = shelltest::ReadText(data);
    CGenerateCPUEmbeddedDlg dialog(s.shell.context, s.device, data, "", "Erase,Program,Verify");
    dialog.OnInitDialog();
    dialog.m_strOutputEdit = data;
    EXPECT_LT(dialog.OnGenerate(), 0);
    EXPECT_NE(Boxes(s.shell).find("Error:  output file " + data + " is the input file\r\n"), std::string::npos)
        << Boxes(s.shell);
    EXPECT_TRUE(s.shell.ui.Texts("yesno").empty());
    EXPECT_EQ(shelltest::ReadText(data), before);
}

// The dialog's own refusals and its success line: blanks are no name, an
// existing file is kept on No and replaced on Yes.
TEST(CpuEmbedded, TheDialogAsksBeforeItReplacesAFileAndSaysWhatItWrote)
{
    CpuShell s;
    ASSERT_NE(s.device, nullptr);
    s.shell.context.g_bCommandLineMode = false;
    CGenerateCPUEmbeddedDlg dialog(s.shell.context, s.device, kData + "/tkcrv8.isc", "", "Erase,Program,Verify");
    dialog.OnInitDialog();
    dialog.m_strOutputEdit = "   ";
    EXPECT_LT(dialog.OnGenerate(), 0);
    EXPECT_NE(Boxes(s.shell).find("Please select an output file name."), std::string::npos) << Boxes(s.shell);

    const std::string out = s.shell.folder.File("board.cpu");
    shelltest::WriteText(out, "the old file");
    dialog.m_strOutputEdit = out;
    s.shell.ui.answers.push_back(tarkon::kAnswerNo);
    EXPECT_LT(dialog.OnGenerate(), 0);
    EXPECT_NE(Boxes(s.shell).find("The file " + out + " already exists.  Overwrite existing file?"), std::string::npos)
        << Boxes(s.shell);
    EXPECT_EQ(shelltest::ReadText(out), "the old file");
    s.shell.ui.answers.push_back(tarkon::kAnswerYes);
    ASSERT_GE(dialog.OnGenerate(), 0) << Boxes(s.shell) << s.shell.Log();
    EXPECT_NE(shelltest::ReadText(out), "the old file");
    EXPECT_NE(Boxes(s.shell).find("Embedded Bitstream file " + out + " generated successfully.\n"), std::string::npos)
        << Boxes(s.shell);
}

// The emulator gets the binary's path as its one argument; its standard
// output alone becomes the emulation file.
TEST(CpuEmbedded, TheEmulatorsOutputBecomesTheEmulationFile)
{
    CpuShell s;
    ASSERT_NE(s.device, nullptr);
    const std::string dir = s.shell.folder.File("prog/CPUEmbedded/CPUEmulation");
    fs::create_directories(dir);
    CGenerateCPUEmbeddedDlg dialog(s.shell.context, s.device, kData + "/tkcrv8.isc", "", "Erase,Program,Verify");
    dialog.OnInitDialog();
    dialog.m_strOutputEdit = s.shell.folder.File("board.cpu");
    ASSERT_GE(dialog.OnGenerate(), 0) << Boxes(s.shell) << s.shell.Log();
    EXPECT_TRUE(dialog.m_bEmulateEnabled);
    s.shell.context.g_strStartDir = s.shell.folder.File("prog");
    EXPECT_LT(dialog.OnEmulate(), 0); // no emulator yet
    EXPECT_TRUE(dialog.m_strEmulationFile.empty());

    for (const int exitCode : {0, 1}) {
        SCOPED_TRACE(exitCode);
        shelltest::WriteText(dir + "/cpu_32", "#!/bin/sh\nprintf 'args:'; printf ' [%s]' \"$@\"; echo; echo noise >&2\n"
                                              "exit " +
                                                  std::to_string(exitCode) + "\n");
        fs::permissions(dir + "/cpu_32", fs::perms::owner_all);
        fs::remove(s.shell.folder.File("board.txt"));
        const int rc = dialog.OnEmulate();
        if (exitCode == 0) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(dialog.m_strEmulationFile, s.shell.folder.File("board.txt"));
            EXPECT_EQ(shelltest::ReadText(s.shell.folder.File("board.txt")),
                      "args: [" + s.shell.folder.File("board.cpu") + "]\n");
            EXPECT_TRUE(dialog.m_bEmulationViewShown);
            // Another format hides the emulation's View; Binary again keeps it hidden.
            dialog.OnFormatChange("Intel Hex");
            EXPECT_FALSE(dialog.m_bEmulationViewShown);
            dialog.OnFormatChange("Binary");
            EXPECT_FALSE(dialog.m_bEmulationViewShown);
            EXPECT_FALSE(dialog.m_bEmulateEnabled);
        } else {
            EXPECT_LT(rc, 0);
            EXPECT_TRUE(dialog.m_strEmulationFile.empty());
            EXPECT_FALSE(fs::exists(s.shell.folder.File("board.txt")));
        }
    }

    // An older file of the emulation's name is asked about: No keeps it and
    // runs nothing, Yes replaces it.
    shelltest::WriteText(dir + "/cpu_32", "#!/bin/sh\necho emulated\n");
    fs::permissions(dir + "/cpu_32", fs::perms::owner_all);
    const std::string text = s.shell.folder.File("board.txt");
    shelltest::WriteText(text, "the user's text");
    s.shell.ui.answers.push_back(tarkon::kAnswerNo);
    EXPECT_LT(dialog.OnEmulate(), 0);
    EXPECT_EQ(s.shell.ui.Texts("yesno").back(), "The file " + text + " already exists.  Overwrite existing file?");
    EXPECT_EQ(shelltest::ReadText(text), "the user's text");
    EXPECT_TRUE(dialog.m_strEmulationFile.empty());
    s.shell.ui.answers.push_back(tarkon::kAnswerYes);
    EXPECT_EQ(dialog.OnEmulate(), 0) << Boxes(s.shell);
    EXPECT_EQ(shelltest::ReadText(text), "emulated\n");

    // A Binary output named .txt would be its own emulation file: refused
    // before any question, the bitstream kept.
    const std::string own = s.shell.folder.File("own.txt");
    shelltest::WriteText(own, "the bitstream");
    dialog.m_strOutputEdit = own;
    const std::size_t questions = s.shell.ui.Texts("yesno").size();
    EXPECT_LT(dialog.OnEmulate(), 0);
    EXPECT_EQ(s.shell.ui.Texts("yesno").size(), questions);
    EXPECT_NE(Boxes(s.shell).find("Error:  output file " + own + " is the input file\r\n"), std::string::npos)
        << Boxes(s.shell);
    EXPECT_EQ(shelltest::ReadText(own), "the bitstream");
}

TEST(CpuEmbeddedRules, OutputNamesFollowTheFormat)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/out/board.cpu", "/out/board.hex"}, {"/out/board", "/out/board.hex"}, {"  ", ""}, {".cpu", ".cpu.hex"}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(WithExtension(from, ".hex"), to) << from;
}

TEST(CpuEmbeddedRules, DataFileKindIsTheLastExtensionInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"design.bit", ".bit"}, {"design.ISC", ".isc"}, {"design.Jed", ".jed"},
        {"design", ""},         {".isc", ""},           {"/rev.2/design", ""},
    };
    for (const auto& [file, kind] : cases)
        EXPECT_EQ(DataFileKind(file), kind) << file;
}

TEST(CpuEmbeddedRules, OperationKinds)
{
    struct Case {
        const char* operation;
        const char* version;
        bool skipVerify;
        int kind;
    };
    const Case cases[] = {
        {"Erase,Program,Verify", "V2.0.0", true, 0}, {"Erase,Program,Verify", "V2.0.0", false, 6},
        {"Serial Program", "V2.0.0", true, 7},       {"Erase Only", "V2.0.0", true, 1},
        {"Verify Only", "V2.0.0", true, 4},          {"Verify Only", "V1.1.0", true, -1},
        {"Display ID", "V2.0.0", true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpuOperationKind(c.operation, c.version, c.skipVerify), c.kind) << c.operation << " " << c.version;
}

TEST(CpuEmbeddedRules, ConfigurationModeSetsThePresentPins)
{
    const std::array<bool, 4> two = {true, true, false, false};
    const auto off = ConfigurationModePins(false, "Erase,Program,Verify", "TkcRovip", two);
    EXPECT_TRUE(off[0].touched && !off[0].high && !off[0].enabled);
    EXPECT_FALSE(off[2].touched);
    const auto flash = ConfigurationModePins(true, "FLASH Erase,Program,Verify", "TkcRovip", two);
    EXPECT_TRUE(flash[0].high && flash[1].high && !flash[0].enabled);
    const std::array<bool, 4> four = {true, true, true, true};
    const auto other = ConfigurationModePins(true, "Erase,Program,Verify", "TkcRovip", four);
    EXPECT_TRUE(other[2].high && other[2].enabled);
    EXPECT_TRUE(other[3].touched && other[3].keepLevel && other[3].enabled);
    EXPECT_EQ(CompressBoxForVersion("V1.2.0").checked, false);
    EXPECT_EQ(SkipVerifyBoxForVersion("V1.1.0").enabled, false);
}

} // namespace
