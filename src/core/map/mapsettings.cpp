// Reading and writing the hemisphere setting.
#include "core/map/mapsettings.h"

#include "core/settings/settings.h"

namespace tablovane {

Hemisphere loadHemisphere(const SettingsStore &store)
{
    Hemisphere hemisphere;
    // A missing or unreadable value falls back to the default Hemisphere.
    if (!Hemisphere::parse(store.extraValue(QLatin1String(kHemisphereSetting)), &hemisphere))
        return Hemisphere{};
    return hemisphere;
}

bool saveHemisphere(const SettingsStore &store, Hemisphere hemisphere)
{
    // Stores the hemisphere's code text; the result is what setExtraValue reports.
    return store.setExtraValue(QLatin1String(kHemisphereSetting), hemisphere.code());
}

} // namespace tablovane
