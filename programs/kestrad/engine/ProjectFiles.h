#pragma once

#include "programs/tarkon/shell/data/ChainFileHolds.h"

namespace kestrad {

// The files a project names, with their roles, as Tarkon's chains give them.
using ProjectFile = tarkon::ChainFile;
using tarkon::DeviceRef;

inline std::vector<ProjectFile> ProjectFiles(XcfProject& project) { return tarkon::ChainFileRoles(project); }

} // namespace kestrad
