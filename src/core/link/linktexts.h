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
// A line flooded past the reception's limit: %1 MB, %2 bytes kept (window)
// and the same without the Close advice (command-line tool).
inline constexpr int ReceptionFlooded = 440;
inline constexpr int ReceptionFloodedStopped = 441;
// A port that could not be opened: the system's reason (%1 port, %2 reason),
// and how to get access to a device (%1 device, %2 its group, %3 the user).
inline constexpr int PortSystemReason = 551;
inline constexpr int PortJoinGroup = 552;
inline constexpr int PortGroupNotYetActive = 553;
inline constexpr int PortNoAccess = 554;
// The command-line reception's count of bytes arrived so far (%1).
inline constexpr int BytesReceived = 550;

} // namespace tablovane::linktext
