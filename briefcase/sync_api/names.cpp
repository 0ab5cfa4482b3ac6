// The words of the briefcase program for actions, results and statuses.
#include "kwsync.h"

extern "C" {

// Returns fixed texts; RECORD_ONLY shares "same" with SAME, and MAX_ENUM or any value not listed
// gives "".
KWSYNC_API const char* kwsync_action_name(kwsync_action action) {
    switch (action) {
        case KWSYNC_ACTION_SAME:
        case KWSYNC_ACTION_RECORD_ONLY:
            return "same";
        case KWSYNC_ACTION_REFRESH:
            return "refresh";
        case KWSYNC_ACTION_RETURN:
            return "return";
        case KWSYNC_ACTION_CONFLICT:
            return "conflict";
        case KWSYNC_ACTION_NEW:
            return "new";
        case KWSYNC_ACTION_CREATE:
            return "create";
        case KWSYNC_ACTION_DELETED_IN_OFFICE:
            return "deleted in office";
        case KWSYNC_ACTION_DELETED_IN_BRIEFCASE:
            return "deleted in briefcase";
        case KWSYNC_ACTION_FORGET:
            return "forget";
        // MAX_ENUM is listed so the switch names every enumerator; it falls to the empty text
        // below.
        case KWSYNC_ACTION_MAX_ENUM:
            break;
    }
    return "";
}

// NONE gives an empty text and RECORDED shares "same" with SAME, matching the action names; any
// value not listed gives "".
KWSYNC_API const char* kwsync_result_name(kwsync_result result) {
    switch (result) {
        case KWSYNC_RESULT_NONE:
            return "";
        case KWSYNC_RESULT_SAME:
        case KWSYNC_RESULT_RECORDED:
            return "same";
        case KWSYNC_RESULT_REFRESH:
            return "refresh";
        case KWSYNC_RESULT_RETURN:
            return "return";
        case KWSYNC_RESULT_ADD:
            return "add";
        case KWSYNC_RESULT_CREATE:
            return "create";
        case KWSYNC_RESULT_KEPT_BOTH:
            return "keep both";
        case KWSYNC_RESULT_CONFLICT:
            return "conflict";
        case KWSYNC_RESULT_NEW:
            return "new";
        case KWSYNC_RESULT_DELETED_IN_OFFICE:
            return "deleted in office";
        case KWSYNC_RESULT_DELETED_IN_BRIEFCASE:
            return "deleted in briefcase";
        case KWSYNC_RESULT_DELETE:
            return "delete";
        case KWSYNC_RESULT_FORGET:
            return "forget";
        case KWSYNC_RESULT_FAILED:
            return "failed";
        case KWSYNC_RESULT_RENAMED:
            return "renamed";
        case KWSYNC_RESULT_MAX_ENUM:
            break;
    }
    return "";
}

// Returns a fixed text for each status; MAX_ENUM or any value not listed gives "".
KWSYNC_API const char* kwsync_status_name(kwsync_status status) {
    switch (status) {
        case KWSYNC_OK:
            return "ok";
        case KWSYNC_BAD_ARGUMENT:
            return "bad argument";
        case KWSYNC_NO_BRIEFCASE:
            return "no briefcase";
        case KWSYNC_RECORD_BUSY:
            return "record busy";
        case KWSYNC_RECORD_UNUSABLE:
            return "record unusable";
        case KWSYNC_JOURNAL_UNUSABLE:
            return "journal unusable";
        case KWSYNC_NOT_PLANNED:
            return "not planned";
        case KWSYNC_INCOMPLETE:
            return "incomplete";
        case KWSYNC_NO_MEMORY:
            return "out of memory";
        case KWSYNC_INTERNAL:
            return "internal error";
        case KWSYNC_STATUS_MAX_ENUM:
            break;
    }
    return "";
}

}  // extern "C"
