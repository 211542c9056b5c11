#include "programs/promwright/formats/FamilyLists.h"

#include <string.h>
#include <strings.h>

#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"

namespace {

struct Templates {
    const char* first;
    const char* second;
};

// Indexed by CTemplateFamilies::List.
const Templates kTemplates[CTemplateFamilies::kListCount] = {
    {"Rovip Template", nullptr},      {"Rovip2 Template", "Rovip3 Template"},
    {"RUBO1 Template", nullptr},      {"Ferrik RAM Template", "Ferrik Template"},
    {"NARV Template", nullptr},       {"Vondra Template", nullptr},
    {"Glimbo Template", nullptr},     {"Juvo2 Template", nullptr},
};

} // namespace

void AddTemplateFamilies(const DeviceList& db, std::vector<std::string>& list, const char* templateName)
{
    for (int i = 0; i < db.GetFamilyCount(); ++i) {
        const FamilyList* f = db.GetFamily(i);
        const char* tpl = f->GetBitstreamModelTemplate();
        if (tpl && f->GetName() && ::strcmp(tpl, templateName) == 0)
            list.emplace_back(f->GetName());
    }
}

void CTemplateFamilies::Init(List list, const DeviceList& db)
{
    std::vector<std::string>& names = m_lists[list];
    if (!names.empty())
        return;
    AddTemplateFamilies(db, names, kTemplates[list].first);
    if (kTemplates[list].second)
        AddTemplateFamilies(db, names, kTemplates[list].second);
}

void CTemplateFamilies::InitAll(const DeviceList& db)
{
    for (int l = 0; l < kListCount; ++l)
        Init(static_cast<List>(l), db);
}

bool CTemplateFamilies::Is(List list, const char* family) const
{
    if (!family)
        return false;
    for (const std::string& name : m_lists[list])
        if (::strcasecmp(name.c_str(), family) == 0)
            return true;
    return false;
}
