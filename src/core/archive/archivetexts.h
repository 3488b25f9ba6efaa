// String ids of the transfer archive's texts.
#pragma once

namespace tablovane::archivetext {

// Ids 600 to 619 are the archive's status and failure texts. A note such as "%1 archive, %2
// reason" names what fills each placeholder, in order, so a translation may move the placeholders
// but must keep every one of them.
inline constexpr int CannotOpen = 600;       // %1 archive, %2 reason
inline constexpr int NotAnArchive = 601;     // %1 file
inline constexpr int TooNew = 602;           // %1 archive, %2 its version, %3 ours
inline constexpr int StoreFailed = 603;      // %1 archive, %2 reason
inline constexpr int KeptAsTransfer = 604;   // %1 id
inline constexpr int AlreadyKept = 605;      // %1 id
inline constexpr int TeamUnreachable = 606;  // %1 team archive, %2 reason, %3 local id
inline constexpr int SentToTeam = 607;       // %1 count
inline constexpr int NoSuchTransfer = 608;   // %1 id
inline constexpr int CheckPassed = 609;      // %1 archive, %2 count
inline constexpr int CheckFault = 610;       // %1 fault
inline constexpr int HashMismatch = 611;     // %1 id
inline constexpr int BytesMissing = 612;     // %1 id
inline constexpr int QueryFailed = 613;      // %1 archive, %2 reason
// These texts carry no placeholder note and take no arguments.
inline constexpr int NotYetSent = 614;
inline constexpr int StaysInMemory = 615;
inline constexpr int StaysInMemoryOnly = 676; // input.dat could not be written either
inline constexpr int Yes = 616;
inline constexpr int No = 617;
inline constexpr int SchemaMismatch = 618;   // %1 archive version, %2 expected
inline constexpr int IntegrityFault = 619;   // %1 database's own report

// From 620 on are the archive window's texts: its title, table columns, toolbar labels,
// confirmations, the menu entries and the settings dialog.
inline constexpr int WindowTitle = 620;
inline constexpr int ColumnReceived = 621;   // 621..629: the table's columns
inline constexpr int ColumnSource = 622;
inline constexpr int ColumnProgram = 623;
inline constexpr int ColumnBatches = 624;
inline constexpr int ColumnLots = 625;
inline constexpr int ColumnTrees = 626;
inline constexpr int ColumnComplete = 627;
inline constexpr int ColumnStand = 628;
inline constexpr int ColumnNote = 629;
inline constexpr int Filter = 630;
inline constexpr int StoreAs = 631;
inline constexpr int ShowResults = 632;
inline constexpr int Stock = 633;
inline constexpr int Trozal = 634;
inline constexpr int ExportRaw = 635;
inline constexpr int StandAndNote = 636;
inline constexpr int Delete = 637;
inline constexpr int Restore = 638;
inline constexpr int EmptyDeleted = 639;
inline constexpr int ImportFiles = 640;
inline constexpr int ShowDeleted = 641;
// These are the questions asked before deleting one transfer, named by its id, and before emptying
// the deleted ones, with their count.
inline constexpr int AskDelete = 642;        // %1 id
inline constexpr int AskEmptyDeleted = 643;  // %1 count
inline constexpr int ImportReport = 646;     // %1 stored, %2 known, %3 failed
inline constexpr int ImportFailed = 647;     // %1 file, %2 reason
inline constexpr int MenuArchive = 648;
inline constexpr int MenuSendNotYetSent = 649;
inline constexpr int MenuArchiveSettings = 650;
inline constexpr int SettingsTitle = 651;
inline constexpr int LocalArchive = 652;
inline constexpr int TeamArchive = 653;
// Host, Port, Database, User and Service label the team database's connection fields in the
// settings dialog.
inline constexpr int Host = 654;
inline constexpr int Port = 655;
inline constexpr int Database = 656;
inline constexpr int User = 657;
inline constexpr int Service = 658;
inline constexpr int PasswordNote = 659;
inline constexpr int TestConnection = 660;
inline constexpr int TeamReachable = 661;
inline constexpr int LocalArchiveAt = 662;   // %1 file
inline constexpr int NotAvailable = 663;     // %1 reason
inline constexpr int NothingToSend = 665;
inline constexpr int NoTeamDriver = 668;
inline constexpr int Close = 669;
inline constexpr int Ok = 670;
inline constexpr int Cancel = 671;
inline constexpr int NotYetSentWaiting = 672; // %1 count
inline constexpr int Received = 673;          // details: %1 local time
inline constexpr int Details = 674;
inline constexpr int CannotLayOut = 675;      // %1 conversion's message

} // namespace tablovane::archivetext
