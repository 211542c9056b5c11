#include "programs/tarkon/shell/ShellContext.h"

#include <new>
#include <utility>

#include "platform/system/Settings.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace tarkon {

ShellContext::ShellContext()
    : profilePath(platform::Settings::UserFile("Tarkon.ini")),
      registryPath(platform::Settings::UserFile("Registry.ini")),
      readSystemSources(&ReadSystemSources),
      log(TarkonLogHooks(*this))
{
}

void ShellContext::SetLogFileLeaf(std::string leaf)
{
    logFileLeaf = std::move(leaf);
    // The log's hooks are fixed when it is made: it is made again with the
    // program's name, its file name kept.
    const std::string name = log.GetFileName();
    const bool open = log.IsOpen();
    log.~CLogFile();
    new (&log) CLogFile(TarkonLogHooks(*this));
    log.SetFileName(name);
    if (open)
        log.Open();
}

ShellContext::~ShellContext()
{
    ReleaseHostCallbacks(*this);
}

} // namespace tarkon
