#include "programs/tarkon/shell/support/CommandTable.h"

#include "programs/tarkon/shell/ShellContext.h"

namespace tarkon {

namespace {

using widgets::Glyph;
constexpr CommandOwner F = CommandOwner::Frame;
constexpr CommandOwner C = CommandOwner::ChainView;
using namespace rule;
// A chain window command that edits the chain.
constexpr std::uint32_t kEdits = kProject | kChangesProject;
// A generator of the chain window.
constexpr std::uint32_t kGen = kProject | kUsesCable | kOwnRule;

} // namespace

const std::vector<ShellCommand>& ShellCommands()
{
    static const std::vector<ShellCommand> table = {
        // The frame's own commands (menus 8 and 9, tool bar 8, the tray).
        {cmd::kNew, "&New\tCtrl+N", "Ctrl+N", {'d', 0xffffff}, F, 0},
        {cmd::kOpen, "&Open...\tCtrl+O", "Ctrl+O", {'f', 0xe0b040}, F, 0},
        {cmd::kImport, "&Import...\tCtrl+I", "Ctrl+I", {}, F, 0, "&Import File\tCtrl+R", "Ctrl+R"},
        {cmd::kScanChain, "S&can Chain\tF2", "F2", {'c', 0x20a040}, F, kScanner | kUsesCable},
        {cmd::kScanMixed, "Scan &Mixed Chain\tF3", "F3", {'c', 0x2080a0}, F, kScanner | kUsesCable},
        {cmd::kPrintSetup, "P&rint Setup...", "", {}, F, 0},
        {cmd::kRecentFile, "Recent File", "", {}, F, 0},
        {cmd::kRecentFile + 1, "Recent File", "", {}, F, 0},
        {cmd::kRecentFile + 2, "Recent File", "", {}, F, 0},
        {cmd::kRecentFile + 3, "Recent File", "", {}, F, 0},
        {cmd::kExit, "E&xit", "", {'x', 0x800000}, F, 0},
        {cmd::kBackground, "&Background...", "", {'w', 0x40a060}, F, 0},
        {cmd::kUesEditor, "USERCODE/UES &Editor...", "", {'e', 0xc08040}, F, kDialogWindow},
        // The editors change the device records a run reads.
        {cmd::kControlRegister0, "Control Register&0 Editor...", "", {}, F, kDialogWindow | kUsesCable},
        {cmd::kControlRegister1, "Control Register&1 Editor...", "", {}, F, kDialogWindow | kUsesCable},
        {cmd::kSecurityEditor, "Securi&ty and Persistent Fields Editor...", "", {}, F, kDialogWindow | kUsesCable},
        {cmd::kFeatureRowEditor, "&Feature Row Editor...", "", {}, F, kDialogWindow | kUsesCable},
        {cmd::kTagMemoryEditor, "TA&G Memory Editor...", "", {'h', 0x2080c0}, F, kDialogWindow | kUsesCable},
        {cmd::kEbrEditor, "EB&R Editor...", "", {'h', 0xa05020}, F, kDialogWindow | kUsesCable},
        {910, "Application Specific BSDL File Generator...", "", {'l', 0x208060}, F, kGeneratorDialog},
        // The players drive the cable; the TKE processor's rule is the cable setting's.
        {cmd::kTkeProcessor, "TKE &Processor...", "", {'y', 0xa06020}, F, kDialogWindow | kUsesCable | kOwnRule},
        {cmd::kStaplProcessor, "ST&APL Processor...", "", {'y', 0x40a060}, F, kDialogWindow | kUsesCable},
        // No menu items in the suite's resources: the Tools menu carries them.
        {cmd::kIscConverter, "Generate I&SC Data File...", "", {}, F, kDialogWindow},
        {cmd::kJedecCompare, "Compare 2 &Jedec Files...", "", {}, F, kDialogWindow},
        {cmd::kDataFrameEditor, "&Data Frame Editor...", "", {}, F, kDialogWindow},
        {518, "TAPLINK2 4 Port", "", {}, F, kLinkerDialog | kUsesCable},
        {944, "TAPLINK2 8 Port Asset Model", "", {}, F, kLinkerDialog | kUsesCable},
        {954, "TAPLINK2 8 Port JTAG/Corelis Model", "", {}, F, kLinkerDialog | kUsesCable},
        {1162, "TAPLINK2 12 Port JTAG/Corelis Model", "", {}, F, kLinkerDialog | kUsesCable},
        {1163, "TAPLINK2 16 Port JTAG/Corelis Model", "", {}, F, kLinkerDialog | kUsesCable},
        // Launchers: enabled while their program is beside tarkon.
        {cmd::kKestrad, "&Kestrad Programmer...\tCtrl+M", "Ctrl+M", {'c', 0x404080}, F, kProgram},
        {cmd::kSvfStepper, "S&vf Stepper...", "", {'t', 0x2060a0}, F, kProgram},
        {cmd::kStaplStepper, "Stap&l Stepper...", "", {'t', 0x40a060}, F, kProgram},
        {cmd::kPromwright, "Pro&mwright...", "", {'g', 0x8040a0}, F, kProgram},
        {cmd::kQorEditor, "qorEditor...", "", {'e', 0x3060c0}, F, kProgram},
        {cmd::kFleet, "Tark&on-Fleet Connect...", "", {'o', 0x20a040}, F, kProgram},
        // The installer changes the database a run reads.
        {cmd::kDatabaseInstall, "Device Database &Installation...", "", {'z', 0x6080c0}, F, kUsesCable},
        {cmd::kViewLog, "View &Log File...\tCtrl+L", "Ctrl+L", {'l', 0x808080}, F, kLogFile},
        {cmd::kClearLog, "&Clear Log File\tCtrl+D", "Ctrl+D", {'x', 0x808080}, F, kLogFile},
        {cmd::kEditBar, "&Edit Bar", "", {}, F, 0},
        {cmd::kHelp, "Tarkon\xAE System &Help...", "", {'b', 0x3070d0}, F, 0},
        {cmd::kTutorials, "&Tutorials...", "", {'b', 0x20a080}, F, kProgram},
        // No menu items: F1, and the tool bar's help button.
        {cmd::kHelpKey, "Help\tF1", "F1", {'b', 0x3070d0}, F, 0},
        {cmd::kContextHelp, "Help\tShift+F1", "Shift+F1", {'q', 0x3070d0}, F, 0},
        {cmd::kAbout, "&About Tarkon\xAE System...", "", {}, F, 0},
        {cmd::kShowMain, "Show &Tarkon\xAE System...", "", {'w', 0x3070d0}, F, 0},
        {cmd::kSupportRequest, "&On-line Assistance...\tCtrl+Y", "Ctrl+Y", {'m', 0x3070d0}, F, 0},
        {cmd::kLimitedScan, "&Limited Scan", "", {}, F, 0},
        {cmd::kFullScan, "&Full Scan", "", {}, F, 0},
        {cmd::kCustomScan, "&Custom Scan", "", {}, F, 0},
        {cmd::kUesHex, "&Hexadecimal", "", {}, F, 0},
        {cmd::kUesAscii, "&ASCII", "", {}, F, 0},
        {cmd::kUesDecimal, "&Decimal", "", {}, F, 0},
        {cmd::kLockWaitOn, "&Enable", "", {}, F, 0},
        {cmd::kLockWaitOff, "&Disable", "", {}, F, 0},
        {cmd::kMonitorOn, "&Enable", "", {}, F, 0},
        {cmd::kMonitorOff, "&Disable", "", {}, F, 0},
        // A chain window carries it out on its project while it is the active one.
        {cmd::kCableSetup, "&Cable and I/O Port Setup...", "", {}, F, kUsesCable},
        {cmd::kFileLocations, "&File Locations...", "", {}, F, 0},
        {cmd::kCompositeToJedec, "&Convert Composite to Jedec File...", "", {}, F, kDialogWindow},
        // Its OK changes the database a run reads.
        {cmd::kDeviceDatabase, "Add/Remove Device...", "", {}, F, kDialogWindow | kUsesCable},
        {cmd::kDriverInstaller, "&Install/Uninstall BVK USB/Parallel Port Driver...", "", {}, F, 0},
        {cmd::kUsbDriverInstaller, "USB Driver Installation", "", {}, F, 0},
        // W: U is Move Device Up's in the same menu, and a shared letter runs
        // neither item at once.
        {cmd::kClearStatus, "Clear Status &Window", "", {}, F, kChainWindow},

        // The chain window's commands (menu 9, tool bars 8 and 9, its keys).
        {cmd::kDownload, "&Download\tCtrl+G", "Ctrl+G", {'u', 0xc03030}, C, kEdits | kUsesCable},
        {cmd::kCheckConfiguration, "&Check Configuration Setup\tCtrl+U", "Ctrl+U", {'k', 0x20a040}, C,
         kEdits | kUsesCable, nullptr, nullptr,
         "Check Configuration Setup(Ctrl+U)\nCheck Configuration Setup(Ctrl+U)"},
        {cmd::kSave, "&Save\tCtrl+S", "Ctrl+S", {'s', 0x3060c0}, C, kEdits | kUnsaved},
        {cmd::kSaveAs, "Save &As...", "", {}, C, kEdits},
        {cmd::kPrint, "&Print...\tCtrl+P", "Ctrl+P", {'p', 0x606060}, C, kRows},
        {cmd::kPrintPreview, "Print Pre&view", "", {}, C, kRows},
        {cmd::kProjectSettings, "Project &Settings...", "", {}, C, kEdits | kNotSerialCable},
        {cmd::kRepetitiveDownload, "&Repetitive Download...", "", {}, C, kChangesProject},
        // No menu item: the key alone opens it. A run's cable waits keep their limit.
        {cmd::kDelayOption, "Delay Option\tCtrl+F7", "Ctrl+F7", {}, C, kUsesCable},
        // An empty window too: the command then asks for the expected chain.
        {cmd::kBoardDiagnostics, "&Board Diagnostics...", "", {}, C, kChainWindow | kChangesProject | kUsesCable},
        // The generators: each by the chain view's own rule; none while a run
        // holds the cable, which their clean-up frees.
        {cmd::kGenerateSvf, "Generate &SVF File...\tCtrl+F", "Ctrl+F", {'l', 0x2060a0}, C, kGen},
        {cmd::kGenerateAte, "&Generate ATE Vector...\tCtrl+A", "Ctrl+A", {'l', 0x20a0a0}, C, kGen},
        {cmd::kGenerateTke, "Generate &TKE File...\tCtrl+E", "Ctrl+E", {'l', 0xa06020}, C, kGen},
        {cmd::kGenerateCpu, "Generate C&PU File...\tCtrl+B", "Ctrl+B", {'l', 0xa04060}, C, kGen},
        {cmd::kGenerateSspi, "Generate SSPI File...\tCtrl+I", "Ctrl+I", {'l', 0x6080c0}, C, kGen},
        // Ctrl+I is the slave SPI generator's: this one has no key.
        {cmd::kGenerateI2c, "Generate &I2C File...", "", {'l', 0x8060c0}, C, kGen},
        {cmd::kGenerateStapl, "Generate STAPL File...\tCtrl+T", "Ctrl+T", {'l', 0x40a060}, C, kGen},
        {cmd::kCut, "Cu&t\tCtrl+X", "Ctrl+X; Shift+Del", {'x', 0x404040}, C, kSelection | kChangesProject},
        {cmd::kCopy, "&Copy\tCtrl+C", "Ctrl+C", {'d', 0xd0d0ff}, C, kSelection},
        {cmd::kPaste, "&Paste\tCtrl+V", "Ctrl+V; Shift+Ins", {'f', 0xd0a060}, C, kDeviceSlot | kChangesProject},
        // The chain marks stand in an empty window too: Delete tells what to select.
        {cmd::kAddChainMark, "Add C&hain Mark\tCtrl+Ins", "Ctrl+Ins", {'u', 0x20a020}, C, kChangesProject},
        {cmd::kDeleteChainMark, "&Delete Chain Mark\tCtrl+Del", "Ctrl+Del", {'x', 0xa02020}, C, kChangesProject},
        {cmd::kAddDevice, "&Add Device\tIns", "Ins", {'c', 0x30a030}, C, kChangesProject},
        // Without a project too: with no row selected they ask for a device,
        // and Reverse has nothing to turn.
        {cmd::kDeleteDevice, "De&lete Device\tDel", "Del", {'x', 0xc02020}, C, kChangesProject},
        {cmd::kEditDevice, "&Edit Device\tSpace", "Space", {'g', 0x606060}, C, kChangesProject},
        {cmd::kMoveUp, "Move Device &Up", "", {'u', 0x2040c0}, C, kChangesProject},
        {cmd::kMoveDown, "Mo&ve Device Down", "", {'v', 0x2040c0}, C, kChangesProject},
        {cmd::kReverse, "Reverse Chain &Order", "", {'u', 0x8020c0}, C, kChangesProject},
        {52, "Erase,Program,Verify\tCtrl+1", "Ctrl+1", {}, C, kEdits},
        {279, "Erase,Program,Verify,Secure", "", {}, C, kEdits},
        {283, "Verify Only\tCtrl+2", "Ctrl+2", {}, C, kEdits},
        {288, "Erase Only\tCtrl+3", "Ctrl+3", {}, C, kEdits},
        {290, "Bypass", "", {}, C, kEdits},
        {293, "Calculate Checksum", "", {}, C, kEdits},
        {509, "Verify ID", "", {}, C, kEdits},
        {339, "Display ID", "", {}, C, kEdits},
        {508, "Verify USERCODE", "", {}, C, kEdits},
        {299, "Display USERCODE", "", {}, C, kEdits},
        {303, "Read and Save JEDEC", "", {}, C, kEdits},
        // Stands in an empty window too; there it changes nothing and stores nothing.
        {cmd::kDeviceTree, "&Device's Tree List Window", "", {}, C, 0, nullptr, nullptr,
         "View Device's List Tree\nView Device's List Tree"},
        {cmd::kArrangeColumn, "Arrange Column...", "", {}, C, 0},
        {cmd::kFont, "&Font...", "", {}, C, 0},
        // No menu items: the device menu and the key.
        {cmd::kViewDataFile, "&View Data File", "", {}, C, kSelection},
        {cmd::kSwitchProcessMode, "Switch Turbo/Sequential\tF5", "F5", {}, C, kEdits},
    };
    return table;
}

const ShellCommand* FindShellCommand(std::uint32_t id)
{
    for (const ShellCommand& c : ShellCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

std::vector<widgets::MenuCommand> MenuCommands(CommandOwner window)
{
    std::vector<widgets::MenuCommand> rows;
    for (const ShellCommand& c : ShellCommands()) {
        if (window == CommandOwner::ChainView && c.owner != CommandOwner::ChainView)
            continue;
        // Only the owner binds the keys; the other item just names them.
        rows.push_back({c.id, c.text, c.owner == window ? c.keys : "", c.picture});
    }
    return rows;
}

bool CommandEnabled(const ShellCommand& c, const CommandState& s)
{
    const std::uint32_t r = c.rules;
    const auto needs = [r](std::uint32_t flag, bool have) { return !(r & flag) || have; };
    return needs(kChainWindow, s.chainWindow) && needs(kProject, s.project) &&
           needs(kChangesProject, !s.windowBusy) && needs(kUsesCable, !s.cableBusy) &&
           needs(kSelection, s.selection) && needs(kDeviceSlot, s.deviceSlot) && needs(kUnsaved, s.unsaved) &&
           needs(kRows, s.rows) && needs(kLogFile, s.logFile) && needs(kScanner, s.scanner) &&
           needs(kNotSerialCable, !s.serialCable) && needs(kDialogWindow, s.dialogPresent && s.dialogPresent(c.id)) &&
           needs(kLinkerDialog, s.linkerDialog && !s.linkerOpen) && needs(kGeneratorDialog, s.generatorDialog) &&
           needs(kOwnRule, s.ownRule && s.ownRule(c.id)) &&
           needs(kProgram, s.programPresent && s.programPresent(c.id));
}

const std::vector<ShellMenu>& ShellMenus(int resource)
{
    static const std::vector<ShellMenu> tools = {
        {"&Tools",
         {57,
          784,
          787,
          921,
          1390,
          1240,
          cmd::kEbrEditor,
          0,
          910,
          643,
          1251,
          cmd::kIscConverter,
          cmd::kJedecCompare,
          cmd::kDataFrameEditor,
          0,
          518,
          944,
          954,
          1162,
          1163,
          0,
          cmd::kKestrad,
          cmd::kSvfStepper,
          cmd::kStaplStepper,
          cmd::kPromwright,
          cmd::kQorEditor,
          cmd::kFleet,
          0,
          cmd::kDatabaseInstall,
          0,
          cmd::kCompositeToJedec,
          cmd::kDeviceDatabase}},
    };
    static const std::vector<ShellMenu> options = {
        {"&Options", {cmd::kCableSetup, cmd::kFileLocations, 0, cmd::kDriverInstaller}},
        {"&AutoScan Options", {cmd::kLimitedScan, cmd::kFullScan, cmd::kCustomScan}, "&Options"},
        {"&Display USERCODE/UES Options", {cmd::kUesHex, cmd::kUesAscii, cmd::kUesDecimal}, "&Options"},
        {"&Supporting JTAG Server Options", {cmd::kLockWaitOn, cmd::kLockWaitOff}, "&Options"},
        {"&Monitor Download Cable Connection", {cmd::kMonitorOn, cmd::kMonitorOff}, "&Options"},
    };
    static const std::vector<ShellMenu> menu8 = {
        {"&File",
         {cmd::kNew, cmd::kOpen, cmd::kImport, 0, cmd::kScanChain, cmd::kScanMixed, 0, cmd::kPrintSetup, 0,
          cmd::kRecentFile, 0, cmd::kExit}},
        options[0],
        options[1],
        options[2],
        options[3],
        options[4],
        tools[0],
        // The edit bar is a chain window's: without one there is none to show.
        {"&View", {cmd::kBackground, 0, cmd::kViewLog, cmd::kClearLog}},
        {"&Help", {cmd::kHelp, cmd::kTutorials, 0, cmd::kSupportRequest, 0, cmd::kAbout}},
    };
    // With a chain window: its file, edit, run and generation commands.
    // A chain window's Options menu also arranges its grid's columns.
    static const ShellMenu chainOptions = {"&Options", {cmd::kCableSetup, cmd::kFileLocations, 0, cmd::kDriverInstaller,
                                                        0, cmd::kArrangeColumn}};
    static const std::vector<ShellMenu> menu9 = {
        {"&File",
         {cmd::kNew, cmd::kOpen, cmd::kImport, cmd::kSave, cmd::kSaveAs, 0, cmd::kScanChain, cmd::kScanMixed, 0,
          cmd::kPrint, 57609, cmd::kPrintSetup, 0, cmd::kRecentFile, 0, cmd::kExit}},
        {"&Edit", {57635, 57634, 57637, 0, 38, 39, 0, 40, 41, 42, 0, 43, 44, 46, 0, cmd::kClearStatus}},
        {"Set Chai&n Operations", {52, 279, 283, 288, 290, 293, 509, 339, 508, 299, 303}, "&Edit"},
        {"&Project", {35, 359, 0, 48, 186, 0, 363}},
        {"&Generate", {36, 37, 640, 945, 1340, cmd::kGenerateI2c, 1252}},
        chainOptions,
        options[1],
        options[2],
        options[3],
        options[4],
        tools[0],
        {"&View", {cmd::kEditBar, cmd::kDeviceTree, 0, 57696, cmd::kBackground, 0, cmd::kViewLog, cmd::kClearLog}},
        {"&Help", {cmd::kHelp, cmd::kTutorials, 0, cmd::kSupportRequest, 0, cmd::kAbout}},
    };
    return resource == 9 ? menu9 : menu8;
}

const std::vector<TrayMenuItem>& TrayMenu()
{
    static const std::vector<TrayMenuItem> items = {
        {cmd::kShowMain, "Show &Tarkon\xAE System..."},
        {cmd::kPromwright, "Launch &Promwright..."},
        {cmd::kKestrad, "Launch &Kestrad Vexlo Programmer..."},
        {cmd::kFleet, "Launch Tarkon-Fleet &Connect..."},
        {cmd::kSvfStepper, "Launch Svf &Stepper..."},
        {0, nullptr},
        {cmd::kHelp, "Tarkon\xAE System &Help..."},
        {cmd::kAbout, "&About Tarkon\xAE System..."},
        {0, nullptr},
        {cmd::kExit, "E&xit"},
    };
    return items;
}

std::string TrayToolTip()
{
    return std::string("Tarkon\xAE System Version ") + kProgramVersion;
}

const Launcher* FindLauncher(std::uint32_t id)
{
    struct Row {
        std::uint32_t id;
        Launcher launcher;
    };
    static const Row rows[] = {
        // The programs that drive the cable find it free.
        {cmd::kKestrad, {"kestrad", false, false, "", CableRelease::kByCable}},
        {cmd::kSvfStepper, {"svfstepper", false, false, "", CableRelease::kByCable}},
        {cmd::kStaplStepper, {"staplstepper", false, false, "", CableRelease::kByCable}},
        {cmd::kPromwright, {"promwright", false, false}},
        {cmd::kQorEditor, {"qoreditor", false, false}},
        {cmd::kFleet, {"tarkon_fleet", true, false, "", CableRelease::kAll}},
        // The driver checks open no cable: Tarkon keeps its own.
        {cmd::kDriverInstaller, {"qordriverinstl", false, false}},
        // The device database installer lies outside the suite; Tarkon waits
        // for it and then reads the database again.
        {cmd::kDatabaseInstall, {"database", true, true, "/dir="}},
    };
    for (const Row& r : rows)
        if (r.id == id)
            return &r.launcher;
    return nullptr;
}

const char* FileBeside(std::uint32_t id)
{
    if (id == cmd::kTutorials)
        return kTutorialFile;
    const Launcher* launcher = FindLauncher(id);
    return launcher ? launcher->program : nullptr;
}

} // namespace tarkon
