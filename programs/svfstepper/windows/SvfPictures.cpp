/*
 * Picks the picture for a command number: four commands are answered here, and the other numbers
 * are passed on to CommonCommandIcon. ProgramIcon gives the program's picture in a fixed blue.
 */
#include "programs/svfstepper/windows/SvfPictures.h"

#include "programs/svfstepper/shell/SvfCommands.h"
#include "stepper/windows/StepperPictures.h"
#include "widgets/models/TextEditor.h"

namespace svfstepper {

QIcon CommandIcon(std::uint32_t command)
{
    if (command == cmd::kMiniStep)
        return stepper::PictureIcon(stepper::StepperPicture::MiniStep);
    if (command == cmd::kTkeEditor)
        return stepper::PictureIcon(stepper::StepperPicture::HexEditor);
    // The text commands' ids have a type of their own, hence the cast before comparing.
    if (command == static_cast<std::uint32_t>(widgets::textcmd::kUndo))
        return stepper::PictureIcon(stepper::StepperPicture::Undo);
    if (command == static_cast<std::uint32_t>(widgets::textcmd::kRedo))
        return stepper::PictureIcon(stepper::StepperPicture::Redo);
    return stepper::CommonCommandIcon(command);
}

QIcon ProgramIcon()
{
    return stepper::ProgramPicture(QColor(0, 96, 208));
}

} // namespace svfstepper
