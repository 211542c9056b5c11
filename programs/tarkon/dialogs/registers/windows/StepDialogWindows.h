#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "programs/tarkon/engine/ChainEngine.h"

class QWidget;

namespace tarkon {

struct ShellContext;

// The engine's step dialogs as the editors' windows. Made on the GUI thread;
// the engine calls it from its worker: each editor runs on the GUI thread
// while the worker waits. A register editor is chosen by the request's
// editor, shown only after a read.
class WindowStepDialogs : public QObject, public engine::StepDialogs {
    Q_OBJECT
public:
    WindowStepDialogs(QWidget* parent, ShellContext& context);

    std::optional<std::string> EditRegister(const engine::RegisterEdit& request) override;
    std::optional<std::string> DeviceStatus(const std::string& device, const std::string& bits) override;
    void StatusRegister(const std::string& value, int kind) override;
    std::optional<std::unique_ptr<SvpData>> EditTagMemory(const std::string& device,
                                                          const std::string& dataFile) override;
    void ShowEbr(const engine::EbrView& request) override;

private:
    std::optional<std::string> RunRegister(const engine::RegisterEdit& request);

    QPointer<QWidget> m_parent;
    ShellContext& m_context;
};

// The step dialogs a chain window hands to its ChainEngine
// (SetStepDialogs); call it on the GUI thread.
std::unique_ptr<engine::StepDialogs> MakeWindowStepDialogs(QWidget* parent, ShellContext& context);

} // namespace tarkon
