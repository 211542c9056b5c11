#pragma once

namespace tarkon {
struct ShellContext;
}

namespace widgets::test {
class ScreenPictures;
}

namespace kestrad {

// Pictures of Kestrad's key dialogs and of its HP test's digit display.
void KeyDialogScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context);

} // namespace kestrad
