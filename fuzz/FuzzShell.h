#pragma once

// The shell context the shell's fuzz targets run in: no console, no log,
// the program folder of the source tree and every file in the run's folder.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace fuzz {

// Made once and kept for the whole run.
inline tarkon::ShellContext* NewQuietShell()
{
    auto* c = new tarkon::ShellContext;
    c->consoleOut = nullptr;
    c->errorOut = nullptr;
    c->consoleIn = -1;
    c->g_bWriteLogFile = false;
    c->g_strStartDir = ProgramDir();
    c->g_strWorkingDir = WorkDir();
    c->profilePath = Path("Tarkon.ini");
    c->registryPath = Path("Registry.ini");
    return c;
}

} // namespace fuzz
