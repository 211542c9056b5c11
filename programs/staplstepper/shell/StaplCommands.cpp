/*
 * Hands the rows, parts and ids that are StaplStepper's own to the stepper builders, which return
 * the command table, menus, tool bar and status panes. The table, menus and tool bar are
 * function-local statics: the first call builds them and the references stay good until the
 * program ends. Lookup by id and the menu rows both read the one command table, so a row added
 * there reaches both.
 */
#include "programs/staplstepper/shell/StaplCommands.h"

#include "widgets/models/TextEditor.h"

namespace staplstepper {

namespace {

using namespace cmd;
namespace t = widgets::textcmd;
// Shortens the rows that take over a command of the text editor by its textcmd id.
constexpr auto Id = stepper::TextCommandId;

} // namespace

const std::vector<StaplCommand>& StaplCommands()
{
    // A key may stand in one row alone, or two commands would claim it.
    static const std::vector<StaplCommand> table = stepper::StepperCommandTable({
        {kDebugWindow, "View &Debug Window...", "", "Show or hide the debugging information"},
        kViewLog,
        kCableSetup,
        kLogOptions,
        {kConvertSvf, "Convert SVF to &STAPL File...", "", "Convert an SVF file into a STAPL file"},
        {kOptions, "STAPL &Options...", "", "Process Setup Options"},
        {kOutput, "STAPL Out&put...", "", "Process Output Dialog"},
        Id(t::kToggleBreakpoint),
        Id(t::kNextBreakpoint),
        Id(t::kPrevBreakpoint),
        Id(t::kClearBreakpoints),
        {kStep, "&Step", "F11", "Step Over STAPL Line"},
        {kMiniStep, "&Mini Step...", "Ctrl+F11", "Manual Stepping the TAP Machine"},
        {kGo, "&Go", "F5", "Process STAPL File"},
        {kReset, "&Reset", "Ctrl+F10", "Reset All"},
        kNewWindow,
        kCascade,
        kTile,
        kArrange,
        {kHelpContents, "StaplStepper &Help...", "", "Show the help"},
        {kAbout, "&About StaplStepper...", "", "Display program information, version number and copyright"},
        kHelp,
        kContextHelp,
        kNextPane,
        kPrevPane,
    });
    return table;
}

const StaplCommand* FindStaplCommand(std::uint32_t id)
{
    return stepper::FindFrameCommand(StaplCommands(), id);
}

std::vector<widgets::MenuCommand> StaplMenuCommands()
{
    return stepper::MenuCommandsOf(StaplCommands());
}

const std::vector<StaplMenu>& StaplMenus(int resource)
{
    // One set of parts feeds both menu sets. The fields go by position, so keep their order.
    static const stepper::StepperMenuParts parts{kConvertSvf, {kDebugWindow}, {}, kMiniStep, kHelpContents};
    static const std::vector<StaplMenu> none = stepper::StepperMenus(36, parts);
    static const std::vector<StaplMenu> document = stepper::StepperMenus(37, parts);
    // A number other than 37 is no error: 36 and 0 both give the menus without a document.
    return resource == 37 ? document : none;
}

const std::vector<std::uint32_t>& StaplToolbar()
{
    static const std::vector<std::uint32_t> bar = stepper::StepperToolbar({kActionCombo}, kMiniStep, {kViewLog});
    return bar;
}

const std::vector<StatusPane>& StaplStatusPanes()
{
    return stepper::StepperStatusPanes();
}

} // namespace staplstepper
