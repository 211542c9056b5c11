#pragma once

#include <string>
#include <vector>

#include "programs/promwright/formats/CFGBase.h"

class CTextDoc;
class XFPBitstreamModel;

// One output format of the bitstream generator, made for one "Output
// Format" value; the concrete formats fill the generator's file rules and
// write their files.
class CFormat : public CFGBase {
public:
    CFormat(PromwrightMainWindow* owner, const char* formatName)
        : CFGBase(owner), m_formatName(formatName ? formatName : "")
    {
    }
    const std::string& GetFormatName() const { return m_formatName; }
    // Whether the present documents can be generated from; true here.
    virtual bool OnFilesChanged(const std::vector<CTextDoc*>& documents);
    // The first input bitstream's model sets the format's items; nothing here.
    virtual void SetInputModel(XFPBitstreamModel& model);

private:
    std::string m_formatName;
};
