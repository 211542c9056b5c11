#pragma once

#include <string>
#include <vector>

#include "programs/promwright/formats/CFGBase.h"

class CBitstreamDevice;
class CSettingDevice;
class CTextDoc;
class XFPBitstreamModel;

// One output format of the bitstream generator, made by a family handler
// for one "Output Format" value. The handler calls it in this order: made,
// SetFileRules, OnFilesChanged, then CopySettings (from a format of the
// same kind) or SetInputModel; while current OnDeviceChanged,
// OnFilesChanged, SetInputModel and, on the command line, ApplyCommandLine
// and Generate.
class CFormat : public CFGBase {
public:
    CFormat(CBitstreamDevice* handler, const char* formatName)
        : m_handler(handler), m_formatName(formatName ? formatName : "")
    {
    }

    CBitstreamDevice* GetHandler() const { return m_handler; }
    const std::string& GetFormatName() const { return m_formatName; }

    // Writes the output file(s): 0, or a negative code after the reason.
    virtual int Generate() = 0;
    // Refills the generator's input and output rules for this format.
    virtual void SetFileRules() = 0;
    // Whether a format of that name is of this class's kind.
    virtual bool IsSameKind(const std::string& formatName) const = 0;
    // Reads the format's options from the command line into its items.
    virtual void ApplyCommandLine() = 0;
    // False refuses the device chosen for an input.
    virtual bool OnDeviceChanged(CSettingDevice* setting);
    // Whether the present documents can be generated from.
    virtual bool OnFilesChanged(const std::vector<CTextDoc*>& documents);
    // The first input bitstream's model sets the format's items.
    virtual void SetInputModel(XFPBitstreamModel& model);
    // Takes the values of the format it replaces.
    virtual void CopySettings(CFormat& previous);

private:
    CBitstreamDevice* m_handler;
    std::string m_formatName;
};
