// Replacing an existing target only once its replacement is in place.
#include "ops/replace.h"

#include <atomic>
#include <string>

#include "ops/entrynames.h"
#include "ops/operation.h"

namespace {

bool IsDirectory(const FILESTATUS3& status) { return (status.attrFile & FILE_DIRECTORY) != 0; }

// A hidden name that no entry is likely to have; a taken one is simply tried again, since the
// moves here never replace.
std::string NextFreeName() {
  static std::atomic<unsigned> counter{0};
  return ".korvane-rename-" + std::to_string(++counter);
}

}  // namespace

APIRET CopyFileOver(const std::string& source, const std::string& target, bool replace,
                    FILEFINDBUF3& made) {
  const ULONG flags = DCPY_FAILEAS | (replace ? DCPY_EXISTING : 0);
  auto copy = [&] {
    return korvane::platform::CopyTellingWhatWasMade(source.c_str(), target.c_str(), flags, made);
  };
  APIRET rc = copy();
  if (rc != ERROR_ACCESS_DENIED || !replace) return rc;
  // A read-only target refuses the copy: it loses its attributes for this copy only.
  FILESTATUS3 old;
  if (DosQueryPathInfo(target.c_str(), FIL_STANDARD, &old, sizeof old) != NO_ERROR ||
      IsDirectory(old) || old.attrFile == 0)
    return rc;
  FILESTATUS3 cleared = old;
  cleared.attrFile = 0;
  if (SetPathStatus(target.c_str(), cleared) != NO_ERROR) return rc;
  rc = copy();
  if (rc != NO_ERROR) SetPathStatus(target.c_str(), old);
  return rc;
}

APIRET MoveToFreeName(const std::string& directory, const std::string& name,
                      std::string& freeName) {
  const std::string from = directory.empty() ? EntryPath(name) : EntryPath(directory, name);
  APIRET rc = ERROR_ACCESS_DENIED;
  for (int attempt = 0; attempt < 100 && rc == ERROR_ACCESS_DENIED; ++attempt) {
    freeName = NextFreeName();
    const std::string to = directory.empty() ? EntryPath(freeName) : EntryPath(directory, freeName);
    rc = DosMove(from.c_str(), to.c_str());
  }
  return rc;
}

APIRET MoveOver(const std::string& source, const std::string& targetDirectory,
                const std::string& name) {
  const std::string target = EntryPath(targetDirectory, name);
  APIRET rc = DosMove(source.c_str(), target.c_str());
  if (rc != ERROR_ACCESS_DENIED) return rc;
  // Yes to "The file already exists!" replaces a file by a file and a directory by a
  // directory; a target of the other kind keeps its place and the question stays.
  FILESTATUS3 from, to;
  if (DosQueryPathInfo(source.c_str(), FIL_STANDARD, &from, sizeof from) != NO_ERROR ||
      DosQueryPathInfo(target.c_str(), FIL_STANDARD, &to, sizeof to) != NO_ERROR ||
      IsDirectory(from) != IsDirectory(to))
    return rc;
  return korvane::platform::MoveReplacing(source.c_str(), target.c_str());
}

bool LeadsIntoItself(const std::string& source, const std::string& target) {
  bool inside = false;
  return korvane::platform::QueryInsideTree(source.c_str(), target.c_str(), inside) == NO_ERROR &&
         inside;
}
