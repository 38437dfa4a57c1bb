// Reading the drive table from KORVANE_DRIVES or drives.ini, with a clear word for every entry
// that cannot be used, and writing it back in the variable's form for started programs.
#include "platform/drivetable.h"

#include <cctype>
#include <cstdlib>

namespace korvane::platform::internal {
namespace {

// Builds a table of host directories indexed by drive letter, from a one-line list or from an ini
// text, and turns a list of drives back into the one-line form. Both readers fill the same
// DriveTableSource: a usable directory goes into roots, an unusable entry adds a sentence to
// faults, and reading goes on, so one bad entry does not cost the others. Both expand a leading
// "~" first and only then demand an absolute path. The escaping in WriteDrivesVariable and the
// unescaping in ReadDrivesVariable are a pair and must change together.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Blanks and tabs go from both ends, a carriage return only from the right, where a CRLF line
// leaves it.
std::string Trim(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return std::string(text.substr(start, end - start));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "X.Path" or "x.label" written in any case: which letter and which field, or 0.
char DriveKeyLetter(std::string_view key, std::string_view field) {
  // The length test comes first, so key[0] and key[1] exist; with the field "Path" only
  // six-character keys such as "c.path" get past it.
  if (key.size() != field.size() + 2 || !IsLetter(key[0]) || key[1] != '.') return 0;
  return EqualsIgnoringCase(key.substr(2), field) ? key[0] : 0;
}

// Only "~" alone or before a slash is expanded; "~name/x" stays as written and then fails the
// callers' test for a leading slash.
std::string ExpandHome(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (path == "~" || path.rfind("~/", 0) == 0) return (home ? home : "") + path.substr(1);
  return path;
}

}  // namespace

// Entries are split at ";"; "\;" stands for a ";" inside a directory and "\\" for a backslash
// before one. An empty entry (";;", a ";" at the end) is no fault.
void ReadDrivesVariable(std::string_view text, DriveTableSource& table) {
  table.intended = true;
  // One empty item is there from the start, so items.back() is valid for the first character.
  std::vector<std::string> items(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // Before any other character, or at the very end, a backslash is kept as it is:
    // "C=/a\;b;D=/x\y" gives the items "C=/a;b" and "D=/x\y".
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ';' || text[i + 1] == '\\')) {
      items.back() += text[++i];
    } else if (text[i] == ';') {
      items.emplace_back();
    } else {
      items.back() += text[i];
    }
  }
  for (const std::string& item : items) {
    if (Trim(item).empty()) continue;
    const std::string quoted = "KORVANE_DRIVES entry \"" + item + "\"";
    // The first "=" divides the entry, so a directory may hold further ones: "C=/a=b" gives
    // "/a=b".
    size_t equals = item.find('=');
    if (equals == std::string::npos) {
      table.faults.push_back(quoted + " has no \"=\" (entries are written C=/path)");
      continue;
    }
    std::string letter = Trim(item.substr(0, equals));
    if (letter.empty()) {
      table.faults.push_back(quoted + " names no drive letter");
      continue;
    }
    if (letter.size() != 1 || !IsLetter(letter[0])) {
      table.faults.push_back(quoted + ": \"" + letter + "\" is not a drive letter A to Z");
      continue;
    }
    // The directory is not trimmed, unlike the letter: " C =/data" is accepted, while "C= /data"
    // begins with a blank and is reported as not absolute.
    std::string root = ExpandHome(item.substr(equals + 1));
    const int drive = std::toupper(static_cast<unsigned char>(letter[0])) - 'A';
    if (root.empty()) {
      table.faults.push_back(quoted + " gives drive " + static_cast<char>('A' + drive) +
                             ": no directory");
    } else if (root[0] != '/') {
      table.faults.push_back(quoted + ": the directory of " + static_cast<char>('A' + drive) +
                             ": must be an absolute path");
    } else {
      // A later usable entry for the same letter replaces the earlier one without a fault.
      table.roots[drive] = root;
    }
  }
}

void ReadDrivesIni(const std::string& path, std::string_view text, const ProfileFile& ini,
                   DriveTableSource& table) {
  const std::string where = "drives.ini (" + path + ")";
  // The profile gives the values; the lines themselves say what it could not read.
  bool inDrives = false;
  size_t pos = 0;
  // A UTF-8 byte order mark would otherwise stick to the first line and hide a "[Drives]" header
  // there.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    // Without a final newline, end is text.size() and pos passes it by one, which ends the loop.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trim(line).empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      line = Trim(line);
      const bool whole = line.size() >= 2 && line.back() == ']';
      const std::string name = whole ? line.substr(1, line.size() - 2) : std::string();
      // Any other header ends the section, a misspelled or unclosed one too, so drive keys below
      // "[drives]" are reported as standing outside.
      inDrives = whole && name == "Drives";
      if (!whole) {
        table.faults.push_back(where + ": the header \"" + line + "\" has no closing \"]\"");
      } else if (!inDrives && EqualsIgnoringCase(name, "Drives")) {
        table.faults.push_back(where + ": the header \"" + line + "\" is written [Drives]");
      }
      continue;
    }
    size_t equals = line.find('=');
    // The key is not trimmed: "C.Path =/x" has the key "C.Path " with a blank, which is no drive
    // key.
    const std::string key = equals == std::string::npos ? line : line.substr(0, equals);
    const bool pathKey = DriveKeyLetter(key, "Path") != 0;
    const bool driveKey = pathKey || DriveKeyLetter(key, "Label") != 0;
    // Set before the section and spelling checks, so a path key that ends up as a fault still
    // counts as an intended table.
    if (pathKey) table.intended = true;
    if (!inDrives) {
      if (driveKey)
        table.faults.push_back(where + ": \"" + line +
                               "\" stands outside the [Drives] section and is not read");
      continue;
    }
    if (equals == std::string::npos) {
      table.faults.push_back(where + ": the line \"" + line + "\" is not a key=value line");
    } else if (!driveKey) {
      table.faults.push_back(where + ": the key \"" + key +
                             "\" is not read (drive keys are C.Path and C.Label, A to Z)");
    } else if (!IsLetter(key[0]) || !std::isupper(static_cast<unsigned char>(key[0])) ||
               (key.compare(1, std::string::npos, ".Path") != 0 &&
                key.compare(1, std::string::npos, ".Label") != 0)) {
      // The spelling to use is built from the key itself: "c.PATH" is reported as written
      // "C.Path".
      std::string written(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
      written += pathKey ? ".Path" : ".Label";
      table.faults.push_back(where + ": the key \"" + key + "\" is not read (it is written " +
                             written + ")");
    }
  }
  for (int d = 0; d < kDriveCount; ++d) {
    const std::string key = std::string(1, static_cast<char>('A' + d)) + ".Path";
    // A missing key leaves the drive unmapped without a word; a key with an empty value becomes a
    // fault below.
    std::optional<std::string> value = ini.Get("Drives", key);
    if (!value) continue;
    table.intended = true;
    std::string root = ExpandHome(*value);
    if (root.empty()) {
      table.faults.push_back(where + ": " + key + " is empty");
    } else if (root[0] != '/') {
      table.faults.push_back(where + ": " + key + "=" + *value + " is not an absolute path");
    } else {
      table.roots[d] = root;
    }
  }
}

std::string WriteDrivesVariable(const std::vector<std::pair<char, std::string>>& drives) {
  std::string table;
  for (const auto& [letter, root] : drives) {
    if (!table.empty()) table += ';';
    table += letter;
    table += '=';
    for (size_t i = 0; i < root.size(); ++i) {
      const char c = root[i];
      // A backslash is doubled only where it would read as an escape.
      const bool beforeSpecial =
          c == '\\' && (i + 1 == root.size() || root[i + 1] == ';' || root[i + 1] == '\\');
      // The root "/a;b\" is written as "/a\;b\\"; were its last backslash single, it would escape
      // the ";" that starts the next entry.
      if (c == ';' || beforeSpecial) table += '\\';
      table += c;
    }
  }
  return table;
}

}  // namespace korvane::platform::internal
