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
// The picture of a menu item without a button of its own.
constexpr Glyph kMenuPicture{'q', 0x5070a0};
// A generator of the chain window.
constexpr std::uint32_t kGen = kProject | kUsesCable | kOwnRule;

} // namespace

const std::vector<ShellCommand>& ShellCommands()
{
    static const std::vector<ShellCommand> table = {
        // The frame's own commands (menus 8 and 9, tool bar 8, the tray).
        {cmd::kNew, "&New\tCtrl+N", "Ctrl+N", {'d', 0xffffff}, F, 0, nullptr},
        {cmd::kOpen, "&Open...\tCtrl+O", "Ctrl+O", {'f', 0xe0b040}, F, 0, nullptr},
        {cmd::kImport, "&Import...\tCtrl+I", "Ctrl+I", {}, F, 0, nullptr, "&Import File\tCtrl+R", "Ctrl+R"},
        {cmd::kScanChain, "&Scan Chain\tF2", "F2", {'c', 0x20a040}, F, kScanner | kUsesCable, nullptr},
        {cmd::kScanMixed, "Scan &Mixed Chain\tF3", "F3", {'c', 0x2080a0}, F, kScanner | kUsesCable, nullptr},
        {cmd::kPrintSetup, "P&rint Setup...", "", {}, F, 0, "The print setup"},
        {cmd::kExit, "E&xit", "", {'x', 0x800000}, F, 0, nullptr},
        {cmd::kBackground, "&Background...", "", kMenuPicture, F, 0, nullptr},
        {cmd::kUesEditor, "USERCODE/UES &Editor...", "", kMenuPicture, F, kDialogWindow, nullptr},
        // The editors change the device records a run reads.
        {cmd::kControlRegister0, "Control Register&0 Editor...", "", {}, F, kDialogWindow | kUsesCable, nullptr},
        {cmd::kControlRegister1, "Control Register&1 Editor...", "", {}, F, kDialogWindow | kUsesCable, nullptr},
        {cmd::kSecurityEditor, "Securi&ty and Persistent Fields Editor...", "", {}, F, kDialogWindow | kUsesCable,
         nullptr},
        {cmd::kFeatureRowEditor, "&Feature Row Editor...", "", {}, F, kDialogWindow | kUsesCable, nullptr},
        {cmd::kTagMemoryEditor, "&TAG Memory Editor...", "", kMenuPicture, F, kDialogWindow | kUsesCable, nullptr},
        {cmd::kEbrEditor, "&EBR Editor...", "", kMenuPicture, F, kDialogWindow | kUsesCable, nullptr},
        {910, "Application Specific BSDL File Generator...", "", kMenuPicture, F, kGeneratorDialog, nullptr},
        // The players drive the cable; the TKE processor's rule is the cable setting's.
        {cmd::kTkeProcessor, "TKE &Processor...", "", kMenuPicture, F, kDialogWindow | kUsesCable | kOwnRule, nullptr},
        {cmd::kStaplProcessor, "ST&APL Processor...", "", kMenuPicture, F, kDialogWindow | kUsesCable, nullptr},
        // No menu items in the suite's resources: the Tools menu carries them.
        {cmd::kIscConverter, "Generate I&SC Data File...", "", {}, F, kDialogWindow, nullptr},
        {cmd::kJedecCompare, "Compare 2 &Jedec Files...", "", {}, F, kDialogWindow, nullptr},
        {cmd::kDataFrameEditor, "&Data Frame Editor...", "", {}, F, kDialogWindow, nullptr},
        {518, "TAPLINK2 4 Port", "", {}, F, kLinkerDialog | kUsesCable, nullptr},
        {944, "TAPLINK2 8 Port Asset Model", "", {}, F, kLinkerDialog | kUsesCable, nullptr},
        {954, "TAPLINK2 8 Port JTAG/Corelis Model", "", {}, F, kLinkerDialog | kUsesCable, nullptr},
        {1162, "TAPLINK2 12 Port JTAG/Corelis Model", "", {}, F, kLinkerDialog | kUsesCable, nullptr},
        {1163, "TAPLINK2 16 Port JTAG/Corelis Model", "", {}, F, kLinkerDialog | kUsesCable, nullptr},
        // Launchers: enabled while their program is beside tarkon; those
        // whose program has no windows yet wait disabled.
        {cmd::kKestrad, "&Kestrad Programmer...\tCtrl+M", "Ctrl+M", {'c', 0x404080}, F, kProgram, nullptr},
        {cmd::kSvfStepper, "Sv&f Stepper...", "", kMenuPicture, F, kProgram, nullptr},
        {cmd::kStaplStepper, "Stap&l Stepper...", "", kMenuPicture, F, kProgram, nullptr},
        {cmd::kPromwright, "&Promwright...", "", {'g', 0x8040a0}, F, kProgram, nullptr},
        {cmd::kQorEditor, "qorEditor...", "", kMenuPicture, F, kProgram, nullptr},
        {cmd::kFleet, "Tarkon-&Fleet Connect...", "", kMenuPicture, F, kProgram, nullptr},
        {cmd::kDatabaseInstall, "Device Database &Installation...", "", kMenuPicture, F, 0,
         "The device database installer"},
        {cmd::kViewLog, "View &Log File...\tCtrl+L", "Ctrl+L", {'l', 0x808080}, F, kLogFile, nullptr},
        {cmd::kClearLog, "Clear &Log File\tCtrl+D", "Ctrl+D", {'x', 0x808080}, F, kLogFile, nullptr},
        {cmd::kEditBar, "&Edit Bar", "", {}, F, 0, nullptr},
        {cmd::kHelp, "Tarkon\xAE System &Help...", "", kMenuPicture, F, 0, "The help page"},
        {cmd::kTutorials, "&Tutorials...", "", kMenuPicture, F, 0, "The tutorial"},
        {cmd::kAbout, "&About Tarkon\xAE System...", "", {}, F, 0, nullptr},
        {cmd::kShowMain, "Show &Tarkon\xAE System...", "", kMenuPicture, F, 0, nullptr},
        {cmd::kSupportRequest, "&On-line Assistance...\tCtrl+Y", "Ctrl+Y", {'q', 0x3070d0}, F, 0, nullptr},
        {cmd::kLimitedScan, "&Limited Scan", "", {}, F, 0, nullptr},
        {cmd::kFullScan, "&Full Scan", "", {}, F, 0, nullptr},
        {cmd::kCustomScan, "&Custom Scan", "", {}, F, 0, nullptr},
        {cmd::kUesHex, "&Hexadecimal", "", {}, F, 0, nullptr},
        {cmd::kUesAscii, "&ASCII", "", {}, F, 0, nullptr},
        {cmd::kUesDecimal, "&Decimal", "", {}, F, 0, nullptr},
        {cmd::kLockWaitOn, "&Enable", "", {}, F, 0, nullptr},
        {cmd::kLockWaitOff, "&Disable", "", {}, F, 0, nullptr},
        {cmd::kMonitorOn, "&Enable", "", {}, F, 0, nullptr},
        {cmd::kMonitorOff, "&Disable", "", {}, F, 0, nullptr},
        // A chain window carries it out on its project while it is the active one.
        {cmd::kCableSetup, "&Cable and I/O Port Setup...", "", {}, F, kUsesCable, nullptr},
        {cmd::kFileLocations, "&File Locations...", "", {}, F, 0, nullptr},
        {cmd::kCompositeToJedec, "&Convert Composite to Jedec File...", "", {}, F, kDialogWindow, nullptr},
        // Its OK changes the database a run reads.
        {cmd::kDeviceDatabase, "Add/Remove Device...", "", {}, F, kDialogWindow | kUsesCable, nullptr},
        {cmd::kDriverInstaller, "&Install/Uninstall BVK USB/Parallel Port Driver...", "", {}, F, 0, nullptr},
        {cmd::kUsbDriverInstaller, "USB Driver Installation", "", {}, F, 0, nullptr},
        {cmd::kClearStatus, "Clear Stat&us Window", "", {}, F, kChainWindow, nullptr},

        // The chain window's commands (menu 9, tool bars 8 and 9, its keys).
        {cmd::kDownload, "&Download\tCtrl+G", "Ctrl+G", {'u', 0xc03030}, C, kEdits | kUsesCable, nullptr},
        {cmd::kCheckConfiguration, "&Check Configuration Setup\tCtrl+U", "Ctrl+U", {'q', 0xc08020}, C,
         kEdits | kUsesCable, nullptr},
        {cmd::kSave, "&Save\tCtrl+S", "Ctrl+S", {'s', 0x3060c0}, C, kEdits | kUnsaved, nullptr},
        {cmd::kSaveAs, "Save &As...", "", {}, C, kEdits, nullptr},
        {cmd::kPrint, "&Print...\tCtrl+P", "Ctrl+P", {'p', 0x606060}, C, kRows, nullptr},
        {cmd::kPrintPreview, "Print Pre&view", "", {}, C, kRows, nullptr},
        {cmd::kProjectSettings, "Project &Settings...", "", {}, C, kEdits | kNotSerialCable, nullptr},
        {cmd::kRepetitiveDownload, "&Repetitive Download...", "", {}, C, kChangesProject, nullptr},
        // No menu item: the key alone opens it. A run's cable waits keep their limit.
        {cmd::kDelayOption, "Delay Option\tCtrl+F7", "Ctrl+F7", {}, C, kUsesCable, nullptr},
        {cmd::kBoardDiagnostics, "&Board Diagnostics...", "", {}, C, kEdits | kUsesCable, nullptr},
        // The generators: each by the chain view's own rule; none while a run
        // holds the cable, which their clean-up frees.
        {cmd::kGenerateSvf, "Generate &SVF File...\tCtrl+F", "Ctrl+F", {'l', 0x2060a0}, C, kGen, nullptr},
        {cmd::kGenerateAte, "&Generate ATE Vector...\tCtrl+A", "Ctrl+A", {'l', 0x20a0a0}, C, kGen, nullptr},
        {cmd::kGenerateTke, "Generate &TKE File...\tCtrl+E", "Ctrl+E", {'l', 0xa06020}, C, kGen, nullptr},
        {cmd::kGenerateCpu, "Generate C&PU File...\tCtrl+B", "Ctrl+B", {'l', 0xa04060}, C, kGen, nullptr},
        {cmd::kGenerateSspi, "Generate SSPI File...\tCtrl+I", "Ctrl+I", {'l', 0x6080c0}, C, kGen, nullptr},
        // Ctrl+I is the slave SPI generator's: this one has no key.
        {cmd::kGenerateI2c, "Generate &I2C File...", "", {'l', 0x8060c0}, C, kGen, nullptr},
        {cmd::kGenerateStapl, "Generate STAPL File...\tCtrl+T", "Ctrl+T", {'l', 0x40a060}, C, kGen, nullptr},
        {cmd::kCut, "Cu&t\tCtrl+X", "Ctrl+X; Shift+Del", {'x', 0x404040}, C, kSelection | kChangesProject, nullptr},
        {cmd::kCopy, "&Copy\tCtrl+C", "Ctrl+C", {'d', 0xd0d0ff}, C, kSelection, nullptr},
        {cmd::kPaste, "&Paste\tCtrl+V", "Ctrl+V; Shift+Ins", {'f', 0xd0a060}, C, kDeviceSlot | kChangesProject,
         nullptr},
        {cmd::kAddChainMark, "Add C&hain Mark\tCtrl+Ins", "Ctrl+Ins", {'u', 0x20a020}, C, kEdits, nullptr},
        {cmd::kDeleteChainMark, "&Delete Chain Mark\tCtrl+Del", "Ctrl+Del", {'x', 0xa02020}, C, kEdits, nullptr},
        {cmd::kAddDevice, "&Add Device\tIns", "Ins", {'c', 0x30a030}, C, kChangesProject, nullptr},
        {cmd::kDeleteDevice, "De&lete Device\tDel", "Del", {'x', 0xc02020}, C, kEdits, nullptr},
        {cmd::kEditDevice, "&Edit Device\tSpace", "Space", {'g', 0x606060}, C, kEdits, nullptr},
        {cmd::kMoveUp, "Move Device &Up", "", {'u', 0x2040c0}, C, kEdits, nullptr},
        {cmd::kMoveDown, "Move Device &Down", "", {'v', 0x2040c0}, C, kEdits, nullptr},
        {cmd::kReverse, "Reverse Chain &Order", "", {'u', 0x8020c0}, C, kEdits, nullptr},
        {52, "Erase,Program,Verify\tCtrl+1", "Ctrl+1", {}, C, kEdits, nullptr},
        {279, "Erase,Program,Verify,Secure", "", {}, C, kEdits, nullptr},
        {283, "Verify Only\tCtrl+2", "Ctrl+2", {}, C, kEdits, nullptr},
        {288, "Erase Only\tCtrl+3", "Ctrl+3", {}, C, kEdits, nullptr},
        {290, "Bypass", "", {}, C, kEdits, nullptr},
        {293, "Calculate Checksum", "", {}, C, kEdits, nullptr},
        {509, "Verify ID", "", {}, C, kEdits, nullptr},
        {339, "Display ID", "", {}, C, kEdits, nullptr},
        {508, "Verify USERCODE", "", {}, C, kEdits, nullptr},
        {299, "Display USERCODE", "", {}, C, kEdits, nullptr},
        {303, "Read and Save JEDEC", "", {}, C, kEdits, nullptr},
        {cmd::kDeviceTree, "&Device's Tree List Window", "", {}, C, kProject, nullptr},
        {cmd::kArrangeColumn, "Arrange Column...", "", {}, C, 0, nullptr},
        {cmd::kFont, "&Font...", "", {}, C, 0, nullptr},
        // No menu items: the device menu and the key.
        {cmd::kViewDataFile, "&View Data File", "", {}, C, kSelection, nullptr},
        {cmd::kSwitchProcessMode, "Switch Turbo/Sequential\tF5", "F5", {}, C, kEdits, nullptr},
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
    if (!c.Built())
        return false;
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

bool WindowMissing(const ShellCommand& c, const CommandState& s)
{
    return !c.Built() || ((c.rules & kScanner) && !s.scanner) ||
           ((c.rules & kDialogWindow) && !(s.dialogPresent && s.dialogPresent(c.id))) ||
           ((c.rules & kLinkerDialog) && !s.linkerDialog) || ((c.rules & kGeneratorDialog) && !s.generatorDialog);
}

const std::vector<ShellMenu>& ShellMenus(int resource)
{
    static const std::vector<ShellMenu> tools = {
        {"&Tools",
         {cmd::kBackground,
          0,
          57,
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
        {"Display &UES/USERCODE", {cmd::kUesHex, cmd::kUesAscii, cmd::kUesDecimal}, "&Options"},
        {"&Supporting JTAG Server Options", {cmd::kLockWaitOn, cmd::kLockWaitOff}, "&Options"},
        {"&Monitor Download Cable Connection", {cmd::kMonitorOn, cmd::kMonitorOff}, "&Options"},
    };
    static const std::vector<ShellMenu> menu8 = {
        {"&File",
         {cmd::kNew, cmd::kOpen, cmd::kImport, 0, cmd::kScanChain, cmd::kScanMixed, 0, cmd::kPrintSetup, 0,
          cmd::kExit}},
        options[0],
        options[1],
        options[2],
        options[3],
        options[4],
        tools[0],
        {"&View", {cmd::kEditBar, 0, cmd::kViewLog, cmd::kClearLog}},
        {"&Help", {cmd::kHelp, cmd::kTutorials, 0, cmd::kSupportRequest, 0, cmd::kAbout}},
    };
    // With a chain window: its file, edit, run and generation commands.
    static const std::vector<ShellMenu> menu9 = {
        {"&File",
         {cmd::kNew, cmd::kOpen, cmd::kImport, cmd::kSave, cmd::kSaveAs, 0, cmd::kScanChain, cmd::kScanMixed, 0,
          cmd::kPrint, 57609, cmd::kPrintSetup, 0, cmd::kExit}},
        {"&Edit", {57635, 57634, 57637, 0, 38, 39, 0, 40, 41, 42, 0, 43, 44, 46, 0, cmd::kClearStatus}},
        {"Set Chain &Operations", {52, 279, 283, 288, 290, 293, 509, 339, 508, 299, 303}, "&Edit"},
        {"&Process", {35, 359, 0, 48, 186, 0, 363}},
        {"&Generate", {36, 37, 640, 945, 1340, cmd::kGenerateI2c, 1252}},
        options[0],
        options[1],
        options[2],
        options[3],
        options[4],
        tools[0],
        {"&View", {cmd::kEditBar, cmd::kDeviceTree, 0, 51, 57696, 0, cmd::kViewLog, cmd::kClearLog}},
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

std::string NotBuiltText(const ShellCommand& command)
{
    return std::string(command.notBuilt ? command.notBuilt : "This window") + " is not part of this build.";
}

const Launcher* FindLauncher(std::uint32_t id)
{
    struct Row {
        std::uint32_t id;
        Launcher launcher;
    };
    static const Row rows[] = {
        {cmd::kKestrad, {"kestrad", false, false}},           {cmd::kSvfStepper, {"svfstepper", false, false}},
        {cmd::kStaplStepper, {"staplstepper", false, false}}, {cmd::kPromwright, {"promwright", false, false}},
        {cmd::kQorEditor, {"qoreditor", false, false}},       {cmd::kFleet, {"tarkon_fleet", true, false}},
    };
    for (const Row& r : rows)
        if (r.id == id)
            return &r.launcher;
    return nullptr;
}

} // namespace tarkon
