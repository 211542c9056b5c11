/*
 * Checks how the driver installer judges a computer's udev rules and parallel ports, without
 * touching the system's own rules folder. Most tests build a Places, whose temporary folders stand
 * for the program, rules and device folders, change it into the state under test and call a check
 * or a whole install or uninstall run on it. The step code returned and the messages collected in
 * the vector are then compared, since two states can share a code and differ only in their text.
 * The last test starts the real program and holds its exit code and output against a direct call
 * with the same folders.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/tests/Unprivileged.h"
#include "programs/drivertools/DriverChecks.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace drivertools;

// Every rules file that should count as unchanged is a copy of this one, and the "changed" case is
// built from its text, so the tests follow the rules when these are edited.
const std::string kShipped = std::string(TARKON_SOURCE_DIR) + "/scripts/60-tarkon-cables.rules";

// Returns the bytes as they stand, CR LF included. A file that cannot be opened gives an empty
// string, so a missing output shows as a failed search in the caller.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program folder with the shipped rules, an empty rules folder and a
// device folder without ports.
struct Places {
    // Declared ahead of places because the paths stored there lie inside this folder, which has to
    // last as long as they are used.
    shelltest::TempFolder folder;
    DriverPlaces places;
    // Sets up the "nothing installed" state: the rules lie beside the program, while the rules and
    // device folders are empty. otherRulesDirs and prefixRulesDir keep their defaults until a test
    // sets them.
    Places()
    {
        for (const char* d : {"bin", "rules", "dev"})
            fs::create_directories(folder.File(d));
        places.programDir = folder.File("bin");
        places.rulesDir = folder.File("rules");
        places.devDir = folder.File("dev");
        fs::copy_file(kShipped, folder.File("bin/60-tarkon-cables.rules"));
    }
    std::string Rules() const { return folder.File("rules/60-tarkon-cables.rules"); }
    // copy_file throws when the target exists, so a test calls this once per Places or removes the
    // installed file first.
    void InstallRules() const { fs::copy_file(kShipped, Rules()); }
    // A plain file plays the port's device node, and its permission bits alone decide who may open
    // it.
    void AddPort(int i, fs::perms perms) const
    {
        const std::string node = folder.File("dev/parport" + std::to_string(i));
        // The temporary stream closes at the end of this statement, so the byte is written before
        // the permissions are narrowed.
        std::ofstream(node).put('\0');
        fs::permissions(node, perms);
    }
};

// One "caption|text" line per message, used both to search all messages at once and to explain a
// failed expectation.
std::string Texts(const std::vector<DriverMessage>& messages)
{
    std::string all;
    for (const DriverMessage& m : messages)
        all += m.caption + "|" + m.text + "\n";
    return all;
}

// Only the first argument decides: "x" followed by "/s" stays interactive. The whole word has to
// match, so "/silent" is not taken for "/s", while " /S" with a trailing tab is.
TEST(DriverMode, FirstArgumentTrimmedWithoutCase)
{
    struct Case {
        std::vector<std::string> args;
        InstallMode mode;
    };
    const Case cases[] = {
        {{}, InstallMode::kInteractive},
        {{"/s"}, InstallMode::kSilentInstall},
        {{" /S\t"}, InstallMode::kSilentInstall},
        {{"/US", "/s"}, InstallMode::kSilentUninstall},
        {{"x", "/s"}, InstallMode::kInteractive},
        {{"/silent"}, InstallMode::kInteractive},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInstallMode(c.args), c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
}

TEST(DriverUsbRules, MissingInPlaceChangedAndUnreadable)
{
    struct Case {
        const char* name;
        int code;
        const char* says;
    };
    // "missing" and "not shipped" end in the same code and are told apart by the text alone: the
    // first can offer a copy command, the second has no file to copy.
    const Case cases[] = {
        {"missing", kStepMissing, "is missing.\r\nInstall them:\r\n  sudo cp "},
        {"in place", kStepDone, "The udev rules of the USB cables are in place: "},
        {"changed", kStepDiffers, "differ from this version's.\r\nReplace them:\r\n  sudo cp "},
        {"a folder", kStepNoAccess, "Error Access Denied."},
        {"not shipped", kStepMissing, "not found beside the program"},
    };
    for (const Case& c : cases) {
        Places p;
        // A std::string, because comparing two const char pointers would compare addresses. The
        // names select the set-up below, so renaming a case without its branch would leave it in
        // the "missing" state.
        const std::string name = c.name;
        if (name == "in place")
            p.InstallRules();
        if (name == "changed")
            std::ofstream(p.Rules()) << Slurp(kShipped) << "# local change\n";
        // A folder at the file's path cannot be read as a file even by root, whom cleared
        // permission bits would not stop.
        if (name == "a folder")
            fs::create_directory(p.Rules());
        if (name == "not shipped")
            fs::remove(p.folder.File("bin/60-tarkon-cables.rules"));
        std::vector<DriverMessage> messages;
        EXPECT_EQ(CheckUsbRules(p.places, messages), c.code) << c.name;
        // Stops the test here on a wrong count, since messages[0] is read next.
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].caption, "BVK USB Driver Install");
        EXPECT_EQ(messages[0].error, c.code != kStepDone) << c.name;
        EXPECT_NE(messages[0].text.find(c.says), std::string::npos) << c.name << ": " << messages[0].text;
    }
}

TEST(DriverUsbRules, AdviceNamesTheShippedFileAndTheRulesFolder)
{
    Places p;
    std::vector<DriverMessage> messages;
    CheckUsbRules(p.places, messages);
    ASSERT_EQ(messages.size(), 1u);
    // The whole command is compared, with both real paths, because the user is meant to paste it.
    // The reload and trigger belong to it: without them udev would not apply the copied rules to a
    // cable already plugged in.
    EXPECT_NE(messages[0].text.find("sudo cp " + p.places.programDir + "/60-tarkon-cables.rules " +
                                    p.places.rulesDir + "/\r\n  sudo udevadm control --reload && sudo udevadm trigger"),
              std::string::npos)
        << messages[0].text;
}

// udev's folders searched in turn, the first that holds the rules being the
// one udev takes; the install prefix's folder found but not taken for one.
TEST(DriverUsbRules, EveryUdevFolderInTurnThenThePrefix)
{
    struct Case {
        const char* name;
        std::vector<const char*> holding; // "later", "prefix": the rules as shipped; "first changed"
        int code;
        const char* says;                 // with "<f>" for the folder of the case
        const char* folder;
    };
    // In "the first overrides" the rules folder holds a foreign file and the later folder the
    // shipped one. The result is still kStepDiffers, naming the rules folder, because the search
    // ends at the first folder that has the file.
    const Case cases[] = {
        {"a later folder", {"later"}, kStepDone, "are in place: <f>/60-tarkon-cables.rules.", "later"},
        {"the first overrides", {"first changed", "later"}, kStepDiffers, "The udev rules in <f>/60-tarkon-cables.rules differ",
         "rules"},
        {"the prefix alone", {"prefix"}, kStepMissing,
         "stand in <f>/60-tarkon-cables.rules, where udev does not read them.", "prefix"},
        {"none", {}, kStepMissing, "are not installed: no 60-tarkon-cables.rules in ", "rules"},
    };
    for (const Case& c : cases) {
        Places p;
        fs::create_directories(p.folder.File("later"));
        fs::create_directories(p.folder.File("prefix"));
        p.places.otherRulesDirs = {p.folder.File("later")};
        p.places.prefixRulesDir = p.folder.File("prefix");
        // Each entry becomes a std::string, so that the comparison below looks at the text and h
        // can be joined with the file name.
        for (const std::string h : c.holding) {
            if (h == "first changed")
                std::ofstream(p.Rules()) << "# someone else's\n";
            else
                fs::copy_file(kShipped, p.folder.File(h + "/60-tarkon-cables.rules"));
        }
        std::vector<DriverMessage> messages;
        EXPECT_EQ(CheckUsbRules(p.places, messages), c.code) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        std::string says = c.says;
        // Puts the case's folder in place of the three characters "<f>". The "none" text has no
        // such mark and is searched for as written.
        if (const std::size_t at = says.find("<f>"); at != std::string::npos)
            says.replace(at, 3, p.folder.File(c.folder));
        EXPECT_NE(messages[0].text.find(says), std::string::npos) << c.name << ": " << messages[0].text;
        // Both missing cases advise a copy from the program folder to the rules folder, even when
        // a file was found under the prefix.
        if (c.code == kStepMissing) {
            EXPECT_NE(messages[0].text.find("sudo cp " + p.places.programDir + "/60-tarkon-cables.rules " +
                                            p.places.rulesDir + "/"),
                      std::string::npos)
                << c.name << ": " << messages[0].text;
        }
    }
}

// An installed program's rules file is the install's link to the prefix's
// udev folder: the checks look in udev's folders and there, and the advice
// names the file under the prefix.
TEST(DriverUsbRules, AnInstalledProgramFindsThePrefixFolder)
{
    shelltest::TempFolder folder;
    const std::string rulesDir = folder.File("prefix/lib/udev/rules.d");
    const std::string programDir = folder.File("prefix/lib/tarkon");
    fs::create_directories(rulesDir);
    fs::create_directories(programDir);
    fs::copy_file(kShipped, rulesDir + "/60-tarkon-cables.rules");
    // A relative link resolves from the folder it lies in: from prefix/lib/tarkon,
    // "../udev/rules.d" leads to prefix/lib/udev/rules.d.
    fs::create_symlink("../udev/rules.d/60-tarkon-cables.rules", programDir + "/60-tarkon-cables.rules");

    const DriverPlaces places = InstalledPlaces(programDir);
    EXPECT_EQ(places.programDir, programDir);
    EXPECT_EQ(places.rulesDir, "/etc/udev/rules.d");
    // Tests only that both folders are listed, not their order or what else is there.
    for (const char* dir : {"/usr/lib/udev/rules.d", "/lib/udev/rules.d"})
        EXPECT_NE(std::find(places.otherRulesDirs.begin(), places.otherRulesDirs.end(), dir),
                  places.otherRulesDirs.end())
            << dir;
    // Compared in canonical form, since the prefix is found by resolving the link and the
    // temporary folder's own path may contain links too.
    EXPECT_EQ(places.prefixRulesDir, fs::canonical(rulesDir).string());
    EXPECT_EQ(platform::InstalledCableRules(programDir), fs::canonical(rulesDir + "/60-tarkon-cables.rules").string());

    // A build tree's copy is no link: no prefix.
    EXPECT_EQ(InstalledPlaces(TARKON_BIN_DIR).prefixRulesDir, "");
}

// The one message is information: its error flag stays off and the code is kStepDone, so a
// computer with USB cables only can still complete an install.
TEST(DriverParallel, NoPortIsNoFailureAndSaysToLoadPpdevForAParallelCable)
{
    Places p;
    std::vector<DriverMessage> messages;
    EXPECT_EQ(CheckParallelPorts(p.places, messages), kStepDone);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "BVK Parallel Port Driver Install");
    EXPECT_FALSE(messages[0].error);
    EXPECT_NE(messages[0].text.find("needs no parallel port driver"), std::string::npos);
    EXPECT_NE(messages[0].text.find("sudo modprobe ppdev"), std::string::npos);
}

TEST(DriverParallel, PortWithAccessPasses)
{
    Places p;
    // Port 1 without port 0 shows that the check does not depend on the first node being there.
    p.AddPort(1, fs::perms::owner_read | fs::perms::owner_write);
    std::vector<DriverMessage> messages;
    EXPECT_EQ(CheckParallelPorts(p.places, messages), kStepDone);
    EXPECT_TRUE(messages.empty()) << Texts(messages);
}

TEST(DriverParallel, PortWithoutAccessNamesItsGroup)
{
    Places p;
    p.AddPort(0, fs::perms::owner_read | fs::perms::owner_write);
    // The checking user is not the node's owner and has no group of it.
    const int result = testsupport::RunUnprivileged([&] {
        std::vector<DriverMessage> messages;
        const int code = CheckParallelPorts(p.places, messages);
        // The size is tested first, so messages[0] is not read when the vector is empty.
        const bool advised = messages.size() == 1 && messages[0].text.find("Error Access Denied.") == 0 &&
                             messages[0].text.find(p.places.devDir + "/parport0") != std::string::npos &&
                             messages[0].text.find("sudo usermod -aG ") != std::string::npos;
        // Only an int comes back from the unprivileged run, so wrong advice is reported as 100
        // more than the code. The comparison below then fails even where the code itself was
        // right.
        return advised ? code : 100 + code;
    });
    // Has to come before the comparison, because kNotRun says that the check did not run and is no
    // step's result.
    if (result == testsupport::kNotRun)
        GTEST_SKIP() << "cannot run the check as an unprivileged user";
    EXPECT_EQ(result, kStepNoAccess);
}

TEST(DriverInstall, AllDriversCompletesAndWritesNothing)
{
    Places p;
    p.InstallRules();
    p.AddPort(2, fs::perms::owner_read | fs::perms::owner_write);
    // Together with the count of one entry at the end, the unchanged time shows that the run
    // neither rewrote the rules nor added a file beside them.
    const auto before = fs::last_write_time(p.Rules());
    std::vector<DriverMessage> messages;
    EXPECT_EQ(InstallAllDrivers(p.places, messages), kStepDone);
    // A usable port reports nothing, which leaves the USB message and the completion.
    ASSERT_EQ(messages.size(), 2u) << Texts(messages);
    EXPECT_EQ(messages[0].caption, "BVK USB Driver Install");
    EXPECT_EQ(messages[1].caption, "Install");
    EXPECT_EQ(messages[1].text, "Installation completed.");
    EXPECT_EQ(fs::last_write_time(p.Rules()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(p.places.rulesDir), fs::directory_iterator()), 1);
}

TEST(DriverInstall, FirstFailingStepGivesTheCodeAndEveryStepReports)
{
    Places p;
    std::vector<DriverMessage> messages;
    EXPECT_EQ(InstallAllDrivers(p.places, messages), kStepMissing) << "no port is no failure; no rules are";
    // Two step messages and no completion: the run goes through both steps, but "Installation
    // completed." is withheld when one fails.
    ASSERT_EQ(messages.size(), 2u) << Texts(messages);
    EXPECT_EQ(messages[0].caption, "BVK Parallel Port Driver Install");
    EXPECT_EQ(messages[1].caption, "BVK USB Driver Install");
    EXPECT_TRUE(fs::is_empty(p.places.rulesDir));

    p.InstallRules();
    messages.clear();
    EXPECT_EQ(InstallAllDrivers(p.places, messages), kStepDone) << "a PC without a parallel port";
    EXPECT_EQ(messages.back().text, "Installation completed.");
    fs::remove(p.Rules());

    p.AddPort(0, fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(p.Rules()) << "# someone else's\n";
    messages.clear();
    EXPECT_EQ(InstallAllDrivers(p.places, messages), kStepDiffers);
    // The foreign rules are reported and left as they were; replacing them is up to the user.
    EXPECT_EQ(Slurp(p.Rules()), "# someone else's\n");
}

// Uninstalling succeeds with or without rules in place and deletes nothing. It tells the user the
// rm command for the file that remains.
TEST(DriverUninstall, SaysWhatRemains)
{
    Places p;
    std::vector<DriverMessage> messages;
    EXPECT_EQ(UninstallAllDrivers(p.places, messages), kStepDone);
    EXPECT_NE(Texts(messages).find("No udev rules of the USB cables are installed"), std::string::npos);

    p.InstallRules();
    messages.clear();
    EXPECT_EQ(UninstallAllDrivers(p.places, messages), kStepDone);
    const std::string all = Texts(messages);
    EXPECT_NE(all.find("remain in " + p.Rules() + ". To remove them:\r\n  sudo rm " + p.Rules()), std::string::npos)
        << all;
    EXPECT_EQ(messages.back().text, "Uninstallation completed.");
    EXPECT_TRUE(fs::exists(p.Rules()));
}

TEST(DriverChoice, EachDriverReportsUnderItsOwnCaption)
{
    struct Case {
        DriverChoice choice;
        bool install;
        int code;
        // Joined with "|" so that one comparison covers number and order. For kParallel the
        // caption stands twice: once for the message that no port is there, once for the
        // completion.
        std::string captions; // of the boxes, in order
        const char* last;     // the last box's text
    };
    const Case cases[] = {
        {DriverChoice::kParallel, true, kStepDone,
         "BVK Parallel Port Driver Install|BVK Parallel Port Driver Install|", "Installation completed."},
        {DriverChoice::kBvkUsb, true, kStepDone, "BVK USB Driver Install|BVK USB Driver Install|",
         "Installation completed."},
        {DriverChoice::kFtdi, true, kStepDone, "FTDI USB Driver Install|FTDI USB Driver Install|",
         "Installation completed."},
        {DriverChoice::kAll, true, kStepDone, "BVK Parallel Port Driver Install|BVK USB Driver Install|Install|",
         "Installation completed."},
        {DriverChoice::kParallel, false, kStepDone,
         "BVK Parallel Port Driver Uninstall|BVK Parallel Port Driver Uninstall|", "Uninstallation completed."},
        {DriverChoice::kFtdi, false, kStepDone, "FTDI USB Driver Uninstall|FTDI USB Driver Uninstall|",
         "Uninstallation completed."},
    };
    for (const Case& c : cases) {
        // Fresh folders for each case, with the rules installed and no port, the state in which
        // every choice listed returns kStepDone.
        Places p;
        p.InstallRules();
        std::vector<DriverMessage> messages;
        const int code = c.install ? InstallDriver(c.choice, p.places, messages)
                                   : UninstallDriver(c.choice, p.places, messages);
        std::string captions;
        for (const DriverMessage& m : messages)
            captions += m.caption + "|";
        const std::string name = std::to_string(static_cast<int>(c.choice)) + (c.install ? " install" : " uninstall");
        EXPECT_EQ(code, c.code) << name;
        EXPECT_EQ(captions, c.captions) << name << "\n" << Texts(messages);
        EXPECT_EQ(messages.back().text, c.last) << name;
    }
}

// The single message is the failed step's own, under the chosen driver's caption.
TEST(DriverChoice, AFailingStepHasNoCompletion)
{
    Places p; // no rules installed
    std::vector<DriverMessage> messages;
    EXPECT_EQ(InstallDriver(DriverChoice::kFtdi, p.places, messages), kStepMissing);
    ASSERT_EQ(messages.size(), 1u) << Texts(messages);
    EXPECT_EQ(messages[0].caption, "FTDI USB Driver Install");
    EXPECT_TRUE(messages[0].error);
}

TEST(DriverProgram, RunsAllDriversOnTheRulesFolderGiven)
{
    Places p;
    p.InstallRules();
    // The program is given only the rules folder, so the expected run uses its real program folder
    // and /dev. Both then see the same ports, whatever the computer has.
    DriverPlaces real = p.places;
    real.programDir = TARKON_BIN_DIR;
    real.devDir = "/dev";
    std::vector<DriverMessage> expected;
    const int code = InstallAllDrivers(real, expected);

    const programtest::Started s = programtest::Start(
        p.folder, {std::string(TARKON_BIN_DIR) + "/qordriverinstl", "/S", "--rules-dir", p.places.rulesDir}, "run",
        {}, true);
    const programtest::Ended e = programtest::Wait(s);
    EXPECT_EQ(e.code, code);
    // Only without a port is the code known beforehand; with one, it depends on the access rights
    // of the user running the test.
    if (!fs::exists("/dev/parport0") && !fs::exists("/dev/parport1") && !fs::exists("/dev/parport2")) {
        EXPECT_EQ(e.code, 0) << "a computer without a parallel port, the rules in place";
    }
    // Both streams are searched together, as the test does not fix which one a message goes to.
    const std::string out = Slurp(s.outPath) + Slurp(s.errPath);
    for (const DriverMessage& m : expected)
        EXPECT_NE(out.find(m.caption + "\r\n" + m.text), std::string::npos) << out;
    EXPECT_NE(out.find("BVK USB Driver Install\r\nThe udev rules of the USB cables are in place: "), std::string::npos)
        << out;

    // The option stands last without its folder, which has to end in code 1 and an explanation on
    // the error stream.
    const programtest::Started bad =
        programtest::Start(p.folder, {std::string(TARKON_BIN_DIR) + "/qordriverinstl", "--rules-dir"}, "bad", {}, true);
    EXPECT_EQ(programtest::Wait(bad).code, 1);
    EXPECT_NE(Slurp(bad.errPath).find("--rules-dir needs a folder"), std::string::npos);
}

} // namespace
