// A profile: named applications, each holding named keys with byte-exact text values, kept in a
// file that people and other tools read and edit by hand.
//
// The file is plain text:
//
//   [application]
//   key=value
//
// The key is everything before the first "=", the value everything after it, blanks kept. Blank
// lines, lines beginning with ";" and any line that is neither a header nor a key line are
// skipped when reading, as are key lines before the first header. Bytes that would not survive a
// text editor (control characters, 0x7F, bytes that are not part of valid UTF-8) are written as
// \x{HH}, and so are a "=" inside a key and a leading ";" or "[" of a key; every other byte,
// backslashes included, stands as it is, so "C:\left" and "C:\xbase\" stay as typed. The rule
// in full is at the top of profilefile.cpp.
//
// Applications and keys keep the order in which they were first written; a new key goes after the
// last key of its application, a new application at the end. Keys and application names are
// case-sensitive. Values may hold any byte but NUL. A key written twice in a file takes the last
// value, at the place of its first appearance; a header written twice continues the application
// it names. Reading, writing and looking up take constant time per key, so a file of any size
// loads in time linear in its length.
//
// Save replaces the file atomically: the new text goes into a temporary file in the same
// directory, is flushed to disk and renamed over the old file, so a crash or a full disk leaves
// either the old file or the new one, whole. The class itself is not locked; callers that share
// one object between threads serialise their calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvane::platform {

class ProfileFile {
 public:
  // Reads a profile file. A missing file is an empty profile and a success. Returns 0 or the
  // errno of the failure; on failure the profile keeps what it held before.
  int Load(const std::string& hostPath);

  // Writes the profile atomically. Returns 0 or the errno of the failure; on failure the file
  // on disk is exactly as it was and no temporary file of this call remains. An existing file
  // keeps its permissions; a new one gets 0644 less the umask. A symbolic link is kept and the
  // file it points to is replaced.
  int Save(const std::string& hostPath) const;

  std::optional<std::string> Get(std::string_view app, std::string_view key) const;

  // Refuses (returns false) an empty application or key, and any text holding a NUL byte,
  // which the file cannot carry.
  bool Set(std::string_view app, std::string_view key, std::string_view value);

  // Removing the last key of an application removes the application too.
  bool Remove(std::string_view app, std::string_view key);
  bool RemoveApp(std::string_view app);

  std::vector<std::string> Apps() const;
  std::vector<std::string> Keys(std::string_view app) const;
  bool Empty() const { return apps_.empty(); }
  void Clear();

  // The file's text, and the profile a text describes; Load and Save use these.
  std::string Serialize() const;
  static ProfileFile Parse(std::string_view text);

  // The text a value, key or application name is written as, and its reading back.
  static std::string EscapeValue(std::string_view raw);
  static std::string EscapeKey(std::string_view raw);
  static std::string Unescape(std::string_view text);

  // Whether a file name in a profile's directory is a temporary file of Save.
  static bool IsSaveTemporary(std::string_view profileName, std::string_view fileName);

 private:
  // Lookups by a string_view without making a string first.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

  // A key with the kept lines (comments, blank lines, damaged ones) that stand before it.
  struct Entry {
    std::string key;
    std::string value;
    std::vector<std::string> before;
  };
  struct Application {
    std::string name;
    std::vector<std::string> before;  // kept lines in front of the header
    bool setOff = false;              // made here, not read: a blank line goes before it
    std::vector<Entry> keys;
    NameIndex index;  // key -> its place in keys
  };

  Application* FindApp(std::string_view app);
  const Application* FindApp(std::string_view app) const;
  void Put(std::string_view app, std::string_view key, std::string_view value,
           std::vector<std::string>* before = nullptr);
  // Hands kept lines on to whatever follows the given application's key (or the application
  // itself when key is npos), so they keep their place when that key or application goes.
  void KeepLinesAfter(size_t app, size_t key, std::vector<std::string> lines);
  void Reindex();

  std::vector<Application> apps_;
  NameIndex appIndex_;
  std::vector<std::string> tail_;  // kept lines after the last key of the file
  bool byteOrderMark_ = false;
};

}  // namespace korvane::platform
