/*
 * Runs ParseCommandLine in process on made-up argument lists and checks its effects: the
 * ParseOutcome, the settings and context it filled in, and the text on the console and the error
 * stream. A Parse carries one run: its constructor prepares the folder and the chain file, Run
 * fills in the placeholders and parses, and the test then reads the results from the same object.
 * Settings and context live in that object, so a test that needs a second command line builds a
 * second Parse. The terminal test parses nothing; it calls ReleaseConsole on a pseudo-terminal
 * while a thread plays the user.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/startup/CommandLine.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using tarkon::CommandLineSettings;
using tarkon::ParseOutcome;

// A shell with a readable chain file in its folder; "$CHAIN" and "$DIR" in
// arguments stand for the chain file and the folder.
struct Parse : shelltest::TestShell {
    // The chain file has to exist before Run, because a missing input file is itself a refusal
    // (-8) and would hide what a test is after.
    Parse()
    {
        chain = folder.File("chain.xcf");
        shelltest::WriteText(chain, "<qorXCF/>\n");
        context.g_bProfileWritable = true;
    }
    // The arguments are taken by value, so the placeholders are replaced in a copy and the tables
    // keep the short forms for their failure labels.
    ParseOutcome Run(std::vector<std::string> args)
    {
        // The program's own name comes first, as in argv; the tables list only what follows it.
        args.insert(args.begin(), "/usr/bin/tarkon");
        for (std::string& a : args) {
            // "$CHAIN" counts only as a whole argument and "$DIR" only at the start of one:
            // "$DIR/out.svf" becomes the folder's path plus "/out.svf", the part after the first
            // four characters.
            if (a == "$CHAIN")
                a = chain;
            else if (a.rfind("$DIR", 0) == 0)
                a = folder.Path() + a.substr(4);
        }
        return tarkon::ParseCommandLine(context, settings, args);
    }
    std::string chain;
    CommandLineSettings settings;
};

// The two texts are matched differently: shown may stand anywhere in the console text, while error
// must be the very beginning of the error stream. A null text is a check too, that the stream
// stayed empty.
struct RefusedCase {
    std::vector<std::string> args;
    int code;
    const char* shown;          // in the console; null: nothing shown
    const char* error = nullptr;// on the error stream; null: nothing
};

// Every refusal ends the process before any work, with its code; message
// mode shows why on the console with the usage, and without it the error
// alone goes to the error stream.
TEST(CommandLine, RefusedCommandLinesEndWithTheirCodeAndSayWhy)
{
    // Some command lines stand here twice, with and without -o, to check both routes of the same
    // refusal, for example the missing.xcf rows with -8. "$DIR" in the expected texts is filled in
    // later, as each row has a folder of its own.
    const RefusedCase cases[] = {
        {{"-help", "-o"}, -19, "Error: help command cannot appear with any other commands.\n"},
        {{"-if", "$CHAIN", "-o", "-oft", "-svf", "-pt", "turbo"},
         -19,
         "Error:  cannot generate file and program device(s)\nduring the same execution.\n"},
        {{"-if", "$CHAIN", "-ct", "brenvok", "-oft", "-svf", "-o"}, -19, "cannot generate file and program device(s)"},
        {{"-if", "$DIR/chain.txt", "-o"},
         -19,
         "Error: input data file $DIR/chain.txt must use the extension *.xcf or *.dld.\nIf the file path includes a "
         "space(s), enclose the path in quotes.\n"},
        {{"-if", "$DIR/chain.txt"}, -19, nullptr, "Error: input data file $DIR/chain.txt must use the extension"},
        {{"-if", "$DIR/missing.xcf"}, -8, nullptr, "Error:  failed to read the input data file $DIR/missing.xcf\n"},
        {{"-if", "$CHAIN", "-bogus"}, -19, nullptr, "Error: -bogus is a misplaced or unrecognized command.\n"},
        {{"-if", "$CHAIN", "-oft", "-svf", "-of", "$DIR/no/such/out.svf"}, -10, nullptr,
         "Error:  cannot write to output file $DIR/no/such/out.svf\n"},
        {{"-if", "$DIR/missing.xcf", "-o"}, -8, "Error:  failed to read the input data file $DIR/missing.xcf\n"},
        {{"-oft", "-svf", "-o"}, -19, "Error:  missing input data file.\n"},
        {{"-if", "$CHAIN", "-oft", "-svf", "-maxsize", "12", "-o"}, -19,
         "Error:  MaxSize option 12 must be 8,16,32,64,128 or 256.\n"},
        {{"-if", "$CHAIN", "-oft", "-svf", "-of", "$DIR/no/such/out.svf", "-o"}, -10,
         "Error:  cannot write to output file $DIR/no/such/out.svf\n"},
        {{"-if", "$CHAIN", "-oft", "-svf", "-of", "$DIR/out.stp", "-o"}, -19,
         "Error: output svf file $DIR/out.stp must use the extension *.svf.\n"},
        {{"-if", "$CHAIN", "-oft", "-svf", "-oft", "-tke8", "-o"}, -19, "Error:  output file type already specified.\n"},
        {{"-if", "$CHAIN", "-oft", "-svg", "-o"}, -19, "Error:  -svg is an unrecognized output file type.\n"},
        {{"-if", "$CHAIN", "-ct", "brenvok", "-pa", "378", "-o"}, -19,
         "Error:  custom port address 378 must begin with '0x'.\n"},
        {{"-if", "$CHAIN", "-ct", "usb", "-pa", "EzUSB-16", "-o"}, -19, "Error:  EzUSB-16 is an invalid port address.\n"},
        {{"-if", "$CHAIN", "-o", "-w"}, -19, "Error:  cannot execute window mode.\nMessage mode already specified.\n"},
        {{"-if", "$CHAIN", "-encryption", "-o"}, -19, "Error:   invalid encryption argument.\n"},
        {{"-if", "$CHAIN", "-encryption", "-key", "-ascii", "ABCDEFGHIJKLMNOPQ", "-o"}, -19,
         "The -key value is not valid a ASCII encryption key.\n"},
        {{"-if", "$CHAIN", "-encryption", "-key", "-hex", "0123456789ABCDEFXYZ", "-o"}, -19,
         "The -key value is not valid a hexadecimal encryption key.\n"},
        {{"-if", "$CHAIN", "-encryption", "-protect", "-ascii", "SECRETWORD"}, -19, nullptr,
         "The -protect value is not valid a ASCII protect key.\n"},
        {{"-if", "$CHAIN", "-encryption", "-key", "octal", "17", "-o"}, -19, "Invalid key format.\n"},
        {{"-if", "$CHAIN", "-mfg", "12G4", "-o"}, -19, "12G4 is not valid a hexadecimal value.\n"},
        {{"-if", "$CHAIN", "-logfile", "$DIR/a.log", "-logfile", "$DIR/b.log", "-o"}, -19,
         "Error:  log file already specified.\n"},
        {{"-if", "$CHAIN", "-bogus", "-o"}, -19, "Error: -bogus is a misplaced or unrecognized command.\n"},
        {{"/?"}, -8, "Usage:\r\n"},
        {{"$CHAIN", "/f", "/bogus"}, -19, nullptr, "Error: /bogus is a misplaced or unrecognized command.\n"},
        {{"$CHAIN", "/f", "/bogus", "/o"}, -19, "Error: /bogus is a misplaced or unrecognized command.\n"},
        {{"$DIR/missing.xcf", "/o"}, -8, "Usage:\r\n"},
        {{"/f", "/o"}, -19, "Error:  missing input data file.\n"},
    };
    for (const RefusedCase& c : cases) {
        // A new Parse for each row keeps the settings and output of one refusal out of the next.
        Parse p;
        const ParseOutcome outcome = p.Run(c.args);
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        EXPECT_TRUE(outcome.endProcess) << label;
        EXPECT_EQ(outcome.exitCode, c.code) << label;
        const std::string console = p.Console();
        const std::string errors = p.Errors();
        const auto expand = [&p](std::string text) {
            // Each search starts again from the beginning, so the loop ends only because the
            // folder's path does not itself contain "$DIR".
            for (std::size_t at; (at = text.find("$DIR")) != std::string::npos;)
                text.replace(at, 4, p.folder.Path());
            return text;
        };
        // A key typed wrong is never shown.
        for (const char* secret : {"ABCDEFGHIJKLMNOPQ", "0123456789ABCDEFXYZ", "SECRETWORD"})
            EXPECT_EQ((console + errors).find(secret), std::string::npos) << label;
        // Position 0 means nothing may come before the error, while more text may follow it; the
        // chain.txt row gives only the start of its message. The usage belongs to the console and
        // must not turn up here.
        if (c.error) {
            EXPECT_EQ(errors.find(expand(c.error)), 0u) << label << "\n" << errors;
            EXPECT_EQ(errors.find("Usage:"), std::string::npos) << label;
        } else {
            EXPECT_EQ(errors, "") << label;
        }
        // Leaving the row here also keeps a null shown away from expand, which would build a
        // std::string from it.
        if (!c.shown) {
            EXPECT_EQ(console, "") << label;
            continue;
        }
        EXPECT_NE(console.find(expand(c.shown)), std::string::npos) << label << "\n" << console;
        // The usage is asked for only after syntax errors (-19) of the dash style. A row such as
        // the unreadable input with -8, or a legacy row starting with "/" or "$CHAIN", is not held
        // to it.
        if (c.code == -19 && c.args[0][0] == '-') {
            EXPECT_NE(console.find("Usage:\r\n"), std::string::npos) << label;
        }
    }
}

// The upper-case spelling shows that the case of the switch does not matter. Together with -o the
// same command is refused with -19.
TEST(CommandLine, HelpAloneShowsTheUsageAndEndsWithSuccess)
{
    Parse p;
    const ParseOutcome outcome = p.Run({"-HELP"});
    EXPECT_TRUE(outcome.endProcess);
    EXPECT_EQ(outcome.exitCode, 0);
    const std::string console = p.Console();
    // No terminal to press a key on: no prompt.
    EXPECT_EQ(console, tarkon::UsageText());
    // The comparison with UsageText() would pass whatever that text says, so one of its example
    // lines is checked literally.
    EXPECT_NE(console.find("tarkon -infile /home/user/test.xcf -outfiletype -svf -maxsize 8\n"), std::string::npos);
}

// With no -of the output takes the chain file's folder and base name: chain.xcf gives chain.svf. A
// -maxsize of 8 is kept as 8000 row bits and shown as "8 KBits".
TEST(CommandLine, SvfOptionsAndTheDefaultOutputBesideTheChainFile)
{
    Parse p;
    ASSERT_FALSE(p.Run({"-if", "$CHAIN", "-o", "-oft", "-svf_rev_d", "-maxsize", "8"}).endProcess) << p.Console();
    EXPECT_EQ(p.settings.g_nCmdSvfKind, 3);
    EXPECT_EQ(p.settings.g_nCmdSvfMaxRowBits, 8000);
    EXPECT_EQ(p.settings.g_strCmdOutputFile, p.folder.File("chain.svf"));
    EXPECT_EQ(p.settings.g_strChainFile, p.chain);
    EXPECT_TRUE(p.context.g_bCommandLineMode);
    EXPECT_TRUE(p.context.g_bConsoleOutput);
    EXPECT_TRUE(p.context.g_bCmdChainFileInput);
    // The whole console text is compared, so an extra line or another order fails as well.
    EXPECT_EQ(p.Console(), "Input Data File: " + p.chain + "\nMaxSize: 8 KBits\nDefault SVF Output File: " +
                               p.folder.File("chain.svf") + "\n\n");
}

TEST(CommandLine, TheWritabilityTestLeavesAnExistingOutputAsItWas)
{
    Parse p;
    const std::string old = p.folder.File("chain.svf");
    shelltest::WriteText(old, "old contents\n");
    ASSERT_FALSE(p.Run({"-if", "$CHAIN", "-oft", "-svf"}).endProcess);
    EXPECT_EQ(shelltest::ReadText(old), "old contents\n");
    // Counting the folder's entries catches a trial file left behind by the writability test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.folder.Path()), {}), 2); // chain and svf
}

TEST(CommandLine, CablesAndPortsAreKeptForTheRunAndSaved)
{
    struct Case {
        std::vector<std::string> args;
        const char* cable;
        const char* port;
        bool usbGiven;
    };
    // Without -pa the port follows from the cable: FTUSB-0 for USB2, 0x0378 for PELMOR and SIM. A
    // given USB port is put in upper case, and -pa keeps a hexadecimal address as typed (0X1a),
    // while the legacy switch /0x03bc yields 0x03BC. The usbGiven flag is true only where a USB
    // port was typed, not where it was filled in.
    const Case cases[] = {
        {{"-if", "$CHAIN", "-ct", "usb2"}, "USB2", "FTUSB-0", false},
        {{"-if", "$CHAIN", "-ct", "usb", "-pa", "ftusb-3"}, "USB", "FTUSB-3", true},
        {{"-if", "$CHAIN", "-CT", "Brenvok", "-PA", "0X1a"}, "BRENVOK", "0X1a", false},
        {{"-if", "$CHAIN", "-ct", "pelmor"}, "PELMOR", "0x0378", false},
        {{"-if", "$CHAIN", "-ct", "sim"}, "SIM", "0x0378", false},
        {{"-if", "$CHAIN", "-ct", "Sim", "-pa", "0x0278"}, "SIM", "0x0278", false},
        {{"$CHAIN", "/usb2"}, "USB2", "FTUSB-0", false},
        {{"$CHAIN", "/pelmor", "/0x03bc"}, "PELMOR", "0x03BC", false},
    };
    for (const Case& c : cases) {
        Parse p;
        ASSERT_FALSE(p.Run(c.args).endProcess) << c.args[2];
        EXPECT_EQ(p.settings.g_strCmdCableType, c.cable);
        EXPECT_EQ(p.settings.g_strCmdPortAddress, c.port);
        EXPECT_EQ(p.settings.g_bCmdUsbPortGiven, c.usbGiven);
        // Reading back through the context shows that the choice also reached the stored settings,
        // not just this run's fields.
        EXPECT_EQ(tarkon::ReadSetting(p.context, "Port and Cable Setting", "Cable"), c.cable);
        EXPECT_EQ(tarkon::ReadSetting(p.context, "Port and Cable Setting", "Port"), c.port);
    }
}

TEST(CommandLine, OutputKindsTakeTheirSubOptionsInOrder)
{
    Parse p;
    // The on and off values are taken in either case, and so is the extension: o.TKE is accepted
    // and keeps its spelling.
    ASSERT_FALSE(p.Run({"-if", "$CHAIN", "-oft", "-tke12", "-header", "off", "-compact", "ON", "-of", "$DIR/o.TKE"})
                     .endProcess);
    EXPECT_EQ(p.settings.g_nCmdTkeVersion, 5);
    EXPECT_TRUE(p.settings.g_bCmdTke12Compact);
    EXPECT_FALSE(p.settings.g_bCmdTke12Header);
    EXPECT_EQ(p.settings.g_strCmdOutputFile, p.folder.File("o.TKE"));

    // Another output kind needs another Parse, since a second -oft is refused. Here -debug is the
    // switch behind g_bCmdStaplPrint.
    Parse stapl;
    ASSERT_FALSE(stapl.Run({"-if", "$CHAIN", "-oft", "-stp", "-verify", "OFF", "-compress", "off", "-debug", "on"})
                     .endProcess);
    EXPECT_TRUE(stapl.settings.g_bCmdStaplOutput);
    EXPECT_FALSE(stapl.settings.g_bCmdStaplVerify);
    EXPECT_FALSE(stapl.settings.g_bCmdCompress);
    EXPECT_TRUE(stapl.settings.g_bCmdStaplPrint);
    EXPECT_EQ(stapl.settings.g_strCmdOutputFile, stapl.folder.File("chain.stp"));

    // The slim kind writes two files, so the default name splits into chain_algo.tke and
    // chain_data.tke.
    Parse slim;
    ASSERT_FALSE(slim.Run({"-if", "$CHAIN", "-oft", "-slim2", "-hex"}).endProcess);
    EXPECT_EQ(slim.settings.g_strCmdSlimVersion, "Slim TKE V1.2");
    EXPECT_EQ(slim.settings.g_strCmdOutputFile, slim.folder.File("chain_algo.tke"));
    EXPECT_EQ(slim.settings.g_strCmdSlimDataFile, slim.folder.File("chain_data.tke"));
}

// Keys are kept as hexadecimal digits, filled with zeros on the left: 32 digits for the encryption
// key and 16 for the protect key. "abc" becomes 616263 after 26 zeros, and 1F follows 14 zeros.
// The format word works with or without its dash.
TEST(CommandLine, KeysArePaddedAndNeverShown)
{
    Parse p;
    ASSERT_FALSE(p.Run({"-if", "$CHAIN", "-o", "-encryption", "-key", "-ascii", "abc", "-protect", "hex", "1F"})
                     .endProcess);
    EXPECT_EQ(p.settings.g_strCmdEncryptionKey, std::string(26, '0') + "616263");
    EXPECT_EQ(p.settings.g_strCmdProtectKey, std::string(14, '0') + "1F");
    EXPECT_EQ(p.Console().find("abc"), std::string::npos);
    // Here 'a' gives 61, while the dot and the two control characters each give 00. The length 4
    // is passed explicitly, and the result is again 32 digits.
    EXPECT_EQ(tarkon::AsciiKeyToHex(std::string("a.\x01\x7F", 4)), std::string(24, '0') + "61000000");
}

TEST(CommandLine, LegacySwitchesMatchWholeArgumentsAndPathsStayAsTyped)
{
    Parse p;
    // The folder name is chosen so that the paths contain "/S", which a search for switches inside
    // arguments would take for one.
    std::filesystem::create_directories(p.folder.File("Sample/out"));
    const std::string chain = p.folder.File("Sample/Chain.XCF");
    shelltest::WriteText(chain, "<qorXCF/>\n");
    const std::string out = p.folder.File("Sample/out/Chain.svf");
    // The switches are matched without regard to case or surrounding blanks, and a bare second
    // path becomes the output file, whose .svf extension goes with SVF kind 1.
    ASSERT_FALSE(p.Run({chain, "/F", " /brenvok ", out}).endProcess) << p.Console();
    EXPECT_EQ(p.settings.g_strChainFile, chain);
    EXPECT_EQ(p.settings.g_strCmdOutputFile, out);
    EXPECT_EQ(p.settings.g_nCmdSvfKind, 1);
    EXPECT_EQ(p.settings.g_nCmdProcessType, 0); // "/s" of "/Sample" is no switch
    EXPECT_EQ(p.settings.g_strCmdCableType, "BRENVOK");
    EXPECT_TRUE(p.context.g_bCommandLineMode);
    EXPECT_FALSE(p.context.g_bConsoleOutput);

    Parse window;
    // After /w the unknown /bogus does not end the process, although it is refused after /f.
    const ParseOutcome outcome = window.Run({"/w", "/bogus", "$CHAIN"});
    EXPECT_FALSE(outcome.endProcess);
    EXPECT_FALSE(window.context.g_bCommandLineMode);
}

// On a terminal the console waits for a key, and Enter is one.
TEST(CommandLine, TheConsoleWaitsForAKeyOnlyOnATerminalAndEnterIsAKey)
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal available";
    Parse p;
    // No command line is parsed here, so console output is switched on by hand and the key is read
    // from the slave side.
    p.context.g_bConsoleOutput = true;
    p.context.consoleIn = slave;
    // ReleaseConsole blocks until a key arrives, so the typing has to happen on another thread.
    std::thread user([&] {
        // Echo going off is the sign that the console now waits for a single key; typed earlier,
        // the key would meet the terminal's ordinary line mode. The wait is limited to about five
        // seconds, and the key is then sent anyway so that the main thread is not left waiting for
        // it.
        for (int i = 0; i < 5000; ++i) {
            termios mode{};
            if (tcgetattr(slave, &mode) == 0 && !(mode.c_lflag & ECHO))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Enter sends a carriage return, not a newline.
        ASSERT_EQ(write(master, "\r", 1), 1);
    });
    tarkon::ReleaseConsole(p.context);
    // The thread uses both descriptors by reference, so it must end before they are closed.
    user.join();
    EXPECT_EQ(p.Console(), "Press any key to continue\n");
    close(master);
    close(slave);
}

// Both -w and an empty command line let the process go on outside command line mode; -w is refused
// only once -o has chosen message mode.
TEST(CommandLine, WindowModeIsNotCommandLineMode)
{
    Parse p;
    ASSERT_FALSE(p.Run({"-w", "-if", "$CHAIN"}).endProcess);
    EXPECT_FALSE(p.context.g_bCommandLineMode);
    Parse none;
    ASSERT_FALSE(none.Run({}).endProcess);
    EXPECT_FALSE(none.context.g_bCommandLineMode);
}

} // namespace
