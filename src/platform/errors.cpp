// Translation of host failures into the result codes the program knows.
#include "platform/dosinternal.h"

#include <cerrno>

namespace korvane::platform::internal {

APIRET ResultFromErrno(int error, ErrnoUse use) {
  switch (error) {
    case 0: return NO_ERROR;
    case ENOENT: return use == ErrnoUse::Directory ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return use == ErrnoUse::Transfer ? ERROR_PERMISSION_DENIED : ERROR_ACCESS_DENIED;
    case EEXIST:
    case ENOTEMPTY:
      // Only directory removal meets ENOTEMPTY; everywhere else an existing name is the
      // refusal the program turns into its overwrite question.
      return error == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : ERROR_ACCESS_DENIED;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_DRIVE_LOCKED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case ENOSYS: return ERROR_NOT_SUPPORTED;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return ERROR_NOT_READY;
    case EXDEV: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace korvane::platform::internal
