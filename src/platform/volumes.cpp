// Free space and volume labels.
#include "platform/dosinternal.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

using namespace korvane::platform;

namespace {

// The drive number of the services (0 = current, 1 = A:) as an index, or -1.
int DriveIndex(ULONG driveNumber) {
  // Numbers run to 26 for Z:, so a valid drive yields an index from 0 to 25, and 27 or more yields
  // -1.
  if (driveNumber > 26) return -1;
  if (driveNumber == 0) {
    // Starting from 0 means that if the query leaves the variable unset, the result is -1, which
    // callers reject as an invalid drive.
    ULONG current = 0;
    DosQueryCurrentDisk(&current, nullptr);
    return static_cast<int>(current) - 1;
  }
  return static_cast<int>(driveNumber) - 1;
}

// The space is that of the drive's current directory, since one drive can span several file
// systems and the program asks right after making a panel's directory current.
APIRET StatDrive(int drive, struct statvfs& info) {
  // Index 2 gives "C:.", a path relative to that drive's current directory rather than its root.
  std::string path = std::string(1, static_cast<char>('A' + drive)) + ":.";
  std::string host;
  APIRET rc = HostPathFromDrivePath(path, host);
  if (rc != NO_ERROR) return rc;
  if (statvfs(host.c_str(), &info) != 0) {
    // When the current directory cannot be measured, for example because it was removed, the
    // drive's root is tried instead. The error returned is then the one from the root.
    std::string root = internal::DriveRoot(drive);
    if (statvfs(root.c_str(), &info) != 0) return internal::ResultFromErrno(errno);
  }
  return NO_ERROR;
}

void FillAllocation(const struct statvfs& space, FSALLOCATE& allocation) {
  allocation.idFileSystem = static_cast<ULONG>(space.f_fsid);
  // Block counts are in units of f_frsize; f_bsize stands in when a file system reports that as 0.
  ULONGLONG unit = space.f_frsize ? space.f_frsize : space.f_bsize;
  // Sector size times sectors per unit equals the block size in both branches: 4096 becomes 512
  // times 8, while a size that 512 does not divide is kept as one sector per unit.
  if (unit % 512 == 0) {
    allocation.cbSector = 512;
    allocation.cSectorUnit = unit / 512;
  } else {
    allocation.cbSector = unit;
    allocation.cSectorUnit = 1;
  }
  allocation.cUnit = space.f_blocks;
  // f_bavail leaves out blocks reserved for privileged processes, so it can be lower than the free
  // count.
  allocation.cUnitAvail = space.f_bavail;
}

}  // namespace

namespace korvane::platform {

// Both outputs are written only on success.
APIRET QueryDriveSpace(ULONG driveNumber, ULONGLONG& totalBytes, ULONGLONG& freeBytes) {
  int drive = DriveIndex(driveNumber);
  if (drive < 0) return ERROR_INVALID_DRIVE;
  struct statvfs info;
  APIRET rc = StatDrive(drive, info);
  if (rc != NO_ERROR) return rc;
  totalBytes = static_cast<ULONGLONG>(info.f_blocks) * info.f_frsize;
  freeBytes = static_cast<ULONGLONG>(info.f_bavail) * info.f_frsize;
  return NO_ERROR;
}

// Measures the file system holding the directory itself, with no fallback to the drive's root as
// StatDrive has.
APIRET QueryPathSpace(PCSZ directory, FSALLOCATE& allocation, ULONGLONG& totalBytes,
                      ULONGLONG& freeBytes) {
  internal::ResolvedPath resolved;
  APIRET rc = internal::ResolvePath(directory, resolved);
  if (rc != NO_ERROR) return rc;
  // Resolving can succeed for a path that does not exist, so existence is tested separately.
  if (!resolved.exists) return ERROR_PATH_NOT_FOUND;
  struct statvfs space;
  if (statvfs(resolved.host.c_str(), &space) != 0)
    return internal::ResultFromErrno(errno, internal::ErrnoUse::Directory);
  FillAllocation(space, allocation);
  totalBytes = static_cast<ULONGLONG>(space.f_blocks) * space.f_frsize;
  freeBytes = static_cast<ULONGLONG>(space.f_bavail) * space.f_frsize;
  return NO_ERROR;
}

}  // namespace korvane::platform

APIRET DosQueryFSInfo(ULONG driveNumber, ULONG infoLevel, PVOID info, ULONG infoLength) {
  int drive = DriveIndex(driveNumber);
  if (drive < 0) return ERROR_INVALID_DRIVE;
  if (!info) return ERROR_INVALID_PARAMETER;
  if (infoLevel == FSIL_ALLOC) {
    if (infoLength < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
    struct statvfs space;
    APIRET rc = StatDrive(drive, space);
    if (rc != NO_ERROR) return rc;
    FillAllocation(space, *static_cast<FSALLOCATE*>(info));
    return NO_ERROR;
  }
  if (infoLevel == FSIL_VOLSER) {
    if (infoLength < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
    // The index goes back to a service number, which is never 0 here, so the current drive is not
    // looked up again.
    DriveInfo drives = QueryDrive(static_cast<ULONG>(drive + 1));
    if (!drives.ready) return drives.root.empty() ? ERROR_NOT_READY : ERROR_NOT_READY;
    FSINFO& volume = *static_cast<FSINFO*>(info);
    std::memset(&volume, 0, sizeof volume);
    std::string label = drives.label.substr(0, 11);
    volume.vol.cch = static_cast<BYTE>(label.size());
    // The extra byte copies the terminating NUL, at most 12 bytes for an 11-character label.
    std::memcpy(volume.vol.szVolLabel, label.c_str(), label.size() + 1);
    return NO_ERROR;
  }
  return ERROR_INVALID_LEVEL;
}

APIRET DosSetFSInfo(ULONG driveNumber, ULONG infoLevel, PVOID info, ULONG infoLength) {
  int drive = DriveIndex(driveNumber);
  if (drive < 0) return ERROR_INVALID_DRIVE;
  if (infoLevel != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
  if (!info || infoLength < 1) return ERROR_INVALID_PARAMETER;
  const VOLUMELABEL& volume = *static_cast<const VOLUMELABEL*>(info);
  if (volume.cch > 11) return ERROR_LABEL_TOO_LONG;
  // The buffer must hold the count byte plus the characters: a count of 5 needs 6 bytes.
  if (infoLength < 1u + volume.cch) return ERROR_INVALID_PARAMETER;
  std::string label(volume.szVolLabel, volume.cch);
  // A NUL inside the counted text ends the label early.
  if (label.find('\0') != std::string::npos) label.resize(label.find('\0'));
  // The label lives in the drive table, never on the file system: a letter the table does
  // not map has nowhere to keep one.
  DriveInfo entry = QueryDrive(static_cast<ULONG>(drive + 1));
  if (entry.root.empty()) return ERROR_INVALID_DRIVE;
  if (!entry.ready) return ERROR_NOT_READY;
  return internal::StoreDriveLabel(drive, label);
}
