#pragma once

#include <string>
#include <vector>

class DeviceList;

// The names of the database families that build their bitstreams from each
// family handler's templates. Filled once per main window, on the first
// handler made, and never refreshed; a family added to the database later
// is known only after a restart. Names compare without regard to case.
class CTemplateFamilies {
public:
    enum List { kRovip, kEncrypting, kRubo1, kFerrik, kNarv, kVondra, kGlimbo, kJuvo2, kListCount };

    // Each list is filled from its templates in order, only while empty.
    void InitRovipTemplateFamilies(const DeviceList& db) { Init(kRovip, db); }
    void InitEncryptingTemplateFamilies(const DeviceList& db) { Init(kEncrypting, db); }
    void InitRubo1TemplateFamilies(const DeviceList& db) { Init(kRubo1, db); }
    void InitFerrikTemplateFamilies(const DeviceList& db) { Init(kFerrik, db); }
    void InitNarvTemplateFamilies(const DeviceList& db) { Init(kNarv, db); }
    void InitVondraTemplateFamilies(const DeviceList& db) { Init(kVondra, db); }
    void InitGlimboTemplateFamilies(const DeviceList& db) { Init(kGlimbo, db); }
    void InitJuvo2TemplateFamilies(const DeviceList& db) { Init(kJuvo2, db); }
    // The eight fills in the generator's order.
    void InitAll(const DeviceList& db);

    bool IsRovipTemplateFamily(const char* family) const { return Is(kRovip, family); }
    bool IsEncryptingTemplateFamily(const char* family) const { return Is(kEncrypting, family); }
    bool IsRubo1TemplateFamily(const char* family) const { return Is(kRubo1, family); }
    bool IsFerrikTemplateFamily(const char* family) const { return Is(kFerrik, family); }
    bool IsNarvTemplateFamily(const char* family) const { return Is(kNarv, family); }
    bool IsVondraTemplateFamily(const char* family) const { return Is(kVondra, family); }
    bool IsGlimboTemplateFamily(const char* family) const { return Is(kGlimbo, family); }
    bool IsJuvo2TemplateFamily(const char* family) const { return Is(kJuvo2, family); }

    void GetRovipTemplateFamilies(std::vector<std::string>& out) const { out = m_lists[kRovip]; }
    void GetEncryptingTemplateFamilies(std::vector<std::string>& out) const { out = m_lists[kEncrypting]; }

    void Init(List list, const DeviceList& db);
    bool Is(List list, const char* family) const;

private:
    std::vector<std::string> m_lists[kListCount];
};

// Appends the name of every family whose bitstream-model template is
// exactly templateName, in database order.
void AddTemplateFamilies(const DeviceList& db, std::vector<std::string>& list, const char* templateName);
