// Attributes, packed dates and the status of a path.
#include "platform/dosinternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace korvane::platform {
namespace {

using internal::ErrnoUse;
using internal::ResultFromErrno;

// Hidden, system and archived are kept in the attribute Samba also uses, as the text "0xNN".
constexpr const char* kAttributeName = "user.DOSATTRIB";
// This mask is applied both on reading and on writing, so read-only and directory bits never come
// from the stored text; they follow from the file's mode and type.
constexpr ULONG kStoredBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

}  // namespace

namespace {
void PackTimeUncached(long long unixSeconds, FDATE& date, FTIME& time);
}  // namespace

void PackTime(long long unixSeconds, FDATE& date, FTIME& time) {
  // Entries written together share their second; the last conversion of this thread is kept
  // for them. It is tied to the time zone it was made in, so a change of zone is never missed.
  struct Converted {
    long long seconds = 0;
    // Null until the first conversion, which marks the cache as empty. The zone names are compared
    // by pointer, not by their text.
    const char* zone = nullptr;
    const char* summerZone = nullptr;
    long offset = 0;
    FDATE date{};
    FTIME time{};
  };
  thread_local Converted last;
  if (last.zone != nullptr && last.seconds == unixSeconds && last.zone == tzname[0] &&
      last.summerZone == tzname[1] && last.offset == timezone) {
    date = last.date;
    time = last.time;
    return;
  }
  // The conversion runs before the zone variables are copied, so the cache key holds them as they
  // stand after it.
  PackTimeUncached(unixSeconds, date, time);
  last = Converted{unixSeconds, tzname[0], tzname[1], timezone, date, time};
}

namespace {
// Converts to local time and clamps to what the packed form can hold: the year is counted from
// 1980 in seven bits, which ends at 2107. Seconds are halved, so 13:45:31 is kept as 15 and reads
// back as 13:45:30.
void PackTimeUncached(long long unixSeconds, FDATE& date, FTIME& time) {
  time_t seconds = static_cast<time_t>(unixSeconds);
  struct tm local {};
  // tm_year counts from 1900, so below 80 is before 1980. Such times, and those localtime_r cannot
  // convert, become 1 January 1980, 00:00:00.
  if (!localtime_r(&seconds, &local) || local.tm_year < 80) {
    date = FDATE{1, 1, 0};
    time = FTIME{0, 0, 0};
    return;
  }
  // 80 + 127 stands for 2107; anything later becomes 31 December 2107, 23:59:58.
  if (local.tm_year > 80 + 127) {
    date = FDATE{31, 12, 127};
    time = FTIME{29, 59, 23};
    return;
  }
  date.day = static_cast<USHORT>(local.tm_mday);
  date.month = static_cast<USHORT>(local.tm_mon + 1);
  date.year = static_cast<USHORT>(local.tm_year - 80);
  time.twosecs = static_cast<USHORT>(local.tm_sec / 2);
  time.minutes = static_cast<USHORT>(local.tm_min);
  time.hours = static_cast<USHORT>(local.tm_hour);
}

}  // namespace

// The reverse of PackTime for times in its range, to the even second. The fields are read as local
// time.
long long UnpackTime(FDATE date, FTIME time) {
  struct tm local {};
  local.tm_year = date.year + 80;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = time.hours;
  local.tm_min = time.minutes;
  local.tm_sec = time.twosecs * 2;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  return static_cast<long long>(mktime(&local));
}

// Day in bits 0 to 4, month in 5 to 8, year from bit 9: 15 March 2024 is 15 + 3 * 32 + 44 * 512 =
// 22639.
USHORT DateAsUShort(FDATE date) {
  return static_cast<USHORT>(date.day | (date.month << 5) | (date.year << 9));
}

// Double seconds in bits 0 to 4, minutes in 5 to 10, hours from bit 11: 13:45:30 is 15 + 45 * 32 +
// 13 * 2048 = 28079.
USHORT TimeAsUShort(FTIME time) {
  return static_cast<USHORT>(time.twosecs | (time.minutes << 5) | (time.hours << 11));
}

namespace internal {

// The directory's own entries "." and ".." start with a dot but do not count as hidden.
bool NameIsHidden(const std::string& name) {
  return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

ULONG ReadStoredAttributes(const std::string& host) {
  char value[32];
  // The l form reads the entry itself, not a link's target. A missing attribute, a failed call or
  // a value too long for the buffer all count as no stored bits.
  ssize_t length = lgetxattr(host.c_str(), kAttributeName, value, sizeof value - 1);
  if (length <= 0) return 0;
  return StoredAttributesOf(kAttributeName, value, static_cast<size_t>(length));
}

// Takes any attribute name, and yields 0 for a foreign name, an empty or overlong value, or text
// that does not start with "0x".
ULONG StoredAttributesOf(const char* name, const char* value, size_t length) {
  if (std::strcmp(name, kAttributeName) != 0) return 0;
  char text[32];
  if (length == 0 || length >= sizeof text) return 0;
  // The value comes with a length and need not end in a zero byte, so it is copied and terminated
  // before the string functions see it.
  std::memcpy(text, value, length);
  text[length] = 0;
  if (std::strncmp(text, "0x", 2) != 0) return 0;
  return static_cast<ULONG>(std::strtoul(text + 2, nullptr, 16)) & kStoredBits;
}

// Returns 0 or an errno value, not an APIRET; the caller translates it.
int WriteStoredAttributes(const std::string& host, ULONG attributes) {
  attributes &= kStoredBits;
  int result;
  if (attributes == 0) {
    result = lremovexattr(host.c_str(), kAttributeName);
    // With no bits left the attribute is removed, and finding none to remove is already the wanted
    // state.
    if (result != 0 && errno == ENODATA) return 0;
  } else {
    char value[8];
    std::snprintf(value, sizeof value, "0x%02X", static_cast<unsigned>(attributes));
    // The terminating zero is stored too, so "0x22" takes five bytes; StoredAttributesOf stops
    // reading at it.
    result = lsetxattr(host.c_str(), kAttributeName, value, std::strlen(value) + 1, 0);
  }
  if (result == 0) return 0;
  int error = errno;
  // Where the file system keeps no such attributes there is nothing to store them in.
  if (error == ENOTSUP || error == EOPNOTSUPP) return 0;
  return error;
}

// The stored attributes of an entry named relative to its directory's descriptor.
ULONG StoredAttributesAt(const ResolvedPath& resolved) {
  char value[32];
  const ssize_t length = ReadStoredAttributeAt(resolved.at, resolved.parentHost, resolved.leaf,
                                               value, sizeof value - 1);
  if (length <= 0) return 0;
  return StoredAttributesOf(kAttributeName, value, static_cast<size_t>(length));
}

// Turns a stat the caller already has into EntryFacts. own stays the entry itself, while shown
// becomes a link's target, so a link to a directory gets FILE_DIRECTORY and the target's size and
// times. The hidden bit can come from the leading dot or from the stored attribute.
APIRET ReadEntryFromStat(const std::string& host, const std::string& name, const struct stat& own,
                         EntryFacts& facts, const ResolvedPath* resolved) {
  facts.own = own;
  facts.shown = own;
  facts.isLink = S_ISLNK(own.st_mode);
  ULONG attributes = 0;
  bool directory = S_ISDIR(own.st_mode);
  if (facts.isLink) {
    struct stat target;
    // For a link whose target cannot be reached, shown stays the link's own status and the entry
    // counts as no directory.
    if (stat(host.c_str(), &target) == 0) {
      facts.shown = target;
      directory = S_ISDIR(target.st_mode);
    }
  } else if (!(own.st_mode & S_IWUSR)) {
    // Only the owner's write bit decides; group and others play no part, and a link is never shown
    // as read-only.
    attributes |= FILE_READONLY;
  }
  if (directory) attributes |= FILE_DIRECTORY;
  if (NameIsHidden(name)) attributes |= FILE_HIDDEN;
  // Links cannot carry user attributes on Linux, so they are not asked.
  if (!facts.isLink)
    attributes |= resolved && resolved->at != AT_FDCWD ? StoredAttributesAt(*resolved)
                                                       : ReadStoredAttributes(host);
  facts.attributes = attributes;
  return NO_ERROR;
}

APIRET ReadEntry(const std::string& host, const std::string& name, EntryFacts& facts) {
  struct stat own;
  if (lstat(host.c_str(), &own) != 0) return ResultFromErrno(errno);
  return ReadEntryFromStat(host, name, own, facts);
}

}  // namespace internal
}  // namespace korvane::platform

using namespace korvane::platform;
using internal::ErrnoUse;
using internal::ResultFromErrno;

namespace {

void FillStatus(const internal::EntryFacts& facts, FILESTATUS3& status) {
  // Clears the fields that are not filled in below.
  std::memset(&status, 0, sizeof status);
  const struct stat& shown = facts.shown;
  // struct stat has no creation time, so the last write time is given for both.
  PackTime(shown.st_mtime, status.fdateCreation, status.ftimeCreation);
  PackTime(shown.st_atime, status.fdateLastAccess, status.ftimeLastAccess);
  PackTime(shown.st_mtime, status.fdateLastWrite, status.ftimeLastWrite);
  bool directory = facts.attributes & FILE_DIRECTORY;
  status.cbFile = directory ? 0 : static_cast<ULONGLONG>(shown.st_size);
  // st_blocks counts units of 512 bytes: a file of 5000 bytes that occupies 16 blocks shows 8192
  // allocated.
  status.cbFileAlloc = directory ? 0 : static_cast<ULONGLONG>(shown.st_blocks) * 512;
  status.attrFile = facts.attributes;
}

// Compares at the two-second step of the packed form, so times that differ only below it count as
// the same.
bool SamePacked(FDATE a, FTIME b, FDATE c, FTIME d) {
  return DateAsUShort(a) == DateAsUShort(c) && TimeAsUShort(b) == TimeAsUShort(d);
}

// DosSetPathInfo takes a date and time that are both zero as leave this time alone.
bool IsZero(FDATE date, FTIME time) { return DateAsUShort(date) == 0 && TimeAsUShort(time) == 0; }

}  // namespace

APIRET QueryEntryStamp(PCSZ path, EntryStamp& stamp) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(path, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_FILE_NOT_FOUND;
  const struct stat& status = resolved.status;
  stamp.device = static_cast<unsigned long long>(status.st_dev);
  stamp.inode = static_cast<unsigned long long>(status.st_ino);
  stamp.size = static_cast<unsigned long long>(status.st_size);
  // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
  stamp.modifiedNs =
      static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
  // The change time also moves when a file is rewritten and its modification time is then set
  // back, which size and modifiedNs alone would miss.
  stamp.changedNs =
      static_cast<long long>(status.st_ctim.tv_sec) * 1000000000LL + status.st_ctim.tv_nsec;
  return NO_ERROR;
}

bool SameEntryStamp(const EntryStamp& a, const EntryStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

APIRET DosQueryPathInfo(PCSZ path, ULONG infoLevel, PVOID info, ULONG infoLength) {
  if (infoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!info || infoLength < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(path, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_FILE_NOT_FOUND;
  internal::EntryFacts facts;
  rc = internal::ReadEntryFromStat(internal::EntryPath(resolved), resolved.name, resolved.status,
                                   facts, &resolved);
  if (rc != NO_ERROR) return rc;
  // The caller's buffer is written only here, so it is untouched after any error.
  FillStatus(facts, *static_cast<FILESTATUS3*>(info));
  return NO_ERROR;
}

// Changes only what differs from the present state, in a fixed order: permissions, stored
// attributes, then times. The steps are not undone, so a failure in a later one leaves the earlier
// ones in place. The creation time and the sizes in the status are not used.
APIRET DosSetPathInfo(PCSZ path, ULONG infoLevel, PVOID info, ULONG infoLength, ULONG options) {
  if (infoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!info || infoLength < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  const FILESTATUS3& wanted = *static_cast<const FILESTATUS3*>(info);
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(path, resolved);
  if (rc != NO_ERROR) return rc;
  if (!resolved.exists) return ERROR_FILE_NOT_FOUND;
  internal::EntryFacts facts;
  const std::string entry = internal::EntryPath(resolved);
  rc = internal::ReadEntryFromStat(entry, resolved.name, resolved.status, facts, &resolved);
  if (rc != NO_ERROR) return rc;
  FILESTATUS3 current;
  // Taken before anything is changed, because the wanted times are compared with what a query
  // would show now.
  FillStatus(facts, current);

  // Times: only those that differ from what a query shows are written, so writing back a
  // status that was read (as the attributes dialog does) keeps the exact times on disk.
  struct timespec times[2];
  // UTIME_OMIT tells utimensat to leave that time alone; it stays in place unless a block below
  // replaces it.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_nsec = UTIME_OMIT;
  if (!IsZero(wanted.fdateLastAccess, wanted.ftimeLastAccess) &&
      !SamePacked(wanted.fdateLastAccess, wanted.ftimeLastAccess, current.fdateLastAccess,
                  current.ftimeLastAccess)) {
    times[0].tv_sec =
        static_cast<time_t>(UnpackTime(wanted.fdateLastAccess, wanted.ftimeLastAccess));
    times[0].tv_nsec = 0;
  }
  if (!IsZero(wanted.fdateLastWrite, wanted.ftimeLastWrite) &&
      !SamePacked(wanted.fdateLastWrite, wanted.ftimeLastWrite, current.fdateLastWrite,
                  current.ftimeLastWrite)) {
    times[1].tv_sec = static_cast<time_t>(UnpackTime(wanted.fdateLastWrite, wanted.ftimeLastWrite));
    times[1].tv_nsec = 0;
  }

  ULONG attributes = wanted.attrFile;
  if (facts.isLink) {
    // A link has no permissions or stored attributes of its own to change; asking to make
    // it read-only or to mark it is refused rather than written through to its target.
    ULONG settable = FILE_READONLY | FILE_SYSTEM | FILE_ARCHIVED;
    // Only a difference in these three bits is refused, so a link's status can be written back as
    // it was read.
    if ((attributes & settable) != (facts.attributes & settable)) return ERROR_PERMISSION_DENIED;
  } else {
    bool readOnly = attributes & FILE_READONLY;
    mode_t mode = facts.own.st_mode & 07777;
    // Read-only takes away all three write bits, but lifting it gives back only the owner's: 0664
    // becomes 0444 and then 0644. A mode that already fits is left alone.
    mode_t newMode =
        readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (newMode != mode && chmod(entry.c_str(), newMode) != 0)
      return ResultFromErrno(errno, ErrnoUse::Transfer);
    // A leading dot already hides a name; only the other bits need storing then.
    ULONG stored = attributes & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    // Clearing FILE_HIDDEN on such a name has no lasting effect, as NameIsHidden sets it again on
    // the next query.
    if (!resolved.name.empty() && resolved.name[0] == '.') stored &= ~FILE_HIDDEN;
    if (stored != internal::ReadStoredAttributes(entry)) {
      int error = internal::WriteStoredAttributes(entry, stored);
      if (error != 0) return ResultFromErrno(error, ErrnoUse::Transfer);
    }
  }
  if ((times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) &&
      utimensat(resolved.at, resolved.leaf.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    return ResultFromErrno(errno, ErrnoUse::Transfer);
  return NO_ERROR;
}
