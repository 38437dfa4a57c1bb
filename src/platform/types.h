// The scalar and handle types that the program and both service layers speak in.
// Widths are fixed: LONG and ULONG are 32-bit on every host, as the program's arithmetic
// assumes; sizes and byte counters use the 64-bit forms.
#pragma once

#include <cstdint>

typedef char CHAR;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint32_t BOOL;
typedef void VOID;

typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef CHAR* PCH;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef BOOL* PBOOL;
typedef void* PVOID;
typedef PVOID* PPVOID;

typedef ULONG APIRET;  // 0 = success, otherwise one of the ERROR_ codes
typedef ULONG LHANDLE;
typedef LHANDLE HFILE;
typedef HFILE* PHFILE;
typedef LHANDLE HDIR;
typedef HDIR* PHDIR;
typedef ULONG TID;
typedef ULONG PID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULLHANDLE
#define NULLHANDLE 0
#endif

#define CCHMAXPATH 260  // a path, NUL included
#define CCHMAXNAME 256  // a name, NUL included
