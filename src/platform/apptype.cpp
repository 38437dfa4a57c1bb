// What kind of program a file is: a text program, a graphical one, or one for DOS or Windows
// that needs an emulator. Decided from the file's first bytes, never by running it.
#include "platform/dosinternal.h"
#include "platform/programs.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using korvane::platform::internal::ResultFromErrno;

std::string LowerExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

bool ReadAt(int fd, off_t offset, void* buffer, size_t length) {
  return pread(fd, buffer, length, offset) == static_cast<ssize_t>(length);
}

// Libraries whose presence makes a program graphical.
bool IsGraphicalLibrary(const std::string& name) {
  static const char* const prefixes[] = {
      "libX11.", "libxcb.", "libwayland-client.", "libgtk-", "libgdk-", "libQt",
      "libSDL2", "libSDL-", "libglfw.",           "libfltk", "libwx_",  "libEGL.",
      "libGL."};
  for (const char* prefix : prefixes)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// The DT_NEEDED names of an ELF file of the host's byte order.
template <typename Ehdr, typename Phdr, typename Dyn>
std::vector<std::string> NeededLibraries(int fd) {
  std::vector<std::string> needed;
  Ehdr header;
  if (!ReadAt(fd, 0, &header, sizeof header) || header.e_phentsize != sizeof(Phdr)) return needed;
  std::vector<Phdr> programs(header.e_phnum);
  if (programs.empty() || !ReadAt(fd, static_cast<off_t>(header.e_phoff), programs.data(),
                                  programs.size() * sizeof(Phdr)))
    return needed;
  auto fileOffset = [&](unsigned long long address, off_t& offset) {
    for (const Phdr& p : programs)
      if (p.p_type == PT_LOAD && address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz) {
        offset = static_cast<off_t>(p.p_offset + (address - p.p_vaddr));
        return true;
      }
    return false;
  };
  for (const Phdr& p : programs) {
    if (p.p_type != PT_DYNAMIC || p.p_filesz > (1u << 20)) continue;
    std::vector<Dyn> dynamic(p.p_filesz / sizeof(Dyn));
    if (!ReadAt(fd, static_cast<off_t>(p.p_offset), dynamic.data(), dynamic.size() * sizeof(Dyn)))
      return needed;
    unsigned long long table = 0;
    for (const Dyn& d : dynamic)
      if (d.d_tag == DT_STRTAB) table = d.d_un.d_ptr;
    off_t tableOffset;
    if (!table || !fileOffset(table, tableOffset)) return needed;
    for (const Dyn& d : dynamic) {
      if (d.d_tag != DT_NEEDED) continue;
      char name[256] = {};
      ssize_t got =
          pread(fd, name, sizeof name - 1, tableOffset + static_cast<off_t>(d.d_un.d_val));
      if (got > 0) needed.emplace_back(name);
    }
  }
  return needed;
}

}  // namespace

namespace korvane::platform {

APIRET QueryAppTypeOfHostPath(const std::string& hostPath, ULONG& flags) {
  struct stat status;
  if (stat(hostPath.c_str(), &status) != 0) return ResultFromErrno(errno);
  if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
  // Only a regular file can be a program. A pipe or a device is not opened at all: a pipe
  // without a writer would hold the caller forever, and a device could react to the read.
  if (!S_ISREG(status.st_mode)) return ERROR_BAD_EXE_FORMAT;
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return ERROR_BAD_EXE_FORMAT;  // replaced between looking and opening
  }
  unsigned char head[64] = {};
  ssize_t got = pread(fd, head, sizeof head, 0);
  std::string extension = LowerExtension(hostPath);
  bool executable = status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH);
  APIRET rc = NO_ERROR;
  flags = FAPPTYP_NOTSPEC;
  if (got >= 4 && std::memcmp(head, ELFMAG, SELFMAG) == 0 && executable) {
    std::vector<std::string> needed;
    if (head[EI_DATA] == (__BYTE_ORDER == __LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB)) {
      needed = head[EI_CLASS] == ELFCLASS64
                   ? NeededLibraries<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(fd)
                   : NeededLibraries<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(fd);
    }
    bool graphical = false;
    for (const std::string& library : needed) graphical = graphical || IsGraphicalLibrary(library);
    flags = (graphical ? FAPPTYP_WINDOWAPI : FAPPTYP_WINDOWCOMPAT) | FAPPTYP_32BIT;
  } else if (got >= 2 && head[0] == '#' && head[1] == '!' && executable) {
    flags = FAPPTYP_WINDOWCOMPAT | FAPPTYP_COMMANDFILE;
  } else if (got >= 2 &&
             ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) {
    // A DOS header; a newer header behind it says whose program it really is.
    flags = FAPPTYP_DOS;
    uint32_t newHeader = 0;
    char signature[4] = {};
    if (got >= 0x40) std::memcpy(&newHeader, head + 0x3C, sizeof newHeader);
    if (newHeader && pread(fd, signature, sizeof signature, newHeader) >= 2) {
      if ((ReadAt(fd, newHeader, signature, 4) && !std::memcmp(signature, "PE\0\0", 4)) ||
          !std::memcmp(signature, "NE", 2))
        flags = FAPPTYP_DOS | FAPPTYP_WINDOWS;
      else if (!std::memcmp(signature, "LX", 2) || !std::memcmp(signature, "LE", 2))
        rc = ERROR_BAD_EXE_FORMAT;  // a program of the original desktop: nothing runs it
    }
  } else if (extension == "com") {
    flags = FAPPTYP_DOS;
  } else if (extension == "bat") {
    flags = FAPPTYP_DOS | FAPPTYP_COMMANDFILE;
  } else if (extension == "cmd" || extension == "btm") {
    flags = FAPPTYP_WINDOWCOMPAT | FAPPTYP_COMMANDFILE;
  } else {
    rc = ERROR_BAD_EXE_FORMAT;
  }
  close(fd);
  return rc;
}

}  // namespace korvane::platform

// The same roles and the same search as the starter's, so that the type asked for before a
// start is the type of what the start runs.
APIRET DosQueryAppType(PCSZ programName, PULONG flags) {
  if (!programName || !flags || !*programName) return ERROR_INVALID_PARAMETER;
  return korvane::platform::QueryProgramType(programName, flags);
}
