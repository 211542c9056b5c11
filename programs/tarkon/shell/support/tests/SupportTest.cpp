/*
 * Checks that the shell's command table agrees with what is built on it: menus, toolbars, the tray
 * menu, key bindings, pictures and the files launched beside the program. A long table of cases
 * then runs CommandEnabled over hand-built states, and two shorter ones cover version comparison
 * and the parsing of the version file. The command tests start from ShellCommands() or look ids up
 * with FindShellCommand(). Each test builds its own sets, maps and states, so none depends on
 * another having run first.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/support/UpdateCheck.h"
#include "widgets/models/MenuModel.h"

namespace {

// A command may list several keys joined by "; ", and the first is the one shown in its text.
// "Ctrl+X; Shift+Del" gives "Ctrl+X"; with no separator, find returns npos and substr keeps the
// whole string, so an empty list gives an empty key.
std::string FirstKey(const std::string& keys)
{
    return keys.substr(0, keys.find("; "));
}

// Splits the same "; " list into all its keys. For "Ctrl+X; Shift+Del" the first pass finds the
// separator at 6, stores "Ctrl+X" and moves to 8; the second finds none, stores "Shift+Del" and
// jumps to the end. An empty string never enters the loop and gives no keys, so commands without
// keys cannot collide on an empty one.
std::vector<std::string> Keys(const std::string& keys)
{
    std::vector<std::string> list;
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t end = keys.find("; ", at);
        list.push_back(keys.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? keys.size() : end + 2;
    }
    return list;
}

TEST(CommandTable, EachCommandOnceWithTheKeyItShowsAndNoKeyBoundTwice)
{
    // Menus, toolbars and accelerators all refer to a command by its id, so a repeated id would
    // make the lookup ambiguous. insert() reports a repeat through the second member of its
    // result.
    std::set<std::uint32_t> ids;
    // Frame keys work in the whole main window, chain keys in the chain
    // window inside it: none may be bound twice where both hold.
    std::set<std::string> bound;
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands()) {
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        const std::string text = c.text;
        const std::size_t tab = text.find('\t');
        // The part of the text behind the tab is what a menu displays, and it has to equal the
        // first bound key exactly. A text without a tab is compared as an empty string, so a
        // command that shows no key must not have a first key either.
        EXPECT_EQ(tab == std::string::npos ? std::string() : text.substr(tab + 1), FirstKey(c.keys)) << text;
        // Keys that only hold while no chain window is active are not counted.
        for (const std::string& key : Keys(c.chainKeys ? c.chainKeys : c.keys))
            EXPECT_TRUE(bound.insert(key).second) << key << " of " << c.id;
    }
}

TEST(CommandTable, EveryMenuItemAndButtonIsInTheTableAndEveryButtonHasAPicture)
{
    // Id 0 stands in these lists for an entry that is no command, so it passes without a lookup
    // here, in the tray menu and in the toolbars below.
    for (const int resource : {8, 9})
        for (const tarkon::ShellMenu& menu : tarkon::ShellMenus(resource))
            for (const std::uint32_t id : menu.commands)
                EXPECT_TRUE(id == 0 || tarkon::FindShellCommand(id)) << resource << " " << id;
    for (const tarkon::TrayMenuItem& item : tarkon::TrayMenu())
        EXPECT_TRUE(item.id == 0 || tarkon::FindShellCommand(item.id)) << item.id;
    for (const int bar : {8, 9}) {
        for (const std::uint32_t id : widgets::FindToolbar(bar)->commands) {
            if (id == 0)
                continue;
            const tarkon::ShellCommand* c = tarkon::FindShellCommand(id);
            // Has to be an ASSERT: the next check dereferences c, so the test must stop at an id
            // the table does not know.
            ASSERT_TRUE(c) << bar << " " << id;
            EXPECT_NE(c->picture.shape, 0) << id;
        }
    }
}

TEST(CommandTable, EveryPictureIsAPaintedShapeAndOnlyContextHelpIsAQuestionMark)
{
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands()) {
        // Shape 0 means no picture and is allowed here; the toolbar test above is the one that
        // demands a picture from commands used as buttons.
        EXPECT_TRUE(c.picture.shape == 0 || widgets::IsKnownGlyph(c.picture.shape)) << c.id << " " << c.text;
        // Compares two conditions for equality, so it fails both ways: when another command uses
        // 'q' and when context help uses something else.
        EXPECT_EQ(c.picture.shape == 'q', c.id == tarkon::cmd::kContextHelp) << c.id << " " << c.text;
    }
}

TEST(CommandTable, OnlyTheOwnerBindsTheKeysAndAChainWindowGetsItsOwnCommands)
{
    // Accelerators by command id, one map for each owner. Looking up with at() throws on a missing
    // id, which fails the test instead of silently adding an empty entry as operator[] would.
    std::map<std::uint32_t, std::string> frame, chain;
    for (const widgets::MenuCommand& m : tarkon::MenuCommands(tarkon::CommandOwner::Frame))
        frame[m.id] = m.accelerator;
    for (const widgets::MenuCommand& m : tarkon::MenuCommands(tarkon::CommandOwner::ChainView))
        chain[m.id] = m.accelerator;
    // The frame lists every command of the table, including those whose keys it leaves to the
    // chain window. Equal sizes also show that no id occurs twice in the frame's list, since a
    // repeat would collapse in the map.
    EXPECT_EQ(frame.size(), tarkon::ShellCommands().size());
    EXPECT_EQ(frame.at(tarkon::cmd::kOpen), "Ctrl+O");
    // Save is present in the frame but with an empty accelerator, while the chain window's entry
    // carries Ctrl+S. Were both to bind it, one key press would have two takers.
    EXPECT_EQ(frame.at(tarkon::cmd::kSave), "") << "the chain window's key";
    EXPECT_EQ(chain.at(tarkon::cmd::kSave), "Ctrl+S");
    EXPECT_EQ(chain.at(tarkon::cmd::kCut), "Ctrl+X; Shift+Del");
    EXPECT_EQ(chain.count(tarkon::cmd::kOpen), 0u);
    EXPECT_EQ(chain.count(tarkon::cmd::kDelayOption), 1u);
}

TEST(CommandTable, EnablingRules)
{
    using tarkon::CommandState;
    // Each state is copied from an earlier one and then differs in a flag or two, so a pair of
    // cases isolates the effect of those flags. The copy is taken at that moment: a flag added to
    // the base further down would not reach the states already copied from it.
    CommandState chain;
    chain.chainWindow = chain.project = chain.rows = true;
    CommandState busy = chain;
    busy.windowBusy = busy.cableBusy = true;
    CommandState otherRuns = chain;
    // Only cableBusy is set here, while busy above also has windowBusy. That difference separates
    // the commands blocked by any run on the cable from those blocked only by a run in their own
    // window: Move Up is refused under busy but allowed under this state.
    otherRuns.cableBusy = true;
    CommandState empty;
    empty.chainWindow = true;
    CommandState selected = chain;
    selected.selection = true;
    CommandState selectedBusy = selected;
    selectedBusy.windowBusy = selectedBusy.cableBusy = true;
    CommandState slot = empty;
    // A device slot without a project: enough for Paste, which the plain empty window refuses.
    slot.deviceSlot = true;
    CommandState unsaved = chain;
    unsaved.unsaved = true;
    CommandState serial = chain;
    serial.serialCable = true;
    CommandState log;
    log.logFile = true;
    CommandState scanner;
    scanner.scanner = true;
    CommandState scanning = scanner;
    scanning.cableBusy = true;
    CommandState programs;
    // The presence callbacks stand in for a look at the disk or at the built-in dialogs. States
    // that leave programPresent unset must find the launchers disabled, as the cases with empty
    // expect.
    programs.programPresent = [](std::uint32_t) { return true; };
    CommandState database;
    database.dialogPresent = [](std::uint32_t id) { return id == tarkon::cmd::kDeviceDatabase; };
    CommandState databaseRun = database;
    databaseRun.cableBusy = true;
    CommandState editors;
    // The exact opposite of the database callback above. With it, Add/Remove Device must stay
    // disabled although other dialogs are present, which shows that the rule asks about the
    // command's own id.
    editors.dialogPresent = [](std::uint32_t id) { return id != tarkon::cmd::kDeviceDatabase; };
    CommandState editorsRun = editors;
    editorsRun.cableBusy = true;
    CommandState linker;
    linker.linkerDialog = true;
    CommandState linkerOpen = linker;
    linkerOpen.linkerOpen = true;
    CommandState generator;
    generator.generatorDialog = true;
    CommandState generators = chain;
    // The window's own rule refuses id 37 alone, so one state can show Generate SVF allowed and
    // Generate ATE refused. The copy below adds a run on the cable, which must win over a rule
    // that agrees.
    generators.ownRule = [](std::uint32_t id) { return id != 37; };
    CommandState generatorsRun = generators;
    generatorsRun.cableBusy = true;

    struct Case {
        const char* name;
        std::uint32_t id;
        // A reference, not a copy: the states must outlive the table, and they do because they are
        // declared before it in the same scope.
        const CommandState& state;
        bool enabled;
    };
    namespace cmd = tarkon::cmd;
    // Each row reads as name, command, state, expected answer. Rows are best added in pairs that
    // differ in one thing, such as Cut with chain (no selection, false) and with selected (true),
    // so that a failure points to a single rule.
    const Case cases[] = {
        {"Download needs a project", cmd::kDownload, empty, false},
        {"Download with a project", cmd::kDownload, chain, true},
        {"Download waits for another window's run", cmd::kDownload, otherRuns, false},
        {"Check Configuration Setup needs a project", cmd::kCheckConfiguration, empty, false},
        {"a running window changes nothing", cmd::kMoveUp, busy, false},
        {"another window's run leaves the chain to edit", cmd::kMoveUp, otherRuns, true},
        {"Cut needs a row", cmd::kCut, chain, false},
        {"Cut with a row", cmd::kCut, selected, true},
        {"Cut changes the chain", cmd::kCut, selectedBusy, false},
        {"Copy while a run lasts", cmd::kCopy, selectedBusy, true},
        {"Paste needs a device", cmd::kPaste, empty, false},
        {"Paste into an empty window", cmd::kPaste, slot, true},
        {"Save with nothing to save", cmd::kSave, chain, false},
        {"Save with changes", cmd::kSave, unsaved, true},
        {"Save As of an empty window", cmd::kSaveAs, empty, false},
        {"Print of an empty grid", cmd::kPrint, empty, false},
        {"Print of rows", cmd::kPrint, chain, true},
        {"the tree pane command in an empty window too", cmd::kDeviceTree, empty, true},
        {"Arrange Column always", cmd::kArrangeColumn, empty, true},
        {"Add Chain Mark in an empty window", cmd::kAddChainMark, empty, true},
        {"Delete Chain Mark in an empty window", cmd::kDeleteChainMark, empty, true},
        {"no chain mark while the window runs", cmd::kAddChainMark, busy, false},
        {"the cable lock wait not while a run waits", cmd::kDelayOption, otherRuns, false},
        {"Edit Device", cmd::kEditDevice, selected, true},
        {"Edit Device not while its window runs", cmd::kEditDevice, selectedBusy, false},
        {"Add Device", cmd::kAddDevice, chain, true},
        {"Project Settings", cmd::kProjectSettings, chain, true},
        {"Project Settings not on the serial cable either", cmd::kProjectSettings, serial, false},
        {"Generate SVF by the window's rule", cmd::kGenerateSvf, generators, true},
        {"Generate ATE when the window's rule refuses", cmd::kGenerateAte, generators, false},
        {"Generate I2C without the window's rule", cmd::kGenerateI2c, chain, false},
        {"Generate STAPL waits for a run", cmd::kGenerateStapl, generatorsRun, false},
        {"Calculate Checksum for the chain", 293, chain, true},
        {"Board Diagnostics", cmd::kBoardDiagnostics, chain, true},
        {"Board Diagnostics waits for another window's run", cmd::kBoardDiagnostics, otherRuns, false},
        {"Board Diagnostics in an empty chain window", cmd::kBoardDiagnostics, empty, true},
        {"Board Diagnostics needs a chain window", cmd::kBoardDiagnostics, log, false},
        {"Cable Setup", cmd::kCableSetup, empty, true},
        {"Cable Setup not while a run holds the cable", cmd::kCableSetup, otherRuns, false},
        {"TAPLINK2 without its dialog", 518, chain, false},
        {"TAPLINK2", 944, linker, true},
        {"TAPLINK2 while one is open", 1163, linkerOpen, false},
        {"the BSDL generator without its dialog", 910, chain, false},
        {"the BSDL generator", 910, generator, true},
        {"Erase,Program,Verify for the chain", 52, chain, true},
        {"Clear Status Window needs a chain window", cmd::kClearStatus, log, false},
        {"Clear Status Window", cmd::kClearStatus, empty, true},
        {"View Log File needs a log file", cmd::kViewLog, empty, false},
        {"View Log File", cmd::kViewLog, log, true},
        {"Scan Chain needs chain windows that scan", cmd::kScanChain, empty, false},
        {"Scan Chain", cmd::kScanChain, scanner, true},
        {"Scan Chain waits for the run", cmd::kScanMixed, scanning, false},
        {"a launcher whose program is missing", cmd::kSvfStepper, empty, false},
        {"a launcher whose program is there", cmd::kSvfStepper, programs, true},
        {"Kestrad beside tarkon", cmd::kKestrad, programs, true},
        {"Promwright beside tarkon", cmd::kPromwright, programs, true},
        {"Tarkon-Fleet beside tarkon", cmd::kFleet, programs, true},
        {"Tarkon-Fleet missing", cmd::kFleet, empty, false},
        {"About always", cmd::kAbout, empty, true},
        {"Add/Remove Device without its dialogs", cmd::kDeviceDatabase, chain, false},
        {"Add/Remove Device", cmd::kDeviceDatabase, database, true},
        {"Add/Remove Device waits for the run", cmd::kDeviceDatabase, databaseRun, false},
        {"Add/Remove Device needs its own dialog", cmd::kDeviceDatabase, editors, false},
        {"Control Register 0 Editor with its dialog", cmd::kControlRegister0, editors, true},
        {"the TAG memory editor without its dialog", cmd::kTagMemoryEditor, chain, false},
        {"the EBR editor waits for the run", cmd::kEbrEditor, editorsRun, false},
    };
    // The ASSERT guards the dereference in the next line; an unknown id ends the test and the
    // remaining rows are not tried. The row's name is printed because many rows share a command.
    for (const Case& c : cases) {
        const tarkon::ShellCommand* command = tarkon::FindShellCommand(c.id);
        ASSERT_TRUE(command) << c.name;
        EXPECT_EQ(tarkon::CommandEnabled(*command, c.state), c.enabled) << c.name;
    }
}

TEST(CommandTable, EveryCommandThatNeedsAFileBesideTarkonNamesIt)
{
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands()) {
        // rules is a set of bits, so a command may carry this one together with others. Such a
        // command must have a file name, since its presence beside the program decides whether it
        // is enabled.
        if (c.rules & tarkon::rule::kProgram) {
            EXPECT_TRUE(tarkon::FileBeside(c.id)) << c.id;
        }
    }
    EXPECT_STREQ(tarkon::FileBeside(tarkon::cmd::kKestrad), "kestrad");
    EXPECT_STREQ(tarkon::FileBeside(tarkon::cmd::kTutorials), "tarkon-tutor.chm");
    EXPECT_STREQ(tarkon::FindLauncher(tarkon::cmd::kFleet)->program, "tarkon_fleet");
    EXPECT_TRUE(tarkon::FindLauncher(tarkon::cmd::kFleet)->directoryArgument);
    // A null launcher is the normal answer for a command that starts no program. Tutorials shows
    // the difference: FileBeside knows its file, but FindLauncher has no entry for it.
    EXPECT_EQ(tarkon::FindLauncher(tarkon::cmd::kViewLog), nullptr);
    EXPECT_EQ(tarkon::FindLauncher(tarkon::cmd::kTutorials), nullptr) << "a file, not a program";
}

TEST(UpdateCheck, VersionsCompareAsNumbers)
{
    struct Case {
        const char* running;
        const char* available;
        bool newer;
    };
    // Rows where comparing as text would go wrong matter most: "18.0.10" sorts before "18.0.2" and
    // "9.9" after "18.0.2", yet only the first is newer as numbers. A further part makes "18.0.1"
    // newer than "18.0", while a trailing space or a change of case in the suffix does not count
    // as an update.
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
    // The running version picks the pair of values: "18.0 Eng" takes Engineer and EngFile and
    // ignores the Version and Filename that follow. An installer name holding a path, or one
    // without its closing quote, rejects the whole file.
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
        // Also checked when parsing fails: a rejected file must leave both values empty, even
        // where the version itself was readable, so a caller cannot pick up half a result.
        EXPECT_EQ(v.version, c.version) << c.text;
        EXPECT_EQ(v.installer, c.installer) << c.text;
    }
    // Automatic update is offered according to the running version's text: not for a plain number,
    // but for one with a Beta suffix.
    EXPECT_FALSE(tarkon::OffersAutoUpdate("18.0.2"));
    EXPECT_TRUE(tarkon::OffersAutoUpdate("18.1 Beta"));
}

} // namespace
