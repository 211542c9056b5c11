#include "programs/tarkon/shell/support/CommandTable.h"

#include "programs/tarkon/shell/ShellContext.h"

namespace tarkon {

const std::vector<ShellCommand>& ShellCommands()
{
    static const std::vector<ShellCommand> table = {
        {cmd::kNew, "&New\tCtrl+N", "Ctrl+N", nullptr},
        {cmd::kOpen, "&Open...\tCtrl+O", "Ctrl+O", nullptr},
        {cmd::kSave, "&Save\tCtrl+S", "Ctrl+S", "Chain file save"},
        {cmd::kPrint, "&Print...\tCtrl+P", "Ctrl+P", "Chain print"},
        {cmd::kExit, "E&xit", "", nullptr},
        {cmd::kBackground, "&Background...", "", nullptr},
        {57, "USERCODE/UES &Editor...", "", "The USERCODE/UES editor"},
        {784, "Control Register&0 Editor...", "", "The control register editor"},
        {787, "Control Register&1 Editor...", "", "The control register editor"},
        {921, "Securi&ty and Persistent Fields Editor...", "", "The security and persistent fields editor"},
        {1390, "&Feature Row Editor...", "", "The feature row editor"},
        {1240, "&TAG Memory Editor...", "", "The TAG memory editor"},
        {910, "Application Specific BSDL File Generator...", "", "The BSDL file generator"},
        {643, "TKE &Processor...", "", "The TKE processor"},
        {1251, "ST&APL Processor...", "", "The STAPL processor"},
        {518, "TAPLINK2 4 Port", "", "The TAPLINK2 configuration dialog"},
        {944, "TAPLINK2 8 Port Asset Model", "", "The TAPLINK2 configuration dialog"},
        {954, "TAPLINK2 8 Port JTAG/Corelis Model", "", "The TAPLINK2 configuration dialog"},
        {1162, "TAPLINK2 12 Port JTAG/Corelis Model", "", "The TAPLINK2 configuration dialog"},
        {1163, "TAPLINK2 16 Port JTAG/Corelis Model", "", "The TAPLINK2 configuration dialog"},
        {cmd::kKestrad, "&Kestrad Programmer...\tCtrl+M", "Ctrl+M", nullptr},
        {cmd::kSvfStepper, "Sv&f Stepper...", "", nullptr},
        {cmd::kStaplStepper, "Stap&l Stepper...", "", nullptr},
        {cmd::kPromwright, "&Promwright...", "", nullptr},
        {cmd::kQorEditor, "qorEditor...", "", nullptr},
        {cmd::kFleet, "Tarkon-&Fleet Connect...", "", nullptr},
        {cmd::kDatabaseInstall, "Device Database &Installation...", "", "The device database installer"},
        {cmd::kViewLog, "View &Log File...\tCtrl+L", "Ctrl+L", nullptr},
        {cmd::kClearLog, "Clear &Log File\tCtrl+D", "Ctrl+D", nullptr},
        {cmd::kEditBar, "&Edit Bar", "", nullptr},
        {cmd::kHelp, "Tarkon\xAE System &Help...", "", "The help page"},
        {cmd::kTutorials, "&Tutorials...", "", "The tutorial"},
        {cmd::kAbout, "&About Tarkon\xAE System...", "", nullptr},
        {cmd::kShowMain, "Show &Tarkon\xAE System...", "", nullptr},
        {cmd::kImport, "&Import...\tCtrl+I", "Ctrl+I", nullptr},
        {cmd::kSupportRequest, "&On-line Assistance...\tCtrl+Y", "Ctrl+Y", nullptr},
        {cmd::kScanChain, "&Scan Chain\tF2", "F2", "The chain scan"},
        {cmd::kScanMixed, "Scan &Mixed Chain\tF3", "F3", "The mixed chain scan"},
        {cmd::kLimitedScan, "&Limited Scan", "", nullptr},
        {cmd::kFullScan, "&Full Scan", "", nullptr},
        {cmd::kCustomScan, "&Custom Scan", "", nullptr},
        {cmd::kUesHex, "&Hexadecimal", "", nullptr},
        {cmd::kUesAscii, "&ASCII", "", nullptr},
        {cmd::kUesDecimal, "&Decimal", "", nullptr},
        {cmd::kLockWaitOn, "&Enable", "", nullptr},
        {cmd::kLockWaitOff, "&Disable", "", nullptr},
        {cmd::kMonitorOn, "&Enable", "", nullptr},
        {cmd::kMonitorOff, "&Disable", "", nullptr},
        {cmd::kCableSetup, "&Cable and I/O Port Setup...", "", "The Cable and I/O Port Setup dialog"},
        {cmd::kFileLocations, "&File Locations...", "", nullptr},
        {cmd::kCompositeToJedec, "&Convert Composite to Jedec File...", "", "The composite to JEDEC converter"},
        {cmd::kDeviceDatabase, "Add/Remove Device...", "", nullptr},
        {cmd::kDriverInstaller, "&Install/Uninstall BVK USB/Parallel Port Driver...", "", nullptr},
        {cmd::kUsbDriverInstaller, "USB Driver Installation", "", nullptr},
        {cmd::kPrintSetup, "P&rint Setup...", "", "The print setup"},
        {cmd::kClearStatus, "Clear Stat&us Window", "", nullptr},
        // The chain view's commands (menu 9, tool bars 8 and 9).
        {35, "&Download\tCtrl+G", "Ctrl+G", nullptr, true},
        {359, "&Check Configuration Setup\tCtrl+U", "Ctrl+U", nullptr, true},
        {48, "Project &Settings...", "", nullptr, true},
        {186, "&Repetitive Download...", "", nullptr, true},
        {363, "&Board Diagnostics...", "", nullptr, true},
        {36, "Generate &SVF File...\tCtrl+F", "Ctrl+F", nullptr, true},
        {37, "&Generate ATE Vector...\tCtrl+A", "Ctrl+A", nullptr, true},
        {640, "Generate &TKE File...\tCtrl+E", "Ctrl+E", nullptr, true},
        {945, "Generate C&PU File...\tCtrl+B", "Ctrl+B", nullptr, true},
        {1340, "Generate SSPI File...\tCtrl+I", "Ctrl+I", nullptr, true},
        {1252, "Generate STAPL File...\tCtrl+T", "Ctrl+T", nullptr, true},
        {cmd::kSaveAs, "Save &As...", "", nullptr, true},
        {57609, "Print Pre&view", "", nullptr, true},
        {57635, "Cu&t\tCtrl+X", "Ctrl+X", nullptr, true},
        {57634, "&Copy\tCtrl+C", "Ctrl+C", nullptr, true},
        {57637, "&Paste\tCtrl+V", "Ctrl+V", nullptr, true},
        {38, "Add C&hain Mark\tCtrl+Ins", "Ctrl+Ins", nullptr, true},
        {39, "&Delete Chain Mark\tCtrl+Del", "Ctrl+Del", nullptr, true},
        {40, "&Add Device\tIns", "Ins", nullptr, true},
        {41, "De&lete Device\tDel", "Del", nullptr, true},
        {42, "&Edit Device\tSpace", "Space", nullptr, true},
        {43, "Move Device &Up", "", nullptr, true},
        {44, "Move Device &Down", "", nullptr, true},
        {46, "Reverse Chain &Order", "", nullptr, true},
        {52, "Erase,Program,Verify\tCtrl+1", "Ctrl+1", nullptr, true},
        {279, "Erase,Program,Verify,Secure", "", nullptr, true},
        {283, "Verify Only\tCtrl+2", "Ctrl+2", nullptr, true},
        {288, "Erase Only\tCtrl+3", "Ctrl+3", nullptr, true},
        {290, "Bypass", "", nullptr, true},
        {293, "Calculate Checksum", "", nullptr, true},
        {509, "Verify ID", "", nullptr, true},
        {339, "Display ID", "", nullptr, true},
        {508, "Verify USERCODE", "", nullptr, true},
        {299, "Display USERCODE", "", nullptr, true},
        {303, "Read and Save JEDEC", "", nullptr, true},
        {cmd::kDeviceTree, "&Device's Tree List Window", "", nullptr, true},
        {51, "Arrange Column...", "", nullptr, true},
        {57696, "&Font...", "", nullptr, true},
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
          0,
          910,
          643,
          1251,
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
        {"&Generate", {36, 37, 640, 945, 1340, 1252}},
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
    return std::string(command.missingDialog ? command.missingDialog : "This dialog") + " is not part of this build.";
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
