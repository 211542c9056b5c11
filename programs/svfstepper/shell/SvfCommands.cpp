/*
 * Supplies the SvfStepper frame's commands, menus, toolbar and status panes by feeding this
 * program's own entries to the shared stepper builders. The command table is the base: lookup by
 * id and the menu command list both read it, while menus and toolbar refer to commands by id
 * alone.
 */
#include "programs/svfstepper/shell/SvfCommands.h"

#include "widgets/models/TextEditor.h"

namespace svfstepper {

namespace {

using namespace cmd;
namespace t = widgets::textcmd;

// Editor command ids pass through this in both the command table and the toolbar, so the two stay
// in the same numbering.
constexpr auto Id = stepper::TextCommandId;

} // namespace

const std::vector<SvfCommand>& SvfCommands()
{
    // A braced entry spells out its label, shortcut and description; a bare id leaves them to the
    // shared builder. Built once, on the first call.
    static const std::vector<SvfCommand> table = stepper::StepperCommandTable({
        kViewLog,
        kCableSetup,
        kLogOptions,
        {kTkeEditor, "&TKE Editor...", "", "Open a TKE file in the hex editor"},
        {kOptions, "SVF &Options...", "", "Process Setup Options"},
        {kOutput, "SVF Out&put...", "", "Process Output Dialog"},
        Id(t::kToggleBreakpoint),
        Id(t::kNextBreakpoint),
        Id(t::kPrevBreakpoint),
        Id(t::kClearBreakpoints),
        {kStep, "&Step", "F11", "Step Over SVF Line"},
        {kMiniStep, "&Mini Step...", "Ctrl+F11", "Manual Stepping the TAP Machine"},
        {kGo, "&Go", "F5", "Process SVF File"},
        {kReset, "&Reset", "Ctrl+F10", "Reset All"},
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

// Returns a new list on each call, unlike the tables handed out by reference.
std::vector<widgets::MenuCommand> SvfMenuCommands()
{
    return stepper::MenuCommandsOf(SvfCommands());
}

const std::vector<SvfMenu>& SvfMenus(int resource)
{
    static const stepper::StepperMenuParts parts{kTkeEditor, {}, {kSplit}, kMiniStep, kHelpContents};
    static const std::vector<SvfMenu> none = stepper::StepperMenus(36, parts);
    static const std::vector<SvfMenu> document = stepper::StepperMenus(37, parts);
    // Any number but 37 falls back to the 36 set, so 5 gives the same menus as 36.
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
