/*
 * Keeps the one process-wide unit in a function-local static that Get fills on first use and Reset
 * empties, so the next Get after Reset builds a new one.
 */
#include "ieee1532/BsUnit.h"

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsRepository.h"
#include "ieee1532/BsScheduler.h"
#include "ieee1532/BsdlScanner.h"

namespace {

std::unique_ptr<BsUnit>& Slot()
{
    static std::unique_ptr<BsUnit> unit;
    return unit;
}

} // namespace

BsUnit::BsUnit()
    : m_log(std::make_unique<BsMessageLog>()), m_parse(std::make_unique<BsdlParseState>()),
      m_repository(std::make_unique<BsRepository>()), m_handles(std::make_unique<BsHandleTable>())
{
}

BsUnit::~BsUnit()
{
    // The contexts first: their teardown gives back repository entries and
    // may write to the log.
    m_handles->Clear();
}

BsUnit& BsUnit::Get()
{
    std::unique_ptr<BsUnit>& unit = Slot();
    if (!unit)
        unit = std::make_unique<BsUnit>();
    return *unit;
}

void BsUnit::Reset()
{
    std::unique_ptr<BsUnit>& unit = Slot();
    // Cleared while the slot still holds the unit: a teardown that calls Get must find this one,
    // not create another.
    if (unit)
        unit->m_handles->Clear();
    unit.reset();
}
