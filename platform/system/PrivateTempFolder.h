#pragma once

#include <string>

namespace platform {

// A folder of this process's own for its temporary files (mode 0700, made
// with mkdtemp on first use) and removed with its contents when the process
// ends, also by a stop signal (RemovedOnStop); empty when none could be made.
const std::string& PrivateTempFolder();

} // namespace platform
