// String ids of the caliper link's own messages (the rest are the caliper
// windows' texts of the common table).
#pragma once

namespace tablovane::linktext {

inline constexpr int UploadConnectionLost = 370;
inline constexpr int WakeTimeout = 371;             // %1 seconds
inline constexpr int ReceptionConnectionLost = 372; // %1 bytes kept
inline constexpr int StatusConnectionLost = 373;
inline constexpr int ReceptionSilence = 374;        // %1 seconds
inline constexpr int PartialTransferStored = 375;   // %1 bytes
inline constexpr int ConnectionLost = 376;
inline constexpr int NothingReceived = 377;

} // namespace tablovane::linktext
