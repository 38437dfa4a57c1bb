// The program's name, version and author texts. They are kept scrambled in the program, so
// that they do not stand in the binary as plain text, and are unscrambled once at start-up.
#include <cstdio>
#include <cstring>

#include "app/mainwindow.h"
#include "programstate/globals.h"

namespace {

constexpr unsigned char kKey = 0x5A;

// Each text is XOR-ed with a key that moves on by one for every byte.
template <size_t N>
constexpr auto Scramble(const char (&text)[N]) {
  struct Scrambled {
    unsigned char bytes[N];
  } out{};
  for (size_t i = 0; i + 1 < N; ++i)
    out.bytes[i] = static_cast<unsigned char>(text[i] ^ (kKey + i));
  out.bytes[N - 1] = 0;
  return out;
}

void Unscramble(const unsigned char* bytes, size_t length, PSZ buffer, size_t size) {
  size_t i = 0;
  for (; i < length && i + 1 < size; ++i)
    buffer[i] = static_cast<CHAR>(bytes[i] ^ static_cast<unsigned char>(kKey + i));
  buffer[i] = '\0';
}

constexpr auto kName = Scramble("Korvane");
constexpr auto kVersion = Scramble("1.0");
constexpr auto kAuthor1 = Scramble("(C) 2026 The Korvane");
constexpr auto kAuthor2 = Scramble("developers");

}  // namespace

void UnscrambleTexts() {
  Unscramble(kName.bytes, sizeof kName.bytes - 1, titleText, sizeof titleText);
  // The application name is the title, cut to what its buffer holds.
  std::snprintf(appName, sizeof appName, "%.*s", static_cast<int>(sizeof appName - 1), titleText);
  CHAR version[40];
  UnscrambleVersion(version, sizeof version);
  std::strncat(titleText, " ", sizeof titleText - std::strlen(titleText) - 1);
  std::strncat(titleText, version, sizeof titleText - std::strlen(titleText) - 1);
  Unscramble(kAuthor1.bytes, sizeof kAuthor1.bytes - 1, authorLines[0], sizeof authorLines[0]);
  Unscramble(kAuthor2.bytes, sizeof kAuthor2.bytes - 1, authorLines[1], sizeof authorLines[1]);
}

void UnscrambleVersion(PSZ buffer, ULONG size) {
  Unscramble(kVersion.bytes, sizeof kVersion.bytes - 1, buffer, size);
}
