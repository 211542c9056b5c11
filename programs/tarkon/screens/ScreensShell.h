#pragma once

// What several screens share: a button pressed by its name, and a shell
// over the program's own database (the one beside the screens program) in
// a private folder that goes with the shell.

#include <QPushButton>
#include <QWidget>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/system/OwnPath.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"

namespace screens {

inline void Press(QWidget& dialog, const char* name)
{
    if (auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(name)))
        b->click();
}

class ProgramShell {
public:
    // stem: the folder's name before its random part.
    explicit ProgramShell(const std::string& stem)
    {
        std::string pattern = "/tmp/" + stem + "_XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        const std::string bin = std::filesystem::path(platform::OwnExecutablePath()).parent_path().string();
        context.profilePath = folder + "/Tarkon.ini";
        context.registryPath = folder + "/Registry.ini";
        context.g_strWorkingDir = folder;
        context.g_strStartDir = bin;
        context.g_strDatabaseDir = bin + "/DataBase";
        context.g_bCommandLineMode = false;
    }
    ~ProgramShell()
    {
        context.ui = nullptr;
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
    ProgramShell(const ProgramShell&) = delete;
    ProgramShell& operator=(const ProgramShell&) = delete;

    // True once the folder stands and the database is in.
    bool Load() { return !folder.empty() && tarkon::LoadStartupDeviceDatabase(context) == 0; }
    // A copy of a file of the source tree in the folder, by its own name.
    std::string Copy(const std::string& from) const
    {
        const std::string to = folder + "/" + std::filesystem::path(from).filename().string();
        std::error_code ec;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
        return to;
    }

    std::string folder;
    tarkon::ShellContext context;
};

} // namespace screens
