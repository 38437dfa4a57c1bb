// Profiles: application names, case-sensitive keys and byte-exact text values (any byte but
// NUL) in a file a person can read and edit. Writes are gathered in memory and reach the file
// when the profile is closed, in one atomic replacement of the whole file, so a crash in the
// middle of a series of writes leaves the file exactly as it was before the series. (Replacing
// the file at every write would cost seconds for one save of the settings: each replacement
// is flushed to the disk.) Handles on the same file share its contents, and closing any of them
// writes everything written so far; the file is read again first, so edits a person made
// meanwhile survive. A close whose replacement fails answers FALSE and the file stays as it was.
#pragma once

#include "pm/pmdef.h"

// path: a drive path (D:\korvane\Korvex.ini, mapped through the drive table) or a host path
// beginning with "/". A missing file is created, empty, when it is opened.
HINI PrfOpenProfile(HAB hab, PCSZ path);
BOOL PrfCloseProfile(HINI ini);
// Answers the bytes copied, the NUL included; the default (or "") when the key is missing. A
// longer text is cut to cbBuffer - 1 bytes. Without a key: the application's keys, without an
// application: the applications, each name with its NUL and one more NUL at the end.
ULONG PrfQueryProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ defaultValue, PVOID buffer,
                            ULONG cbBuffer);
// The value's leading number: blanks skipped, an optional sign, the digits up to the first
// other character ("12abc" 12, " 7" 7, "-3" -3); no digits there, or no key: the default.
LONG PrfQueryProfileInt(HINI ini, PCSZ app, PCSZ key, LONG defaultValue);
// value nullptr removes the key; key nullptr removes the whole application.
BOOL PrfWriteProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ value);
// The stored bytes (a text's NUL is not stored); data with a NUL byte cannot be written.
BOOL PrfQueryProfileSize(HINI ini, PCSZ app, PCSZ key, PULONG cbData);
BOOL PrfQueryProfileData(HINI ini, PCSZ app, PCSZ key, PVOID buffer, PULONG cbBuffer);
BOOL PrfWriteProfileData(HINI ini, PCSZ app, PCSZ key, PVOID data, ULONG cbData);
