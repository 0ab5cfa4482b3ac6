/* kwsync.h: two-way sync of a briefcase for hosts (libkwsync.so.1, link with
 * -lkwsync or pkg-config kwsync).
 *
 * A session holds the briefcase's sync record from kwsync_open to
 * kwsync_close, as the briefcase program's sync does:
 *
 *   kwsync* s;
 *   if (kwsync_open("A:\\BC", 0, &s) != KWSYNC_OK) { puts(kwsync_error(NULL)); ... }
 *   kwsync_plan(s, &options);                 walk both sides, decide, write nothing
 *   for (i = 0; i < kwsync_item_count(s); ++i) kwsync_item(s, i, &item);
 *   kwsync_settle(s, i, KWSYNC_KEEP_BOTH);    for a conflict item, one by one
 *   kwsync_apply(s, NULL, NULL);              carry the plan out, commit the record
 *   kwsync_close(s);
 *
 * Paths are 8-bit DOS paths ("A:\BC", "C:\WORK\REPORT.DOC"); drive letters
 * map to host folders through KWDLL_DRIVES ("C=/home/me/office;A=/media/usb"),
 * read once when the library first needs it. A root may also be given as a
 * host folder ("/media/usb/BC"): its parent gets a drive letter, the one
 * mapped to it or else the first free one, added to the table for the process.
 *
 * Nothing is decided by dates: the sync record says what both sides were at
 * the last sync, and a file changed on both sides (or changed on one side and
 * deleted on the other) is a conflict that nothing writes until a person
 * settles it (kwsync_settle) or the options prefer a side. The conflicts of
 * the record are the items whose action is KWSYNC_ACTION_CONFLICT;
 * kwsync_conflict_count counts them.
 *
 * Every function returns its status and catches everything: no exception
 * leaves the library. Calls must not overlap: one call at a time in the
 * process, as the drive table and the library's file lookups are shared.
 */
#ifndef KWSYNC_H
#define KWSYNC_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__) && !defined(_WIN32)
#define KWSYNC_API __attribute__((visibility("default")))
#else
#define KWSYNC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Each enum ends in a _MAX_ENUM value that only keeps it as wide as int, so
 * that a value outside it passed by a host is refused, not misread. */

typedef enum kwsync_status {
    KWSYNC_OK = 0,
    KWSYNC_BAD_ARGUMENT = 1,     /* a null or malformed argument, an index out of range,
                                    a settlement for an item that is no conflict */
    KWSYNC_NO_BRIEFCASE = 2,     /* the root names no briefcase folder that can be read */
    KWSYNC_RECORD_BUSY = 3,      /* another command held the sync record for the whole wait */
    KWSYNC_RECORD_UNUSABLE = 4,  /* damaged, foreign, newer, misplaced or unwritable record;
                                    or its commit failed */
    KWSYNC_JOURNAL_UNUSABLE = 5, /* the write journal beside the record cannot be used */
    KWSYNC_NOT_PLANNED = 6,      /* kwsync_apply or an item before kwsync_plan */
    KWSYNC_INCOMPLETE = 7,       /* applied, but conflicts or failures remain (see the tally) */
    KWSYNC_NO_MEMORY = 8,
    KWSYNC_INTERNAL = 9, /* anything else; kwsync_error says what */
    KWSYNC_STATUS_MAX_ENUM = 0x7FFFFFFF
} kwsync_status;

/* kwsync_open flags. */
#define KWSYNC_READ_ONLY 0x1u /* a dry run: the record is only read; apply writes nothing */

/* What the plan found for one file or folder. */
typedef enum kwsync_action {
    KWSYNC_ACTION_SAME = 0,        /* neither side changed since the record */
    KWSYNC_ACTION_RECORD_ONLY = 1, /* both sides hold the same bytes: only the record moves */
    KWSYNC_ACTION_REFRESH = 2,     /* the office file changed: copied into the briefcase */
    KWSYNC_ACTION_RETURN = 3,      /* the copy changed: copied back to the office */
    KWSYNC_ACTION_CONFLICT = 4,    /* both changed, or an edit met a deletion, or the two
                                      differ with no record to tell which changed */
    KWSYNC_ACTION_NEW = 5,         /* an office file or folder with no copy: add_new adds it */
    KWSYNC_ACTION_CREATE = 6,      /* made in the briefcase: created in the office */
    KWSYNC_ACTION_DELETED_IN_OFFICE = 7,    /* carry_deletions removes the copy */
    KWSYNC_ACTION_DELETED_IN_BRIEFCASE = 8, /* carry_deletions moves the office file to the trash */
    KWSYNC_ACTION_FORGET = 9,               /* gone on both sides: only the record's row goes */
    KWSYNC_ACTION_MAX_ENUM = 0x7FFFFFFF
} kwsync_action;

/* What apply did with an item. */
typedef enum kwsync_result {
    KWSYNC_RESULT_NONE = 0, /* not applied yet */
    KWSYNC_RESULT_SAME = 1,
    KWSYNC_RESULT_RECORDED = 2, /* equal bytes: only the record was brought up to date */
    KWSYNC_RESULT_REFRESH = 3,
    KWSYNC_RESULT_RETURN = 4,
    KWSYNC_RESULT_ADD = 5, /* a new office file or folder was copied into the briefcase */
    KWSYNC_RESULT_CREATE = 6,
    KWSYNC_RESULT_KEPT_BOTH = 7, /* the briefcase's edit is beside the office file, renamed */
    KWSYNC_RESULT_CONFLICT = 8,  /* nothing written */
    KWSYNC_RESULT_NEW = 9,       /* listed, not added */
    KWSYNC_RESULT_DELETED_IN_OFFICE = 10,    /* listed, not carried */
    KWSYNC_RESULT_DELETED_IN_BRIEFCASE = 11, /* listed, not carried */
    KWSYNC_RESULT_DELETE = 12,               /* a deletion carried (result_text says which side) */
    KWSYNC_RESULT_FORGET = 13,
    KWSYNC_RESULT_FAILED = 14,  /* result_text gives the reason and the system's cause */
    KWSYNC_RESULT_RENAMED = 15, /* a copy renamed on the road: the office file renamed to match */
    KWSYNC_RESULT_MAX_ENUM = 0x7FFFFFFF
} kwsync_result;

/* How a conflict is settled before apply. */
typedef enum kwsync_settlement {
    KWSYNC_UNDECIDED = 0,      /* the options' prefer applies, if any */
    KWSYNC_KEEP_OFFICE = 1,    /* the office edit (or deletion) goes to the briefcase */
    KWSYNC_KEEP_BRIEFCASE = 2, /* the briefcase edit (or deletion) goes to the office */
    KWSYNC_KEEP_BOTH = 3,      /* the briefcase edit comes to the office under a new name */
    KWSYNC_SKIP = 4,           /* left as it is */
    KWSYNC_SETTLEMENT_MAX_ENUM = 0x7FFFFFFF
} kwsync_settlement;

typedef enum kwsync_prefer {
    KWSYNC_PREFER_NONE = 0,
    KWSYNC_PREFER_OFFICE = 1,
    KWSYNC_PREFER_BRIEFCASE = 2,
    KWSYNC_PREFER_MAX_ENUM = 0x7FFFFFFF
} kwsync_prefer;

/* Options of kwsync_open_ex. */
typedef struct kwsync_open_options {
    uint32_t flags;       /* KWSYNC_READ_ONLY */
    int32_t wait_seconds; /* how long to wait for another command's hold on the record;
                             negative: 60 (or BRIEFCASE_RECORD_WAIT, as the program) */
} kwsync_open_options;

/* Options of kwsync_plan; they stay with the plan for kwsync_apply. Zeroed:
 * list new files and deletions, carry nothing but edits and creations. */
typedef struct kwsync_options {
    int32_t add_new;         /* copy new office files and folders into the briefcase */
    int32_t carry_deletions; /* carry deletions: an office file to the trash, a copy removed */
    int32_t return_only;     /* take a returned copy out of the briefcase */
    kwsync_prefer prefer;    /* settle every undecided conflict for one side */
} kwsync_options;

/* One side of a file as the plan saw it. */
typedef struct kwsync_stamp {
    int32_t present; /* 0: no file on this side (or a folder item) */
    uint16_t date;   /* packed DOS date and time */
    uint16_t time;
    uint64_t size;
    char text[20]; /* "YYYY-MM-DD hh:mm:ss" */
} kwsync_stamp;

/* One planned item. The texts stay valid until the next kwsync_plan or kwsync_close. */
typedef struct kwsync_item_info {
    kwsync_action action;
    int32_t is_folder;
    const char* office_path;
    const char* briefcase_path;
    kwsync_stamp office;
    kwsync_stamp briefcase;
    const char* reason; /* the plan's reason, in a few words */
    kwsync_settlement settlement;
    kwsync_result result;    /* KWSYNC_RESULT_NONE until applied */
    const char* result_text; /* what apply said, and for a failure why; "" until applied */
    /* A copy renamed within its folder on the road is planned as a deletion
     * (the old name) and a creation (the new one), each the other's partner:
     * with carry_deletions the office file is renamed, and the creation's
     * result is KWSYNC_RESULT_RENAMED. -1 for any other item. */
    int64_t rename_partner;
} kwsync_item_info;

/* What an apply did, by kind. */
typedef struct kwsync_tally_info {
    uint64_t same, recorded, refreshed, returned, added, created, kept_both, conflicts, new_files,
        new_folders, deletions_not_carried, deleted, forgotten, failed, renamed;
} kwsync_tally_info;

/* Called during kwsync_apply for each item as it is done (index into the plan). */
typedef void (*kwsync_event_fn)(void* user, size_t index, const kwsync_item_info* item);

typedef struct kwsync kwsync;

/* Opens the briefcase at root (see above): waits for another command's hold
 * on the record, refuses a record that cannot be used, and (unless read-only)
 * removes what an interrupted command left half-written (kwsync_notices says
 * what). On failure *out is NULL and kwsync_error(NULL) gives the reason and
 * the way out. */
KWSYNC_API kwsync_status kwsync_open(const char* root, uint32_t flags, kwsync** out);
KWSYNC_API kwsync_status kwsync_open_ex(const char* root, const kwsync_open_options* options,
                                        kwsync** out);
/* Releases the record; what apply did not commit is dropped. NULL is ignored. */
KWSYNC_API void kwsync_close(kwsync* session);

/* The reason of the session's last failure, or with NULL of this thread's last
 * failed kwsync_open; "" when there is none. Valid until the next call. */
KWSYNC_API const char* kwsync_error(const kwsync* session);
/* What the open found worth saying ("" when nothing): half-written files an
 * interrupted command left and that were removed, a briefcase without a record. */
KWSYNC_API const char* kwsync_notices(const kwsync* session);

/* Plans the sync (options may be NULL for the zeroed ones). Reads and hashes,
 * writes nothing. After an apply the next plan starts a new transaction. */
KWSYNC_API kwsync_status kwsync_plan(kwsync* session, const kwsync_options* options);
KWSYNC_API size_t kwsync_item_count(const kwsync* session);
KWSYNC_API kwsync_status kwsync_item(const kwsync* session, size_t index, kwsync_item_info* out);
KWSYNC_API size_t kwsync_conflict_count(const kwsync* session);
/* What the plan could not look at (an unreadable folder) or left alone (a
 * link), one line each; "" when nothing. */
KWSYNC_API const char* kwsync_problems(const kwsync* session);

/* Settles a conflict item before apply; KWSYNC_BAD_ARGUMENT for any other item. */
KWSYNC_API kwsync_status kwsync_settle(kwsync* session, size_t index, kwsync_settlement settlement);

/* Carries the plan out (a dry run on a read-only session), calling callback
 * (may be NULL) for each item done, and commits the record. KWSYNC_INCOMPLETE
 * when conflicts or failures remain. A plan is applied once. */
KWSYNC_API kwsync_status kwsync_apply(kwsync* session, kwsync_event_fn callback, void* user);
KWSYNC_API kwsync_status kwsync_tally(const kwsync* session, kwsync_tally_info* out);

/* The words the briefcase program prints: "refresh", "deleted in office", ...
 * ("" for a value outside the enum). */
KWSYNC_API const char* kwsync_action_name(kwsync_action action);
KWSYNC_API const char* kwsync_result_name(kwsync_result result);
KWSYNC_API const char* kwsync_status_name(kwsync_status status);

#ifdef __cplusplus
}
#endif

#endif /* KWSYNC_H */
