// Profiles: application names, case-sensitive keys and byte-exact text values (any byte but
// NUL) in a file a person can read and edit. Writes are gathered in memory and reach the file
// when the profile is closed, in one atomic replacement of the whole file, so a crash in the
// middle of a series of writes leaves the file exactly as it was before the series.
#pragma once

#include "pm/pmdef.h"

// path: a drive path (D:\korvane\Korvex.ini, mapped through the drive table) or a host path
// beginning with "/". A missing file is created, empty, when it is opened.
HINI  PrfOpenProfile(HAB hab, PCSZ path);
BOOL  PrfCloseProfile(HINI ini);
// Answers the bytes copied, the NUL included; the default (or "") when the key is missing.
ULONG PrfQueryProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ defaultValue, PVOID buffer, ULONG cbBuffer);
LONG  PrfQueryProfileInt(HINI ini, PCSZ app, PCSZ key, LONG defaultValue);
// value nullptr removes the key; key nullptr removes the whole application.
BOOL  PrfWriteProfileString(HINI ini, PCSZ app, PCSZ key, PCSZ value);
BOOL  PrfQueryProfileSize(HINI ini, PCSZ app, PCSZ key, PULONG cbData);
BOOL  PrfQueryProfileData(HINI ini, PCSZ app, PCSZ key, PVOID buffer, PULONG cbBuffer);
BOOL  PrfWriteProfileData(HINI ini, PCSZ app, PCSZ key, PVOID data, ULONG cbData);
