#pragma once

#include <functional>

class QWidget;

namespace stepper {

// Runs `work` on a thread of its own while the window waits with the wait
// cursor, disabled but painting; returns when the work has ended. What the
// work must show goes through widgets::CallOnGui on `window`.
void RunOffGuiThread(QWidget& window, const std::function<void()>& work);

} // namespace stepper
