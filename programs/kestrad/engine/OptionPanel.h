#pragma once

#include <string>

namespace kestrad {

// The "Additional Device Setup Option" panel of an FPGA device: its
// read-back and mask file fields.
class OptionPanel {
public:
    virtual ~OptionPanel() = default;
    virtual void Show(bool shown) = 0;
    virtual std::string ReadBackFile() const = 0;
    virtual std::string MaskFile() const = 0;
    // Writes only the names that are not empty into the fields.
    virtual void ShowFileNames(const std::string& readBack, const std::string& mask) = 0;
    // Empties both fields: names of one device must not reach another.
    virtual void ClearFileNames() = 0;
};

// Holds the fields without a window, for tests and the command line.
class RecordingOptionPanel : public OptionPanel {
public:
    void Show(bool on) override { shown = on; }
    std::string ReadBackFile() const override { return readBack; }
    std::string MaskFile() const override { return mask; }
    void ShowFileNames(const std::string& r, const std::string& m) override
    {
        if (!r.empty())
            readBack = r;
        if (!m.empty())
            mask = m;
    }
    void ClearFileNames() override
    {
        readBack.clear();
        mask.clear();
    }

    bool shown = false;
    std::string readBack;
    std::string mask;
};

} // namespace kestrad
