// Moving the settings record to and from the settings file Korvex.ini in the program's
// directory. Every value is text; one application name, the program's name, holds every key.
//
// Texts are stored as they are: the profile's own escape (platform/profilefile.cpp) touches
// only bytes that cannot stand in a text file, so paths typed by hand, "C:\xbase\" or
// "D:\x41\tmp", load as typed. The archivers' identifying bytes (A1_ID ... A5_ID) are a byte
// string and are stored in a form of their own: a byte 01-1F, 7F or 80-FF, and a backslash
// before "x" and two hexadecimal digits, as \xHH (upper-case digits when written, either case
// when read); every other byte as it is. The Zip ident is "PK\x03\x04", Arj's "`\xEA", as
// files written earlier already hold them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "pm/pm.h"
#include "programstate/globals.h"
#include "programstate/panel.h"

namespace {

// Opens the settings file for one load or save. A failure is reported once and the caller
// carries on: loads then see no keys, and writes go nowhere.
class SettingsFile {
 public:
  SettingsFile() {
    const std::string path = SettingsFilePath();
    ini_ = PrfOpenProfile(mainAnchor, path.c_str());
    if (ini_ == NULLHANDLE) ShowNotification(HWND_DESKTOP, "Unable to open INI file");
  }
  ~SettingsFile() {
    if (ini_ != NULLHANDLE) PrfCloseProfile(ini_);
  }
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  // A text key into a field of N characters; longer values are cut to the field.
  template <size_t N>
  void Text(const std::string& key, CHAR (&field)[N], PCSZ defaultValue) const {
    if (ini_ == NULLHANDLE ||
        PrfQueryProfileString(ini_, appName, key.c_str(), defaultValue, field, N) == 0) {
      std::snprintf(field, N, "%s", defaultValue);
    }
    field[N - 1] = '\0';
  }

  LONG Int(const std::string& key, LONG defaultValue) const {
    if (ini_ == NULLHANDLE) return defaultValue;
    return PrfQueryProfileInt(ini_, appName, key.c_str(), defaultValue);
  }

  void Write(const std::string& key, PCSZ value) const {
    if (ini_ != NULLHANDLE) PrfWriteProfileString(ini_, appName, key.c_str(), value);
  }
  void WriteNumber(const std::string& key, LONG value) const {
    Write(key, std::to_string(value).c_str());
  }
  void WriteFlag(const std::string& key, LONG flag) const { Write(key, flag == 1 ? "1" : "0"); }

 private:
  HINI ini_ = NULLHANDLE;
};

int HexDigit(CHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the ident escape \xHH at text[i], or -1.
int IdentEscapeAt(const std::string& text, size_t i) {
  if (i + 3 >= text.size() || text[i] != '\\' || text[i + 1] != 'x') return -1;
  const int high = HexDigit(text[i + 2]), low = HexDigit(text[i + 3]);
  if (high < 0 || low < 0 || high * 16 + low == 0) return -1;
  return high * 16 + low;
}

// A stored number: leading blanks, an optional sign, then decimal digits up to the first other
// character; a text without digits is 0.
LONG ParseNumber(PCSZ text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  LONGLONG value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    if (value > 0x80000000LL) value = 0x80000000LL;  // saturate instead of overflowing
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return static_cast<LONG>(value);
}

}  // namespace

std::string EncodeIdent(PCSZ bytes) {
  static const char digits[] = "0123456789ABCDEF";
  const std::string raw = bytes;
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    const bool escape = c < 0x20 || c >= 0x7F ||
                        (c == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x' &&
                         HexDigit(raw[i + 2]) >= 0 && HexDigit(raw[i + 3]) >= 0);
    if (escape) {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void DecodeIdent(const std::string& text, PSZ bytes, size_t size) {
  size_t n = 0;
  for (size_t i = 0; i < text.size() && n + 1 < size; ++i) {
    if (const int byte = IdentEscapeAt(text, i); byte >= 0) {
      bytes[n++] = static_cast<CHAR>(byte);
      i += 3;
    } else {
      bytes[n++] = text[i];
    }
  }
  bytes[n] = '\0';
}

namespace {

std::string Key(PCSZ prefix, int number, PCSZ suffix) {
  return std::string(prefix) + std::to_string(number) + suffix;
}

// The flags of a user function in the order the file holds them.
struct FlagKey {
  PCSZ suffix;
  LONG UserFunction::*field;
};
const FlagKey kUserFlags[] = {
    {".ReqSelection", &UserFunction::ReqSelection}, {".StartCMD", &UserFunction::StartCMD},
    {".ToFront", &UserFunction::ToFront},           {".Async", &UserFunction::Async},
    {".AlwaysAsync", &UserFunction::AlwaysAsync},   {".Multi", &UserFunction::Multi},
    {".CDtoTarget", &UserFunction::CDtoTarget},     {".Fullscreen", &UserFunction::Fullscreen},
    {".RereadSrc", &UserFunction::RereadSrc},       {".RereadTrgt", &UserFunction::RereadTrgt},
    {".ReqSource", &UserFunction::ReqSource},       {".ReqTarget", &UserFunction::ReqTarget},
};

// A stored count of 10000 (also the default when the key is missing) means "no count stored".
constexpr LONG kNoUserFunctionCount = 10000;

void LoadUserFunctions(const SettingsFile& file) {
  const LONG count = file.Int("UserFuncCount", kNoUserFunctionCount);
  settings.userFunctions.clear();
  if (count == kNoUserFunctionCount) {
    settings.userFunctionCount = 4;
    for (int row = 0; row < 4; ++row) settings.userFunctions.push_back(DefaultUserFunction(row));
    return;
  }
  settings.userFunctionCount = count;
  if (count <= 0) return;
  // A hand-edited count can be absurd; the table holds what the file could describe at most.
  constexpr LONG kMostUserFunctions = 4096;
  if (count > kMostUserFunctions) settings.userFunctionCount = kMostUserFunctions;
  settings.userFunctions.reserve(settings.userFunctionCount);
  for (int row = 0; row < settings.userFunctionCount; ++row) {
    UserFunction f = EmptyUserFunction();
    const UserFunction defaults = EmptyUserFunction();
    file.Text(Key("UserFunc.", row, ".Name"), f.Name, "");
    file.Text(Key("UserFunc.", row, ".CmdLine"), f.CmdLine, "");
    CHAR ext[256];
    file.Text(Key("UserFunc.", row, ".Ext"), ext, "");
    f.Ext = ext;
    f.extLength = static_cast<LONG>(f.Ext.size());
    for (const FlagKey& flag : kUserFlags)
      f.*flag.field = file.Int(Key("UserFunc.", row, flag.suffix), defaults.*flag.field);
    settings.userFunctions.push_back(std::move(f));
  }
}

void LoadPlacement(const SettingsFile& file) {
  struct {
    PCSZ key;
    LONG* field;
    LONG zeroDefault;  // what a text beginning with "0" gives, or -1: its value
  } const placement[] = {
      {"POSX", &settings.posX, -1},
      {"POSY", &settings.posY, -1},
      {"CX", &settings.width, 640},
      {"CY", &settings.height, 480},
  };
  for (const auto& p : placement) {
    CHAR text[32];
    file.Text(p.key, text, "0");
    *p.field = text[0] == '0' && p.zeroDefault >= 0 ? p.zeroDefault : ParseNumber(text);
  }
}

void LoadArchivers(const SettingsFile& file) {
  for (int k = 1; k <= kArchivers; ++k) {
    const ArchiverDef d = DefaultArchiver(k - 1);
    ArchiverDef& a = settings.archivers[k - 1];
    file.Text(Key("A", k, "_A"), a.archiveCmd, d.archiveCmd);
    file.Text(Key("A", k, "_AS"), a.archiveSwitches, d.archiveSwitches);
    file.Text(Key("A", k, "_E"), a.extractCmd, d.extractCmd);
    file.Text(Key("A", k, "_ES"), a.extractSwitches, d.extractSwitches);
    file.Text(Key("A", k, "_L"), a.listCmd, d.listCmd);
    file.Text(Key("A", k, "_LS"), a.listSwitches, d.listSwitches);
    file.Text(Key("A", k, "_NAME"), a.name, d.name);
    a.identOffset = file.Int(Key("A", k, "_IDOFFS"), d.identOffset);
    // Room for every byte of the field written as an escape.
    CHAR ident[4 * sizeof a.ident];
    file.Text(Key("A", k, "_ID"), ident, EncodeIdent(d.ident).c_str());
    DecodeIdent(ident, a.ident, sizeof a.ident);
  }
}

void LoadAutoRead(const SettingsFile& file, int side) {
  const std::string flagKey = side == 0 ? "AR1" : "AR2";
  settings.autoRead[side] = file.Int(flagKey, 0);
  file.Text(flagKey + "DIR", settings.autoReadDir[side], "");
  if (settings.autoReadDir[side][0] == '\0') settings.autoRead[side] = 0;
}

}  // namespace

std::string SettingsFilePath() { return std::string(programDir) + "Korvex.ini"; }

void LoadSettings() {
  SettingsFile file;
  if (panels == nullptr) CreatePanelTable();
  BuildInternalFunctions();
  LoadUserFunctions(file);

  for (int i = 0; i < kBindings; ++i) {
    const ButtonBinding d = DefaultBinding(i);
    settings.bindings[i].kind = static_cast<SHORT>(file.Int(Key("Button.", i, ".Type"), d.kind));
    settings.bindings[i].index = file.Int(Key("Button.", i, ".Index"), d.index);
  }

  for (int i = 0; i < kFontColorItems; ++i) {
    const FontColorItem d = DefaultFontColor(i);
    FontColorItem& item = settings.fontColors[i];
    std::memcpy(item.caption, d.caption, sizeof item.caption);
    file.Text(Key("Fonts.", i, ".Font"), item.faceName, d.faceName);
    item.pointSize = file.Int(Key("Fonts.", i, ".Size"), d.pointSize);
    item.foreground = file.Int(Key("Fonts.", i, ".Foreground"), d.foreground);
    item.background = file.Int(Key("Fonts.", i, ".Background"), d.background);
  }

  LoadPlacement(file);

  for (int n = 1; n <= kDriveButtons; ++n) {
    const DriveButton d = DefaultDriveButton(n - 1);
    file.Text(Key("DRV", n, "T"), settings.driveButtons[n - 1].label, d.label);
    file.Text(Key("DRV", n, "P"), settings.driveButtons[n - 1].target, d.target);
  }

  LoadArchivers(file);

  settings.warnSingleFile = file.Int("WSF", 0);
  settings.warnSingleDir = file.Int("WSD", 1);
  settings.warnMultiple = file.Int("WM", 1);
  file.Text("TMPDIR", settings.tempDir, "c:\\");
  settings.useDenomination = file.Int("UD", 1);
  settings.denomination = static_cast<SHORT>(file.Int("DENOM", 1));
  settings.boxes3D = file.Int("3DBoxes", 1);

  LoadAutoRead(file, 0);
  LoadAutoRead(file, 1);
}

void SaveSettings() {
  SettingsFile file;
  file.WriteNumber("UserFuncCount", settings.userFunctionCount);
  const LONG rows =
      std::min<LONG>(settings.userFunctionCount, static_cast<LONG>(settings.userFunctions.size()));
  for (int row = 0; row < rows; ++row) {
    const UserFunction& f = settings.userFunctions[row];
    file.Write(Key("UserFunc.", row, ".Name"), f.Name);
    file.Write(Key("UserFunc.", row, ".CmdLine"), f.CmdLine);
    file.Write(Key("UserFunc.", row, ".Ext"), f.Ext.c_str());
    for (const FlagKey& flag : kUserFlags)
      file.WriteFlag(Key("UserFunc.", row, flag.suffix), f.*flag.field);
  }

  for (int i = 0; i < kBindings; ++i) {
    file.WriteNumber(Key("Button.", i, ".Type"), settings.bindings[i].kind);
    file.WriteNumber(Key("Button.", i, ".Index"), settings.bindings[i].index);
  }

  for (int i = 0; i < kFontColorItems; ++i) {
    const FontColorItem& item = settings.fontColors[i];
    file.Write(Key("Fonts.", i, ".Font"), item.faceName);
    file.WriteNumber(Key("Fonts.", i, ".Size"), item.pointSize);
    file.WriteNumber(Key("Fonts.", i, ".Foreground"), item.foreground);
    file.WriteNumber(Key("Fonts.", i, ".Background"), item.background);
  }

  for (int n = 1; n <= kDriveButtons; ++n) {
    file.Write(Key("DRV", n, "T"), settings.driveButtons[n - 1].label);
    file.Write(Key("DRV", n, "P"), settings.driveButtons[n - 1].target);
  }

  for (int k = 1; k <= kArchivers; ++k) {
    const ArchiverDef& a = settings.archivers[k - 1];
    file.Write(Key("A", k, "_A"), a.archiveCmd);
    file.Write(Key("A", k, "_AS"), a.archiveSwitches);
    file.Write(Key("A", k, "_E"), a.extractCmd);
    file.Write(Key("A", k, "_ES"), a.extractSwitches);
    file.Write(Key("A", k, "_L"), a.listCmd);
    file.Write(Key("A", k, "_LS"), a.listSwitches);
    file.Write(Key("A", k, "_NAME"), a.name);
    file.WriteNumber(Key("A", k, "_IDOFFS"), a.identOffset);
    file.Write(Key("A", k, "_ID"), EncodeIdent(a.ident).c_str());
  }

  if (panels != nullptr) {
    file.WriteFlag("AR1", settings.autoRead[0]);
    file.Write("AR1DIR", settings.autoReadDir[0]);
    file.WriteFlag("AR2", settings.autoRead[1]);
    file.Write("AR2DIR", settings.autoReadDir[1]);
  }
  file.WriteFlag("WSF", settings.warnSingleFile);
  file.WriteFlag("WSD", settings.warnSingleDir);
  file.WriteFlag("WM", settings.warnMultiple);
  file.Write("TMPDIR", settings.tempDir);
  file.WriteFlag("UD", settings.useDenomination);
  file.WriteNumber("DENOM", settings.denomination);
  file.WriteNumber("3DBoxes", settings.boxes3D);
}

void SaveWindowPlacement() {
  SWP swp{};
  if (!WinQueryWindowPos(mainFrame, &swp)) return;
  SettingsFile file;
  file.WriteNumber("POSX", swp.x);
  file.WriteNumber("POSY", swp.y);
  file.WriteNumber("CX", swp.cx);
  file.WriteNumber("CY", swp.cy);
}
