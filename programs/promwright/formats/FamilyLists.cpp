#include "programs/promwright/formats/FamilyLists.h"

#include <string.h>
#include <strings.h>

#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"

bool IsFamilyOfTemplates(const DeviceList& db, const char* family, const char* const* templates, int count)
{
    if (!family)
        return false;
    for (int i = 0; i < db.GetFamilyCount(); ++i) {
        const FamilyList* f = db.GetFamily(i);
        if (!f->GetName() || ::strcasecmp(f->GetName(), family) != 0)
            continue;
        const char* tpl = f->GetBitstreamModelTemplate();
        for (int t = 0; tpl && t < count; ++t)
            if (::strcmp(tpl, templates[t]) == 0)
                return true;
    }
    return false;
}

bool IsEncryptingTemplateFamily(const DeviceList& db, const char* family)
{
    static const char* const templates[] = {"Rovip2 Template", "Rovip3 Template"};
    return IsFamilyOfTemplates(db, family, templates, 2);
}

bool IsNarvTemplateFamily(const DeviceList& db, const char* family)
{
    static const char* const templates[] = {"NARV Template"};
    return IsFamilyOfTemplates(db, family, templates, 1);
}

bool IsRovipTemplateFamily(const DeviceList& db, const char* family)
{
    static const char* const templates[] = {"Rovip Template"};
    return IsFamilyOfTemplates(db, family, templates, 1);
}
