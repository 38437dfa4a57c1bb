// The file-system and process services the program is written against, provided over POSIX.
//
// The program names drives, directories and files the way its original desktop did
// ("C:\dir\name", "\dir", bare names relative to the current directory); this layer maps those
// names onto host paths through the drive table and answers the original result codes. The
// drive table is loaded on first use, from KORVANE_DRIVES, else from drives.ini in the program's
// home, else the default (C: is "/", D: is the home directory); no set-up call is needed.
//
// All services are safe to call from several threads. The current drive and the current
// directory of each drive are shared by the whole process and mirrored into its own working
// directory, so programs started from here inherit them.
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Result codes. The numbers the program's message table is keyed on are fixed; the others are
// ours. Codes 1, 4, 6, 7 and 8 are left unused on purpose: the program's own tree walk reports
// those numbers with texts of its own.

#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
// clang-format off
#define ERROR_ACCESS_DENIED           5    // also: the target of a copy or move exists
#define ERROR_NOT_ENOUGH_MEMORY       14
#define ERROR_INVALID_DRIVE           15
#define ERROR_CURRENT_DIRECTORY       16   // the directory is some drive's current directory
#define ERROR_NO_MORE_FILES           18
#define ERROR_WRITE_PROTECT           19   // the file system is mounted read-only
#define ERROR_NOT_READY               21   // the drive has no directory
#define ERROR_NOT_DOS_DISK            26
#define ERROR_WRITE_FAULT             29
#define ERROR_READ_FAULT              30
#define ERROR_GEN_FAILURE             31
#define ERROR_SHARING_VIOLATION       32   // in use; also: a copy of a file onto itself
#define ERROR_NOT_SUPPORTED           50
#define ERROR_PERMISSION_DENIED       65   // copy, move, attributes: refused for another reason
                                           // than an existing target (which alone is 5)
#define ERROR_TOO_MANY_OPEN_FILES     84
#define ERROR_INVALID_PARAMETER       87
#define ERROR_DRIVE_LOCKED            108
#define ERROR_OPEN_FAILED             110
#define ERROR_BUFFER_OVERFLOW         111
#define ERROR_DISK_FULL               112
#define ERROR_NO_MORE_SEARCH_HANDLES  113
#define ERROR_INVALID_HANDLE          114
#define ERROR_INVALID_NAME            123
#define ERROR_INVALID_LEVEL           124
#define ERROR_DIR_NOT_EMPTY           145
#define ERROR_LABEL_TOO_LONG          154
#define ERROR_BAD_EXE_FORMAT          193
#define ERROR_FILENAME_EXCED_RANGE    206
#define ERROR_META_EXPANSION_TOO_LONG 208
#define ERROR_EAS_NOT_SUPPORTED       282
#define ERROR_INVALID_FREQUENCY       1100
// clang-format on

// ---------------------------------------------------------------------------------------------
// Dates and times, packed as the program stores them: local time, two-second steps, years
// counted from 1980. Earlier times show as 1980-01-01 00:00:00.

struct FDATE {
  USHORT day : 5;    // 1..31
  USHORT month : 4;  // 1..12
  USHORT year : 7;   // years since 1980
};
struct FTIME {
  USHORT twosecs : 5;
  USHORT minutes : 6;
  USHORT hours : 5;
};
typedef FDATE* PFDATE;
typedef FTIME* PFTIME;
static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2, "packed date and time are 16 bits");

// ---------------------------------------------------------------------------------------------
// Attributes and searches.

#define FILE_NORMAL 0x0000
// clang-format off
#define FILE_READONLY   0x0001   // the owner cannot write
#define FILE_HIDDEN     0x0002   // the name begins with "." or the stored attribute says so
#define FILE_SYSTEM     0x0004
#define FILE_DIRECTORY  0x0010
#define FILE_ARCHIVED   0x0020
// clang-format on

// In a search mask, the MUST_HAVE_ bits name attributes an entry must carry to be found.
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

// clang-format off
#define HDIR_SYSTEM   ((HDIR)1)          // the calling thread's own reusable search handle
#define HDIR_CREATE   ((HDIR)0xFFFFFFFF) // DosFindFirst hands out a new handle
// clang-format on

#define FIL_STANDARD 1

// One search result. Sizes are 64-bit. fLink is our own addition: 1 when the entry is a
// symbolic link. A link to a directory is reported with FILE_DIRECTORY so that it can be
// entered like one; a tree walk must treat every entry with fLink set as a file (copy it with
// DosCopy, remove it with DosDelete) and never descend into it.
struct FILEFINDBUF3 {
  ULONG oNextEntryOffset;  // always 0: one entry per call
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONGLONG cbFile;
  ULONGLONG cbFileAlloc;
  ULONG attrFile;
  UCHAR fLink;
  UCHAR cchName;
  CHAR achName[CCHMAXNAME];
};
typedef FILEFINDBUF3* PFILEFINDBUF3;

// The status of a path, read and written whole. Sizes are 64-bit.
struct FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONGLONG cbFile;
  ULONGLONG cbFileAlloc;
  ULONG attrFile;
};
typedef FILESTATUS3* PFILESTATUS3;

// ---------------------------------------------------------------------------------------------
// Volumes.

#define FSIL_ALLOC 1
#define FSIL_VOLSER 2

// Allocation of a drive. The three counts are 64-bit so that
// cSectorUnit * cUnitAvail * cbSector is the exact free space of any drive.
struct FSALLOCATE {
  ULONG idFileSystem;
  ULONGLONG cSectorUnit;
  ULONGLONG cUnit;
  ULONGLONG cUnitAvail;
  ULONGLONG cbSector;
};
typedef FSALLOCATE* PFSALLOCATE;

#pragma pack(push, 1)
struct VOLUMELABEL {
  BYTE cch;             // length of the label, at most 11
  CHAR szVolLabel[12];  // the label and its terminating zero
};
struct FSINFO {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  VOLUMELABEL vol;
};
#pragma pack(pop)
typedef VOLUMELABEL* PVOLUMELABEL;
typedef FSINFO* PFSINFO;
static_assert(sizeof(VOLUMELABEL) == 13 && sizeof(FSINFO) == 17, "volume records as stored");

// ---------------------------------------------------------------------------------------------
// Copying.

// clang-format off
#define DCPY_EXISTING  1   // replace an existing target
#define DCPY_APPEND    2   // not supported: answered with ERROR_INVALID_PARAMETER
#define DCPY_FAILEAS   4   // copy even when the extended attributes cannot be carried over
// clang-format on

// ---------------------------------------------------------------------------------------------
// Opening files.

// What to do when the file exists, and when it does not (combine one of each).
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0100

// Access, sharing and flags. The sharing modes are accepted and not enforced: Linux has no
// mandatory sharing, and nothing the program does depends on it.
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000

// What DosOpen did.
#define FILE_EXISTED 1
#define FILE_CREATED 2
#define FILE_TRUNCATED 3

// ---------------------------------------------------------------------------------------------
// Programs.

#define FAPPTYP_NOTSPEC 0x0000
// clang-format off
#define FAPPTYP_NOTWINDOWCOMPAT  0x0001   // a text program that wants a whole terminal
#define FAPPTYP_WINDOWCOMPAT     0x0002   // a text program: runs in a terminal window
#define FAPPTYP_WINDOWAPI        0x0003   // a graphical program: runs as it is
#define FAPPTYP_DOS              0x0020   // needs an emulator
#define FAPPTYP_WINDOWS          0x0200   // with FAPPTYP_DOS: a Windows program
#define FAPPTYP_COMMANDFILE      0x1000   // a command file (.cmd, .bat, .btm, a script)
#define FAPPTYP_32BIT            0x4000
// clang-format on

#define EXLST_ADD 1
#define EXLST_REMOVE 2
#define EXLST_EXIT 3

#define TC_EXIT 0

typedef void (*PFNEXITLIST)(ULONG terminationCode);

// ---------------------------------------------------------------------------------------------
// The services.

APIRET DosSetDefaultDisk(ULONG driveNumber);                           // 1 = A:
APIRET DosQueryCurrentDisk(PULONG driveNumber, PULONG logicalDrives);  // bit 0 = A: mapped
APIRET DosSetCurrentDir(PCSZ path);
// The current directory of a drive (0 = the current drive) without drive and leading
// backslash: "" for the root, "OS2\DLL" below it. *length is the buffer's size on entry and
// the size needed (NUL included) after ERROR_BUFFER_OVERFLOW.
APIRET DosQueryCurrentDir(ULONG driveNumber, PBYTE buffer, PULONG length);

// Searches. "*" matches any run of characters, "?" one character (or none at the end of a
// name or before its dot), "*.*" every name; letters match in either case. An entry is found
// when its hidden, system and directory attributes are all allowed by the mask and it carries
// every MUST_HAVE_ attribute; read-only and archived entries are always allowed. HDIR_SYSTEM
// restarts the calling thread's own search each time (each thread has one, so the two threads
// of the program never disturb each other's listing); HDIR_CREATE makes a new handle. A search
// lists what the directory held when it started: "." and ".." first (never at a drive's root),
// then the entries in the file system's own order. One entry per call; *count is 1 on success.
// The result buffer needs room for the fixed part of FILEFINDBUF3 and the name.
APIRET DosFindFirst(PCSZ specification, PHDIR handle, ULONG attributeMask, PVOID result,
                    ULONG resultLength, PULONG count, ULONG infoLevel);
APIRET DosFindNext(HDIR handle, PVOID result, ULONG resultLength, PULONG count);
APIRET DosFindClose(HDIR handle);

// Reading ahead. PrefetchSearch starts reading the listing of a full specification
// ("X:\dir\*.*") on a thread of its own, so that one directory is read while the caller works
// on another. The next DosFindFirst of exactly that specification, on any thread, takes the
// listing instead of reading again, unless the directory changed since it was read (its
// modification or change time moved): then it reads it again, so a search never lists less
// than a search started at that moment would. One read-ahead is kept; a new one replaces it,
// and DropPrefetchedSearch ends one that is no longer wanted.
void PrefetchSearch(PCSZ specification);
void DropPrefetchedSearch();

// Copies a file (data, permissions, times, extended attributes), a symbolic link as a link,
// or a directory tree to a new name. The target appears whole or not at all.
APIRET DosCopy(PCSZ source, PCSZ target, ULONG options);
// Renames or moves; never replaces an existing target (answers ERROR_ACCESS_DENIED).
APIRET DosMove(PCSZ oldName, PCSZ newName);
APIRET DosDelete(PCSZ name);

// What a copy saw of its source, so that a move removes the source only while it is still
// what was copied: its device and inode, its size and the times of its last changes of data
// and of status. QueryEntryStamp never follows a link; answers 0, 2 or the codes of
// resolving the path.
struct EntryStamp {
  unsigned long long device = 0, inode = 0, size = 0;
  long long modifiedNs = 0, changedNs = 0;
};
APIRET QueryEntryStamp(PCSZ path, EntryStamp& stamp);
bool SameEntryStamp(const EntryStamp& a, const EntryStamp& b);
APIRET DosCreateDir(PCSZ name, PVOID extendedAttributes);
APIRET DosDeleteDir(PCSZ name);

// The status of a path; a symbolic link answers for itself (marked as a directory when it
// points to one). A zero date and time in DosSetPathInfo leaves that time unchanged, and so
// does a date and time equal to what DosQueryPathInfo reports.
APIRET DosQueryPathInfo(PCSZ path, ULONG infoLevel, PVOID info, ULONG infoLength);
APIRET DosSetPathInfo(PCSZ path, ULONG infoLevel, PVOID info, ULONG infoLength, ULONG options);

// FSIL_ALLOC measures the file system of the drive's current directory (see QueryPathSpace
// for a given directory). FSIL_VOLSER reads the drive table's label; DosSetFSInfo with
// FSIL_VOLSER writes it to drives.ini in the program's home as "X.Label" (made when missing,
// every other line kept) and never touches the drive's file system: a letter the table does not
// map answers ERROR_INVALID_DRIVE, a mapped one whose directory is missing ERROR_NOT_READY, a
// label of more than 11 characters ERROR_LABEL_TOO_LONG. An empty label removes the entry.
APIRET DosQueryFSInfo(ULONG driveNumber, ULONG infoLevel, PVOID info, ULONG infoLength);
APIRET DosSetFSInfo(ULONG driveNumber, ULONG infoLevel, PVOID info, ULONG infoLength);

// Applies a copy or rename pattern ("*.bak", "?x*") to a name. metaLevel must be 1.
APIRET DosEditName(ULONG metaLevel, PCSZ source, PCSZ edit, PBYTE target, ULONG targetLength);

APIRET DosOpen(PCSZ fileName, PHFILE file, PULONG action, ULONG initialSize, ULONG attributes,
               ULONG openFlags, ULONG openMode, PVOID extendedAttributes);
APIRET DosRead(HFILE file, PVOID buffer, ULONG length, PULONG bytesRead);
APIRET DosWrite(HFILE file, const void* buffer, ULONG length, PULONG bytesWritten);
APIRET DosClose(HFILE file);

APIRET DosQueryAppType(PCSZ programName, PULONG flags);
APIRET DosBeep(ULONG frequency, ULONG duration);
// EXLST_ADD registers a handler, run once at the end of the process (after main returns or
// exit is called), in ascending order of bits 8-15 of the order code. A handler may call
// DosExitList(EXLST_EXIT, 0) to say it is done; returning does the same.
APIRET DosExitList(ULONG orderCode, PFNEXITLIST handler);
APIRET DosSleep(ULONG milliseconds);

// ---------------------------------------------------------------------------------------------
// What the rest of Korvane needs beyond the services.

namespace korvane::platform {

struct DriveInfo {
  char letter = 0;     // 'A'..'Z'
  std::string root;    // host directory; empty when the letter is not mapped
  std::string label;   // from the drive table; may be empty
  bool ready = false;  // mapped, and its directory exists
};

// The drive table. Drive numbers are 1 = A: to 26 = Z:.
DriveInfo QueryDrive(ULONG driveNumber);
std::vector<DriveInfo> MappedDrives();  // mapped letters in order
// Reads the table again from KORVANE_DRIVES, drives.ini or the default. Every drive's current
// directory goes back to its root, except that the drive holding the process's working
// directory becomes the current drive with that directory current (as at first use).
void ReloadDriveTable();
// What the table's source held that could not be used, one clear text per fault (an entry of
// KORVANE_DRIVES, a line or key of drives.ini), and a last one when no drive is mapped at all.
// Empty when the table was read whole.
std::vector<std::string> DriveTableFaults();
// The whole table in the form of KORVANE_DRIVES, for programs started from here; every root
// is carried, a ";" in one escaped, and an empty table stays empty.
std::string DriveTableForChildren();

// The program's home, where Korvex.ini and drives.ini live (host path): KORVANE_HOME when set
// (a relative one taken from the current directory); for an installed copy (executable in
// PREFIX/bin, documentation in PREFIX/share/korvane) the user's $XDG_CONFIG_HOME/korvane, else
// ~/.config/korvane; else the executable's directory.
std::string ProgramHomeHostDir();
// Where Korvex.Inf and Korvex.Rev are: PREFIX/share/korvane for an installed copy, else the
// program's home.
std::string DocumentHostDir();
// Makes the home usable before anything is read or written there: a relative KORVANE_HOME is
// made absolute (in the environment too), an installed copy's settings folder is created.
// Answers an empty text, or what is wrong (a KORVANE_HOME that is no directory, a folder that
// cannot be made), in which case the program must not go on to write anywhere.
std::string PrepareProgramHome();
// The executable's own path as a drive path (D:\korvane\korvane), or HOME\korvane when the
// home is KORVANE_HOME or a user's settings folder; this is where the program's directory is
// derived from.
std::string ProgramPathAsDrivePath();

// Literal names. A drive path reads ":" after a first letter as a drive, "\" and "/" as
// separators, "*" and "?" as wildcards of a search, and a name that is not there as written
// without regard to case. A Linux name may hold any byte but "/" and NUL, so a name taken from
// a listing and passed on as it stands can mean another entry ("s:victim" is drive S:'s
// "victim"). The literal form names exactly one entry, whatever bytes its name holds. Every
// service that takes a path (DosCopy, DosMove, DosDelete, DosDeleteDir, DosCreateDir,
// DosQueryPathInfo, DosSetPathInfo, DosFindFirst, DosSetCurrentDir, DosOpen, DosQueryAppType,
// DosEditName's source, HostPathFromDrivePath) takes the name after the mark byte for byte:
// no drive, no separators, no wildcards, no case-blind match. An entry that is not there under
// exactly that name is missing (ERROR_FILE_NOT_FOUND for a source; a target is made under
// exactly that name). An empty name, or one holding "/", answers ERROR_INVALID_NAME; a name
// longer than the file system allows answers ERROR_FILENAME_EXCED_RANGE; nothing is touched
// then. "." and ".." keep their meaning (the directory itself, its parent).
//
// LiteralName: a bare entry of the current directory of the current drive.
// LiteralPath: an entry of a directory given as a drive path ("D:\dir", "D:\", "\dir", or
// another literal form, so LiteralPath(LiteralPath(dir, "a\b"), "c:d") names dir/a\b/c:d).
// The forms are for the services only; show the plain name to the user.
std::string LiteralName(const std::string& name);
std::string LiteralPath(const std::string& directory, const std::string& name);

// DosCopy that also says what the copy of a regular file is: made is filled as a search of
// the target's directory would now find it (under the target's name). For anything else
// copied (a link, a directory tree, a special file), or on a failure, made.cchName is 0.
// A caller that shows the copy in a list needs no search of its own then.
APIRET CopyTellingWhatWasMade(PCSZ source, PCSZ target, ULONG options, FILEFINDBUF3& made);

// Moves like DosMove, but an existing target is replaced (the answer Yes to the overwrite
// question). A file replaces a file in one rename where both are on one file system, so the
// target is never missing; otherwise (a directory, or a target of the other kind) the old
// target is moved aside to a hidden name beside it and removed only once the new entry has the
// name and that is on the disk; a failure gives the old target its name back. Across file
// systems the new entry is copied whole first, as DosMove does. Answers as DosMove, and 32 for
// two names of one file, 87 when the target directory holds the source (or the source the
// target), 16 when the target is a directory the program shows.
APIRET MoveReplacing(PCSZ oldName, PCSZ newName);

// Whether target (a drive path, which need not exist) is the directory tree directory itself or
// lies anywhere below it, compared by device and inode along the target's parents on the disk,
// so that links and other drive letters naming the same directory are seen through. A link
// named as directory holds no tree (it is copied as a link). Ask before a directory copy or
// move; DosCopy and DosMove refuse such a target with 87 themselves. Answers 0, 2, 3, ...
APIRET QueryInsideTree(PCSZ directory, PCSZ target, bool& inside);

// The directories the program shows (one slot per panel, 0 to 7; nullptr or "" clears a
// slot). DosDeleteDir answers 16 for a shown directory (also named through another drive
// letter or a link) and for a drive's root; any other directory can be removed, whatever
// drive has it current. Answers 0, 87 for a slot out of range, or the code of resolving the
// directory (the slot is then left as it was).
APIRET SetShownDirectory(ULONG slot, PCSZ directory);

// The components of a path split at any of the separators, with empty and "." components
// dropped and each ".." taking the one before it away, never climbing above the start.
std::vector<std::string> CleanComponents(std::string_view path, std::string_view separators);

// Drive path -> host path ("\dir" and bare names resolve against the current drive and
// directory; each component not found as written is matched without regard to case). A
// missing last component is kept as written. Answers 0, 2, 3, 15, 21, 206.
APIRET HostPathFromDrivePath(const std::string& drivePath, std::string& hostPath);
// Host path -> drive path through the drive with the longest matching root; empty when no
// drive holds the path.
std::string DrivePathFromHostPath(const std::string& hostPath);

// The 64-bit space of a drive in bytes.
APIRET QueryDriveSpace(ULONG driveNumber, ULONGLONG& totalBytes, ULONGLONG& freeBytes);
// The space of the file system that holds a directory (a drive path such as a panel's "D:\dir";
// one drive can span several file systems), as DosQueryFSInfo's FSIL_ALLOC and in bytes.
// Answers 0, 3 (missing), or the codes of resolving the path.
APIRET QueryPathSpace(PCSZ directory, FSALLOCATE& allocation, ULONGLONG& totalBytes,
                      ULONGLONG& freeBytes);

// Decides a host program's type as DosQueryAppType does.
APIRET QueryAppTypeOfHostPath(const std::string& hostPath, ULONG& flags);

// Whether a name matches a search specification by the rules of DosFindFirst.
bool MatchSearchPattern(const std::string& pattern, const std::string& name);

// Packing of local times, as used in every FDATE and FTIME here.
void PackTime(long long unixSeconds, FDATE& date, FTIME& time);
long long UnpackTime(FDATE date, FTIME time);  // local time back to seconds since 1970
USHORT DateAsUShort(FDATE date);
USHORT TimeAsUShort(FTIME time);

namespace testing {
// Called between the chunks of a file copy (and once before a copy is committed); tests use
// it to make a source vanish or a disk fill half-way. Pass nullptr to remove it.
void SetCopyChunkHook(void (*hook)(void* context), void* context);
// Called by a search by pattern after it read the directory's names and before it asks for
// their metadata; tests use it to make an entry vanish in between. Pass nullptr to remove it.
void SetListingHook(void (*hook)(void* context), void* context);
}  // namespace testing

}  // namespace korvane::platform
