/*
 * Turns the SVF player's state codes and display values into calls on the shared Output window: a
 * state becomes a text and a mark on the TAP picture, a value becomes one of the numeric displays.
 */
#include "programs/svfstepper/windows/SvfOutputDialog.h"

#include "programs/svfstepper/debug/OutputStates.h"
#include "stepper/windows/TapDiagramView.h"

namespace svfstepper {

namespace {

using D = stepper::CRunOutputDlg;
using svfplayer::Shown;
// ShowValue casts one enum straight to the other, so a change of order in either has to stop the
// build here; four of the values are compared.
static_assert(static_cast<int>(Shown::Qoren) == D::kQoren && static_cast<int>(Shown::Tdo) == D::kTdo &&
                  static_cast<int>(Shown::RunTest) == D::kPulses && static_cast<int>(Shown::Actual) == D::kActual,
              "the player's displays in the window's order");

// The first id of SvfStepper's TAP state controls.
constexpr int kFirstStateId = 203;

} // namespace

CSvfOutputDlg::CSvfOutputDlg(QWidget* parent)
    : stepper::CRunOutputDlg(QStringLiteral("Output"), kFirstStateId, nullptr, parent)
{
    setObjectName(QStringLiteral("SvfOutputDialog"));
}

void CSvfOutputDlg::ShowState(int state, bool moved)
{
    const std::optional<OutputState> shown = OutputStateOf(state);
    if (!shown)
        return;
    SetStateText(QString::fromLatin1(shown->text));
    // A state can have a text and no place in the picture; the old mark then has to go, or it
    // would contradict the text.
    if (!shown->picture)
        Picture()->ClearMark();
    else if (moved)
        Picture()->MoveTo(*shown->picture);
    else
        Picture()->SetStart(*shown->picture);
}

void CSvfOutputDlg::ShowValue(Shown display, int value)
{
    SetDigit(static_cast<Display>(display), value);
}

} // namespace svfstepper
