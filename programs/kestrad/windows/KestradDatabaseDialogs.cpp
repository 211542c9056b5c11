/*
 * Pairs Kestrad's device database model with its custom device form in one shared variant, built
 * at the first call and handed out by reference to later callers.
 */
#include "programs/kestrad/windows/KestradDatabaseDialogs.h"

#include "programs/kestrad/dialogs/KestradCustomDevice.h"
#include "programs/kestrad/dialogs/KestradDatabaseDevices.h"

namespace kestrad {

const dialogwindows::DatabaseDeviceVariant& DatabaseDeviceForm()
{
    static const dialogwindows::DatabaseDeviceVariant form{
        [](tarkon::ShellContext& context, dialogs::CustomDeviceEditors& editors)
            -> std::unique_ptr<dialogs::DatabaseDeviceModel> {
            return std::make_unique<DatabaseDeviceModel>(context, editors);
        },
        &CustomDevice()};
    return form;
}

} // namespace kestrad
