// What the files of the services share among themselves; not for the rest of the program.
#pragma once

#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvane::platform::internal {

// How a failure of a host call is read. Copy, move and attribute changes keep code 5 for the
// one case the program asks about (the target exists), so their other refusals become 65.
enum class ErrnoUse {
  General,
  Transfer,   // copy, move, set-info: EACCES and EPERM are not "the target exists"
  Directory,  // a directory of the path is missing or is not a directory: 3
};

// The one place where errno becomes a result code.
APIRET ResultFromErrno(int error, ErrnoUse use = ErrnoUse::General);

// An open directory (O_PATH) shared by the services that name entries in it.
struct DirectoryHandle {
  int fd = -1;
  DirectoryHandle() = default;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  ~DirectoryHandle();
};

// A drive path taken apart and found on disk.
struct ResolvedPath {
  int drive = 0;                        // 0 = A:
  std::vector<std::string> components;  // below the drive's root, in the case found on disk
  std::string host;                     // the full host path
  std::string parentHost;               // host path of the directory holding the last component
  std::string name;                     // the last component as found (or as written if missing)
  std::string written;                  // the last component as the caller wrote it
  std::string driveRoot;                // host directory of the drive
  bool exists = false;                  // the last component exists (a dangling link exists)
  bool isRoot = false;                  // the path is the drive's root
  struct stat status {};                // lstat of the last component when it exists
  // Where the *at calls find the entry: a held descriptor of its directory and its name for
  // literal names, else AT_FDCWD and the full host path.
  std::shared_ptr<const DirectoryHandle> directory;
  int at = AT_FDCWD;
  std::string leaf;
};

// A path the path-taking calls reach the resolved entry by, however long its host path:
// through the held directory's descriptor where there is one.
std::string EntryPath(const ResolvedPath& resolved);
// The same for a name in an open directory.
std::string PathAt(int directoryFd, const std::string& name);

// The directory a drive path names ("" = the current directory), open, with its place. Kept
// for the directories used last, so that naming many entries of one directory costs one look
// at the disk each, not one per component. The current directory's descriptor is the one
// made current; any other is opened again when its directory was removed, and followed when
// it was renamed. The services forget what they themselves rename or remove. Answers 0, 3 or
// the codes of resolving the path.
struct OpenedDirectory {
  std::shared_ptr<const DirectoryHandle> handle;
  std::string host;
  std::string driveRoot;
  int drive = 0;
  std::vector<std::string> components;
};
APIRET OpenDirectory(const std::string& directory, OpenedDirectory& out);
// Drops what is kept of a directory and everything below it, after the services changed it.
void ForgetDirectories(const std::string& host);
void ForgetAllDirectories();
// Keeps the directory just made current (descriptor and place) as the current directory's.
void KeepCurrentDirectory(const OpenedDirectory& opened);

// The current drive's current directory as kept, without looking at the disk; false when the
// drive has no directory.
bool CurrentDirectory(int& drive, std::string& root, std::vector<std::string>& components);

// Resolves a drive path. The directories on the way must exist (else 3); the last component
// may be missing, then exists is false. Answers 0, 3, 5, 15, 21, 123 (an empty or impossible
// literal name), 206.
APIRET ResolvePath(const char* drivePath, ResolvedPath& out);

// Takes a literal form (see LiteralPath) apart into its directory part (empty: the current
// directory) and its name; false when the path is not one.
bool SplitLiteral(const std::string& path, std::string& directory, std::string& name);
// Resolves the literal name in the directory part, matching the name exactly.
APIRET ResolveLiteral(const std::string& directory, const std::string& name, ResolvedPath& out);

// Host path of a drive's root plus components.
std::string JoinHost(const std::string& root, const std::vector<std::string>& components);

// Makes a drive's current directory (the components below its root) and mirrors the current
// drive's into the process.
APIRET SetCurrentDirectory(int drive, const std::vector<std::string>& components);

// Whether a host directory is the current directory of some drive.
bool IsSomeCurrentDirectory(const std::string& host);

// Whether the directory tree (a directory's status) is the directory host names or one of
// its parents on the disk; host need not exist (its nearest existing parent counts).
bool DirectoryHolds(const struct stat& tree, const std::string& host);

// Whether a host directory is one the program said it shows (SetShownDirectory).
constexpr int kShownSlots = 8;
bool IsShownDirectory(const std::string& host);
// The same for a directory known by its status.
bool IsShownDirectory(const struct stat& status);

// Whether a host directory is the root of a mapped drive.
bool IsDriveRoot(const std::string& host);

// Label in the drive table, and writing it into drives.ini.
std::string DriveLabel(int drive);
APIRET StoreDriveLabel(int drive, const std::string& label);
std::string DriveRoot(int drive);

// Attributes of an entry as the program sees them.
struct EntryFacts {
  struct stat own {};    // lstat
  struct stat shown {};  // what size and times come from (the target of a working link)
  bool isLink = false;
  ULONG attributes = 0;
};
APIRET ReadEntry(const std::string& host, const std::string& name, EntryFacts& facts);
// With resolved, the path host was resolved from: the stored attributes are then read relative
// to its directory's descriptor, which costs no walk through host.
APIRET ReadEntryFromStat(const std::string& host, const std::string& name, const struct stat& own,
                         EntryFacts& facts, const ResolvedPath* resolved = nullptr);

// A dot-name (but "." and ".."): shown hidden whatever its stored attributes say.
bool NameIsHidden(const std::string& name);

// The stored attributes (hidden, system, archived) of user.DOSATTRIB; 0 where there are none.
ULONG ReadStoredAttributes(const std::string& host);
// The raw value of user.DOSATTRIB of name in the open directory dirFd (whose path is
// directory) into value (room for size bytes): its length, or -1 with errno set.
ssize_t ReadStoredAttributeAt(int dirFd, const std::string& directory, const std::string& name,
                              char* value, size_t size);
// The same from the extended attribute named name with the value of length bytes: 0 for any
// other attribute.
ULONG StoredAttributesOf(const char* name, const char* value, size_t length);
// Writes them (removes the attribute for 0). Answers 0 or an errno; ENOTSUP is 0.
int WriteStoredAttributes(const std::string& host, ULONG attributes);

// The hook of korvane::platform::testing.
void RunCopyChunkHook();

// Case-insensitive comparison of names, ASCII letters only, as the program compares them.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);
bool HasWildcards(const std::string& text);

// Last component of a drive path and the part before it (with its trailing separator).
void SplitLastComponent(const std::string& path, std::string& directory, std::string& name);

}  // namespace korvane::platform::internal

namespace korvane::platform::internal {

// directory + "/" + name, without doubling the slash of the root.
std::string Join(const std::string& directory, const std::string& name);

// The smallest name in byte order that equals component without regard to case, or empty.
APIRET FindNameIgnoringCase(const std::string& directory, const std::string& component,
                            std::string& best);
// Keeps the case index right across the services' own changes to a directory.
void NoteEntryAdded(const std::string& directory, const std::string& name);
void NoteDirectoryChanged(const std::string& directory);

// A hidden name for a temporary entry, unique in this process and unlikely elsewhere.
std::string TemporaryName();

// Copies the bytes of an open file into another, keeping holes: a reflink where the file
// system has them, else copy_file_range, else a large read/write buffer. Answers 0, 112 or
// another code; 32 when the source shrank while being copied (its callers check growth).
// What a file system cannot do (clone, copy ranges) is learned at its first refusal.
APIRET CopyFileData(int source, int target, const struct stat& status);

// Copies the extended attributes; a failure to carry a user attribute answers 282 unless
// ignoreFailures is set. Failures of other name spaces are always ignored.
// Whether a new unnamed copy can be made with its final permissions mode at once: the creation
// mask keeps them, and the owner may write, since writing the extended attributes of a file
// its owner cannot write is refused. Otherwise it is made for the owner alone (0600) and given
// mode at the end.
bool FinalModeAtCreation(mode_t mode);

// device is the source's file system: one that cannot list attributes at all is not asked
// again for its other files.
// carried, when given, gets the stored attributes the target was given.
APIRET CopyExtendedAttributes(int source, int target, bool ignoreFailures, dev_t device,
                              ULONG* carried = nullptr);

// The source entries a tree copy took, by identity (device, inode), with the status they had
// when they were copied.
using CopiedEntries = std::map<std::pair<dev_t, ino_t>, struct stat>;

// Whether an entry is still what was copied: the same inode and, but for directories (whose
// contents are checked one by one), the same size, modification and change times.
bool UnchangedSinceCopy(const CopiedEntries& copied, const struct stat& now);
// Whether everything below the entry host (and the entry itself) is still what was copied,
// with nothing added.
bool TreeUnchangedSinceCopy(const std::string& host, const CopiedEntries& copied);

struct TreeCopyOptions {
  bool preserveOwner = false;
  bool ignoreAttributeFailures = true;
  CopiedEntries* copied = nullptr;  // when set, filled with every source entry copied
};
// Copies the entry source (a directory tree, file, link or special file, never following
// links) to the new name target, which must not exist. A directory tree containing another
// mount answers 108. On failure the caller removes what was made.
APIRET CopyEntry(const std::string& source, const std::string& target,
                 const TreeCopyOptions& options);

// Removes an entry and, for a directory, everything below it; links are removed, never
// followed, even when a directory is swapped for a link during the walk. With only given,
// entries not in it, or changed since they were copied, are left where they are (with the
// directories that hold them) and answer 32. Goes on after failures and answers the first.
APIRET RemoveEntry(const std::string& host, const CopiedEntries* only = nullptr);

// Gives a finished temporary entry its name in the same directory without replacing anything:
// renameat2 with RENAME_NOREPLACE, else a hard link, else a checked rename. 5 when the name
// exists.
APIRET RenameNoReplace(const std::string& from, const std::string& to, bool isDirectory);

}  // namespace korvane::platform::internal
