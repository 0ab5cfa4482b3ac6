/* kwdll.h: the public interface of KWDLL (libkwdll.so), the briefcase library.
 *
 * A host loads the library (link with -lkwdll, or dlopen "libkwdll.so.1"; on
 * Windows KWDLL.dll through its import library or LoadLibrary) and calls the
 * exports below by name (or, on Windows, by ordinal). Every text argument is a NUL-terminated
 * 8-bit DOS path ("A:\BRIEFCAS", "C:\WORK\REPORT.DOC"); drive letters map to
 * host directories through the environment variable KWDLL_DRIVES
 * ("C=/home/me/office;A=/media/usb"). Calls must not overlap: one thread, one
 * call at a time.
 *
 * The exports that take a briefcase root remove one trailing backslash from
 * the host's own buffer, so that argument is not const.
 */
#ifndef KWDLL_H
#define KWDLL_H

#include <stdint.h>

/* KWDLL_CALL: the calling convention of the exports. On Windows it is that of
 * exported Windows functions (WINAPI: __stdcall on 32-bit x86, the one
 * convention of x86-64); elsewhere the platform's own. KWDLL.dll's export
 * table (names and ordinals) comes from its .def file. */
#if defined(_WIN32)
#define KWDLL_API
#define KWDLL_CALL __stdcall
#elif defined(__GNUC__)
#define KWDLL_API __attribute__((visibility("default")))
#define KWDLL_CALL
#else
#define KWDLL_API
#define KWDLL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Ordinals of the exports. */
enum KwdllOrdinal {
    KWDLL_ORDINAL_WEP = 1,
    KWDLL_ORDINAL_KWFILESINBRIEFCASE = 2,
    KWDLL_ORDINAL_KWADDSUBDIRECTORIES = 4,
    KWDLL_ORDINAL_KWDISKSPACEFREE = 5,
    KWDLL_ORDINAL_KWCLEANUPBRIEFCASE = 6,
    KWDLL_ORDINAL_KWDELETEFILE = 7,
    KWDLL_ORDINAL_KWREMOVEDIRECTORY = 8,
    KWDLL_ORDINAL_KWCREATEDIRECTORY = 9,
    KWDLL_ORDINAL_KWCOMPAREFILES = 10,
    KWDLL_ORDINAL_KWRETURNFILETRUE = 11,
    KWDLL_ORDINAL_KWRETURNFILE = 12,
    KWDLL_ORDINAL_KWADDFILETRUE = 13,
    KWDLL_ORDINAL_KWADDFILE = 14,
    KWDLL_ORDINAL_KWDLLVERSION = 15,
    KWDLL_ORDINAL_KWDLLINIT = 16
};

/* Results of KWADDFILE and KWADDFILETRUE. */
enum KwdllAddResult {
    KWDLL_ADD_DONE = 0,            /* copied and verified */
    KWDLL_ADD_FAILED = 1,          /* any other outcome, "Files are identical" included */
    KWDLL_ADD_OFFICE_NEWER = 3,    /* the existing copy is older; nothing copied */
    KWDLL_ADD_BRIEFCASE_NEWER = 4, /* the existing copy is newer; nothing copied */
    KWDLL_ADD_DIFFERENT_SIZES = 5  /* same date and time, different sizes */
};

/* Results of KWRETURNFILE and KWRETURNFILETRUE. */
enum KwdllReturnResult {
    KWDLL_RETURN_DONE = 0,            /* returned, or already identical */
    KWDLL_RETURN_OFFICE_NEWER = 3,    /* the office file is newer; nothing returned */
    KWDLL_RETURN_DIFFERENT_SIZES = 5, /* same date and time, different sizes */
    KWDLL_RETURN_FAILED = 6,          /* any other outcome */
    KWDLL_RETURN_IN_USE = 7           /* the office file cannot be opened */
};

/* Results of KWCOMPAREFILES (first file in the office role, second in the
 * briefcase role). */
enum KwdllCompareResult {
    KWDLL_COMPARE_OFFICE_NEWER = 3,
    KWDLL_COMPARE_BRIEFCASE_NEWER = 4,
    KWDLL_COMPARE_DIFFERENT_SIZES = 5,
    KWDLL_COMPARE_DIFFERENT_CONTENTS = 8,
    KWDLL_COMPARE_FIRST_UNOPENABLE = 9,
    KWDLL_COMPARE_SECOND_UNOPENABLE = 10,
    KWDLL_COMPARE_IDENTICAL = 11,
    KWDLL_COMPARE_OTHER = 255
};

/* Library exit, run when the library is unloaded; always 1. */
KWDLL_API uint16_t KWDLL_CALL WEP(uint16_t exitCode);
/* Number of files the briefcase holds; 0 when memory ran out or the root is
 * over 79 characters or a bare drive ("A:\"). Linked folders are not entered. */
KWDLL_API uint32_t KWDLL_CALL KWFILESINBRIEFCASE(char* briefcaseRoot);
/* Adds the matching files of every subdirectory below the office directory;
 * 0, or 7 when the current directory could not be restored or the root is over
 * 79 characters or a bare drive ("A:\"; nothing is added then). */
KWDLL_API uint16_t KWDLL_CALL KWADDSUBDIRECTORIES(char* briefcaseRoot, const char* officeDirectory,
                                                  const char* filePattern);
/* Free bytes on the drive named by the first character; 0 for an invalid drive. */
KWDLL_API uint32_t KWDLL_CALL KWDISKSPACEFREE(const char* path);
/* Removes the briefcase's empty directories; 0, or 7 (the current directory
 * could not be restored, or the root is over 79 characters or a bare drive). */
KWDLL_API uint16_t KWDLL_CALL KWCLEANUPBRIEFCASE(char* briefcaseRoot);
/* Deletes a file that can be opened for reading. Returns nothing. */
KWDLL_API void KWDLL_CALL KWDELETEFILE(const char* filePath);
/* Removes an empty directory; 0, or 7. */
KWDLL_API uint16_t KWDLL_CALL KWREMOVEDIRECTORY(const char* directoryPath);
/* Creates the directory that would hold the named file, and every directory
 * above it (end the path with a backslash to create its last component).
 * 0 when it exists; 1 for a path over 255 characters; otherwise the DOS error
 * of the first directory that could not be made (5 a file in the way or no
 * permission, 15 an invalid drive). */
KWDLL_API uint16_t KWDLL_CALL KWCREATEDIRECTORY(const char* path);
/* Compares two files by date, time, size and contents (KwdllCompareResult). */
KWDLL_API uint16_t KWDLL_CALL KWCOMPAREFILES(char* briefcaseRoot, const char* firstFile,
                                             const char* secondFile);
/* Returns a briefcase file to the office, forced (KwdllReturnResult). The file
 * must lie below the root once both are resolved; anything else fails (6). */
KWDLL_API uint16_t KWDLL_CALL KWRETURNFILETRUE(char* briefcaseRoot, const char* briefcaseFile);
/* Returns a briefcase file to the office when the copy is newer (KwdllReturnResult). */
KWDLL_API uint16_t KWDLL_CALL KWRETURNFILE(char* briefcaseRoot, const char* briefcaseFile);
/* Adds an office file to the briefcase, forced (KwdllAddResult). */
KWDLL_API uint16_t KWDLL_CALL KWADDFILETRUE(char* briefcaseRoot, const char* officeFile);
/* Adds an office file to the briefcase unless a copy exists (KwdllAddResult). */
KWDLL_API uint16_t KWDLL_CALL KWADDFILE(char* briefcaseRoot, const char* officeFile);
/* Always 1. */
KWDLL_API uint16_t KWDLL_CALL KWDLLVERSION(void);
/* Has no effect; may be called any number of times. */
KWDLL_API void KWDLL_CALL KWDLLINIT(void);

#ifdef __cplusplus
}
#endif

#endif /* KWDLL_H */
