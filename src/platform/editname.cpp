// The copy-and-rename pattern rules: "*.bak" turns notes.txt into notes.bak.
//
// The pattern is read from left to right against the name:
//   a letter       is written, and takes the place of the name's character at that position
//                  (unless the name is at a dot or at its end, where it is simply added);
//   "?"            copies the name's character at that position, if there is one before the
//                  next dot;
//   "*"            copies the name up to the character that follows the "*" in the pattern; a
//                  dot there is looked for so that as many dots remain in the name as in the
//                  rest of the pattern ("*.bak" on a.b.txt stops at the last dot), any other
//                  character at its first occurrence; a "*" at the end copies the rest;
//   "."            skips the rest of the name's current part and its dot, and writes a dot.
// A pattern without "*" or "?" is used as it stands; a result that ends in a dot loses it.
#include "platform/dosinternal.h"

#include <algorithm>
#include <cstring>

namespace {

std::string EditName(const std::string& name, const std::string& pattern) {
  std::string result;
  size_t n = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    char c = pattern[p];
    if (c == '?') {
      if (n < name.size() && name[n] != '.') result += name[n++];
    } else if (c == '*') {
      while (p + 1 < pattern.size() && pattern[p + 1] == '*') ++p;
      if (p + 1 >= pattern.size()) {
        result.append(name, n, std::string::npos);
        n = name.size();
        break;
      }
      char stop = pattern[p + 1];
      size_t end;
      if (stop == '.') {
        long dotsLeft = std::count(pattern.begin() + static_cast<long>(p) + 1, pattern.end(), '.');
        // The dot in the name that leaves as many dots after it as the pattern has.
        end = name.size();
        long seen = 0;
        for (size_t i = name.size(); i-- > n;) {
          if (name[i] == '.' && ++seen == dotsLeft) {
            end = i;
            break;
          }
        }
      } else {
        end = name.find(stop, n);
        if (end == std::string::npos) end = name.size();
      }
      result.append(name, n, end - n);
      n = end;
    } else if (c == '.') {
      while (n < name.size() && name[n] != '.') ++n;
      if (n < name.size()) ++n;
      result += '.';
    } else {
      result += c;
      if (n < name.size() && name[n] != '.') ++n;
    }
  }
  while (!result.empty() && result.back() == '.') result.pop_back();
  return result;
}

}  // namespace

APIRET DosEditName(ULONG metaLevel, PCSZ source, PCSZ edit, PBYTE target, ULONG targetLength) {
  if (metaLevel != 1) return ERROR_INVALID_PARAMETER;
  if (!source || !edit || !target) return ERROR_INVALID_PARAMETER;
  std::string pattern = edit;
  std::string sourceDirectory, sourceName, patternDirectory, patternName;
  // A literal source is one name, whatever it holds; a plain one may carry a directory.
  if (!korvane::platform::internal::SplitLiteral(source, sourceDirectory, sourceName))
    korvane::platform::internal::SplitLastComponent(source, sourceDirectory, sourceName);
  korvane::platform::internal::SplitLastComponent(pattern, patternDirectory, patternName);
  std::string result = korvane::platform::internal::HasWildcards(patternName)
                           ? patternDirectory + EditName(sourceName, patternName)
                           : pattern;
  if (result.size() + 1 > targetLength) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(target, result.c_str(), result.size() + 1);
  return NO_ERROR;
}
