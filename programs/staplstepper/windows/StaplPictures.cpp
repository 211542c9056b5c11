/*
 * Mini Step takes its picture here and every other command id goes to the steppers' common lookup;
 * the program's icon is their shared picture in green.
 */
#include "programs/staplstepper/windows/StaplPictures.h"

#include "programs/staplstepper/shell/StaplCommands.h"
#include "stepper/windows/StepperPictures.h"

namespace staplstepper {

QIcon CommandIcon(std::uint32_t command)
{
    if (command == cmd::kMiniStep)
        return stepper::PictureIcon(stepper::StepperPicture::MiniStep);
    return stepper::CommonCommandIcon(command);
}

QIcon ProgramIcon()
{
    return stepper::ProgramPicture(QColor(0, 160, 0));
}

} // namespace staplstepper
