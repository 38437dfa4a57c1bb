// The profile format and its escape rule.
//
// A value (or key, or application name) is written as it is wherever it can stand in a text
// file that people edit: printable ASCII and valid UTF-8 stay as they are, backslashes
// included, so "C:\xbase\", "D:\x41\tmp" and "C:\x86\" are written and read exactly as
// typed. A byte that cannot stand as it is (a control byte 01-1F, 7F, or a byte 80-FF that is
// not part of valid UTF-8) is written as \x{HH}: a backslash, "x", an opening brace, two
// hexadecimal digits and a closing brace. Keys and application names also write "=", and a
// leading ";" or "[", that way, since those would be misread there.
//
// Reading turns \x{HH} back into its byte only when HH names a byte that the writer escapes:
// 01-1F, 7F, 80-FF, or one of "=" ";" "[" and the backslash. Anything else, "\x{41}" or the
// NUL of "\x{00}" among it, is kept as it stands. The writer escapes a backslash as \x{5C}
// only where the text after it would otherwise be read as such an escape, so every value the
// writer is given reads back byte for byte, and a person who types a path never has to think of
// escapes: braces after "\x" are not what paths or switches are made of.
//
// The settings file stores the archivers' identifying bytes through this format, in a form of
// its own that older files also use (config/settingsfile.cpp); the profile keeps that text as
// it stands.
#include "platform/profilefile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

constexpr std::string_view kTemporarySuffix = ".kvtmp";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence of two or more bytes at text[i], or 0. Overlong forms,
// surrogates and code points past U+10FFFF are not valid: an editor would not keep them.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// Bytes that the writer escapes somewhere, and so the only ones an escape may name.
bool EscapedByte(int byte) {
  return (byte >= 0x01 && byte < 0x20) || byte >= 0x7F || byte == '=' || byte == ';' ||
         byte == '[' || byte == '\\';
}

// The byte of the escape \x{HH} at text[i], or -1 when there is none there.
int EscapeAt(std::string_view text, size_t i) {
  if (i + 5 >= text.size() || text[i] != '\\' || text[i + 1] != 'x' || text[i + 2] != '{' ||
      text[i + 5] != '}')
    return -1;
  const int high = HexDigit(text[i + 3]), low = HexDigit(text[i + 4]);
  if (high < 0 || low < 0) return -1;
  const int byte = high * 16 + low;
  return EscapedByte(byte) ? byte : -1;
}

bool LooksLikeEscape(std::string_view text, size_t i) { return EscapeAt(text, i) >= 0; }

void AppendEscaped(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789ABCDEF";
  out += "\\x{";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
  out += '}';
}

// The escaping shared by values, keys and application names; `special` names the bytes that the
// particular field must also escape.
std::string Escape(std::string_view raw, std::string_view special, bool escapeFirst) {
  std::string out;
  out.reserve(raw.size() + raw.size() / 8);
  for (size_t i = 0; i < raw.size();) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20 || c == 0x7F) {
      AppendEscaped(out, c);
      ++i;
    } else if (c < 0x80) {
      bool mustEscape = special.find(static_cast<char>(c)) != std::string_view::npos ||
                        (escapeFirst && i == 0 && (c == ';' || c == '[')) ||
                        LooksLikeEscape(raw, i);
      if (mustEscape) {
        AppendEscaped(out, c);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
    } else if (size_t length = Utf8SequenceLength(raw, i)) {
      out.append(raw.substr(i, length));
      i += length;
    } else {
      AppendEscaped(out, c);
      ++i;
    }
  }
  return out;
}

bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Saving writes a hidden temporary beside the profile whose name carries the writer's process
// id, so that a later Save can tell a temporary left by a killed writer from one that a live
// writer is still filling.
std::string TemporaryName(std::string_view profileName) {
  static std::atomic<unsigned> counter{0};
  unsigned stir =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF);
  return "." + std::string(profileName) + "." + std::to_string(getpid()) + "-" +
         std::to_string(stir ^ (counter.fetch_add(1) * 2654435761u)) +
         std::string(kTemporarySuffix);
}

void SplitPath(const std::string& path, std::string& dir, std::string& name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// Removes temporaries of Save that no living process is writing any more.
void RemoveStaleTemporaries(const std::string& dir, const std::string& profileName) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::string prefix = "." + profileName + ".";
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (!ProfileFile::IsSaveTemporary(profileName, name)) continue;
    std::string_view rest = name.substr(prefix.size());
    long pid = std::strtol(std::string(rest.substr(0, rest.find('-'))).c_str(), nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
    unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int ReadAll(const std::string& path, std::string& out, bool& missing) {
  missing = false;
  // Opened without blocking, so that a FIFO put where the profile should be cannot hang the
  // reader; only a regular file is read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) {
      missing = true;
      return 0;
    }
    return errno;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return err;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return 0;
}

}  // namespace

std::string ProfileFile::EscapeValue(std::string_view raw) { return Escape(raw, "", false); }

std::string ProfileFile::EscapeKey(std::string_view raw) { return Escape(raw, "=", true); }

std::string ProfileFile::Unescape(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (const int byte = EscapeAt(text, i); byte >= 0) {
      out += static_cast<char>(byte);
      i += 5;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool ProfileFile::IsSaveTemporary(std::string_view profileName, std::string_view fileName) {
  size_t prefixLength = profileName.size() + 2;
  return fileName.size() > prefixLength + kTemporarySuffix.size() && fileName[0] == '.' &&
         fileName.substr(1, profileName.size()) == profileName &&
         fileName[profileName.size() + 1] == '.' &&
         fileName.substr(fileName.size() - kTemporarySuffix.size()) == kTemporarySuffix;
}

ProfileFile::Application* ProfileFile::FindApp(std::string_view app) {
  auto found = appIndex_.find(app);
  return found == appIndex_.end() ? nullptr : &apps_[found->second];
}

const ProfileFile::Application* ProfileFile::FindApp(std::string_view app) const {
  auto found = appIndex_.find(app);
  return found == appIndex_.end() ? nullptr : &apps_[found->second];
}

void ProfileFile::Clear() {
  apps_.clear();
  appIndex_.clear();
  tail_.clear();
  byteOrderMark_ = false;
}

void ProfileFile::Put(std::string_view app, std::string_view key, std::string_view value,
                      std::vector<std::string>* before) {
  Application* a = FindApp(app);
  if (!a) {
    appIndex_.emplace(std::string(app), apps_.size());
    apps_.push_back(Application{std::string(app), {}, true, {}, {}});
    a = &apps_.back();
  }
  auto found = a->index.find(key);
  if (found != a->index.end()) {
    a->keys[found->second].value.assign(value);
    return;
  }
  a->index.emplace(std::string(key), a->keys.size());
  Entry entry{std::string(key), std::string(value), {}};
  if (before) entry.before.swap(*before);
  a->keys.push_back(std::move(entry));
}

void ProfileFile::KeepLinesAfter(size_t app, size_t key, std::vector<std::string> lines) {
  if (lines.empty()) return;
  std::vector<std::string>* next = &tail_;
  if (key != std::string::npos && key + 1 < apps_[app].keys.size()) {
    next = &apps_[app].keys[key + 1].before;
  } else if (app + 1 < apps_.size()) {
    next = &apps_[app + 1].before;
  }
  next->insert(next->begin(), std::make_move_iterator(lines.begin()),
               std::make_move_iterator(lines.end()));
}

void ProfileFile::Reindex() {
  appIndex_.clear();
  for (size_t i = 0; i < apps_.size(); ++i) appIndex_.emplace(apps_[i].name, i);
}

std::optional<std::string> ProfileFile::Get(std::string_view app, std::string_view key) const {
  if (const Application* a = FindApp(app)) {
    auto found = a->index.find(key);
    if (found != a->index.end()) return a->keys[found->second].value;
  }
  return std::nullopt;
}

bool ProfileFile::Set(std::string_view app, std::string_view key, std::string_view value) {
  if (app.empty() || key.empty() || HoldsNul(app) || HoldsNul(key) || HoldsNul(value)) {
    return false;
  }
  Put(app, key, value);
  return true;
}

bool ProfileFile::Remove(std::string_view app, std::string_view key) {
  auto foundApp = appIndex_.find(app);
  if (foundApp == appIndex_.end()) return false;
  const size_t i = foundApp->second;
  Application& a = apps_[i];
  auto found = a.index.find(key);
  if (found == a.index.end()) return false;
  const size_t k = found->second;
  if (a.keys.size() == 1) return RemoveApp(app);
  KeepLinesAfter(i, k, std::move(a.keys[k].before));
  a.keys.erase(a.keys.begin() + static_cast<std::ptrdiff_t>(k));
  a.index.clear();
  for (size_t n = 0; n < a.keys.size(); ++n) a.index.emplace(a.keys[n].key, n);
  return true;
}

bool ProfileFile::RemoveApp(std::string_view app) {
  auto found = appIndex_.find(app);
  if (found == appIndex_.end()) return false;
  const size_t i = found->second;
  // The application's own lines go, with the blank lines that set its header off; the other
  // kept lines in it stay where they stood.
  std::vector<std::string> kept = std::move(apps_[i].before);
  while (!kept.empty() && (kept.back().empty() || kept.back() == "\r")) kept.pop_back();
  for (Entry& entry : apps_[i].keys) {
    kept.insert(kept.end(), std::make_move_iterator(entry.before.begin()),
                std::make_move_iterator(entry.before.end()));
  }
  KeepLinesAfter(i, std::string::npos, std::move(kept));
  apps_.erase(apps_.begin() + static_cast<std::ptrdiff_t>(i));
  Reindex();
  return true;
}

std::vector<std::string> ProfileFile::Apps() const {
  std::vector<std::string> names;
  names.reserve(apps_.size());
  for (const auto& a : apps_) names.push_back(a.name);
  return names;
}

std::vector<std::string> ProfileFile::Keys(std::string_view app) const {
  std::vector<std::string> names;
  if (const Application* a = FindApp(app)) {
    names.reserve(a->keys.size());
    for (const auto& entry : a->keys) names.push_back(entry.key);
  }
  return names;
}

std::string ProfileFile::Serialize() const {
  std::string out;
  if (byteOrderMark_) out += "\xEF\xBB\xBF";
  const auto keep = [&out](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      out += line;
      out += '\n';
    }
  };
  for (const Application& a : apps_) {
    keep(a.before);
    // A new application is set off from what stands before it by a blank line.
    if (a.setOff && !out.empty() && out != "\xEF\xBB\xBF") out += '\n';
    // The header ends at the line's last "]", so a "]" inside the name needs no escape.
    out += '[';
    out += Escape(a.name, "", false);
    out += "]\n";
    for (const Entry& entry : a.keys) {
      keep(entry.before);
      out += EscapeKey(entry.key);
      out += '=';
      out += EscapeValue(entry.value);
      out += '\n';
    }
  }
  keep(tail_);
  return out;
}

ProfileFile ProfileFile::Parse(std::string_view text) {
  ProfileFile profile;
  std::string current;
  bool inApp = false;
  std::vector<std::string> pending;  // kept lines waiting for the key or header they precede
  size_t pos = 0;
  // Some editors put a byte-order mark before the first line; it would hide the first header.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    pos = 3;
    profile.byteOrderMark_ = true;
  }
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    std::string_view line = raw;
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A raw NUL means the file was damaged; nothing on such a line can be trusted.
    if (line.empty() || line.front() == ';' || HoldsNul(line)) {
      pending.emplace_back(raw);
      continue;
    }
    if (line.front() == '[') {
      // Blanks after the closing bracket are forgiven: a header holds nothing they could
      // belong to. A damaged header ends the application before it, so that the keys after
      // it are not filed under the wrong name; it and its lines are kept as they stand.
      std::string_view header = line;
      while (header.size() > 1 && (header.back() == ' ' || header.back() == '\t')) {
        header.remove_suffix(1);
      }
      inApp = false;
      if (header.size() >= 2 && header.back() == ']') {
        current = Unescape(header.substr(1, header.size() - 2));
        inApp = !current.empty();
      }
      // A damaged header and a repeated one are kept as lines: the repeated one still
      // stands before the keys it continues, so they read back under it.
      if (!inApp || profile.FindApp(current)) {
        pending.emplace_back(raw);
      } else {
        profile.appIndex_.emplace(current, profile.apps_.size());
        profile.apps_.push_back(Application{current, std::move(pending), false, {}, {}});
        pending.clear();
      }
      continue;
    }
    size_t equals = line.find('=');
    if (!inApp || equals == std::string_view::npos || equals == 0) {
      pending.emplace_back(raw);
      continue;
    }
    profile.Put(current, Unescape(line.substr(0, equals)), Unescape(line.substr(equals + 1)),
                &pending);
  }
  profile.tail_ = std::move(pending);
  return profile;
}

int ProfileFile::Load(const std::string& hostPath) {
  std::string text;
  bool missing = false;
  if (int err = ReadAll(hostPath, text, missing)) return err;
  *this = Parse(text);
  return 0;
}

int ProfileFile::Save(const std::string& hostPath) const {
  // Replace the file a symbolic link points to, not the link.
  std::string target = hostPath;
  struct stat st;
  bool exists = false;
  if (lstat(hostPath.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(hostPath.c_str(), resolved)) {
        target = resolved;
      } else if (errno != ENOENT) {
        return errno;
      } else {
        // A dangling link: write where it points.
        char link[PATH_MAX];
        ssize_t n = readlink(hostPath.c_str(), link, sizeof link - 1);
        if (n < 0) return errno;
        link[n] = '\0';
        std::string dir, name;
        SplitPath(hostPath, dir, name);
        target = link[0] == '/' ? std::string(link) : dir + "/" + link;
      }
    }
    if (stat(target.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      exists = true;
    }
  } else if (errno != ENOENT) {
    return errno;
  }

  std::string dir, name;
  SplitPath(target, dir, name);
  if (name.empty()) return EISDIR;
  RemoveStaleTemporaries(dir, name);

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = dir + "/" + TemporaryName(name);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;

  const auto fail = [&](int err) {
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    return err;
  };
  if (exists) {
    if (fchmod(fd, st.st_mode & 07777) != 0) return fail(errno);
    // Only a privileged writer can keep another owner; anyone else already is the owner.
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) return fail(errno);
  }
  if (int err = WriteAll(fd, Serialize())) return fail(err);
  if (fsync(fd) != 0) return fail(errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

  // The rename itself must reach the disk before the save counts as done.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return 0;
}

}  // namespace korvane::platform
