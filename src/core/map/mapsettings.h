// The map settings kept beside the seven settings: the hemisphere of the
// stand (Settings > GPS), north and east unless the user chose otherwise.
#pragma once

#include "core/map/coordinate.h"

namespace tablovane {

class SettingsStore;

inline constexpr char kHemisphereSetting[] = "gps/hemisphere";

Hemisphere loadHemisphere(const SettingsStore &store);
bool saveHemisphere(const SettingsStore &store, Hemisphere hemisphere);

} // namespace tablovane
