#include "programs/tarkon/shell/ShellContext.h"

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

ShellContext::~ShellContext()
{
    ReleaseHostCallbacks(*this);
}

} // namespace tarkon
