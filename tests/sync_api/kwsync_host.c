/* A C host of libkwsync, built as C99: what a foreign program does with
 * kwsync.h. The test that drives it makes the trees and reads the lines.
 *
 *   kwsync_host plan ROOT [FLAGS]            read-only session: plan, list, dry apply
 *   kwsync_host apply ROOT [FLAGS] [HOW=PATH ...]
 *                                            writing session: settle, apply, plan again
 *   kwsync_host misuse ROOT                  calls out of order are refused
 *   kwsync_host hold ROOT                    holds the record until standard input ends
 *
 * FLAGS: --delete, --add-new, --prefer-office. HOW: office, briefcase, both, skip.
 * Lines: "item ACTION|OFFICE|BRIEFCASE|O present,text,size|B present,text,size|REASON",
 * "event RESULT|OFFICE|TEXT" from the callback, "done RESULT|OFFICE|TEXT" after
 * apply, "tally ...", "again ACTION|OFFICE" from the second plan. Exit 0 when apply says ok, 1
 * incomplete, 10 + status otherwise.
 */
#include <kwsync.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Drives one libkwsync session per run in a fixed order: open, plan, read every item, settle
   conflicts by office path, apply with a progress callback, read the tally and, for a writing
   session, plan again on the same handle. The library refuses items, settlements and apply before
   a plan, and a tally before apply, which the misuse mode checks. The failures counter is shared
   by every mode through expect, and any failed expectation makes the run exit 3. */
static int failures = 0;

/* Records a broken expectation and goes on, so one run can report several failures instead of
   stopping at the first. */
static void expect(int condition, const char* what) {
    if (!condition) {
        printf("FAILED %s\n", what);
        ++failures;
    }
}

/* Used for every fatal library status; it closes the session and turns the status into the exit
   code, so a status of value 4 exits 14. Callers pass NULL before a handle exists, which
   kwsync_close accepts as misuse checks. */
static int stop(kwsync* session, kwsync_status status, const char* step) {
    printf("status %s: %s: %s\n", step, kwsync_status_name(status), kwsync_error(session));
    kwsync_close(session);
    return 10 + (int)status;
}

/* The stamp text is printed only when present is set, so an absent side prints as "0,,size". */
static void print_stamp(const char* side, const kwsync_stamp* stamp) {
    printf("%s %d,%s,%llu", side, (int)stamp->present, stamp->present ? stamp->text : "",
           (unsigned long long)stamp->size);
}

static void print_item(const kwsync_item_info* item) {
    printf("item %s%s|%s|%s|", kwsync_action_name(item->action), item->is_folder ? " folder" : "",
           item->office_path, item->briefcase_path);
    print_stamp("O", &item->office);
    printf("|");
    print_stamp("B", &item->briefcase);
    printf("|%s", item->reason);
    /* A negative rename_partner means the item has no partner, and then nothing is appended. */
    if (item->rename_partner >= 0) printf("|partner %lld", (long long)item->rename_partner);
    printf("\n");
}

/* user is the address of main's events counter, so each call adds one to it; index is the item's
   position in the plan. */
static void on_event(void* user, size_t index, const kwsync_item_info* item) {
    size_t* events = (size_t*)user;
    ++*events;
    expect(item->result != KWSYNC_RESULT_NONE, "an event carries its result");
    printf("event %zu %s|%s|%s\n", index, kwsync_result_name(item->result), item->office_path,
           item->result_text);
}

/* Any other word maps to KWSYNC_UNDECIDED and is passed on to kwsync_settle as it is. */
static kwsync_settlement settlement_of(const char* how) {
    if (strcmp(how, "office") == 0) return KWSYNC_KEEP_OFFICE;
    if (strcmp(how, "briefcase") == 0) return KWSYNC_KEEP_BRIEFCASE;
    if (strcmp(how, "both") == 0) return KWSYNC_KEEP_BOTH;
    if (strcmp(how, "skip") == 0) return KWSYNC_SKIP;
    return KWSYNC_UNDECIDED;
}

/* Settles the conflict item whose office path is path. */
static kwsync_status settle(kwsync* session, const char* how, const char* path) {
    /* Searches the items linearly and settles only the first whose office path matches; an item
       that cannot be read is skipped. After a successful settle the item is read again to check
       the library stored the choice. */
    size_t i;
    kwsync_item_info item;
    for (i = 0; i < kwsync_item_count(session); ++i) {
        if (kwsync_item(session, i, &item) == KWSYNC_OK && strcmp(item.office_path, path) == 0) {
            kwsync_status status = kwsync_settle(session, i, settlement_of(how));
            if (status == KWSYNC_OK) {
                kwsync_item(session, i, &item);
                expect(item.settlement == settlement_of(how), "the item shows its settlement");
            }
            return status;
        }
    }
    printf("no item %s\n", path);
    return KWSYNC_BAD_ARGUMENT;
}

static int misuse(const char* root) {
    kwsync* session = NULL;
    kwsync_item_info item;
    kwsync_tally_info tally;
    kwsync_status status = kwsync_open(root, 0, &session);
    size_t i;
    /* No handle exists yet, so stop is given NULL. */
    if (status != KWSYNC_OK) return stop(NULL, status, "open");
    expect(kwsync_apply(session, NULL, NULL) == KWSYNC_NOT_PLANNED, "apply before a plan");
    expect(kwsync_item(session, 0, &item) == KWSYNC_NOT_PLANNED, "an item before a plan");
    expect(kwsync_tally(session, &tally) == KWSYNC_NOT_PLANNED, "a tally before apply");
    /* NULL options asks for the library's defaults. */
    expect(kwsync_plan(session, NULL) == KWSYNC_OK, "a plan with default options");
    expect(kwsync_item(session, kwsync_item_count(session), &item) == KWSYNC_BAD_ARGUMENT,
           "an item past the end");
    expect(
        kwsync_settle(session, kwsync_item_count(session), KWSYNC_KEEP_BOTH) == KWSYNC_BAD_ARGUMENT,
        "a settlement past the end");
    /* Every item is tried: a non-conflict must be refused with an error naming why, and a conflict
       must refuse 42, a value outside the settlement enum. */
    for (i = 0; i < kwsync_item_count(session); ++i) {
        kwsync_item(session, i, &item);
        if (item.action != KWSYNC_ACTION_CONFLICT) {
            expect(kwsync_settle(session, i, KWSYNC_KEEP_OFFICE) == KWSYNC_BAD_ARGUMENT,
                   "a settlement of an item that is no conflict");
            expect(strstr(kwsync_error(session), "no conflict") != NULL, "the refusal says why");
        } else {
            expect(kwsync_settle(session, i, (kwsync_settlement)42) == KWSYNC_BAD_ARGUMENT,
                   "an unknown settlement");
        }
    }
    {
        kwsync_options options;
        /* Zeroing gives valid defaults for every other field, so only the out-of-range prefer
           value can cause the refusal. */
        memset(&options, 0, sizeof options);
        options.prefer = (kwsync_prefer)7;
        expect(kwsync_plan(session, &options) == KWSYNC_BAD_ARGUMENT, "an unknown prefer");
    }
    kwsync_close(session);
    /* 0x80 is no known flag; the refused open must leave the handle NULL. */
    expect(kwsync_open(root, 0x80, &session) == KWSYNC_BAD_ARGUMENT, "unknown flags");
    expect(session == NULL, "a refused open gives no handle");
    expect(kwsync_open(NULL, 0, &session) == KWSYNC_BAD_ARGUMENT, "no root");
    /* With no handle, kwsync_error(NULL) still gives the reason for the last refused open. */
    expect(*kwsync_error(NULL) != '\0', "a refused open says why");
    expect(strcmp(kwsync_action_name(KWSYNC_ACTION_DELETED_IN_OFFICE), "deleted in office") == 0,
           "action words");
    expect(strcmp(kwsync_result_name(KWSYNC_RESULT_KEPT_BOTH), "keep both") == 0, "result words");
    kwsync_close(NULL);
    printf("misuse checked, %d failures\n", failures);
    return failures == 0 ? 0 : 3;
}

int main(int argc, char** argv) {
    kwsync* session = NULL;
    kwsync_options options;
    kwsync_status status;
    kwsync_tally_info tally;
    kwsync_item_info item;
    size_t i, events = 0, applied = 0;
    int read_only, arg;
    /* Fewer than a command and a root is a usage error, exit 2. */
    if (argc < 3) {
        fprintf(stderr, "usage: kwsync_host plan|apply|misuse ROOT ...\n");
        return 2;
    }
    if (strcmp(argv[1], "misuse") == 0) return misuse(argv[2]);
    /* Prints "held" and flushes so the driving test knows the record is held, then blocks reading
       standard input until it ends before closing. */
    if (strcmp(argv[1], "hold") == 0) {
        status = kwsync_open(argv[2], 0, &session);
        if (status != KWSYNC_OK) return stop(NULL, status, "open");
        printf("held\n");
        fflush(stdout);
        while (getchar() != EOF) {
        }
        kwsync_close(session);
        return 0;
    }
    /* Any command other than plan opens a writing session. */
    read_only = strcmp(argv[1], "plan") == 0;
    memset(&options, 0, sizeof options);
    /* Unknown arguments are ignored here; HOW=PATH arguments are handled after the plan is listed. */
    for (arg = 3; arg < argc; ++arg) {
        if (strcmp(argv[arg], "--delete") == 0) options.carry_deletions = 1;
        if (strcmp(argv[arg], "--add-new") == 0) options.add_new = 1;
        if (strcmp(argv[arg], "--prefer-office") == 0) options.prefer = KWSYNC_PREFER_OFFICE;
    }

    status = kwsync_open(argv[2], read_only ? KWSYNC_READ_ONLY : 0, &session);
    if (status != KWSYNC_OK) return stop(NULL, status, "open");
    /* The notices text is printed as it is, with no newline added. */
    if (*kwsync_notices(session) != '\0') printf("notice %s", kwsync_notices(session));
    status = kwsync_plan(session, &options);
    if (status != KWSYNC_OK) return stop(session, status, "plan");
    for (i = 0; i < kwsync_item_count(session); ++i) {
        status = kwsync_item(session, i, &item);
        if (status != KWSYNC_OK) return stop(session, status, "item");
        /* Before apply every item must have no result and an empty result text. */
        expect(item.result == KWSYNC_RESULT_NONE && *item.result_text == '\0',
               "no result before apply");
        print_item(&item);
    }
    printf("conflicts %zu\n", kwsync_conflict_count(session));
    for (arg = 3; arg < argc; ++arg) {
        const char* equals = strchr(argv[arg], '=');
        char how[16];
        /* Skips flags, arguments without '=' and any HOW of 16 or more characters, which would
           leave no room for the terminator. For "both=a/b=c.txt" the first '=' is at offset 4, so
           how is "both" and the path is "a/b=c.txt". */
        if (argv[arg][0] == '-' || equals == NULL || equals - argv[arg] >= (long)sizeof how) {
            continue;
        }
        memcpy(how, argv[arg], (size_t)(equals - argv[arg]));
        how[equals - argv[arg]] = '\0';
        status = settle(session, how, equals + 1);
        printf("settle %s %s: %s\n", how, equals + 1, kwsync_status_name(status));
    }

    /* INCOMPLETE still goes on to the listing and tally; only other failures stop the run. */
    status = kwsync_apply(session, on_event, &events);
    if (status != KWSYNC_OK && status != KWSYNC_INCOMPLETE) return stop(session, status, "apply");
    /* Counts the items that got a result, to compare with the number of callback events. */
    for (i = 0; i < kwsync_item_count(session); ++i) {
        kwsync_item(session, i, &item);
        if (item.result != KWSYNC_RESULT_NONE) ++applied;
        printf("done %s|%s|%s\n", kwsync_result_name(item.result), item.office_path,
               item.result_text);
    }
    /* Requires at least one applied item, so a plan with no items counts as a failure here. */
    expect(events >= applied && applied > 0, "the callback told every item done");
    kwsync_tally(session, &tally);
    printf(
        "tally refreshed=%llu returned=%llu added=%llu created=%llu kept_both=%llu "
        "conflicts=%llu deleted=%llu not_carried=%llu new=%llu failed=%llu\n",
        (unsigned long long)tally.refreshed, (unsigned long long)tally.returned,
        (unsigned long long)tally.added, (unsigned long long)tally.created,
        (unsigned long long)tally.kept_both, (unsigned long long)tally.conflicts,
        (unsigned long long)tally.deleted, (unsigned long long)tally.deletions_not_carried,
        (unsigned long long)tally.new_files, (unsigned long long)tally.failed);
    if (status == KWSYNC_INCOMPLETE) printf("incomplete: %s\n", kwsync_error(session));
    /* A plan can be applied only once; a second apply must be refused. */
    expect(kwsync_apply(session, NULL, NULL) == KWSYNC_BAD_ARGUMENT, "a plan is applied once");
    /* A read-only session ends after the dry apply and does not plan again. */
    if (!read_only) {
        /* The same session plans again on the record apply committed. */
        kwsync_status again = kwsync_plan(session, &options);
        if (again != KWSYNC_OK) return stop(session, again, "plan again");
        for (i = 0; i < kwsync_item_count(session); ++i) {
            kwsync_item(session, i, &item);
            printf("again %s|%s\n", kwsync_action_name(item.action), item.office_path);
        }
    }
    kwsync_close(session);
    /* Expectation failures take precedence over the apply status in the exit code. */
    if (failures != 0) return 3;
    return status == KWSYNC_OK ? 0 : 1;
}
