#pragma once

#include <string>
#include <vector>

#include "programs/promwright/formats/CFormat.h"

struct MergeClassState;

// Several bitstreams, one after another, into one PROM image: written as
// one hex file (merge) or cut into files of "File Size (KB)" (merge-split).
// The objects of each class share one MergeClassState of the main window.
class CFormatMergeBase : public CFormat {
public:
    CFormatMergeBase(CBitstreamDevice* handler, const char* name, bool split);
    ~CFormatMergeBase() override;

    void OnSettingChanged(CSettings* item) override;
    int Generate() override;
    void SetFileRules() override;
    bool IsSameKind(const std::string& formatName) const override;
    void ApplyCommandLine() override;
    bool OnFilesChanged(const std::vector<CTextDoc*>& documents) override;
    void SetInputModel(XFPBitstreamModel& model) override;

    MergeClassState& GetClassState() const { return m_state; }

private:
    bool ReportError(const std::string& text);
    bool ApplyMergeFormat();
    bool ApplyFrequency();
    bool ApplyInputs();
    bool ApplyHexKind();
    bool ApplyVondraPin();
    bool ApplySize();
    void DeleteChildItem(CSettings*& item);
    std::string SuccessText(const std::string& output, const std::vector<std::string>& names) const;

    bool m_split;
    MergeClassState& m_state;
};

class CFormatMerge : public CFormatMergeBase {
public:
    CFormatMerge(CBitstreamDevice* handler, const char* name) : CFormatMergeBase(handler, name, false) {}
};

class CFormatMergeSplit : public CFormatMergeBase {
public:
    CFormatMergeSplit(CBitstreamDevice* handler, const char* name) : CFormatMergeBase(handler, name, true) {}
};

// The written file names of a split set as the success texts list them:
// the first nine, and for more two "....." lines and the last name.
std::string ListWrittenFiles(const std::vector<std::string>& names);

std::string GetMergeUsageSynopsis();
std::string GetMergeOptionHelp();
std::string GetMergeSplitUsageSynopsis();
std::string GetMergeSplitOptionHelp();
