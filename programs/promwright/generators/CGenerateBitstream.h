#pragma once

#include <memory>
#include <string>

#include "programs/promwright/generators/CGenerateFile.h"

class CBitstreamDevice;

// The generator of "Bitstream (*.bit; ...)": keeps one family handler for
// the device of its first input, which owns the output formats, and
// forwards generation, file checks and operation lists to it.
class CGenerateBitstream : public CGenerateFile {
public:
    explicit CGenerateBitstream(PromwrightMainWindow* owner);
    ~CGenerateBitstream() override;

    const char* GetFormatName() const override
    {
        return "Bitstream (*.bit; *.rbt; *.msk; *.mska; *.rbk; *.rbka; *.pcm; *.exo; *.mcs; *.xtek)";
    }
    void CreateSettings() override {}
    int Generate() override;
    void SetInputFileRules() override;
    void SetOutputFileRules() override;
    bool AcceptDevice(CSettingDevice* setting) override;
    void RunCommandLine() override;
    void CloseFile(CTextDoc*& doc) override;
    void GetOperationList(std::vector<std::string>& list) override;
    bool ValidateFiles() override;
    void InputDroppedWhileOpening() override;
    bool MoveUp(CTextDoc* doc) override;
    bool MoveDown(CTextDoc* doc) override;

    CBitstreamDevice* GetDeviceHandler() const { return m_handler.get(); }
    // Closes a document; with resetWhenEmpty and no input left, also the
    // handler and the rules go back to their defaults.
    void RemoveFile(CTextDoc*& doc, bool resetWhenEmpty);
    // The handler for a family; a null family, or one in no template list,
    // gets the handler for unknown devices.
    std::unique_ptr<CBitstreamDevice> CreateDeviceHandler(const char* family, const char* formatName);

private:
    bool ReplaceHandler(const char* family, const std::string& code);
    std::string CurrentFormatName() const;
    // A new first input decides the handler and the format's settings.
    void FirstInputChanged();
    // After a move that succeeded: doc standing at firstWhenAt among the
    // inputs means the first input changed.
    bool AfterMove(bool moved, CTextDoc* doc, int firstWhenAt);

    std::unique_ptr<CBitstreamDevice> m_handler;
    bool m_applyingCommandLine = false;
};

std::string GetPcmUsageSynopsis();
std::string GetPcmOptionHelp();
