#pragma once

class DeviceList;

// Whether a database family (name compared without regard to case) builds
// its bitstreams from one of the handler's templates. Asked of the database
// each time, so no list is kept between main windows.
bool IsFamilyOfTemplates(const DeviceList& db, const char* family, const char* const* templates, int count);
// The families that offer dual boot: the "Rovip2 Template" and "Rovip3
// Template" ones.
bool IsEncryptingTemplateFamily(const DeviceList& db, const char* family);
// The NARV template families (their bitstream header is blanked in images).
bool IsNarvTemplateFamily(const DeviceList& db, const char* family);
// The Rovip template families.
bool IsRovipTemplateFamily(const DeviceList& db, const char* family);
