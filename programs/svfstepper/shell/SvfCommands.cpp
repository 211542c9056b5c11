#include "programs/svfstepper/shell/SvfCommands.h"

#include "widgets/models/TextEditor.h"

namespace svfstepper {

namespace {

using namespace cmd;
namespace t = widgets::textcmd;

constexpr auto Id = stepper::TextCommandId;

} // namespace

const std::vector<SvfCommand>& SvfCommands()
{
    static const std::vector<SvfCommand> table = stepper::StepperCommandTable({
        kViewLog,
        kCableSetup,
        kLogOptions,
        {kTkeEditor, "&TKE Editor...", "", "Open a TKE file in the hex editor"},
        {kOptions, "SVF &Options...", "", "Set the options of a run"},
        {kOutput, "SVF Out&put...", "", "Show the pins, TAP state and scans of a run"},
        Id(t::kToggleBreakpoint),
        Id(t::kNextBreakpoint),
        Id(t::kPrevBreakpoint),
        Id(t::kClearBreakpoints),
        {kStep, "&Step", "F11", "Run one statement"},
        {kMiniStep, "&Mini Step...", "Ctrl+F11", "Run one statement with its TAP operations by hand"},
        {kGo, "&Go", "F5", "Run to the end or the next breakpoint"},
        {kReset, "&Reset", "Ctrl+F10", "End the run"},
        kNewWindow,
        kSplit,
        kCascade,
        kTile,
        kArrange,
        {kHelpContents, "SvfStepper &Help...", "", "Show the help"},
        {kAbout, "&About SvfStepper...", "", "Display program information, version number and copyright"},
        kHelp,
        kContextHelp,
    });
    return table;
}

const SvfCommand* FindSvfCommand(std::uint32_t id)
{
    return stepper::FindFrameCommand(SvfCommands(), id);
}

std::vector<widgets::MenuCommand> SvfMenuCommands()
{
    return stepper::MenuCommandsOf(SvfCommands());
}

const std::vector<SvfMenu>& SvfMenus(int resource)
{
    static const stepper::StepperMenuParts parts{kTkeEditor, {}, {kSplit}, kMiniStep, kHelpContents};
    static const std::vector<SvfMenu> none = stepper::StepperMenus(36, parts);
    static const std::vector<SvfMenu> document = stepper::StepperMenus(37, parts);
    return resource == 37 ? document : none;
}

const std::vector<std::uint32_t>& SvfToolbar()
{
    static const std::vector<std::uint32_t> bar =
        stepper::StepperToolbar({Id(t::kUndo), Id(t::kRedo)}, kMiniStep, {0, kTkeEditor, kViewLog});
    return bar;
}

const std::vector<StatusPane>& SvfStatusPanes()
{
    return stepper::StepperStatusPanes();
}

} // namespace svfstepper
