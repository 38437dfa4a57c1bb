/*
 * Turns one line of the automation channel into an AutomationRequest and touches no window while
 * doing so. The first word picks a branch, and the branch takes its arguments from the front of a
 * shared view that shrinks as words are split off. Branches end by checking that only blanks
 * remain, except the one for text, which takes the remainder as it stands. Everything is gathered
 * in a local request that reaches the caller only on success, so a helper may leave it half filled
 * when it fails.
 */
#include "pm/automation/automation_request.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "pm/pmdef.h"

namespace korvane::pm {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next word, skipping blanks before it.
std::string_view NextWord(std::string_view& rest) {
  // The blank that ended the word stays in rest, and the text request relies on that. With nothing
  // left the word is empty, which callers use to notice a missing argument. The word is a view
  // into the request line, not a copy.
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

bool OnlyBlanks(std::string_view rest) {
  for (char c : rest) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// A decimal number, optionally negative, that fits in `limit` either way.
bool ParseInteger(std::string_view word, bool allowNegative, int64_t limit, int64_t* value) {
  bool negative = false;
  // A plus sign is accepted even where negatives are not; a sign with no digits after it fails the
  // empty check below.
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    if (negative && !allowNegative) return false;
    word.remove_prefix(1);
  }
  // Twelve digits keep result below 10^12, so the int64_t cannot overflow before the limit is
  // checked. Leading zeros count towards the twelve.
  if (word.empty() || word.size() > 12) return false;
  int64_t result = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  // The size is compared before the sign is applied, so a limit of 1000000 admits -1000000 to
  // 1000000.
  if (result > limit) return false;
  *value = negative ? -result : result;
  return true;
}

// A window handle as the tree reports it: decimal, or hexadecimal with 0x.
bool ParseHandle(std::string_view word, HWND* hwnd) {
  uint64_t result = 0;
  // A bare "0x" is too short for this branch and fails as a decimal number at the x.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    // Eight hexadecimal digits are 32 bits, the same range that UINT32_MAX sets for the decimal
    // form.
    if (word.size() > 8) return false;
    for (char c : word) {
      int digit = std::isdigit((unsigned char)c) ? c - '0'
                  : (c >= 'a' && c <= 'f')       ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F')       ? c - 'A' + 10
                                                 : -1;
      if (digit < 0) return false;
      result = result * 16 + (uint64_t)digit;
    }
  } else {
    int64_t value = 0;
    if (!ParseInteger(word, false, UINT32_MAX, &value)) return false;
    result = (uint64_t)value;
  }
  // Zero is refused in either base, so a caller never gets it as a parsed handle.
  if (result == 0) return false;
  *hwnd = (HWND)result;
  return true;
}

bool Fail(std::string* error, const char* reason) {
  // Returning false lets callers set the reason and leave in one statement; error may be null.
  if (error) *error = reason;
  return false;
}

bool SameNoCase(std::string_view a, const char* b) {
  size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    // The casts matter: tolower is undefined for a negative char other than EOF, which a byte
    // above 0x7F can be.
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  }
  return true;
}

// move, down1, up1, click1, dbl1 and the same for button 2, after any Shift+/Ctrl+/Alt+.
bool ParseMouseEvent(std::string_view word, AutomationRequest* request) {
  struct Prefix {
    const char* text;
    unsigned flag;
  };
  static constexpr Prefix kPrefixes[] = {
      {"shift+", KC_SHIFT}, {"ctrl+", KC_CTRL}, {"control+", KC_CTRL}, {"alt+", KC_ALT}};
  // Passes repeat until one takes nothing, so prefixes may come in any order. "Ctrl+Shift+click1"
  // loses "Ctrl+" in the first pass and "Shift+" in the second, and the third leaves "click1".
  for (bool taken = true; taken;) {
    taken = false;
    for (const Prefix& prefix : kPrefixes) {
      size_t length = std::strlen(prefix.text);
      // The strict comparison leaves at least one character, so "shift+" alone is not stripped and
      // fails below. Prefixes ignore case; the event names after them do not.
      if (word.size() > length && SameNoCase(word.substr(0, length), prefix.text)) {
        word.remove_prefix(length);
        request->modifiers |= prefix.flag;
        taken = true;
      }
    }
  }
  if (word == "move") {
    request->button = 0;
    request->steps[0] = MouseStep::Move;
    request->stepCount = 1;
    return true;
  }
  // The shortest button event is "up1". The check also keeps back() away from an empty word.
  if (word.size() < 3) return false;
  char digit = word.back();
  if (digit != '1' && digit != '2') return false;
  request->button = digit - '0';
  std::string_view kind = word.substr(0, word.size() - 1);
  if (kind == "down") {
    request->steps[0] = MouseStep::Down;
    request->stepCount = 1;
  } else if (kind == "up") {
    request->steps[0] = MouseStep::Up;
    request->stepCount = 1;
  } else if (kind == "click") {
    request->steps[0] = MouseStep::Down;
    request->steps[1] = MouseStep::Up;
    request->stepCount = 2;
  } else if (kind == "dbl") {
    // Down, Up, Down, Up: a double click fills the whole steps array, so a longer event would need
    // a larger one.
    for (int i = 0; i < 4; ++i) request->steps[i] = (i % 2 == 0) ? MouseStep::Down : MouseStep::Up;
    request->stepCount = 4;
  } else {
    return false;
  }
  return true;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = (unsigned char)text[i];
    // The high bits of the first byte give the length; a continuation byte in this place gives 0
    // and is refused.
    size_t length = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1   ? c
                    : length == 2 ? (c & 0x1F)
                    : length == 3 ? (c & 0x0F)
                                  : (c & 0x07);
    for (size_t k = 1; k < length; ++k) {
      unsigned char next = (unsigned char)text[i + k];
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, this catches characters written longer than needed: C0 AF decodes to
    // 0x2F, below the 0x80 that two bytes must reach. Surrogates and codes past 0x10FFFF are
    // refused as well.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// A path is one word, or a JSON string when it holds blanks.
bool ParsePath(std::string_view& rest, std::string* path) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  rest.remove_prefix(start);
  if (!rest.empty() && rest[0] == '"') {
    // Find the closing quote that is not escaped.
    size_t end = 1;
    while (end < rest.size() && rest[end] != '"') end += rest[end] == '\\' ? 2 : 1;
    // No closing quote was found; a backslash at the very end steps past the size, hence >= rather
    // than ==.
    if (end >= rest.size()) return false;
    // With exceptions switched off, a bad escape yields a discarded value, which is not a string
    // and so fails the next check.
    nlohmann::json value = nlohmann::json::parse(rest.substr(0, end + 1), nullptr, false);
    if (!value.is_string()) return false;
    *path = value.get<std::string>();
    rest.remove_prefix(end + 1);
    return !path->empty() && path->find('\0') == std::string::npos;
  }
  std::string_view word = NextWord(rest);
  *path = std::string(word);
  return !word.empty();
}

}  // namespace

bool ParseAutomationRequest(std::string_view line, AutomationRequest* out, std::string* error) {
  AutomationRequest request;
  std::string_view rest = line;
  std::string_view verb = NextWord(rest);
  if (verb.empty()) return Fail(error, "empty request");

  if (verb == "tree" || verb == "desktop") {
    if (!OnlyBlanks(rest))
      return Fail(error, verb == "tree" ? "tree takes no arguments" : "desktop takes no arguments");
    request.verb = verb == "tree" ? AutomationVerb::Tree : AutomationVerb::Desktop;
  } else if (verb == "items") {
    request.verb = AutomationVerb::Items;
    // A missing handle arrives as an empty word, which ParseHandle refuses, so it needs no check
    // of its own.
    if (!ParseHandle(NextWord(rest), &request.hwnd))
      return Fail(error, "items wants a window handle");
    if (!OnlyBlanks(rest)) return Fail(error, "items takes one window handle");
  } else if (verb == "mouse") {
    request.verb = AutomationVerb::Mouse;
    int64_t x = 0, y = 0;
    if (!ParseHandle(NextWord(rest), &request.hwnd))
      return Fail(error, "mouse wants a window handle");
    // The || runs left to right, so X is split off before Y. The limit also makes the casts to
    // LONG below lossless.
    if (!ParseInteger(NextWord(rest), true, 1000000, &x) ||
        !ParseInteger(NextWord(rest), true, 1000000, &y))
      return Fail(error, "mouse wants X and Y as whole numbers");
    request.x = (LONG)x;
    request.y = (LONG)y;
    if (!ParseMouseEvent(NextWord(rest), &request))
      return Fail(error,
                  "mouse event must be move, down1, up1, click1, dbl1, down2, up2, click2 or dbl2");
    if (!OnlyBlanks(rest)) return Fail(error, "mouse takes HWND X Y EVENT");
  } else if (verb == "key") {
    request.verb = AutomationVerb::Key;
    std::string_view name = NextWord(rest);
    if (name.empty()) return Fail(error, "key wants a key name");
    if (!OnlyBlanks(rest)) return Fail(error, "key takes one key name");
    std::string why;
    if (!ParseKeyName(name, &request.key, &why)) {
      if (error) *error = why + ": " + std::string(name);
      return false;
    }
  } else if (verb == "text") {
    request.verb = AutomationVerb::Text;
    // Everything after the one blank that ends the verb is typed, blanks included.
    if (!rest.empty()) rest.remove_prefix(1);
    // "text" followed by two blanks and "hi" types one blank and "hi". An empty text is valid, and
    // AnswerText then answers ok without calling the sink.
    if (!IsValidUtf8(rest)) return Fail(error, "text is not UTF-8");
    if (rest.find('\0') != std::string_view::npos) return Fail(error, "text holds a NUL");
    request.text = std::string(rest);
  } else if (verb == "screenshot") {
    request.verb = AutomationVerb::Screenshot;
    if (!ParsePath(rest, &request.text))
      return Fail(error, "screenshot wants a path (a JSON string if it holds blanks)");
    std::string_view handle = NextWord(rest);
    // Without a handle hwnd stays NULLHANDLE, which AnswerScreenshot takes as the whole desktop.
    if (!handle.empty() && !ParseHandle(handle, &request.hwnd))
      return Fail(error, "screenshot wants a window handle after the path");
    if (!OnlyBlanks(rest)) return Fail(error, "screenshot takes PATH [HWND]");
  } else if (verb == "idle") {
    request.verb = AutomationVerb::Idle;
    std::string_view word = NextWord(rest);
    // Without a number waitMs keeps the default from AutomationRequest.
    if (!word.empty()) {
      int64_t ms = 0;
      // The error text spells out kLongestIdleWaitMs, so the two must change together.
      if (!ParseInteger(word, false, kLongestIdleWaitMs, &ms))
        return Fail(error, "idle wants milliseconds from 0 to 600000");
      request.waitMs = (long)ms;
    }
    if (!OnlyBlanks(rest)) return Fail(error, "idle takes at most one number");
  } else {
    return Fail(error,
                "unknown request (tree, items, mouse, key, text, screenshot, idle, desktop)");
  }
  // A null out is allowed: the line is then only checked.
  if (out) *out = std::move(request);
  return true;
}

}  // namespace korvane::pm
