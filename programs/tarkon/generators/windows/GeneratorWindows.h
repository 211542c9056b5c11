#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "programs/tarkon/chainview/GeneratorDialogs.h"
#include "programs/tarkon/shell/windows/ChildFrame.h"

class XcfProject;

namespace tarkon {
struct ShellContext;
}

namespace generatorwindows {

// The chain window's generator and tool dialogs, each run modally over
// parent: SVF, tester vectors, TKE, CPU, slave-SPI and I2C embedded files,
// the TKE processor and the support request.
std::unique_ptr<chainview::GeneratorDialogs> MakeWindowGeneratorDialogs(tarkon::ShellContext& context,
                                                                        QWidget* parent);

// "Generate STAPL File" over a copy of the project and its chain file.
void RunGenerateStaplDialog(tarkon::ShellContext& context, QWidget* parent, const XcfProject* project,
                            const std::string& chainFile);

// The main window's commands whose dialogs live here (the STAPL and TKE
// processors, the composite converter) join the openers: served and
// opened here, the others as before.
void AddShellDialogOpeners(tarkon::ShellDialogOpeners& openers, tarkon::ShellContext& context);

} // namespace generatorwindows
