#pragma once

#include <cstdint>

class QWidget;

namespace tarkon {
struct ShellContext;
}

namespace dialogwindows {

// The file tools the main window's Tools menu opens: the ISC data file
// converter, the JEDEC comparison, the data frame editor, the security and
// persistent fields editor and the USERCODE/UES editor.
bool ServesFileTool(std::uint32_t id);
void OpenFileTool(tarkon::ShellContext& context, QWidget* parent, std::uint32_t id);

} // namespace dialogwindows
